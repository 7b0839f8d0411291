/*
 * Turns a file name written in a STEP file into a path that exists here, trying the named folder,
 * the STEP file's own folder and the bare name in turn, and notes the file found as read by the
 * run.
 */
#include "translator/import/reader/references.h"

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/document/document.h"
#include "host/exchange/messages.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

std::optional<VRNUnicodeString> FindPlainOrCompressed(const VRNUnicodeString& path) {
  std::optional<VRNUnicodeString> plain = FindDocumentPath(path);
  if (plain && !VRNStepTools::AreZipSTEPAuthorized()) return plain;
  // The compressed form of "wheel.stp" is "wheel.stpZ". It is tried even with compression off if
  // the plain file is missing.
  std::optional<VRNUnicodeString> compressed = FindDocumentPath(path + 'Z');
  return compressed ? compressed : plain;
}

}  // namespace

std::optional<VRNUnicodeString> FindReferencedFile(const VRNUnicodeString& directory,
                                                   std::string_view reference) {
  const VRNUnicodeString name = WithPlatformSeparators(reference);
  const VRNUnicodeString bare_name = VRNSplitPath(name).FileName();
  std::optional<VRNUnicodeString> found = FindPlainOrCompressed(ReferencedPath(directory, name));
  // The two are joined without a separator, so the directory must end with one.
  if (!found) found = FindPlainOrCompressed(directory + bare_name);
  if (!found) found = FindPlainOrCompressed(bare_name);  // in the host's search folders
  if (found) FileKeeping::OfRun().NoteRead(*found);
  return found;
}

}  // namespace pelorin
