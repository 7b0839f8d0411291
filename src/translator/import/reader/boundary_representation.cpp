/*
 * Sets up the host's reader for one product or the whole file and fetches the bodies when they are
 * first asked for.
 */
#include "translator/import/reader/boundary_representation.h"

namespace pelorin {

VRNStepBoundaryRepresentation::VRNStepBoundaryRepresentation(
    VRNStepSdaiLink& link, const VRNStpAsmProd* product,
    std::shared_ptr<const GeometryElements> geometry_elements)
    : link_(&link), geometry_elements_(std::move(geometry_elements)) {
  if (product) {
    definition_ = product->PD ? product->PD : product->SplitFromPD;
    reader_->InitializeAsInput(*link.GetSdaiModel(), product->ShapeRep, product->PlacedItems);
  } else {
    reader_->InitializeAsInput(*link.GetSdaiModel());
  }
  // Closing the input document takes the last properties as those of its part, so values from an
  // earlier part must not remain.
  VRNDXGvp::InitLastGeometricProperties();
}

const VRNListValVRNIExchangeBody_var* VRNStepBoundaryRepresentation::GetBodies() {
  // A retrieval that yields no body is not remembered, so the next call tries again.
  if (!bodies_.empty()) return &bodies_;
  if (VRNIExchangeBody_var body =
          reader_->RetrieveBodyStructure(definition_, *geometry_elements_)) {
    bodies_.push_back(std::move(body));
  }
  return &bodies_;
}

}  // namespace pelorin
