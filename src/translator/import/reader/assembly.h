// The product-structure reader: which products a model holds, which is used where, and which
// representations carry each one's geometry.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "translator/import/reader/occurrence_reader.h"
#include "translator/import/reader/records.h"
#include "translator/import/reader/shape_index.h"

namespace pelorin {

enum class AssemblyKind : std::uint8_t {
  kPart = 0,
  kAssembly = 1,           // placed by context-dependent shape representations
  kMappedItems = 2,        // an old-style assembly
  kExternalReference = 3,  // one part, whose geometry is another file
};

enum class StructureResult : std::int8_t {
  kNothingToRead = -1,  // no product, or no occurrence where an assembly was expected
  kRead = 0,
  kDamaged = 5,
  kCycleCut = 7,
  kOnlyExternalReference = 55,
};

class VRNStepSdaiAssembly : public ProductTables {
 public:
  explicit VRNStepSdaiAssembly(const SdaiModel& model) : model_(model), shapes_(model) {}

  // Call it once. After a failure the tables are as far as they were built.
  StructureResult ReadProductStructure(AssemblyKind kind);

 private:
  StructureResult ReadOccurrences(AssemblyKind kind);
  void BuildProductTable(const VRNListPtrSdaiAppInstance& definitions);
  // Its name must be new. The result is its rank.
  int AddProduct(VRNStpAsmProd product);
  bool DidAssemblyHadCycles();
  void AddCommonRoot();
  void ReportUnplacedOccurrences(AssemblyKind kind) const;

  // In mapped_items.cpp.
  void CreeTableNodesMappedItem();
  int AddProductFor(const SdaiAppInstance& mapped_representation);

  // In shape_search.cpp.
  void ChercheShapeRep();
  StructureResult FindReferenceOfLoneProduct();
  void FindPartShape(VRNStpAsmProd& part, SdaiAppInstance& representation) const;
  void SplitOwnShape(int rank, SdaiAppInstance& representation);
  VRNListPtrSdaiAppInstance ItemsPlacingChildren(const VRNStpAsmProd& assembly,
                                                 const SdaiAppInstance& representation) const;
  // Null when the representation stands for no other file.
  SdaiAppInstance* ChercheShapeRepParExternalRef(const SdaiAppInstance* representation,
                                                 VRNStpAsmProd& product) const;
  void ReportStraySolids() const;

  const SdaiModel& model_;
  ShapeIndex shapes_;
  ProductRanks ranks_;
  std::unordered_set<VRNUnicodeString> names_;
};

}  // namespace pelorin
