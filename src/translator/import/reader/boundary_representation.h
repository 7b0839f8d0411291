#pragma once

#include "host/exchange/boundary.h"
#include "host/exchange/interfaces.h"
#include "host/step/brep/step_interface.h"
#include "translator/import/reader/sdai_link.h"

namespace pelorin {

// The exact geometry of one part, as the host's reader finds it in the model.
class VRNStepBoundaryRepresentation final
    : public Implements<VRNStepBoundaryRepresentation, VRNIExchangeBoundaryRepresentation,
                        VRNIExchangeRepresentation> {
 public:
  // Of that product or, without one, of the whole file. The elements are those of the input
  // document, which may add to them until the bodies are asked for.
  VRNStepBoundaryRepresentation(VRNStepSdaiLink& link, const VRNStpAsmProd* product,
                                std::shared_ptr<const GeometryElements> geometry_elements);

  bool HasBodies() const { return !reader_->GetListOfElements().empty(); }

  const VRNListValVRNIExchangeBody_var* GetBodies() override;
  const VRNListValVRNBaseUnknown_var* GetElements() override {
    return &reader_->GetListOfElements();
  }
  HRESULT GetRepresentationType(VRNUnicodeString&) override { return E_FAIL; }

 private:
  Var<VRNStepSdaiLink> link_;  // keeps the model
  Var<VRNSTEPInterface> reader_ = New<VRNSTEPInterface>();
  const SdaiAppInstance* definition_ = nullptr;
  std::shared_ptr<const GeometryElements> geometry_elements_;
  VRNListValVRNIExchangeBody_var bodies_;
};

}  // namespace pelorin
