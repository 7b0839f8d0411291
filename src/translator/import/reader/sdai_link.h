// The model of one Part 21 file that is open for import, with its product structure.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/base/object.h"
#include "translator/import/reader/assembly.h"
#include "translator/import/reader/model_file.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {

// It is counted, so that no product, occurrence or representation outlives the model it reads.
class VRNStepSdaiLink final : public Implements<VRNStepSdaiLink> {
 public:
  ~VRNStepSdaiLink() override;

  // Call it once. False, after an error message, when the file cannot be read; the link then has
  // no model and empty tables.
  bool CreateSdaiModel(const VRNUnicodeString& path);

  const VRNUnicodeString& Path() const { return path_; }
  SdaiModel* GetSdaiModel() const { return file_ ? file_->Model() : nullptr; }
  AssemblyKind IsAnAssembly() const { return kind_; }

  // Null outside the tables.
  VRNStpAsmProd* GetProd(int rank);
  VRNStpAsmNode* GetNode(int index);
  int GetProdSize() const { return assembly_ ? static_cast<int>(assembly_->Products.size()) : 0; }
  int GetNodeSize() const { return assembly_ ? static_cast<int>(assembly_->Nodes.size()) : 0; }
  // kNoRank for a single part.
  int GetRootRank() const { return root_rank_; }
  // The graphic PMI of the product of that rank, or of the whole file; null when annotations are
  // not imported or there is none.
  std::shared_ptr<VRNStepSdaiQAN> FindAnnotations(int rank);
  // Those that this file holds for an external product of that rank, in the context of the shape
  // that stands for the product here; null when there is none.
  std::shared_ptr<VRNStepSdaiQAN> FindAnnotationsOfReference(int rank);
  // Nothing unless the file holds exactly one product.
  std::optional<ProductProperties> GetPartAttributes();

  // Says that this file was opened for a reference of the product of that rank in that link's.
  void SetReferrer(VRNStepSdaiLink& link, int rank) {
    referrer_ = &link;
    referrer_rank_ = rank;
  }
  // Null unless this file was opened for a reference.
  VRNStepSdaiLink* Referrer() const { return referrer_.get(); }
  int ReferrerRank() const { return referrer_rank_; }
  // Whether the path names this file, or one through whose references it was reached.
  bool IsBeingRead(std::string_view path) const;

  // Validation properties, in assembly_validation.cpp. Each check goes to the report.
  void InitializeAvpProd();
  void InitializeGvpProd();
  ValidationStatus ComputeAndCheckAvp();
  // The parts' computed properties must be in their records. Says which validation properties
  // that the file states it leaves unchecked.
  ValidationStatus ComputeAndCheckGvpAssembly();
  // For a file read for a reference whose assemblies are not checked, since their parts lie in
  // other files: says which validation properties that it states go unchecked.
  void SayUncheckedProperties() const;

  // With its final separator.
  VRNUnicodeString FileDirectory;
  // The product whose representation is being made; kNoRank when it is the whole file's.
  int CurrentProductRank = 0;

 private:
  void ReadStructure();
  void StoreMemoryUsed(std::string_view phase) const;
  // The products whose shape lies in the context and that its draughting models refer to.
  const std::vector<int>& ReferredProducts(const SdaiAppInstance* context);

  VRNUnicodeString path_;
  VRNUnicodeString canonical_path_;
  Var<VRNStepSdaiLink> referrer_;
  int referrer_rank_ = 0;
  std::optional<ModelFile> file_;
  std::optional<VRNStepSdaiAssembly> assembly_;
  AssemblyKind kind_ = AssemblyKind::kPart;
  int root_rank_ = kNoRank;
  std::optional<std::unordered_map<const SdaiAppInstance*, std::vector<int>>> referred_products_;
};

}  // namespace pelorin
