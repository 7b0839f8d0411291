// Where modules register their schemas, and where a dictionary is restored when first needed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/sdai/name.h"

namespace pelorin {

class SdaiSchema;

class SdaiDictionaryRepo {
 public:
  using Loader = void (*)();

  // Never null.
  static SdaiDictionaryRepo* TheOne();
  // Registers the function that restores a schema's dictionary. The result is the handle for a
  // VRNSdaiSchemaDecl.
  static std::int64_t AddPtr(Loader loader, const SdaiString& schema_name);

  // Calls the schema's loader the first time. Null for a name that nobody registered or restored.
  std::shared_ptr<const SdaiSchema> Find(SdaiString schema_name);

 private:
  friend class VRNSdaiSchemaDecl;
  friend class VRNSdaiSchemaRestore;
  struct Entry {
    std::int64_t handle = 0;
    Loader loader = nullptr;
    std::shared_ptr<const SdaiSchema> schema;
  };

  std::map<std::string, Entry, std::less<>> entries_;
  std::int64_t last_handle_ = 0;
};

// Owns a registration: the schema goes with it, since its loader and its texts are the module's.
class VRNSdaiSchemaDecl {
 public:
  explicit VRNSdaiSchemaDecl(std::int64_t handle) : handle_(handle) {}
  VRNSdaiSchemaDecl(const VRNSdaiSchemaDecl&) = delete;
  VRNSdaiSchemaDecl& operator=(const VRNSdaiSchemaDecl&) = delete;
  ~VRNSdaiSchemaDecl();

 private:
  std::int64_t handle_;
};

class VRNSdaiSchemaRestore {
 public:
  // Builds a dictionary in the repository from its two record tables. It keeps pointers into the
  // record texts, but not the tables. A malformed record is a VRNError that quotes it, and leaves
  // the repository as it was. The last two numbers name the record format, of which there is one.
  static void Restore(SdaiDictionaryRepo& repository, std::int32_t declaration_count,
                      const char* const* declarations, std::int32_t property_count,
                      const char* const* properties, std::int32_t format_version,
                      std::int32_t format_release);
};

}  // namespace pelorin
