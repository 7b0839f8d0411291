// A native file: a signature, the format's version, a checksum, and one StoredDocument.
#pragma once

#include <cstdint>
#include <variant>

#include "host/document/document.h"

namespace pelorin {

struct StoredInstance {
  // The index of an earlier product of this file, the path of the document whose root it is, or
  // nothing. Paths start from this file's folder.
  std::variant<std::monostate, std::uint32_t, VRNUnicodeString> reference;
  Occurrence occurrence;
  std::vector<StoredInstance> own_children;

  auto Fields() { return std::tie(reference, occurrence, own_children); }
};

struct StoredProduct {
  ProductProperties properties;
  VRNUnicodeString shape_path;  // of the attached document, if there is one
  std::vector<StoredInstance> children;

  auto Fields() { return std::tie(properties, shape_path, children); }
};

struct StoredDocument {
  VRNString type;
  std::vector<StoredProduct> products;  // each after those it uses; the root is last
  PartContent content;

  auto Fields() { return std::tie(type, products, content); }
};

std::string EncodeNativeFile(const StoredDocument& document);
// Checks everything that the file holds by itself, with CheckContent. Throws VRNError with the
// reason alone.
StoredDocument DecodeNativeFile(std::string_view bytes);
// What reading a file checks of its content, so that a document that fails it is not written.
// Throws VRNError with the reason alone.
void CheckContent(const PartContent& content);

// Puts the signature, version and checksum before an encoded document.
std::string SealNativeFile(std::string_view body);

}  // namespace pelorin
