// STEP archives: zip files with the extension "stpa" that hold several STEP files.
#pragma once

#include <optional>

#include "host/base/files.h"
#include "host/exchange/messages.h"

namespace pelorin {

// The file to import for a path: the path itself, or the root file of the archive that it names.
// An archive's files lie in a private folder for as long as this object lives.
class ArchiveRoot {
 public:
  explicit ArchiveRoot(const VRNUnicodeString& path);

  // Nothing, and the user has been told, for an archive without a root file.
  const std::optional<VRNUnicodeString>& Path() const { return root_; }

 private:
  std::optional<VRNUnicodeString> ResolveArchiveRoot(const VRNUnicodeString& archive);

  std::optional<TemporaryDirectory> folder_;
  std::optional<ShownPath> shown_;  // the files unpacked are said to lie in the archive
  std::optional<VRNUnicodeString> root_;
};

}  // namespace pelorin
