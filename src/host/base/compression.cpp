/*
 * Unpacks zip archives and gzip files, packs files with gzip, and tells from a file's first bytes
 * when it is of another kind than its reader expects. ZipReader reads archives through libzip, and
 * Pump moves a file through a zlib stream chunk by chunk. Unpacking charges the bytes it produces
 * to an Allowance, which throws once the limit is passed. An archive's entries are checked for
 * their names, links, lengths and collisions before their content is written. Output files are
 * committed last, when the whole content has gone through without an error.
 */
#include "host/base/compression.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <utility>

#include "host/base/interruption.h"
#include "host/base/scope_exit.h"

namespace pelorin {
namespace {

// 256 KiB, the size of the buffers through which content passes. zlib counts a buffer's bytes in
// 32 bits, so a chunk must stay below 4 GiB.
constexpr size_t kChunk = size_t{256} << 10;
// zlib's way to ask for its largest window with a gzip wrapper.
constexpr int kGzipWindow = MAX_WBITS + 16;
// zlib's own default, which deflateInit2 wants spelled out.
constexpr int kDefaultMemoryLevel = 8;
// Each entry costs a file, however small it is.
constexpr std::uint64_t kCostOfAnEntry = 4096;

// Takes the reason without its full stop, which is added here. It does not return, so callers go
// on after a failed test without an else.
[[noreturn]] void FailToUnpack(std::string_view path, std::string_view reason) {
  throw VRNError(Concat("Cannot unpack ", path, ": ", reason, '.'));
}

// Counts the bytes really produced, since the sizes that an archive states may be lies.
class Allowance {
 public:
  // Keeps a view of the source's name, so the text behind it must outlive this object.
  Allowance(std::string_view source, std::uint64_t limit) : source_(source), limit_(limit) {}

  void Spend(std::uint64_t bytes) {
    // The sum may reach the limit but not pass it: with a limit of 10000, two charges of 4096 go
    // through, and a third makes 12288 and throws.
    spent_ += bytes;
    if (spent_ > limit_) {
      FailToUnpack(source_, Concat("it unpacks to more than the limit of ", limit_,
                                   " bytes (the setting unpack-limit)"));
    }
  }

 private:
  std::string_view source_;
  std::uint64_t limit_;
  std::uint64_t spent_ = 0;
};

class ZipReader {
 public:
  // The path must be declared before the handle, since zip_open uses it while the members are set
  // up. A failed open leaves the handle null. It is given up with zip_discard, which closes an
  // archive without writing to it.
  explicit ZipReader(std::string_view path)
      : path_(path), zip_(zip_open(path_.c_str(), ZIP_RDONLY, nullptr), &zip_discard) {}

  bool IsOpen() const { return zip_ != nullptr; }
  VRNUnicodeString Name(zip_uint64_t entry) const {
    // A name that libzip cannot give becomes the empty text, which StaysInItsFolder refuses.
    const char* name = zip_get_name(zip_.get(), entry, 0);
    return WithPlatformSeparators(name ? name : "");
  }

  // The entries that are not folders.
  std::vector<zip_uint64_t> Entries() const {
    std::vector<zip_uint64_t> entries;
    // Needs an open archive: for a null one libzip counts -1, which the cast would turn into a
    // huge number.
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(zip_.get(), 0));
    for (zip_uint64_t entry = 0; entry < count; ++entry) {
      if (!Name(entry).ends_with('/')) entries.push_back(entry);
    }
    return entries;
  }

  bool IsLink(zip_uint64_t entry) const {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(zip_.get(), entry, 0, &system, &attributes);
    // An archive made on Unix holds the file's mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
    // octal 120777, which is a link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
  }

  void Extract(zip_uint64_t entry, std::string_view target, Allowance& allowance) const {
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(zip_.get(), entry, 0), &zip_fclose);
    if (!file) FailToUnpack(path_, zip_strerror(zip_.get()));
    OutputFile output(target);
    std::string buffer(kChunk, '\0');
    // zip_fread gives 0 at the entry's end and a negative number on failure. The failure must be
    // sorted out before Spend, whose unsigned parameter would make it an enormous charge. Bytes
    // are charged before they are written, so the chunk that passes the limit does not reach the
    // file.
    while (const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size())) {
      StopIfInterruptionAsked();
      if (count < 0) FailToUnpack(path_, zip_file_strerror(file.get()));
      allowance.Spend(count);
      output.Write(std::string_view(buffer).substr(0, count));
    }
    output.Commit();
  }

 private:
  VRNUnicodeString path_;
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip_;
};

bool StaysInItsFolder(std::string_view name) {
  // A colon as the second character marks a drive, as in "C:part.stp".
  const bool absolute = name.starts_with('/') || name.find(':') == 1;
  // Parts are compared whole: "a/../b.stp" is refused, although it would stay inside, while
  // "a..b.stp" passes.
  return !name.empty() && !absolute && std::ranges::count(Split(name, "/"), "..") == 0;
}

// Whether the file system can hold the entry's file at its place in the folder: each name in its
// path within the limit of the folder's file system, and the whole path within the system's.
bool FitsIn(const TemporaryDirectory& folder, std::string_view name) {
  const VRNUnicodeString top = folder.PathOf("");
  const long name_limit = pathconf(top.c_str(), _PC_NAME_MAX);
  const long path_limit = pathconf(top.c_str(), _PC_PATH_MAX);
  // The path limit counts the closing zero byte, hence >=: with 4096, a path of 4095 bytes still
  // fits. The name limit does not count it. pathconf gives -1 where there is no limit, and that
  // test is then left out.
  if (path_limit > 0 && folder.PathOf(name).size() >= static_cast<size_t>(path_limit)) return false;
  return name_limit <= 0 || std::ranges::all_of(Split(name, "/"), [&](std::string_view part) {
           return part.size() <= static_cast<size_t>(name_limit);
         });
}

// Makes the folders of the entry's path in the folder, one by one, however deep they lie. False
// when the file system finds the path too long.
bool MadeFoldersOf(const TemporaryDirectory& folder, std::string_view name) {
  for (size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    const VRNUnicodeString above = folder.PathOf(name.substr(0, slash));
    // For "a/b/c.stp" this makes "a", then "a/b"; the last part is the file and is left alone. A
    // folder made for an earlier entry fails with EEXIST, which is expected, so errors other than
    // a path too long are passed over.
    if (mkdir(above.c_str(), 0700) != 0 && errno == ENAMETOOLONG) return false;
  }
  return true;
}

// Fails when the entry's file would stand where the archive has a folder ("." is its top folder),
// or in a folder where the archive has a file: an entry "a" beside "a/b.stp", in either order.
void ExpectRoomFor(std::string_view archive, const TemporaryDirectory& folder,
                   std::string_view name) {
  // Looks at what earlier entries have put in the folder, so it must run before this entry's own
  // folders and file are made.
  if (IsAValidDirectory(folder.PathOf(name))) {
    FailToUnpack(archive, Concat("its entry \"", name, "\" names one of its folders, not a file"));
  }
  for (size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    const std::string_view above = name.substr(0, slash);
    if (IsAReadableFile(folder.PathOf(above))) {
      FailToUnpack(archive, Concat("its entry \"", name, "\" lies in a folder \"", above,
                                   "\" where it has a file"));
    }
  }
}

// Runs a zlib stream from one file into another.
class Pump {
 public:
  Pump(std::string_view source, std::string_view target) : input_(source), output_(target) {}

  z_stream* Stream() { return &stream_; }
  // False at the end of the source.
  bool Refill() {
    StopIfInterruptionAsked();
    // Input that the last step left over stays in place; reading over it would lose bytes.
    if (stream_.avail_in == 0) {
      stream_.next_in = reinterpret_cast<Bytef*>(in_.data());
      stream_.avail_in = input_.Read(in_);
    }
    return stream_.avail_in > 0;
  }
  // One call of deflate or inflate, whose result it gives.
  int Step(int (*code)(z_streamp, int), int flush) {
    // The step starts with an empty output buffer, so Produced counts the bytes of the latest step
    // alone and must be asked before the next one.
    stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_.avail_out = out_.size();
    const int result = code(&stream_, flush);
    output_.Write(std::string_view(out_).substr(0, Produced()));
    return result;
  }
  size_t Produced() const { return out_.size() - stream_.avail_out; }
  void Commit() { output_.Commit(); }

 private:
  InputFile input_;
  OutputFile output_;
  z_stream stream_{};
  std::string in_ = std::string(kChunk, '\0');
  std::string out_ = std::string(kChunk, '\0');
};

void Gunzip(std::string_view source, std::string_view target, Allowance& allowance) {
  Pump pump(source, target);
  if (inflateInit2(pump.Stream(), kGzipWindow) != Z_OK) FailToUnpack(source, "out of memory");
  // Declared after the pump, so that it runs first, while the stream that it ends is still there.
  const ScopeExit end([&] { inflateEnd(pump.Stream()); });
  int result = Z_OK;
  // Goes on after the end of the input until the stream is finished, since zlib may still hold
  // output. An empty source enters the loop too, and fails as cut short.
  while (pump.Refill() || result != Z_STREAM_END) {
    if (result == Z_STREAM_END) inflateReset(pump.Stream());  // streams may follow each other
    result = pump.Step(inflate, Z_NO_FLUSH);
    // With an empty output buffer at the start of the step, zlib can be stuck here for want of
    // input alone: the source ended inside a stream.
    if (result == Z_BUF_ERROR) FailToUnpack(source, "it is cut short");
    if (result != Z_OK && result != Z_STREAM_END) {
      FailToUnpack(source, "it is neither a sound gzip file nor a zip archive of one file");
    }
    // Charged after the write, so no more than the latest chunk is written past the limit before
    // this throws, and Commit is not reached.
    allowance.Spend(pump.Produced());
  }
  pump.Commit();
}

}  // namespace

std::uint32_t Checksum(std::string_view bytes) {
  // crc32_z takes the length as a size_t, so a text beyond 4 GiB goes through in one call. An
  // empty text gives 0.
  return crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

void VRNSysCompressFile(std::string_view source, std::string_view target, int level) {
  Pump pump(source, target);
  if (deflateInit2(pump.Stream(), level, Z_DEFLATED, kGzipWindow, kDefaultMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw VRNError(Concat("Cannot compress ", target, '.'));
  }
  const ScopeExit end([&] { deflateEnd(pump.Stream()); });
  // Refill runs before the step does. Once the source has ended, Z_FINISH is repeated until the
  // stream is closed, because one step hands out 256 KiB at most. An empty source goes straight to
  // Z_FINISH and becomes a gzip file without content.
  while (pump.Step(deflate, pump.Refill() ? Z_NO_FLUSH : Z_FINISH) != Z_STREAM_END) {
  }
  pump.Commit();
}

ExtractedFiles ExtractFilesFromArchive(std::string_view archive, const TemporaryDirectory& folder,
                                       std::uint64_t limit) {
  const ZipReader zip(archive);
  if (!zip.IsOpen()) {
    std::array<char, 2> start{};
    // The two bytes that open a gzip file; a file shorter than that fails the comparison of sizes.
    const bool gzip =
        InputFile(archive).Read(start) == start.size() && start[0] == '\x1f' && start[1] == '\x8b';
    FailToUnpack(archive, gzip ? "it is not a sound zip archive: it is compressed with gzip, and a"
                                 " name that ends in .stpZ or .stpxZ reads it"
                               : "it is not a sound zip archive");
  }
  Allowance allowance(archive, limit);
  ExtractedFiles files;
  for (const zip_uint64_t entry : zip.Entries()) {
    StopIfInterruptionAsked();
    const VRNUnicodeString name = zip.Name(entry);
    // The name is judged before a path is built from it. A refused entry is reported and the
    // others are still unpacked.
    if (!StaysInItsFolder(name) || zip.IsLink(entry)) {
      files.refused.push_back(name);
      continue;
    }
    if (!FitsIn(folder, name)) {
      files.too_long.push_back(name);
      continue;
    }
    // The reference holds until the list changes again, so it must not be used after the pop_back
    // below.
    const VRNUnicodeString& path = files.paths.emplace_back(folder.PathOf(name));
    // Where the file system ignores case, "A.stp" and "a.stp" meet here as well.
    if (IsAReadableFile(path)) FailToUnpack(archive, Concat("it holds two files named ", name));
    ExpectRoomFor(archive, folder, name);
    // Empty entries are charged too, so that a flood of them meets the limit: the default of 16
    // GiB has room for 4194304.
    allowance.Spend(kCostOfAnEntry);
    if (!MadeFoldersOf(folder, name)) {
      // Takes back the path added above, so that the list names extracted files alone.
      files.paths.pop_back();
      files.too_long.push_back(name);
      continue;
    }
    zip.Extract(entry, path, allowance);
  }
  return files;
}

std::optional<std::string> OtherKindInPlaceOf(StepText expected, std::string_view path,
                                              std::string_view start, bool whole, bool unpacked) {
  const bool xml = expected == StepText::kXml;
  const std::string_view text = xml ? "XML" : "STEP text";
  const std::string_view plain = xml ? "stpx" : "stp";
  const std::string_view compressed = xml ? "stpxZ" : "stpZ";
  if (whole && start.empty()) return Concat(path, " is empty.");
  const size_t content = start.find_first_not_of(" \t\r\n");
  if (whole && content == std::string_view::npos) return Concat(path, " holds only blanks.");
  // When the beginning is all blanks but more of the file follows, the position is npos. The
  // minimum turns it into the length, so that substr gives an empty text instead of throwing.
  const std::string_view text_start = start.substr(std::min(content, start.size()));
  if (xml && text_start.starts_with("ISO-10303-21")) {
    return Concat(path, " is STEP text, not XML: a name that ends in .", unpacked ? "stpZ" : "stp",
                  " reads it.");
  }
  // XML may follow a UTF-8 byte order mark, whose three bytes are stepped over.
  const std::string_view after_mark =
      text_start.starts_with("\xEF\xBB\xBF") ? text_start.substr(3) : text_start;
  if (!xml && (after_mark.starts_with("<?xml") || after_mark.starts_with("<!--"))) {
    return Concat(path, " is XML, not STEP text: a name that ends in .",
                  unpacked ? "stpxZ" : "stpx", " reads it.");
  }
  // Matched at the file's very first byte, not after blanks. The text for xz is split in two
  // because the 7 would otherwise be read as part of the hexadecimal escape.
  for (const auto& [magic, method] : {std::pair<std::string_view, std::string_view>{"BZh", "bzip2"},
                                      {"\xFD"
                                       "7zXZ",
                                       "xz"},
                                      {"\x28\xB5\x2F\xFD", "zstd"}}) {
    if (start.starts_with(magic)) {
      return Concat(path, " is compressed with ", method,
                    ", which Pelorin does not read: unpacked, a name that ends in .", plain,
                    " reads it.");
    }
  }
  // The messages below name an ending under which the file would be unpacked, which has already
  // been done to this content.
  if (unpacked) return std::nullopt;
  if (start.starts_with("\x1f\x8b")) {
    return Concat(path, " is compressed with gzip, not ", text, ": a name that ends in .",
                  compressed, " reads it.");
  }
  if (start.starts_with("PK\x03\x04")) {
    return Concat(path, " is a zip archive, not ", text, ": a name that ends in .", compressed,
                  " reads it when it holds one file, and one that ends in .stpa when it holds",
                  " several.");
  }
  return std::nullopt;
}

// The folder must be declared before the path, which is built inside it.
UnpackedFile::UnpackedFile(std::string_view compressed, std::string_view extension,
                           std::uint64_t limit)
    : path_(folder_.PathOf(Concat(VRNSplitPath(compressed).name, '.', extension))) {
  Allowance allowance(compressed, limit);
  const ZipReader zip(compressed);
  // A file that does not open as a zip archive, or an archive that holds no files, goes on to
  // Gunzip, whose message speaks of both kinds.
  if (const auto entries = zip.IsOpen() ? zip.Entries() : std::vector<zip_uint64_t>();
      entries.size() == 1) {
    zip.Extract(entries.front(), path_, allowance);
  } else if (entries.size() > 1) {
    FailToUnpack(compressed,
                 Concat("it is neither a sound gzip file nor a zip archive of one file:"
                        " it is a zip archive of ",
                        entries.size(), " files, which a name that ends in .stpa reads"));
  } else {
    Gunzip(compressed, path_, allowance);
  }
}

}  // namespace pelorin
