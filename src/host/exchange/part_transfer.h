// The road of one part from an input document to a document of the host.
#pragma once

#include <cstdint>

#include "host/exchange/interfaces.h"

namespace pelorin {

enum class PartShape : std::uint8_t {
  kNone,
  kExact,
  kMesh,  // it has no exact geometry, or the user prefers its mesh
  kAnnotationsOnly,
};

PartShape ShapeOfPart(VRNIExchangeInputDocument& input);

// Has the writer import the part, and gives what it built; null when it built nothing.
VRNDocument_var RunWriter(VRNIExchangeOutputDocument& writer,
                          const VRNIExchangeInputDocument_var& input, const NamedTexts& options);

// The same with the host's writer of "VRNPart" or "wvr" documents. Throws VRNError without one.
VRNDocument_var WritePart(const VRNIExchangeInputDocument_var& input, const NamedTexts& options);
VRNDocument_var WriteMesh(const VRNIExchangeInputDocument_var& input, NamedTexts options);

// The options that ask a writer for tessellated geometry.
void AddTessellationOptions(NamedTexts& options);

}  // namespace pelorin
