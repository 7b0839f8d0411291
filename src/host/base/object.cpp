/*
 * Counts references, answers kind tests and finds extensions. A query that dynamic_cast cannot
 * answer goes to FindRelative: an extension passes it on to the object it extends, which tries
 * itself, then the extensions made so far, and last the registry. The whole group shares the count
 * of the late-typed object and is deleted with it.
 */
#include "host/base/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "host/base/interruption.h"
#include "host/base/registry.h"

namespace pelorin {
namespace {

VRNString UnqualifiedName(const std::type_info& type) {
  // __cxa_demangle allocates with malloc, so the result must go to free, not delete.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
  const std::string_view name = demangled ? demangled.get() : type.name();
  // Without a colon rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  return VRNString(name.substr(name.rfind(':') + 1));
}

}  // namespace

VRNMetaClass::VRNMetaClass(const std::type_info& type, std::vector<const VRNMetaClass*> bases)
    : type_(&type), name_(UnqualifiedName(type)), bases_(std::move(bases)) {}

bool VRNMetaClass::IsAKindOf(std::string_view name) const {
  return name_ == name ||
         std::ranges::any_of(bases_, [&](const auto* base) { return base->IsAKindOf(name); });
}

bool VRNMetaClass::IsAKindOf(const std::type_info& type) const {
  return *type_ == type ||
         std::ranges::any_of(bases_, [&](const auto* base) { return base->IsAKindOf(type); });
}

void VRNBaseUnknown::AddRef() { ++(extended_ ? extended_ : this)->references_; }

void VRNBaseUnknown::Release() {
  VRNBaseUnknown* const counted = extended_ ? extended_ : this;
  // The left objects stay at a count of 0 with their memory intact.
  if (--counted->references_ > 0 || AreObjectsLeft()) return;
  // A destructor may lend the object out for a moment; that must not delete it again.
  counted->references_ = std::numeric_limits<int>::max() / 2;
  delete counted;
}

VRNBaseUnknown* VRNBaseUnknown::FindRelative(const std::type_info& type) {
  return extended_ ? extended_->FindRelative(type) : nullptr;
}

bool VRNObject::IsAKindOf(std::string_view name) const {
  return name == late_type_ || GetMetaObject().IsAKindOf(name);
}

VRNBaseUnknown* VRNObject::FindRelative(const std::type_info& type) {
  if (GetMetaObject().IsAKindOf(type)) return this;
  for (const auto& extension : extensions_) {
    if (extension->GetMetaObject().IsAKindOf(type)) return extension.get();
  }
  std::unique_ptr<VRNBaseUnknown> extension = VRNFillDictionary::CreateExtension(late_type_, type);
  if (!extension) return nullptr;
  // From here on AddRef and Release on the extension count on this object.
  extension->extended_ = this;
  return extensions_.emplace_back(std::move(extension)).get();
}

}  // namespace pelorin
