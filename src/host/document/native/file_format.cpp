/*
 * Turns a StoredDocument into the bytes of a native file and back. Writing encodes the document
 * and then puts a header before it. Reading checks that header first, so that only a body of the
 * right version and checksum is decoded, and checks the decoded content last. Saving calls
 * CheckContent too, which holds both directions to the same rules.
 */
#include "host/document/native/file_format.h"

#include "host/base/compression.h"
#include "host/document/annotations.h"
#include "host/document/exact_part.h"
#include "host/document/mesh.h"
#include "host/document/native/encoding.h"

namespace pelorin {
namespace {

constexpr std::string_view kSignature = "Pelorin\x1a";
// Goes up with every change to a stored struct.
constexpr std::uint32_t kFormatVersion = 2;
// The signature's 8 bytes and two numbers of 4 bytes each, so the body starts at byte 16.
constexpr size_t kHeaderSize = kSignature.size() + 2 * sizeof(std::uint32_t);

std::string_view Unseal(std::string_view bytes) {
  if (!bytes.starts_with(kSignature) || bytes.size() < kHeaderSize) {
    throw VRNError("it is not a native Pelorin file");
  }
  std::array<std::uint32_t, 2> header{};
  Decoder(bytes.substr(kSignature.size())).Get(header);
  const auto [version, checksum] = header;
  // Compared before the checksum, so that a file of another version is refused for that reason
  // even when its body is damaged too.
  if (version != kFormatVersion) {
    throw VRNError(Concat("it has format version ", version, ", and this release reads version ",
                          kFormatVersion));
  }
  const std::string_view body = bytes.substr(kHeaderSize);
  if (checksum != Checksum(body)) throw VRNError("it is damaged or cut short");
  return body;
}

void Check(const std::optional<std::string>& fault) {
  if (fault) throw VRNError(*fault);
}

}  // namespace

void CheckContent(const PartContent& content) {
  if (content.exact) Check(content.exact->FindFault());
  if (content.mesh) {
    // Has to come before Measured, which relies on a tree without faults.
    Check(content.mesh->FindFault());
    // Now, as totals and the import measure it, so that a tree too big to measure is refused with
    // its file.
    content.mesh->Measured(MeshScope::kAll);
  }
  if (content.annotations) Check(content.annotations->FindFault());
}

std::string SealNativeFile(std::string_view body) {
  Encoder header;
  header.Put(std::array{kFormatVersion, Checksum(body)});
  return Concat(kSignature, std::move(header).Take(), body);
}

std::string EncodeNativeFile(const StoredDocument& document) {
  Encoder body;
  body.Put(document);
  return SealNativeFile(std::move(body).Take());
}

StoredDocument DecodeNativeFile(std::string_view bytes) {
  Decoder body(Unseal(bytes));
  StoredDocument document;
  body.Get(document);
  // Bytes left over mean that the body is not one document. The root is the last product, so there
  // must be at least one.
  if (!body.AtEnd() || document.products.empty()) throw VRNError("its content is malformed");
  CheckContent(document.content);
  return document;
}

}  // namespace pelorin
