/*
 * Keeps the files whose extension is recognised: each KeepRecognizedFiles call adds to those
 * already kept, duplicates included, until UnkeepAll empties the list.
 */
#include <algorithm>

#include "host/base/files.h"
#include "host/exchange/command_interfaces.h"

namespace pelorin {

HRESULT VRNPrdCommonFileSelection::GetCurrentFiles(VRNListValVRNUnicodeString& files) {
  files = files_;
  return S_OK;
}

HRESULT VRNPrdCommonFileSelection::KeepRecognizedFiles(VRNListValVRNUnicodeString& files) {
  std::ranges::move(TakeRecognized(files), std::back_inserter(files_));
  return S_OK;
}

HRESULT VRNPrdCommonFileSelection::UnkeepAll() {
  files_.clear();
  return S_OK;
}

VRNListValVRNUnicodeString VRNPrdCommonFileSelection::TakeRecognized(
    VRNListValVRNUnicodeString& files) const {
  const auto is_recognized = [&](const VRNUnicodeString& file) {
    return std::ranges::any_of(
        extensions_, [&](const auto& extension) { return HasExtension(file, extension); });
  };
  VRNListValVRNUnicodeString recognized;
  // Copied, not moved: erase_if tests the same strings again, and moved-from names might no longer
  // match. Both passes preserve the order of the files.
  std::ranges::copy_if(files, std::back_inserter(recognized), is_recognized);
  std::erase_if(files, is_recognized);
  return recognized;
}

}  // namespace pelorin
