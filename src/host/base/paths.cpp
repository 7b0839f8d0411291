/*
 * Splits, joins and resolves paths, and picks file names that do not clash. Splitting accepts both
 * kinds of slash, while joining writes '/'. DistinctFileNames builds a candidate and has IsFree
 * check it against the names already taken and, when a folder is set, against what FileKeeping
 * says of the file there. A name that passes is taken in the same step.
 */
#include <algorithm>
#include <filesystem>

#include "host/base/file_keeping.h"
#include "host/base/files.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";
constexpr size_t kLongestFileName = 255;
// Leaves room for a suffix and an extension.
constexpr size_t kLongestSafeName = 200;

bool IsForbiddenInName(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
  // would count as control characters.
  return static_cast<unsigned char>(c) < ' ' ||
         std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

fs::path AbsoluteDirectory(std::string_view directory) {
  // The "." lets an empty directory stand for the current one, and normalising turns it into a
  // final separator: "/a/b" and "/a/b/" both give "/a/b/".
  return VRNGetRealPath(VRNMakePath(directory, ".")).value_or("");
}

}  // namespace

PathParts VRNSplitPath(std::string_view path) {
  // Without a separator npos + 1 wraps to 0, so the directory is empty and the whole path is the
  // file.
  const size_t name_start = path.find_last_of(kSeparators) + 1;
  const std::string_view file = path.substr(name_start);
  // The last dot divides: "a/b.tar.gz" gives "a/", "b.tar" and "gz".
  const size_t dot = file.rfind('.');
  return {VRNUnicodeString(path.substr(0, name_start)), VRNUnicodeString(file.substr(0, dot)),
          dot == std::string_view::npos ? "" : VRNUnicodeString(file.substr(dot + 1))};
}

VRNUnicodeString VRNMakePath(std::string_view directory, std::string_view name) {
  // An empty directory gets no separator, since "/name" would point to the root.
  if (directory.empty() || directory.ends_with('/')) return Concat(directory, name);
  if (directory.ends_with('\\')) directory.remove_suffix(1);
  return Concat(directory, '/', name);
}

VRNUnicodeString WithExtension(std::string_view path, std::string_view extension) {
  const PathParts parts = VRNSplitPath(path);
  return Concat(parts.directory, parts.name, '.', extension);
}

bool HasExtension(std::string_view path, std::string_view extension) {
  return EqualsIgnoringCase(VRNSplitPath(path).extension, extension);
}

VRNUnicodeString WithPlatformSeparators(std::string_view path) {
  return ReplaceAll(path, "\\", "/");
}

std::optional<VRNUnicodeString> VRNGetRealPath(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  // Only the file system knows where ".." leads from a linked folder.
  if (path.find("..") == std::string_view::npos) return absolute.lexically_normal();
  // Once the parent is resolved, a last ".." can be taken off as text: "/a/link/..", where link
  // leads to "/b/c", gives "/b/".
  return (CanonicalPath(absolute.parent_path().native()) / absolute.filename()).lexically_normal();
}

VRNUnicodeString CanonicalPath(std::string_view path) {
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist, so the path of a file still to
  // be written can be resolved too. On an error the caller gets its own text back, which may be
  // relative.
  const fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? VRNUnicodeString(path) : canonical.native();
}

VRNUnicodeString EntryPath(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  const fs::path name = absolute.filename();
  // Only the folder is resolved, so a link keeps its own name: "/a/link" stays so even if it leads
  // to "/b/c". A path that ends in no real name is resolved as a whole.
  if (error || name.empty() || name == "." || name == "..") return CanonicalPath(path);
  return (fs::path(CanonicalPath(absolute.parent_path().native())) / name).native();
}

VRNUnicodeString MakeRelativePath(std::string_view from_directory, std::string_view to_directory) {
  const fs::path way =
      AbsoluteDirectory(to_directory).lexically_relative(AbsoluteDirectory(from_directory));
  // From "/a/b" to "/a/c" this gives "../c/"; equal folders give "./".
  return VRNMakePath(way.empty() ? "." : way.native(), "");
}

bool IsAValidFileName(std::string_view path) {
  const std::string_view name = path.substr(path.find_last_of(kSeparators) + 1);
  // The limit counts bytes, not characters. A path that ends in a separator has an empty name and
  // fails.
  return !name.empty() && name != "." && name != ".." && name.size() <= kLongestFileName &&
         std::ranges::none_of(name, IsForbiddenInName);
}

VRNUnicodeString SafeFileName(std::string_view text) {
  // The cut steps back to the start of a UTF-8 character: when a three-byte one starts at byte
  // 199, the length goes from 200 to 199 and the character is dropped whole.
  size_t length = std::min(text.size(), kLongestSafeName);
  while (length > 0 && length < text.size() && IsContinuationByte(text[length])) --length;
  VRNUnicodeString name(text.substr(0, length));
  std::ranges::replace_if(name, IsForbiddenInName, '_');
  // Leading dots would hide the file, or name a folder.
  std::fill_n(name.begin(), std::min(name.find_first_not_of('.'), name.size()), '_');
  return name.empty() ? "_" : name;
}

VRNUnicodeString DistinctFileNames::Take(std::string_view base, std::string_view ending,
                                         const Test& holds_already) {
  const VRNUnicodeString safe = SafeFileName(base);
  VRNUnicodeString name = Concat(safe, ending);
  VRNUnicodeString kept;
  bool reused = false;
  if (!IsFree(name, holds_already, kept, reused)) {
    // The counter is kept for each first candidate in lower case, so a later clash goes on from
    // the last number tried instead of starting over.
    int& suffix = last_suffix_[ToLower(name)];
    do {
      name = Concat(safe, '_', ++suffix, ending);
    } while (!IsFree(name, holds_already, kept, reused));
  }
  // A kept path is only ever found when folder_ is set, which PathOf needs.
  if (!kept.empty()) FileKeeping::OfRun().TellKept(kept, PathOf(name), reused);
  return name;
}

VRNUnicodeString DistinctFileNames::TakeWrittenBack(std::string_view base,
                                                    std::string_view ending) {
  // The base is tried as it stands, since SafeFileName would turn its separators into "_". For the
  // same reason the fallback passes on the file name alone.
  VRNUnicodeString name = Concat(base, ending);
  VRNUnicodeString kept;
  bool reused = false;
  if (IsFree(name, {}, kept, reused)) return name;
  return Take(VRNSplitPath(base).FileName(), ending);
}

VRNUnicodeString DistinctFileNames::PathOf(const VRNUnicodeString& name) const {
  const VRNUnicodeString path = VRNMakePath(*folder_, name);
  return written_as_ ? written_as_(path) : path;
}

// `first_kept` receives the path of the first existing file that is passed over; `reused` whether
// the name is free because the file there holds already what is to be written.
bool DistinctFileNames::IsFree(const VRNUnicodeString& name, const Test& holds_already,
                               VRNUnicodeString& first_kept, bool& reused) {
  // Names are compared in lower case, so "Part" and "part" clash, as they would on a file system
  // that ignores case.
  if (taken_.contains(ToLower(name))) return false;
  if (folder_) {
    const VRNUnicodeString path = PathOf(name);
    // The order matters: an empty test must not be called, and the file is looked into only after
    // it proves readable.
    const bool serves = holds_already && FileKeeping::OfRun().MayUseAsItIs(path) &&
                        IsAReadableFile(path) && holds_already(path);
    reused = serves;
    if (!serves) {
      const VRNUnicodeString kept = FileKeeping::OfRun().KeptForSideFile(path);
      if (!kept.empty()) {
        if (first_kept.empty()) first_kept = kept;
        return false;
      }
    }
  }
  // A successful check also reserves the name, so asking twice for the same one fails the second
  // time.
  taken_.insert(ToLower(name));
  return true;
}

}  // namespace pelorin
