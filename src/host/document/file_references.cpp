#include "host/document/file_references.h"

#include <array>
#include <deque>
#include <unordered_set>

#include "host/base/compression.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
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

// Every quoted text of the file that could be a file name, each once. The texts of a Part 21
// header name the file itself, or where another system once kept it, so they are passed over.
std::unordered_set<VRNUnicodeString> QuotedNames(std::string_view path, Kind kind) {
  constexpr std::string_view kHeaderEnd = "ENDSEC;";
  const char quote = kind == Kind::kXml ? '"' : '\'';
  std::unordered_set<VRNUnicodeString> names;
  InputFile file(path);
  std::array<char, 1 << 16> buffer{};
  std::string text;
  bool inside = false;
  size_t header_matched = kind == Kind::kXml ? kHeaderEnd.size() : 0;
  for (size_t count; (count = file.Read(buffer)) > 0;) {
    StopIfInterruptionAsked();
    for (const char c : std::string_view(buffer.data(), count)) {
      const bool in_header = header_matched < kHeaderEnd.size();
      if (c == quote) {
        if (inside && !in_header && text.find('.') != std::string::npos) names.insert(text);
        inside = !inside;
        text.clear();
      } else if (inside) {
        if (text.size() < kLongestName && c != '\n' && c != '\r') text += c;
      } else if (in_header) {
        header_matched = c == kHeaderEnd[header_matched] ? header_matched + 1 : (c == 'E' ? 1 : 0);
      }
    }
  }
  return names;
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

std::vector<VRNUnicodeString> NamesIn(const VRNUnicodeString& path) {
  switch (KindOf(path)) {
    case Kind::kNative:
      return NativeLinks(path);
    case Kind::kPart21:
    case Kind::kXml: {
      const std::optional<UnpackedFile> unpacked =
          IsCompressed(path)
              ? std::optional<UnpackedFile>(std::in_place, path, "txt", kDefaultUnpackLimit)
              : std::nullopt;
      const auto names = QuotedNames(unpacked ? unpacked->Path() : path, KindOf(path));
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
    for (const VRNUnicodeString& path : {candidate, candidate + 'Z'}) {
      if (IsAReadableFile(path)) return CanonicalPath(path);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<VRNUnicodeString> FilesReferredToBy(std::string_view path) {
  const VRNUnicodeString first = CanonicalPath(path);
  std::unordered_set<VRNUnicodeString> seen{first};
  std::vector<VRNUnicodeString> found;
  std::deque<VRNUnicodeString> waiting{first};
  for (; !waiting.empty(); waiting.pop_front()) {
    std::vector<VRNUnicodeString> names;
    try {
      names = NamesIn(waiting.front());
    } catch (const VRNInterrupted&) {
      throw;
    } catch (const VRNError&) {
      continue;  // an unreadable file names nothing that could be kept for it
    }
    for (const VRNUnicodeString& name : names) {
      const std::optional<VRNUnicodeString> file = Resolve(waiting.front(), name);
      if (!file || !seen.insert(*file).second) continue;
      found.push_back(*file);
      waiting.push_back(*file);
    }
  }
  return found;
}

}  // namespace pelorin
