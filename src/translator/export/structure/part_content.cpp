#include "translator/export/structure/part_content.h"

#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/base/trace.h"
#include "host/document/annotations.h"
#include "host/document/exact_part.h"
#include "host/exchange/applicative_data.h"
#include "host/exchange/engine.h"
#include "host/exchange/mesh_input.h"
#include "host/exchange/report.h"
#include "host/sdai/instance.h"
#include "host/step/brep/step_interface.h"
#include "host/step/tools.h"
#include "translator/export/carrier/output_carrier.h"
#include "translator/export/pmi/pmi_exporter.h"
#include "translator/export/structure/geometrical_sets.h"
#include "translator/export/tessellation/tessellation_export.h"

namespace pelorin {
namespace {

bool HasOnlyAMesh(const VRNDocument& document) {
  return document.IsAKindOf(kGraphicType) || (document.content.mesh && !document.content.exact);
}

bool HasExactShape(const VRNDocument& document) {
  const auto& exact = document.content.exact;
  return exact && !exact->shape.IsEmpty();
}

// Whether the user asked for a mesh, which only AP242 can hold.
bool MeshIsAsked() {
  const ShapeExport asked = VRNStepOptions::InForce().writing.shape;
  return asked == ShapeExport::kMeshOnly || asked == ShapeExport::kBoth;
}

bool HasAnnotations(const VRNDocument& document) {
  const auto& annotations = document.content.annotations;
  return annotations && !annotations->annotations.empty();
}

void TransferComposites(VRNDocument& document, const VRNIExchangeOutputDocument_var& output) {
  if (const auto exporter =
          VRNInstantiateComponent<VRNIImportApplicativeData>("StepCompositesExporter")) {
    exporter->Transfer(&document, output);
  }
}

// Null when the host has no writer of exact geometry.
Var<VRNSTEPInterface> OpenStepInterface(const PartToWrite& part) {
  const auto output = NewLateTyped<VRNIExchangeInterface>("stp");
  Var<VRNSTEPInterface> step = output;
  if (step &&
      step->InitializeAsOutput(&part.file.Model(), part.instances.context,
                               part.instances.representation, part.instances.shape) == S_OK) {
    return step;
  }
  Trace(4, output ? "<E> StepInterface nulle\n" : "<E> OutputInter null\n");
  return nullptr;
}

// Gives the interface that wrote the geometry, for the components that add to it.
Var<VRNSTEPInterface> TranscriptShapeRep(const PartToWrite& part) {
  const ScopedTrace trace({4, "Entree dans VRNAsmToStepMonitorBase::TranscriptShapeRep\n"},
                          {4, "Sortie de VRNAsmToStepMonitorBase::TranscriptShapeRep\n"});
  Var<VRNSTEPInterface> step = OpenStepInterface(part);
  if (!step) {
    Trace(4, "<E> Part non stockee\n");
    PutMsgPars({part.name}, "VRNStepMsg.Exp.GeometryNotWritten");
    return nullptr;
  }
  PutCharMsg(Concat("\nPart ", part.name));
  TransferComposites(part.document, nullptr);

  VRNExchangeEngine engine(part.document, step);
  // The sets are made of what the engine wrote.
  VRNExchangeEngine::SetDeleteStaticMapping(false);
  if (Failed(engine.RunTranscription())) {
    PutMsgPars({part.name}, "VRNStepMsg.Exp.GeometryNotWritten");
  }
  if (VRNStepOptions::InForce().writing.geometrical_sets) {
    TranscriptAllGeometricalSet(&part.document, part.file.Model(), part.instances);
  }
  return step;
}

Var<VRNSTEPInterface> WriteExactShape(const PartToWrite& part) {
  const bool mesh_wanted = VRNStepTools::AreStepTessExported() == ShapeExport::kMeshOnly;
  return mesh_wanted || HasOnlyAMesh(part.document) ? nullptr : TranscriptShapeRep(part);
}

// A part whose mesh the visibility options leave empty is told so: that it is written without
// geometry, or, where its exact shape is written beside the mesh, without a mesh.
void SayAllHidden(const PartToWrite& part, bool exact_written) {
  PutMsgPars({part.name},
             exact_written ? "VRNStepMsg.Exp.MeshAllHidden" : "VRNStepMsg.Exp.AllHidden");
}

// A part that has only a mesh writes it in every mode but kExactOnly; another part writes one
// that the kernel makes, when both shapes or the mesh alone are asked for.
void WriteTessellatedShape(const PartToWrite& part) {
  const ShapeExport mode = VRNStepTools::AreStepTessExported();
  const bool mesh_only = HasOnlyAMesh(part.document);
  if (mode == ShapeExport::kExactOnly) {
    if (mesh_only) {
      PutMsgPars({part.name}, "VRNStepMsg.Exp.MeshNotWritten");
    } else if (MeshIsAsked() && HasExactShape(part.document)) {
      PutMsgPars({part.name}, "VRNStepMsg.Exp.MeshNeedsAp242");
    }
    return;
  }
  if (!mesh_only && mode == ShapeExport::kExactElseMesh) return;
  // A user who asks for what is shown leaves hidden bodies out; all else is written as it looks.
  bool hidden_left_out = false;
  const VRNIExchangeInputDocument_var input = GetExchangeTessDocuFromVRNPart(
      part.document,
      VRNStepOptions::InForce().writing.shown_only ? HiddenBodies::kLeftOut : HiddenBodies::kHidden,
      &hidden_left_out);
  const bool exact_written =
      mode == ShapeExport::kBoth && !mesh_only && HasExactShape(part.document);
  if (!input) {
    if (hidden_left_out) {
      SayAllHidden(part, exact_written);
    } else if (mesh_only || HasExactShape(part.document)) {
      PutMsgPars({part.name}, "VRNStepMsg.Exp.MeshNotMade");
    }
    // A part that is a mesh still has its block in the report, which measured nothing.
    if (mesh_only) {
      QVEXTessToStepTess::Convert(nullptr, part.name, part.instances.context, part.file.Model(),
                                  part.instances.representation, part.instances.shape, {});
    }
    return;
  }
  const auto representation =
      input->Representation<VRNIExchangeTessellatedRepresentation>(kTessellatedKind);
  const TessellationWritten written = QVEXTessToStepTess::Convert(
      representation, part.name, part.instances.context, part.file.Model(),
      part.instances.representation, part.instances.shape,
      {.to_exact = !part.document.content.mesh && mode == ShapeExport::kBoth,
       .for_annotations = HasAnnotations(part.document)});
  if (!written.any && (written.left_hidden_out || hidden_left_out)) {
    SayAllHidden(part, exact_written);
  }
}

// Semantic PMI needs outside components. Without them, the annotations of a semantic export are
// lost, and those of a graphic and semantic one are only graphic.
void SayIfSemanticPmiIsLeftOut(const PartToWrite& part) {
  const AnnotationLevel level = VRNStepTools::AreAnnotationsExported();
  if (!HasSemantic(level) || !part.document.content.annotations) return;
  if (const std::optional<std::string_view> absent = AbsentSemanticComponent()) {
    PutMsgPars({part.name, VRNUnicodeString(*absent)},
               level == AnnotationLevel::kSemantic ? "VRNStepMsg.Exp.SemanticPMINotWritten"
                                                   : "VRNStepMsg.Exp.OnlyGraphicPMIWritten");
  }
}

void WriteAnnotations(const PartToWrite& part, VRNSTEPInterface* step) {
  if (VRNStepTools::AreAnnotationsExported() == AnnotationLevel::kNone) return;
  if (!VRNQANtoStep::SchemaHoldsAnnotations()) {
    if (part.document.content.annotations) {
      PutMsgPars({part.name}, "VRNStepMsg.Exp.AnnotationsNotWritten");
    }
    return;
  }
  SayIfSemanticPmiIsLeftOut(part);
  // The semantic step reads what this part's conversion left, and nothing of another part's.
  const ScopeExit forget(VRNQANtoStep::Forget);
  SdaiModel& model = part.file.Model();
  const ProductInstances& target = part.instances;
  if (HasGraphic(VRNStepTools::AreAnnotationsExported())) {
    // Assembly annotations go to the assembly's file, where no link to the part's geometry holds.
    const bool to_assembly = VRNStepTools::AreAssyAnnotationsExported() && part.in_assembly;
    const ProductInstances& where = to_assembly ? *part.in_assembly : target;
    VRNQANtoStep::Convert(part.document.content.annotations.get(),
                          {.model = to_assembly ? part.assembly_file->Model() : model,
                           .context = where.context,
                           .shape = where.shape,
                           .part_name = part.name});
    // Also a part without annotations has a view that a reader shows first.
    if (!to_assembly) CreateDefaultSavedView(model, target.shape, target.context, false);
  }
  if (HasSemantic(VRNStepTools::AreAnnotationsExported())) {
    ProcessSemanticQAN(&part.document, model, target.context, target.shape, step,
                       VRNStepTools::AreAnnotationsExported() == AnnotationLevel::kSemantic);
  }
}

void WriteComposites(const PartToWrite& part, VRNSTEPInterface* step) {
  const auto carrier = New<VRNStepOutputDocTmp>();
  carrier->InitOutput({.model = &part.file.Model(),
                       .product_definition = part.instances.definition,
                       .product_context = part.file.ProductContext(),
                       .context = part.instances.context,
                       .application_context = part.file.ApplicationContext(),
                       .step_interface = step});
  TransferComposites(part.document, carrier);
}

}  // namespace

VRNDXGvp WritePartContent(const PartToWrite& part) {
  Trace(9, "Transcription de la Part ", part.document.StorageName(), "  - PDS=#",
        part.instances.shape->GetInstanceId(), '\n');
  const ScopeExit forget_links(VRNStepTools::CleanMapping);
  VRNDXGvp::InitLastGeometricProperties();

  if (HasGraphic(VRNStepTools::AreAnnotationsExported())) {
    VRNQANtoStep::InitializeMapping(part.document.content.annotations.get());
  }
  const Var<VRNSTEPInterface> step = WriteExactShape(part);
  WriteTessellatedShape(part);
  WriteAnnotations(part, step.get());
  WriteComposites(part, step.get());

  const VRNDXGvp& measured = VRNDXGvp::GetLastGeometricProperties();
  return measured.HasGeometry() ? measured : VRNDXGvp();
}

}  // namespace pelorin
