/*
 * Keeps one process-wide table of schemas by name. AddPtr enters a loader, Find runs it when the
 * entry has no schema yet, and destroying the declaration removes the entry.
 */
#include "host/sdai/dictionary_repository.h"

namespace pelorin {

SdaiDictionaryRepo* SdaiDictionaryRepo::TheOne() {
  static SdaiDictionaryRepo repository;
  return &repository;
}

std::int64_t SdaiDictionaryRepo::AddPtr(Loader loader, const SdaiString& schema_name) {
  SdaiDictionaryRepo& repository = *TheOne();
  const std::int64_t handle = ++repository.last_handle_;
  repository.entries_[std::string(schema_name.View())] = {.handle = handle, .loader = loader};
  return handle;
}

std::shared_ptr<const SdaiSchema> SdaiDictionaryRepo::Find(SdaiString schema_name) {
  const auto found = entries_.find(schema_name.View());
  if (found == entries_.end()) return nullptr;
  const Entry& entry = found->second;
  if (!entry.schema && entry.loader) entry.loader();
  return entry.schema;
}

VRNSdaiSchemaDecl::~VRNSdaiSchemaDecl() {
  // Matching by handle, not by name, spares a later registration: after handles 1 and 2 for one
  // name, the entry holds 2 and destroying 1 erases nothing.
  std::erase_if(SdaiDictionaryRepo::TheOne()->entries_,
                [this](const auto& entry) { return entry.second.handle == handle_; });
}

}  // namespace pelorin
