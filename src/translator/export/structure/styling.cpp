/*
 * Writes the colours, layers and groups of the file and over-rides the look of single occurrences.
 * GenerateInstanceStyling searches the model for B-reps and adds its styled items to the same
 * lists that ClosePresentationTables turns into representations, so it has to run after the
 * geometry is written and before the tables are closed.
 */
#include "translator/export/structure/styling.h"

#include "host/step/presentation/export_tables.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

using BrepIndex = std::unordered_map<const SdaiAppInstance*, const SdaiAppInstance*>;

// The first B-rep representation that a plain relationship ties to each shape representation.
BrepIndex IndexBreps(const SdaiModel& model) {
  constexpr std::string_view kRelationship = "SHAPE_REPRESENTATION_RELATIONSHIP";
  constexpr std::string_view kBrep = "ADVANCED_BREP_SHAPE_REPRESENTATION";
  BrepIndex breps;
  for (const SdaiAppInstance* relationship : model.GetEntityExtent(kRelationship)) {
    // An extent also holds subtypes, such as the relationships with a transformation that place
    // components; only the exact type leads from a shape to its own B-rep.
    if (relationship->GetInstanceTypeName() != kRelationship) continue;
    const SdaiAppInstance* first = relationship->GetAttr("REP_1").AsInstance();
    const SdaiAppInstance* second = relationship->GetAttr("REP_2").AsInstance();
    // Either end may be the B-rep. emplace leaves an existing entry alone, which is what keeps the
    // first.
    if (TypeNameOf(second) == kBrep) breps.emplace(first, second);
    if (TypeNameOf(first) == kBrep) breps.emplace(second, first);
  }
  return breps;
}

void StyleOccurrence(SdaiModel& model, const SdaiAppInstance* context, const VRNAsmStpNode& node,
                     const SdaiAppInstance* brep) {
  SdaiAppInstance* shape =
      CreateSdaiShapeRepresentation(model, "", {node.instances.origin}, context);
  CreateSdaiShapeDefinitionRepresentation(model, node.instances.shape, shape);
  SdaiAppInstance* coloured = node.colour ? Create_Colour(model, {*node.colour}, shape) : nullptr;
  // Invisibility applies to a styled item, so a hidden occurrence needs a style as well, here
  // white. One that is both coloured and hidden gets two over-riding items for each solid.
  SdaiAppInstance* hidden = node.is_visible ? nullptr : Create_Colour(model, {{1, 1, 1}}, shape);

  for (const SdaiPrimitiveH member : Attr(brep, "ITEMS").AsAggregate()) {
    const SdaiAppInstance* item = member.AsInstance();
    const SdaiAppInstance* parts_own = GetSIBrep(item);
    const auto over_ride = [&](const SdaiAppInstance* style) {
      SdaiAppInstance* styled_item = CreateSdaiOverRidingSI(model, "", style, item, parts_own);
      Ajoute_ListOfSIBrep(styled_item);
      return styled_item;
    };
    if (coloured) over_ride(coloured);
    if (hidden) CreateSdaiInvisibility(model, over_ride(hidden));
  }
}

}  // namespace

void OpenPresentationTables(const OutputModel& file) {
  if (VRNStepTools::IsColorsLayersRequested()) AllocateColourExported(file.Model());
  if (VRNStepTools::IsGroupsRequested()) VRNStepGroups::InitExport(file.Model());
}

void ClosePresentationTables(const OutputModel& file) {
  SdaiModel& model = file.Model();
  if (VRNStepTools::IsColorsLayersRequested()) {
    CreateMDGPROfListOfSIFace(model, file.Root().context);
    CreateMDGPROfListOfSIBrep(model, file.Root().context);
    CreateMDGPROfListOfSIEdgeWire(model, file.Root().context);
    DeleteColourExported(model);
  }
  if (VRNStepTools::IsGroupsRequested()) VRNStepGroups::CloseExport(model);
}

void GenerateInstanceStyling(const OutputModel& file, const std::deque<VRNAsmStpNode>& nodes) {
  BrepIndex breps = IndexBreps(file.Model());
  for (const VRNAsmStpNode& node : nodes) {
    if (node.is_visible && !node.colour) continue;
    // Indexing yields null for a part without a B-rep, so StyleOccurrence must accept a null
    // `brep`.
    StyleOccurrence(file.Model(), file.Root().context, node,
                    breps[node.child->instances.representation]);
  }
}

}  // namespace pelorin
