// How the host finds classes that it was not compiled with.
#pragma once

#include "host/base/object.h"

namespace pelorin {

struct ClassRoles {
  std::vector<VRNString> extends;  // late types
  VRNString creation_name;         // for VRNInstantiateComponent
};

// Keeps a class in the registry while it lives. Of two classes in one role, the later one serves.
class VRNFillDictionary {
 public:
  using Factory = std::unique_ptr<VRNBaseUnknown> (*)();

  VRNFillDictionary(const VRNMetaClass& meta_class, Factory factory, ClassRoles roles);
  VRNFillDictionary(const VRNFillDictionary&) = delete;
  VRNFillDictionary& operator=(const VRNFillDictionary&) = delete;
  ~VRNFillDictionary();

  // Both give null when no class is registered for the role.
  static std::unique_ptr<VRNBaseUnknown> CreateByName(std::string_view creation_name);
  static std::unique_ptr<VRNBaseUnknown> CreateExtension(std::string_view late_type,
                                                         const std::type_info& interface);

 private:
  const VRNMetaClass& meta_class_;
  Factory factory_;
  ClassRoles roles_;
};

// One line registers a class:
//   const Registered<Reader> kReader({.extends = {"stp"}, .creation_name = "Input_stp"});
template <class Class>
class Registered : VRNFillDictionary {
 public:
  explicit Registered(ClassRoles roles)
      : VRNFillDictionary(Class::MetaObject(), Create, std::move(roles)) {}

 private:
  static std::unique_ptr<VRNBaseUnknown> Create() { return std::make_unique<Class>(); }
};

// Null when no class has that creation name, or when it does not offer the interface.
template <class Interface>
Var<Interface> VRNInstantiateComponent(std::string_view creation_name) {
  return VRNBaseUnknown_var(VRNFillDictionary::CreateByName(creation_name).release());
}

// Loads a module, whose classes then register themselves. It is sought beside the host's own
// library and stays loaded. Throws VRNError.
void LoadModule(std::string_view file_name);

// The folder that holds the host's library, with its final separator.
VRNUnicodeString HostLibraryDirectory();

}  // namespace pelorin
