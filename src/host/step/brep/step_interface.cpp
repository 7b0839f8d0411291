/*
 * Reading fills this object in two steps. An InitializeAsInput stores what ReadBodies found, and
 * the first RetrieveBodyStructure turns that into the part's presentation, sets and body
 * structure, which later calls return unchanged. Writing takes InitializeAsOutput and then
 * PutBody, which writes a body's exact part, registers the written geometry and, with validation
 * on, records the part's measures. Both directions share the model pointer, and both clear the
 * object through Close before they set it up.
 */
#include "host/step/brep/step_interface.h"

#include "host/base/registry.h"
#include "host/exchange/exchange_options.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/exchange/validation_settings.h"
#include "host/step/brep/body_reading.h"
#include "host/step/brep/body_writing.h"
#include "host/step/brep/geometry_links.h"
#include "host/step/brep/set_reading.h"
#include "host/step/properties/validation_reader.h"

namespace pelorin {
namespace {

const Registered<VRNSTEPInterface> kStepInterface({.extends = {"stp"}, .creation_name = {}});

// A body's own style comes after that of its representation, and so wins.
std::vector<ItemSource> SourcesOf(brep::ReadGeometry& read) {
  // The containers are moved out, so a ReadGeometry can be passed here only once.
  // RetrieveBodyStructure ensures that by taking read_ away first.
  std::vector<ItemSource> sources = std::move(read.containers);
  read.part->ForEachItem([&](geometry::ItemId item, const geometry::Label& label) {
    sources.push_back({item, label.source});
  });
  return sources;
}

// A measure that lacks a face is never stated as the part's.
void RecordProperties(const geometry::Measures& measures) {
  // A result that is not whole is replaced by a fresh initialisation, and the message gives only
  // the first of its problems.
  if (measures.IsWhole()) return VRNDXGvp::SetLastGeometricProperties(VRNDXGvp::Of(measures));
  VRNDXGvp::InitLastGeometricProperties();
  PutMsgPars({measures.problems.front().text}, "VRNStepMsg.Exp.PartNotMeasured");
}

// What the exchange options let the properties of a written part take in.
void RecordWrittenProperties(const ExactPart& part) {
  const VRNDXNyroQVEXOptions& options = VRNDXNyroQVEXOptions::GetInstance();
  const MeasureScope scope{.supplementary = options.GetQVEXComputeVPonSupplGeom(),
                           .hidden = options.GetQVEXComputeVPonHiddenGeom()};
  if (scope.IsWhole()) return RecordProperties(part.Measured());
  RecordProperties(part.Measured(scope));
}

}  // namespace

HRESULT VRNSTEPInterface::InitializeAsInput(SdaiModel& model) {
  // ReadBodies runs before Keep is entered, so if it throws, the earlier state of the object is
  // still there.
  return Keep(model, brep::ReadBodies(model));
}

HRESULT VRNSTEPInterface::InitializeAsInput(SdaiModel& model,
                                            std::span<SdaiAppInstance* const> representations,
                                            std::span<SdaiAppInstance* const> left_out) {
  return Keep(model, brep::ReadBodies(model, representations, left_out));
}

HRESULT VRNSTEPInterface::Keep(SdaiModel& model, brep::ReadGeometry geometry) {
  Close();
  // A model without bodies is a success that leaves model_ null, and the structure asked for later
  // is null too.
  if (geometry.elements.empty()) return S_OK;
  model_ = &model;
  // This must come before the move below, which empties `geometry`.
  for (SdaiAppInstance* item : geometry.elements) elements_.push_back(New<VRNStepElement>(item));
  read_ = std::make_shared<brep::ReadGeometry>(std::move(geometry));
  return S_OK;
}

VRNIExchangeBodyStructure_var VRNSTEPInterface::RetrieveBodyStructure(
    const SdaiAppInstance* product_definition, const GeometryElements& geometry_elements) {
  // Taking read_ out makes the block run once: a later call skips it, ignores its arguments and
  // returns structure_.
  if (const auto read = std::exchange(read_, nullptr)) {
    ExactPart& part = *read->part;
    part.presentation = ReadPresentation(*model_, SourcesOf(*read));
    brep::ReadSets(*model_, product_definition, geometry_elements, part);
    if (TheValidationSettings().IsOn()) {
      // The stage lives to the end of this block, so it spans both the measuring and the check.
      const ProgressStage measuring(ProgressPhase::kMeasuring);
      VRNStepImpGVP::CheckBodies(*model_, part.shape, VRNDXGvp::Of(part.Measured()));
    }
    structure_ = BodyStructureOf(read->part);
  }
  return structure_;
}

VRNIExchangeBodyStructure_var VRNSTEPInterface::GetBodyStructure() {
  return RetrieveBodyStructure(nullptr, {});
}

HRESULT VRNSTEPInterface::InitializeAsOutput(SdaiModel* model, SdaiAppInstance* context,
                                             SdaiAppInstance* shape_representation,
                                             SdaiAppInstance* shape) {
  // Closing comes before the arguments are checked, so a refused call also drops the earlier state
  // and PutBody then returns null.
  Close();
  if (!model || !context || !shape_representation || !shape) return E_INVALIDARG;
  model_ = model;
  context_ = context;
  shape_representation_ = shape_representation;
  return S_OK;
}

std::shared_ptr<const VRNExchangeMapping> VRNSTEPInterface::PutBody(VRNIExchangeBody& body) {
  // context_ is set together with model_ and shape_representation_, so this one test covers all
  // three. It also turns away an object that was set up for input.
  if (!context_) return nullptr;
  const std::shared_ptr<const ExactPart> part = body.GetExactPart();
  const auto written = brep::WriteBodies(part, *model_, *context_, *shape_representation_);
  VRNStepGeometryLinks::SetExactGeometry(written);
  if (TheValidationSettings().IsOn()) RecordWrittenProperties(*part);
  return written;
}

void VRNSTEPInterface::Close() {
  model_ = nullptr;
  read_.reset();
  structure_ = nullptr;
  elements_.clear();
  context_ = nullptr;
  shape_representation_ = nullptr;
}

}  // namespace pelorin
