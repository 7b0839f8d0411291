#include "host/document/file_references.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <unordered_set>

#include "host/base/compression.h"
#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/document.h"
#include "host/document/native/file_format.h"

namespace pelorin {
namespace {

// Longer quoted texts are not file names that a writer of ours makes.
constexpr size_t kLongestName = 4096;

enum class Kind : std::uint8_t { kPart21, kXml, kNative, kOther };

Kind KindOf(std::string_view path) {
  if (NativeTypeOf(path) && !HasExtension(path, kGraphicType)) return Kind::kNative;
  for (const std::string_view extension : {"stpx", "stpxZ"}) {
    if (HasExtension(path, extension)) return Kind::kXml;
  }
  for (const std::string_view extension : {"stp", "step", "stpZ"}) {
    if (HasExtension(path, extension)) return Kind::kPart21;
  }
  return Kind::kOther;
}

bool IsCompressed(std::string_view path) {
  return HasExtension(path, "stpZ") || HasExtension(path, "stpxZ");
}

// Whether a text could name a file: it has an extension with a letter in it. Occurrence and version
// names such as 'bolt.1', of which a large assembly holds many, do not.
bool MayNameAFile(std::string_view text) {
  const size_t dot = text.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = text.substr(dot + 1);
  return extension.find_first_of("/\\") == std::string_view::npos &&
         std::ranges::any_of(extension, [](unsigned char c) { return std::isalpha(c) != 0; });
}

// Collects, piece by piece, the quoted texts of a file that could be file names.
class QuotedNames {
 public:
  QuotedNames(char quote, bool skips_header) : quote_(quote), in_header_(skips_header) {}

  void Feed(std::string_view piece) {
    std::string after_header;
    if (in_header_) {
      if (!SkipHeader(piece, after_header)) return;
      piece = after_header;
    }
    while (!piece.empty()) {
      const size_t at = piece.find(quote_);
      if (inside_) Collect(piece.substr(0, at), at != std::string_view::npos);
      if (at == std::string_view::npos) return;
      inside_ = !inside_;
      piece.remove_prefix(at + 1);
    }
  }

  std::unordered_set<VRNUnicodeString> Names() && { return std::move(names_); }

 private:
  // The texts of a Part 21 header name the file itself, or where another system once kept it.
  bool SkipHeader(std::string_view piece, std::string& after) {
    constexpr std::string_view kHeaderEnd = "ENDSEC;";
    header_tail_ += piece;
    const size_t end = header_tail_.find(kHeaderEnd);
    if (end == std::string::npos) {
      header_tail_.erase(0, header_tail_.size() - std::min(header_tail_.size(), kHeaderEnd.size()));
      return false;
    }
    in_header_ = false;
    after = header_tail_.substr(end + kHeaderEnd.size());
    header_tail_.clear();
    return true;
  }

  void Collect(std::string_view part, bool ends) {
    if (text_.size() + part.size() <= kLongestName)
      text_ += part;
    else
      too_long_ = true;
    if (!ends) return;
    std::erase_if(text_, [](char c) { return c == '\n' || c == '\r'; });
    if (!too_long_ && MayNameAFile(text_)) names_.insert(text_);
    text_.clear();
    too_long_ = false;
  }

  const char quote_;
  bool in_header_;
  bool inside_ = false;
  bool too_long_ = false;
  std::string text_;
  std::string header_tail_;
  std::unordered_set<VRNUnicodeString> names_;
};

std::unordered_set<VRNUnicodeString> QuotedNamesIn(std::string_view path, Kind kind) {
  QuotedNames names(kind == Kind::kXml ? '"' : '\'', kind != Kind::kXml);
  InputFile file(path);
  std::vector<char> buffer(size_t{1} << 16);
  for (size_t count; (count = file.Read(buffer)) > 0;) {
    StopIfInterruptionAsked();
    names.Feed({buffer.data(), count});
  }
  return std::move(names).Names();
}

std::vector<VRNUnicodeString> NativeLinks(std::string_view path) {
  std::vector<VRNUnicodeString> links;
  const StoredDocument stored = DecodeNativeFile(ReadWholeFile(path));
  const auto add_instances = [&](const auto& self,
                                 const std::vector<StoredInstance>& rows) -> void {
    for (const StoredInstance& row : rows) {
      if (const auto* link = std::get_if<VRNUnicodeString>(&row.reference)) links.push_back(*link);
      self(self, row.own_children);
    }
  };
  for (const StoredProduct& product : stored.products) {
    if (!product.shape_path.empty()) links.push_back(product.shape_path);
    add_instances(add_instances, product.children);
  }
  return links;
}

std::vector<VRNUnicodeString> NamesIn(const VRNUnicodeString& path, std::uint64_t unpack_limit) {
  switch (KindOf(path)) {
    case Kind::kNative:
      return NativeLinks(path);
    case Kind::kPart21:
    case Kind::kXml: {
      const std::optional<UnpackedFile> unpacked =
          IsCompressed(path) ? std::optional<UnpackedFile>(std::in_place, path, "txt", unpack_limit)
                             : std::nullopt;
      const auto names = QuotedNamesIn(unpacked ? unpacked->Path() : path, KindOf(path));
      return {names.begin(), names.end()};
    }
    case Kind::kOther:
      break;
  }
  return {};
}

// The file that a name in the file at `from` leads to, if it exists.
std::optional<VRNUnicodeString> Resolve(std::string_view from, std::string_view name) {
  const VRNUnicodeString local = WithPlatformSeparators(name);
  const VRNUnicodeString directory = VRNSplitPath(from).directory;
  for (const VRNUnicodeString& candidate : {local.starts_with('/') ? local : directory + local,
                                            directory + VRNSplitPath(local).FileName()}) {
    if (const std::optional<VRNUnicodeString> found = FileFoundFor(candidate)) {
      return EntryPath(*found);
    }
  }
  // Last, as the reader does: the bare name in the search folders.
  const VRNUnicodeString bare = VRNSplitPath(local).FileName();
  for (const VRNUnicodeString& path : {bare, bare + 'Z'}) {
    if (const std::optional<VRNUnicodeString> found = FindDocumentPath(path)) {
      return EntryPath(*found);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<ReferredFile> ReferredFilesOf(std::string_view path, std::uint64_t unpack_limit) {
  const VRNUnicodeString first = EntryPath(path);
  std::unordered_set<VRNUnicodeString> seen{first};
  std::vector<ReferredFile> found;
  std::deque<VRNUnicodeString> waiting{first};
  for (; !waiting.empty(); waiting.pop_front()) {
    std::vector<VRNUnicodeString> names;
    try {
      names = NamesIn(waiting.front(), unpack_limit);
    } catch (const VRNInterrupted&) {
      throw;
    } catch (const VRNError&) {
      continue;  // an unreadable file names nothing that could be kept for it
    }
    for (const VRNUnicodeString& name : names) {
      StopIfInterruptionAsked();
      const std::optional<VRNUnicodeString> file = Resolve(waiting.front(), name);
      if (!file || !seen.insert(*file).second) continue;
      found.push_back({*file, waiting.front()});
      waiting.push_back(*file);
      // The twin that the reader passed over is taken for the same file, and read no further.
      if (const VRNUnicodeString twin = CompressionTwinOf(*file);
          !twin.empty() && IsAReadableFile(twin) && seen.insert(EntryPath(twin)).second) {
        found.push_back({EntryPath(twin), waiting.front()});
      }
    }
  }
  return found;
}

std::vector<VRNUnicodeString> FilesReferredToBy(std::string_view path, std::uint64_t unpack_limit) {
  std::vector<VRNUnicodeString> files;
  for (ReferredFile& referred : ReferredFilesOf(path, unpack_limit)) {
    files.push_back(std::move(referred.file));
  }
  return files;
}

}  // namespace pelorin
