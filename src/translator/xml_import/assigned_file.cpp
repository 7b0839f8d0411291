/*
 * Finds the file that holds a product's data by following each document assigned to a view to the
 * file it names. StatedPath builds the path from the XML attributes, and Search looks for it on
 * disk in several places. ComputeExternalFilePath returns at the first document found and
 * otherwise keeps the best failure seen so far. Each file found is also noted as read for the run.
 */
#include "translator/xml_import/assigned_file.h"

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/document/document.h"
#include "host/exchange/messages.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

bool IsOfAReadableType(std::string_view path) {
  const auto is = [&](std::string_view extension) { return HasExtension(path, extension); };
  return IsHostDocumentPath(path) || is("stp") || is("step") || is("stpZ") || is("stpx") ||
         is("stpxZ");
}

// Source and Id are joined as they stand, with no separator put between them: ".\sub\" and "a.stp"
// give "sub\a.stp" before the separators are converted. A Source of one character, such as ".",
// counts as none.
VRNUnicodeString StatedPath(const VRNStepXMLNode& file) {
  const VRNStepXMLNode& item = file / "ExternalItem";
  std::string_view source = item.GetAttribute("Source");
  if (source.size() < 2) source = {};
  if (source.starts_with(".\\")) source.remove_prefix(2);
  return ReferencedPath(
      file.GetRegistry().Directory(),
      WithPlatformSeparators(Concat(source, (item ? item : file).GetAttribute("Id"))));
}

// A compressed export refers to its files by their plain names.
std::optional<VRNUnicodeString> FindPlainOrCompressed(const VRNUnicodeString& path) {
  std::optional<VRNUnicodeString> plain = FindDocumentPath(path);
  const bool may_be_compressed = HasExtension(path, "stp") || HasExtension(path, "stpx");
  if (!may_be_compressed || (plain && !VRNStepTools::AreZipSTEPAuthorized())) return plain;
  // "a.stp" is also looked for as "a.stpZ". The compressed file wins when compression is
  // authorized; otherwise it is only tried when the plain one is missing.
  const std::optional<VRNUnicodeString> compressed = FindDocumentPath(path + 'Z');
  return compressed ? compressed : plain;
}

// Where it is said to be, then beside the XML file, then wherever the host looks for documents.
std::optional<VRNUnicodeString> Search(const VRNUnicodeString& path, std::string_view directory) {
  const VRNUnicodeString name = VRNSplitPath(path).FileName();
  for (const VRNUnicodeString& candidate : {path, Concat(directory, name), name}) {
    if (auto found = FindPlainOrCompressed(candidate)) {
      FileKeeping::OfRun().NoteRead(*found);
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace

AssignedFile ComputeExternalFilePath(const VRNStepXMLNode& view) {
  AssignedFile best;
  for (const VRNStepXMLNode* document : view.GetChildren("AssignedDocument")) {
    const bool is_version = document->GetName() == "DocumentVersion";
    const VRNStepXMLNode& definition = *document / "DocumentDefinition";
    if (is_version && !definition) return {};
    const VRNStepXMLNode& file = is_version ? definition / "DigitalFile" : *document;
    if (file.GetName() != "File") continue;

    const VRNUnicodeString path = StatedPath(file);
    if (!IsOfAReadableType(path)) {
      // The path doubles as the mark of an entry already kept, so a foreign file displaces neither
      // an earlier foreign one nor a missing one.
      if (best.path.empty()) best = {E_FAIL, path, Share(*document)};
    } else if (const auto found = Search(path, view.GetRegistry().Directory())) {
      return {S_OK, *found, Share(*document)};
    } else if (best.result != S_FALSE) {
      best = {S_FALSE, path, Share(*document)};
    }
  }
  return best;
}

}  // namespace pelorin
