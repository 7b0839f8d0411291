/*
 * Turns the path a command was given into the path to import. An ordinary path passes through
 * unchanged, while an archive is unpacked into a temporary folder and searched for its root: the
 * file its index names or, without such a name, the one named like the archive. When no root is
 * found an error box is shown and the path stays empty, so callers test it first and keep the
 * object alive while the import reads.
 */
#include "translator/import/commands/archive.h"

#include "host/base/compression.h"
#include "host/exchange/messages.h"
#include "host/step/options.h"

namespace pelorin {
namespace {

// The root file that an index names, in a line Names="root.stp" of its section [root files]. The
// last such line wins; empty when there is none.
VRNUnicodeString RootNameIn(std::string_view index) {
  constexpr std::string_view kEntry = "Names=";
  std::string_view root;
  bool in_root_section = false;
  for (const std::string_view line : Split(index, "\r\n")) {
    if (line.starts_with('[') && line.ends_with(']')) {
      in_root_section = line == "[root files]";
    } else if (in_root_section && line.starts_with(kEntry) && line != kEntry) {
      std::string_view delimited = line.substr(kEntry.size());
      // Cuts at a further '=' and then drops the first and last characters, whatever they are:
      // "root.stp" in quotes has ten characters and leaves the eight of root.stp, while a bare
      // pair of quotes leaves an empty name.
      delimited = delimited.substr(0, delimited.find('='));
      root = delimited.size() > 2 ? delimited.substr(1, delimited.size() - 2) : "";
    }
  }
  return VRNUnicodeString(root);
}

}  // namespace

ArchiveRoot::ArchiveRoot(const VRNUnicodeString& path) {
  root_ = HasExtension(path, "stpa") ? ResolveArchiveRoot(path) : path;
  if (root_) return;
  CreateReportBoxErr(VRNSplitPath(path).FileName(), "VRNReportBox.Msg.Err.Invalid", "VRNReportBox");
}

std::optional<VRNUnicodeString> ArchiveRoot::ResolveArchiveRoot(const VRNUnicodeString& archive) {
  const TemporaryDirectory& folder = folder_.emplace();
  shown_.emplace(folder.PathOf(""), archive + '/');
  const ExtractedFiles files =
      ExtractFilesFromArchive(archive, folder, VRNStepOptions::InForce().reading.unpack_limit);
  for (const VRNUnicodeString& entry : files.refused) {
    PutMsgPars({archive, entry}, "VRNStepMsg.RefusedEntry");
  }
  for (const VRNUnicodeString& entry : files.too_long) {
    PutMsgPars({archive, entry}, "VRNStepMsg.LongEntry");
  }

  const VRNUnicodeString index = folder.PathOf("stpa.ini");
  const VRNUnicodeString named = IsAReadableFile(index) ? RootNameIn(ReadWholeFile(index)) : "";
  for (const VRNUnicodeString& path : files.paths) {
    if (!HasExtension(path, "stp") && !HasExtension(path, "stpx")) continue;
    const PathParts file = VRNSplitPath(path);
    // Without a named root, gear.stpa matches gear.stp or gear.stpx in any case; the first match
    // in extraction order wins.
    if (named.empty() ? EqualsIgnoringCase(file.name, VRNSplitPath(archive).name)
                      : EqualsIgnoringCase(file.FileName(), named)) {
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace pelorin
