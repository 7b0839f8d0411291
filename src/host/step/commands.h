// The host's commands. Each finds the module that serves a file through the registry, tells the
// journal of whatever goes wrong, and throws nothing.
#pragma once

#include "host/document/document.h"

namespace pelorin {

// The native document of a native or a STEP file; null when it cannot be opened.
VRNDocument_var OpenFile(const VRNUnicodeString& path);

// Saves a native document as the type that the target's extension names. Unless it succeeds,
// every existing file stays as it was. Messages name the document by `source`, the file that it
// was read from as the user named it, or else by its own storage name.
HRESULT SaveDocument(VRNDocument& document, const VRNUnicodeString& target,
                     std::string_view source = {});

// Whether a file can be made in the target's place; the user is told why not. A command asks it
// before its work, so that a wrong folder costs no time.
bool IsWritableTarget(const VRNUnicodeString& target);

// Opens, then saves as; a STEP file's native document keeps its own type.
HRESULT ConvertFile(const VRNUnicodeString& input, const VRNUnicodeString& target);

// Adds the files as components of the assembly's root; the result is how many of them arrived.
size_t InsertFiles(VRNDocument& assembly, VRNListValVRNUnicodeString files);

// Converts a STEP file to a native document in the directory, made if missing, and gives that
// document's path. On a failure the directory is left as it was.
std::optional<VRNUnicodeString> BatchConvertFile(const VRNUnicodeString& input,
                                                 const VRNUnicodeString& directory);

// Whether the extension is that of a type which SaveDocument writes; of an AP242 XML file.
bool IsSaveTarget(std::string_view path);
bool IsXmlPath(std::string_view path);

}  // namespace pelorin
