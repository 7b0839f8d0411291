#include "host/document/file_references.h"

#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "host/base/compression.h"
#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/document.h"
#include "host/document/native/file_format.h"
#include "host/sdai/part21_lexer.h"
#include "host/sdai/part21_parameters.h"
#include "host/xml/sax.h"

namespace pelorin {
namespace {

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

// The names that the external references of a Part 21 file give, as the product-structure reader
// takes them: of a document that a shape of a product refers to (through a property whose
// representation is that shape), the identifier that an external identification assigns to it,
// else that of its source, else the document's own; and the name of the first document of a
// product definition with associated documents. Any other text, such as a product named
// "part0.stp", or a document that no shape refers to, names nothing.
class Part21References {
 public:
  void Read(std::string_view path);
  std::vector<VRNUnicodeString> Names() const;

 private:
  using Number = std::int64_t;
  enum class Holds : std::uint8_t {
    kDocument,
    kSource,
    kAssignment,
    kAssociatedDocuments,
    kProperty,
    kPropertyRepresentation,
    kShape,
  };
  struct Document {
    VRNUnicodeString id;
    VRNUnicodeString name;
  };
  struct Assignment {
    VRNUnicodeString id;
    Number source = 0;
    std::vector<Number> items;
  };

  void Take(Number instance, Holds holds, std::span<const SdaiPrimitiveH> values);

  std::unordered_map<Number, Document> documents_;
  std::unordered_map<Number, VRNUnicodeString> sources_;
  std::vector<Assignment> assignments_;
  std::vector<Number> associated_;  // the first document of each definition that lists some
  std::unordered_map<Number, Number> defined_by_;  // of each property, what it is the property of
  std::vector<std::pair<Number, Number>> represented_;  // each property, with its representation
  std::unordered_set<Number> shapes_;  // the representations that shapes of products use
};

VRNUnicodeString TextAt(std::span<const SdaiPrimitiveH> values, size_t index) {
  return index < values.size() ? values[index].Text() : VRNUnicodeString();
}

std::int64_t ReferenceAt(std::span<const SdaiPrimitiveH> values, size_t index) {
  const bool is_reference =
      index < values.size() && values[index].GetKind() == SdaiPrimitiveH::Kind::kReference;
  return is_reference ? SdaiStore::NumberOf(values[index]) : 0;
}

std::vector<std::int64_t> ReferencesIn(std::span<const SdaiPrimitiveH> values, size_t index) {
  std::vector<std::int64_t> references;
  if (index >= values.size()) return references;
  const std::span<const SdaiPrimitiveH> members = SdaiStore::Within(values[index]);
  for (size_t i = 0; i < members.size(); ++i) {
    if (const std::int64_t reference = ReferenceAt(members, i)) references.push_back(reference);
  }
  return references;
}

// Past a parameter list, if the lexer stands on one.
void SkipList(Part21Lexer& lexer) {
  if (!lexer.At('(')) return;
  int depth = 0;
  do {
    if (lexer.At('(')) ++depth;
    if (lexer.At(')')) --depth;
    lexer.Advance();
  } while (depth > 0 && lexer.Token() != Part21Token::kEnd);
}

// ASCII letters only, eight at a time: a file is looked through about as fast as it is read.
void ToUpperCase(std::span<char> text) {
  constexpr std::uint64_t kEach = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x80 * kEach;
  size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + at, sizeof bytes);
    // Each low seven bits, raised so that the high bit tells "from 'a' on" and "beyond 'z'".
    const std::uint64_t low = bytes & ~kHigh;
    const std::uint64_t from_a = low + (0x80 - 'a') * kEach;
    const std::uint64_t beyond_z = low + (0x80 - 'z' - 1) * kEach;
    const std::uint64_t lower = from_a & ~beyond_z & ~bytes & kHigh;
    bytes ^= lower >> 2;  // 0x20 in each lower-case letter
    std::memcpy(text.data() + at, &bytes, sizeof bytes);
  }
  for (; at < text.size(); ++at) {
    if (text[at] >= 'a' && text[at] <= 'z') text[at] = static_cast<char>(text[at] - 'a' + 'A');
  }
}

// Whether a word that the name of every entity which names a file holds is in the file: most files
// that hold a whole product have none, and are looked through much faster so than token by token.
// A keyword may be in either case, and broken by line breaks, as the reader takes it.
bool MayHoldReferences(std::string_view path) {
  // The rarer part of each word is sought.
  static constexpr std::array<std::string_view, 3> kWords = {"DOCUMENT", "XTERNAL", "KNOWN_SOURCE"};
  constexpr size_t kLongestWord = 12;
  InputFile file(path);
  std::vector<char> buffer(size_t{1} << 16);
  std::string text;
  for (size_t count; (count = file.Read(buffer)) > 0;) {
    StopIfInterruptionAsked();
    // What the last piece ended with, which may begin a word.
    text.erase(0, text.size() - std::min(text.size(), kLongestWord));
    const size_t kept = text.size();
    // Line by line, without the line breaks.
    for (std::string_view piece(buffer.data(), count); !piece.empty();) {
      const size_t line_end = std::min(piece.find('\n'), piece.size());
      text += piece.substr(0, line_end);
      piece.remove_prefix(std::min(line_end + 1, piece.size()));
    }
    if (text.find('\r', kept) != std::string::npos) std::erase(text, '\r');
    ToUpperCase(std::span(text).subspan(kept));
    for (const std::string_view word : kWords) {
      if (text.find(word) != std::string::npos) return true;
    }
  }
  return false;
}

// A file that breaks off names what it named before: the reader would read none of it, but a file
// that the run must keep is better named once too often.
void Part21References::Read(std::string_view path) {
  if (!MayHoldReferences(path)) return;
  using enum Holds;
  // With their subtypes that files write as simple instances.
  static const std::unordered_map<std::string_view, Holds> kEntities = {
      {"DOCUMENT", kDocument},
      {"DOCUMENT_FILE", kDocument},
      {"DIGITAL_DOCUMENT", kDocument},
      {"PHYSICAL_DOCUMENT", kDocument},
      {"EXTERNAL_SOURCE", kSource},
      {"KNOWN_SOURCE", kSource},
      {"APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT", kAssignment},
      {"PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS", kAssociatedDocuments},
      {"PROPERTY_DEFINITION", kProperty},
      {"PROPERTY_DEFINITION_REPRESENTATION", kPropertyRepresentation},
      {"SHAPE_DEFINITION_REPRESENTATION", kShape},
  };
  try {
    Part21Lexer lexer(path, [](double /*share_done*/) { return !IsInterruptionAsked(); });
    SdaiStore store;
    Part21Parameters parameters(lexer, store);
    while (lexer.Token() != Part21Token::kEnd) {
      if (lexer.Token() != Part21Token::kInstance) {
        lexer.Advance();
        continue;
      }
      const Number instance = parameters.ReadInstanceNumber();
      if (!lexer.Accept('=')) continue;
      // A complex instance is a list of records, each of one entity.
      const bool complex = lexer.Accept('(');
      while (lexer.Token() == Part21Token::kKeyword) {
        const auto holds = kEntities.find(lexer.Text());
        lexer.Advance();
        if (holds == kEntities.end()) {
          SkipList(lexer);
        } else {
          parameters.Clear();
          parameters.ReadList();
          Take(instance, holds->second, parameters.Values());
        }
        if (!complex) break;
      }
    }
  } catch (const VRNInterrupted&) {
    throw;
  } catch (const VRNError&) {
  }
}

void Part21References::Take(Number instance, Holds holds, std::span<const SdaiPrimitiveH> values) {
  switch (holds) {
    case Holds::kDocument:
      // A complex instance gives a document's own values in its record of the document.
      if (!values.empty()) documents_[instance] = {TextAt(values, 0), TextAt(values, 1)};
      break;
    case Holds::kSource:
      sources_[instance] = TextAt(values, 0);
      break;
    case Holds::kAssignment:
      assignments_.push_back({TextAt(values, 0), ReferenceAt(values, 2), ReferencesIn(values, 3)});
      break;
    case Holds::kAssociatedDocuments:
      if (const std::vector<Number> documents = ReferencesIn(values, 4); !documents.empty()) {
        associated_.push_back(documents.front());
      }
      break;
    case Holds::kProperty:
      defined_by_[instance] = ReferenceAt(values, 2);
      break;
    case Holds::kPropertyRepresentation:
      represented_.emplace_back(ReferenceAt(values, 0), ReferenceAt(values, 1));
      break;
    case Holds::kShape:
      shapes_.insert(ReferenceAt(values, 1));
      break;
  }
}

std::vector<VRNUnicodeString> Part21References::Names() const {
  std::unordered_set<Number> reached;  // the documents that shapes of products refer to
  for (const auto& [property, representation] : represented_) {
    const auto document = defined_by_.find(property);
    if (document != defined_by_.end() && shapes_.contains(representation)) {
      reached.insert(document->second);
    }
  }
  std::vector<VRNUnicodeString> names;
  for (Assignment assignment : assignments_) {
    std::erase_if(assignment.items, [&](Number item) { return !reached.contains(item); });
    if (assignment.items.empty()) continue;
    if (!assignment.id.empty()) {
      names.push_back(assignment.id);
    } else if (const auto source = sources_.find(assignment.source);
               source != sources_.end() && !source->second.empty()) {
      names.push_back(source->second);
    } else {
      for (const Number item : assignment.items) {
        if (const auto document = documents_.find(item); document != documents_.end()) {
          names.push_back(document->second.id);
        }
      }
    }
  }
  for (const Number document : associated_) {
    if (const auto found = documents_.find(document); found != documents_.end()) {
      names.push_back(found->second.name);
    }
  }
  return names;
}

// The files that the File elements of an AP242 XML file name, as its reader takes them: of a File
// that is an assigned document, or the digital file of one, the identifier of the file's location
// after the location's source folder, else the file's own identifiers. Names and texts elsewhere,
// and a File that nothing assigns, name nothing.
class XmlFileLinks final : public VRNSAXDefaultHandler {
 public:
  // Once the whole file has been parsed.
  std::vector<VRNUnicodeString> Names() const {
    std::vector<VRNUnicodeString> names = assigned_names_;
    for (const auto& [uid, file_names] : unassigned_yet_) {
      if (assigned_.contains(uid)) names.insert(names.end(), file_names.begin(), file_names.end());
    }
    return names;
  }

  HRESULT StartElement(const VRNSAXElement& element) override {
    const std::string_view name = LocalName(element.name);
    // A copy: the element opened below may move the names held before it.
    const std::string parent = open_.empty() ? std::string() : open_.back();
    open_.emplace_back(name);
    text_.clear();
    if (!file_depth_) {
      const bool assigns = name == "AssignedDocument" || name == "DigitalFile";
      if (assigns) {
        if (const std::optional<std::string_view> to = element.Attribute("uidRef")) {
          assigned_.emplace(*to);
        }
        if (!assigning_depth_) assigning_depth_ = open_.size();
      }
      if (name == "File") {
        file_depth_ = open_.size();
        file_ = {};
        file_.uid = element.Attribute("uid").value_or("");
      }
      return S_OK;
    }
    if (name == "ExternalItem") item_depth_ = open_.size();
    if (name == "Id" && (parent == "File" || parent == "ExternalItem")) {
      ids_of_item_ = parent == "ExternalItem";
      TakeId(element);
    }
    if (name == "Identifier" && parent == "Id") TakeId(element);
    return S_OK;
  }

  void Characters(std::string_view text) override {
    if (item_depth_ && open_.back() == "IdentifierString") text_ += text;
  }

  void EndElement() override {
    const size_t depth = open_.size();
    if (item_depth_ && open_.back() == "IdentifierString" && depth >= 2 &&
        open_[depth - 2] == "Source") {
      file_.source = Trim(text_);
    }
    if (depth == item_depth_) item_depth_ = 0;
    if (depth == file_depth_) {
      file_depth_ = 0;
      Emit();
    }
    if (depth == assigning_depth_) assigning_depth_ = 0;
    open_.pop_back();
  }

 private:
  struct File {
    VRNUnicodeString uid;
    std::vector<VRNUnicodeString> ids;
    std::vector<VRNUnicodeString> item_ids;
    VRNUnicodeString source;
  };

  static std::string_view LocalName(std::string_view name) {
    return name.substr(name.find(':') + 1);
  }

  void TakeId(const VRNSAXElement& element) {
    const std::optional<std::string_view> id = element.Attribute("id");
    if (id && !id->empty()) (ids_of_item_ ? file_.item_ids : file_.ids).emplace_back(*id);
  }

  // A File written within an assigned document is assigned; another, once its uid is known to be.
  void Emit() {
    std::vector<VRNUnicodeString>& names =
        assigning_depth_
            ? assigned_names_
            : unassigned_yet_.emplace_back(file_.uid, std::vector<VRNUnicodeString>()).second;
    if (file_.item_ids.empty()) {
      names.insert(names.end(), file_.ids.begin(), file_.ids.end());
      return;
    }
    std::string_view source = file_.source;
    if (source.size() < 2) source = {};
    if (source.starts_with(".\\")) source.remove_prefix(2);
    for (const VRNUnicodeString& id : file_.item_ids) names.push_back(Concat(source, id));
  }

  std::vector<VRNUnicodeString> open_;
  std::string text_;
  size_t file_depth_ = 0;
  size_t item_depth_ = 0;
  size_t assigning_depth_ = 0;  // of the outermost assigned document open
  bool ids_of_item_ = false;
  File file_;
  std::unordered_set<VRNUnicodeString> assigned_;  // the uids that assigned documents refer to
  std::vector<VRNUnicodeString> assigned_names_;
  // Of each other File, in the order of the file: its uid, and what it names.
  std::vector<std::pair<VRNUnicodeString, std::vector<VRNUnicodeString>>> unassigned_yet_;
};

std::vector<VRNUnicodeString> XmlFileLinksIn(std::string_view path) {
  XmlFileLinks links;
  // A file that is not well-formed names what it named before the fault.
  ParseXml(ReadWholeFileUnlessInterrupted(path), links);
  return links.Names();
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
      const VRNUnicodeString file = unpacked ? unpacked->Path() : path;
      if (KindOf(path) == Kind::kXml) return XmlFileLinksIn(file);
      Part21References references;
      references.Read(file);
      return references.Names();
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
  // A link that leads nowhere, where the name says the file is, is still the file referred to: the
  // reader finds it missing, and a rerun writes the part in the link's place.
  const VRNUnicodeString stated = local.starts_with('/') ? local : directory + local;
  for (const VRNUnicodeString& path : {stated, stated + 'Z'}) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::path(path), error)) return EntryPath(path);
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
      if (name.empty()) continue;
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
