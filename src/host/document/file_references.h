// The files that an existing document file names, such as the part and sub-assembly files of an
// earlier conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "host/base/compression.h"
#include "host/base/text.h"

namespace pelorin {

// The existing files that the file names, and those that they name in turn, each once. A Part 21
// file names a file in its external references, an AP242 XML file in its file elements, a native
// file in its links, each as its reader takes it; a name is sought where the reader would seek it:
// from the naming file's folder, as it stands and compressed, and last by its bare name in the
// search folders. A name and its compressed twin are one name: where both files exist, the one that
// is not opened is named too. A file that cannot be read, or that unpacks to more than
// `unpack_limit` bytes, names nothing. Each file is given by its EntryPath, so that a part file
// that is a link is known as the link that publishing replaces.
std::vector<VRNUnicodeString> FilesReferredToBy(std::string_view path,
                                                std::uint64_t unpack_limit = kDefaultUnpackLimit);

// The same, each with the file that names it: the file at the path itself, or one that it names.
struct ReferredFile {
  VRNUnicodeString file;
  VRNUnicodeString by;
};
std::vector<ReferredFile> ReferredFilesOf(std::string_view path,
                                          std::uint64_t unpack_limit = kDefaultUnpackLimit);

}  // namespace pelorin
