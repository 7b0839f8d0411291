// Zip archives and whole-file (gzip) compression. Every failure is a VRNError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/files.h"

namespace pelorin {

// The most bytes that one archive or compressed file may unpack to.
constexpr std::uint64_t kDefaultUnpackLimit = std::uint64_t{16} << 30;

// CRC-32, as zip and gzip use it.
std::uint32_t Checksum(std::string_view bytes);

// `target` is replaced only when it is complete. The level goes from 1 (fast) to 9 (small).
void VRNSysCompressFile(std::string_view source, std::string_view target, int level);

// Unpacks the regular files of a zip archive, with their sub-folders, and gives their paths in the
// archive's order. Links, and entries whose name would lead out of the folder, are left out and
// named in `refused`.
struct ExtractedFiles {
  VRNListValVRNUnicodeString paths;
  VRNListValVRNUnicodeString refused;
  // Those whose name, or a folder's name in it, is too long for the file system.
  VRNListValVRNUnicodeString too_long;
};
ExtractedFiles ExtractFilesFromArchive(std::string_view archive, const TemporaryDirectory& folder,
                                       std::uint64_t limit);

// The two kinds of text that a STEP reader reads.
enum class StepText : std::uint8_t { kPart21, kXml };

// What a reader of `expected` says of a file that it has failed to read, when the bytes that the
// file starts with show it to be of another kind: empty, blank, the other kind of text, or
// compressed. Each message says which name reads the file, or that Pelorin reads none. `start` is
// the file's beginning, `whole` whether it is all of the file, and `unpacked` whether it is the
// content of a compressed file. Nothing when the bytes show no other kind.
std::optional<std::string> OtherKindInPlaceOf(StepText expected, std::string_view path,
                                              std::string_view start, bool whole, bool unpacked);
// How much of a file's beginning OtherKindInPlaceOf needs.
inline constexpr std::size_t kKindShownWithin = 256;

// The content of a compressed file, which is a zip archive of one entry or a gzip stream, as a file
// that lasts as long as this object. No name from inside the archive is used.
class UnpackedFile {
 public:
  UnpackedFile(std::string_view compressed, std::string_view extension, std::uint64_t limit);

  // The compressed file's own name, with the given extension, in a private folder.
  const VRNUnicodeString& Path() const { return path_; }

 private:
  TemporaryDirectory folder_;
  VRNUnicodeString path_;
};

}  // namespace pelorin
