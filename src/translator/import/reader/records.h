// The product table and the occurrence table of an imported file. Their instances belong to the
// model that they were read from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/document/product.h"
#include "host/exchange/validation_properties.h"
#include "host/sdai/instance.h"

namespace pelorin {

// A product is addressed by its rank, and an occurrence by its node index.
constexpr int kNoRank = -1;

using VRNListPtrSdaiAppInstance = std::vector<SdaiAppInstance*>;

enum class ProductRole : std::int8_t {
  kUndecided = -1,
  kAssembly = 0,
  kPart = 1,
  kSplitAssembly = 2,  // its own geometry was moved to a carrier, which is one more child
};

// Where a part's geometry is.
enum class GeometryPlace : std::uint8_t {
  kThisFile = 0,
  kExternalReference = 1,
  kAssociatedDocument = 2,
};

struct VRNStpAsmProd {
  // The product's identification. Nothing when its formation or its product cannot be read.
  static std::optional<VRNStpAsmProd> Read(SdaiAppInstance& definition);

  bool IsAssembly() const {
    return isAPart == ProductRole::kAssembly || isAPart == ProductRole::kSplitAssembly;
  }
  bool IsExternal() const { return isExternal != GeometryPlace::kThisFile; }
  // Leaves the product's attributes alone.
  void Identify(ProductProperties& properties) const;
  // PD, or else OtherPDs.
  VRNListPtrSdaiAppInstance Definitions() const;
  // The file that an external product names, as it is written.
  VRNUnicodeString ReferenceName() const;
  void Dump() const;

  VRNIProduct_var Product;                 // only the structure-only import makes one
  SdaiAppInstance* PD = nullptr;           // null when the formation has several definitions
  SdaiAppInstance* SplitFromPD = nullptr;  // of a carrier: its assembly's definition
  VRNListPtrSdaiAppInstance OtherPDs;
  // Of an external product: the one instance that names its file.
  VRNListPtrSdaiAppInstance ShapeRep;
  // Of a carrier: the mapped items that are its assembly's occurrences, and so not its geometry.
  VRNListPtrSdaiAppInstance PlacedItems;

  VRNUnicodeString Name;  // the product's ID, made unique
  VRNUnicodeString DefinitionId;
  VRNUnicodeString Version;
  VRNUnicodeString Description;
  VRNUnicodeString ProductName;
  ProductSource MakeOrBuy = ProductSource::kUnknown;
  ProductRole isAPart = ProductRole::kUndecided;
  bool isAChild = false;
  GeometryPlace isExternal = GeometryPlace::kThisFile;
  std::int64_t FormationNumber = 0;

  VRNDXGvp GvpRead;
  VRNDXGvp GvpComputed;
  ValidationStatus GvpStatus = ValidationStatus::kNone;  // of the host's checks of its bodies
  std::optional<AssemblyProperties> AvpRead;

  std::vector<int> ChildNodes;     // in the order found
  std::optional<int> CarrierNode;  // the occurrence of its own geometry, which comes after them
};

struct VRNStpAsmNode {
  // The NAME or, for an occurrence that has none, its instance number.
  VRNUnicodeString Label() const;
  void Dump() const;

  int Rang_pere = kNoRank;
  int Rang_fils = kNoRank;
  // The MAPPED_ITEM in an old-style assembly; null for an occurrence that the reader added.
  SdaiAppInstance* NAUO = nullptr;
  SdaiAppInstance* CDSR = nullptr;
  SdaiAppInstance* RR = nullptr;
  SdaiAppInstance* Operator = nullptr;
  SdaiAppInstance* ParentRep = nullptr;
  SdaiAppInstance* ChildRep = nullptr;
  bool Inverted = false;  // the child's representation is REP_2
  std::optional<VRNMathTransformation> Placement;

  VRNUnicodeString NAME;
  VRNUnicodeString Description;

  VRNDXGvp GvpRead;
  VRNDXGvp GvpComputed;
};

struct ProductTables {
  // Enters the node in the table and in the records at its two ends.
  void AddOccurrence(VRNStpAsmNode node);
  // The first assembly that is no product's child.
  int FindRoot() const;
  void Dump() const;

  std::vector<VRNStpAsmProd> Products;
  std::vector<VRNStpAsmNode> Nodes;
};

}  // namespace pelorin
