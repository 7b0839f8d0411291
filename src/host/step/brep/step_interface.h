// The host's reader and writer of exact geometry in a STEP model.
#pragma once

#include <memory>
#include <span>

#include "host/exchange/boundary.h"
#include "host/step/brep/step_elements.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;
namespace brep {
struct ReadGeometry;
}

// It extends the late type "stp", and serves one part in one direction. The model is borrowed.
class VRNSTEPInterface final : public Implements<VRNSTEPInterface, VRNIExchangeInterface> {
 public:
  // Reads the geometry of a file that holds one part.
  HRESULT InitializeAsInput(SdaiModel& model);
  // Reads that of these representations, and of those related to them. The items left out
  // are the mapped items that the product structure has made occurrences of.
  HRESULT InitializeAsInput(SdaiModel& model, std::span<SdaiAppInstance* const> representations,
                            std::span<SdaiAppInstance* const> left_out = {});
  // A VRNStepElement for each body found, readable or not.
  const VRNListValVRNBaseUnknown_var& GetListOfElements() const { return elements_; }
  // What was read, with its styles, layers, groups and geometrical sets, as the model's tables
  // have them now; null when there are no elements. A null product definition stands for the only
  // part of the file. The first answer is kept.
  VRNIExchangeBodyStructure_var RetrieveBodyStructure(const SdaiAppInstance* product_definition,
                                                      const GeometryElements& geometry_elements);

  // The geometry will go into new representations of that context, each related to
  // `shape_representation`. E_INVALIDARG when an argument is null.
  HRESULT InitializeAsOutput(SdaiModel* model, SdaiAppInstance* context,
                             SdaiAppInstance* shape_representation, SdaiAppInstance* shape);

  // Forgets the model and what was read from it.
  void Close();

  VRNIExchangeBodyStructure_var GetBodyStructure() override;
  std::shared_ptr<const VRNExchangeMapping> PutBody(VRNIExchangeBody& body) override;

 private:
  HRESULT Keep(SdaiModel& model, brep::ReadGeometry geometry);

  SdaiModel* model_ = nullptr;
  std::shared_ptr<brep::ReadGeometry> read_;  // until it is retrieved
  VRNIExchangeBodyStructure_var structure_;
  VRNListValVRNBaseUnknown_var elements_;
  SdaiAppInstance* context_ = nullptr;
  SdaiAppInstance* shape_representation_ = nullptr;
};

}  // namespace pelorin
