/*
 * Keeps the list of registered classes and makes objects from it, by creation name or as an
 * extension of a late type. Entries join in their constructor and leave in their destructor, so
 * loading a module is enough to bring in its static ones. Both searches start at the newest entry
 * and stop at the first match.
 */
#include "host/base/registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <list>

#include "host/base/files.h"

namespace pelorin {
namespace {

std::list<const VRNFillDictionary*>& NewestFirst() {
  // Built on first use, the list is ready for static entries of other source files, whatever order
  // they are initialised in.
  static std::list<const VRNFillDictionary*> entries;
  return entries;
}

}  // namespace

VRNFillDictionary::VRNFillDictionary(const VRNMetaClass& meta_class, Factory factory,
                                     ClassRoles roles)
    : meta_class_(meta_class), factory_(factory), roles_(std::move(roles)) {
  NewestFirst().push_front(this);
}

VRNFillDictionary::~VRNFillDictionary() { NewestFirst().remove(this); }

std::unique_ptr<VRNBaseUnknown> VRNFillDictionary::CreateByName(std::string_view creation_name) {
  // Classes registered without a creation name hold an empty one, which an empty request would
  // match.
  if (creation_name.empty()) return nullptr;
  for (const VRNFillDictionary* entry : NewestFirst()) {
    if (entry->roles_.creation_name == creation_name) return entry->factory_();
  }
  return nullptr;
}

std::unique_ptr<VRNBaseUnknown> VRNFillDictionary::CreateExtension(
    std::string_view late_type, const std::type_info& interface) {
  for (const VRNFillDictionary* entry : NewestFirst()) {
    if (std::ranges::count(entry->roles_.extends, late_type) > 0 &&
        entry->meta_class_.IsAKindOf(interface)) {
      return entry->factory_();
    }
  }
  return nullptr;
}

void LoadModule(std::string_view file_name) {
  if (!dlopen(VRNMakePath(HostLibraryDirectory(), file_name).c_str(), RTLD_LAZY | RTLD_GLOBAL)) {
    throw VRNError(Concat("Cannot load the module ", dlerror(), '.'));
  }
}

VRNUnicodeString HostLibraryDirectory() {
  Dl_info library{};
  // The address of a function in this library tells dladdr which file it was loaded from.
  dladdr(&NewestFirst(), &library);
  return VRNSplitPath(CanonicalPath(library.dli_fname)).directory;
}

}  // namespace pelorin
