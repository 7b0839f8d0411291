// Where a product's geometry comes from, and what an export makes of it.
#pragma once

#include <cstdint>

#include "host/document/document.h"
#include "host/step/options.h"

namespace pelorin {

// The format name of the host's own documents.
constexpr std::string_view kNativeFormat = "Varnel Nyro";

// How a file speaks of one kind of document.
struct DocumentKind {
  std::string_view late_type;
  std::string_view extension;
  std::string_view data_type;
  std::string_view description;
  std::string_view format;
  std::string_view trace;
};

enum class PartKind : std::uint8_t {
  kNone = 0,   // an assembly, or a product whose geometry this export cannot carry
  kPart = 1,   // its geometry is written, or its file referred to
  kKvdoc = 2,  // a mesh that is exchanged as a Kvdoc file
};

struct ShapeSource {
  const DocumentKind* kind = nullptr;  // null for a product without geometry
  PartKind part = PartKind::kNone;
  VRNUnicodeString file_name;
  // The file that the geometry was read from, if any.
  VRNUnicodeString read_from;
  // A model's converted copy where one is needed. Null for a light object.
  VRNDocument_var document;

  bool IsLight() const { return kind && !document; }
};

// Whether meshes are exchanged as Kvdoc files in place of STEP files.
bool IsKvdocRequested();

// The user is told of geometry that should be written in this mode, and cannot be.
ShapeSource FindShapeSource(VRNProduct& product, AssemblyMode mode);
ShapeSource LightShapeSource(std::string_view product_name);

// The document to transcribe; a light object makes its own only now. Null when that fails.
VRNDocument_var LoadGeometry(VRNProduct& product, const ShapeSource& source);

}  // namespace pelorin
