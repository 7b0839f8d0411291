// The exchange interfaces for exact geometry.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "host/base/object.h"
#include "host/document/attributes.h"
#include "host/geometry/item_id.h"

namespace pelorin {

struct ExactPart;

// All the exact geometry of one part.
class VRNIExchangeBody : public virtual VRNBaseUnknown {
 public:
  // Never null.
  virtual std::shared_ptr<const ExactPart> GetExactPart() = 0;
};
using VRNIExchangeBody_var = Var<VRNIExchangeBody>;
using VRNListValVRNIExchangeBody_var = std::vector<VRNIExchangeBody_var>;
using VRNListValVRNBaseUnknown_var = std::vector<VRNBaseUnknown_var>;

class VRNIExchangeBodyStructure;
using VRNIExchangeBodyStructure_var = Var<VRNIExchangeBodyStructure>;
using VRNListValVRNIExchangeBodyStructure_var = std::vector<VRNIExchangeBodyStructure_var>;

// A node of a part's tree of geometrical sets. The root stands for the part: it has no name, kind
// or elements, and it also answers VRNIExchangeBody. The tree is shallow enough for recursion.
class VRNIExchangeBodyStructure : public virtual VRNBaseUnknown {
 public:
  virtual VRNListValVRNIExchangeBodyStructure_var GetSubSets() = 0;
  virtual std::span<const geometry::ItemId> GetElements() = 0;
  virtual const VRNUnicodeString& GetName() = 0;
  // "GS" or "OGS".
  virtual const VRNString& GetKind() = 0;
  virtual const UserProperties& GetUserProperties() = 0;
};

// The root of the part's tree.
VRNIExchangeBodyStructure_var BodyStructureOf(std::shared_ptr<const ExactPart> part);

// The lists belong to the representation, and are null when it has nothing to read with.
class VRNIExchangeBoundaryRepresentation : public virtual VRNBaseUnknown {
 public:
  // One body, or none.
  virtual const VRNListValVRNIExchangeBody_var* GetBodies() = 0;
  // What the body is made of, in the source's own terms.
  virtual const VRNListValVRNBaseUnknown_var* GetElements() = 0;
};

// What a transcription made of each item of a part.
class VRNExchangeMapping {
 public:
  virtual ~VRNExchangeMapping() = default;
  // Null for an item that was not transcribed.
  virtual VRNBaseUnknown_var GetResult(geometry::ItemId element) const = 0;
};

// One end of a transcription of exact geometry: a document of the host, or a foreign format.
class VRNIExchangeInterface : public virtual VRNBaseUnknown {
 public:
  // The root of the tree of what it holds; null when it holds no exact geometry.
  virtual VRNIExchangeBodyStructure_var GetBodyStructure() = 0;
  // Null when this end cannot be written to.
  virtual std::shared_ptr<const VRNExchangeMapping> PutBody(VRNIExchangeBody& body) = 0;
};
using VRNIExchangeInterface_var = Var<VRNIExchangeInterface>;

}  // namespace pelorin
