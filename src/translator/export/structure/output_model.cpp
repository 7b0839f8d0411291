/*
 * Builds the SDAI model of one output file, from its opening to its deletion. The constructor
 * writes the contexts, the units and the root product; AddProduct then appends further products,
 * which share the application, product and definition contexts and the units. CloseSDAIModel comes
 * last: it fills the sets that are still empty, writes the file and deletes the model, after which
 * the instances held here must not be used.
 */
#include "translator/export/structure/output_model.h"

#include "host/base/trace.h"
#include "host/sdai/sdai.h"
#include "host/step/placements.h"
#include "host/step/tools.h"
#include "translator/export/structure/administrative_data.h"
#include "translator/export/structure/file_writing.h"

namespace pelorin {
namespace {

// The views point to string literals, so a Protocol stays valid after the function that made it
// returns.
struct Protocol {
  std::string_view application;
  std::string_view status;
  std::string_view schema_name;
  int year;
};

// The first request that matches wins, and AP203 is what remains when none does. AP214, for
// example, gives 2010 for edition 3 and 2001 otherwise.
Protocol RequestedProtocol() {
  constexpr std::string_view kStandard = "international standard";
  constexpr std::string_view kAp203 =
      "configuration controlled 3D design of mechanical parts and assemblies";
  if (VRNStepTools::IsAP214Requested()) {
    return {"automotive design", kStandard, "automotive_design",
            VRNStepTools::IsAP214Ed3Requested() ? 2010 : 2001};
  }
  if (VRNStepTools::IsAP203Ed2Requested()) {
    return {kAp203, "draft international standard", "configuration_control_3d_design_ed2_mim",
            2004};
  }
  if (VRNStepTools::IsAP242Requested()) {
    return {"managed model based 3d engineering", kStandard,
            "ap242_managed_model_based_3d_engineering", 2014};
  }
  return {kAp203, kStandard,
          VRNStepTools::IsAP203ExtRequested() ? "ccd_cla_gvp_ast_asd" : "config_control_design",
          1994};
}

std::string_view MakeOrBuy(ProductSource source) {
  if (source == ProductSource::kMade) return "MADE";
  return source == ProductSource::kBought ? "BOUGHT" : "NOT_KNOWN";
}

// A sub-category of "part", still without products.
SdaiAppInstance* WriteCategory(SdaiModel& model, std::string_view name) {
  // Two levels are written, a general "part" and the named category below it. The lower one is
  // returned, because products are added to that one.
  const SdaiBuilder category = Make(model, "PRODUCT_CATEGORY").Set("NAME", "part");
  if (!VRNStepTools::IsAP203Ed1Requested()) category.Set("DESCRIPTION", "specification");
  const SdaiBuilder sub_category =
      Make(model, "PRODUCT_RELATED_PRODUCT_CATEGORY").Set("NAME", name);
  TryMake(model, "PRODUCT_CATEGORY_RELATIONSHIP")
      .Set("NAME", " ")
      .Set("DESCRIPTION", " ")
      .Set("CATEGORY", category)
      .Set("SUB_CATEGORY", sub_category);
  return sub_category;
}

SdaiAppInstance* WriteFormation(SdaiModel& model, SdaiAppInstance* product,
                                const ProductProperties& properties) {
  return Make(model, "PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE")
      .Set("ID", properties.version)
      .Set("DESCRIPTION", " ")
      .Set("OF_PRODUCT", product)
      .Set("MAKE_OR_BUY", SdaiEnum(MakeOrBuy(properties.source)));
}

SdaiAppInstance* WriteDocument(SdaiModel& model, const AssociatedDocument& document) {
  // The ids run on from one export to the next.
  static std::int64_t documents_written = 0;
  // The type is an instance of its own, made first so that the document's KIND can refer to it.
  const SdaiBuilder kind =
      Make(model, "DOCUMENT_TYPE").Set("PRODUCT_DATA_TYPE", document.data_type);
  return Make(model, "DOCUMENT")
      .Set("NAME", document.file_name)
      .Set("KIND", kind)
      .Set("ID", std::to_string(++documents_written))
      .Set("DESCRIPTION", document.description);
}

// The placement has no AXIS or REF_DIRECTION; STEP then takes the Z and X directions of the global
// system.
void AddOrigin(SdaiModel& model, SdaiAppInstance* representation) {
  SdaiAppInstance* origin = CreateSdaiCartesianPoint(model, " ", {});
  representation->AddMember(
      "ITEMS", Make(model, "AXIS2_PLACEMENT_3D").Set("NAME", " ").Set("LOCATION", origin));
}

}  // namespace

// Runs through the unique_ptr, also when the constructor throws after the model was created. The
// repository must therefore outlive this object.
void OutputModel::ModelDeleter::operator()(SdaiModel* model) const {
  repository->DeleteModel(model);
}

OutputModel::OutputModel(SdaiRepo& repository, VRNProduct& root, FileRoot kind)
    : model_(repository.CreateModel(root.GetPartNumber(), VRNStepTools::GetWriteSchemaName()),
             {&repository}) {
  const ScopedTrace trace({}, {}, {3, "<E> Erreur dans VRNAsmToStepMonitorBase::OpenSDAIModel\n"});
  // Without a model nothing below could be written, so this has to come before the first Make.
  if (!model_) {
    throw VRNError(Concat("The schema ", VRNStepTools::GetWriteSchemaName(), " is not installed."));
  }
  const bool first_edition = VRNStepTools::IsAP203Ed1Requested();
  const ProductProperties& properties = root.Properties();

  WriteApplicationContexts();
  root_product_ = WriteProduct(properties, properties.part_number);
  SdaiAppInstance* formation = WriteFormation(*model_, root_product_, properties);
  part_category_ = WriteCategory(*model_, first_edition ? "detail" : "part");
  // Stays null outside AP203; where it is made, it is handed on to the administrative data below.
  SdaiAppInstance* now = VRNStepTools::IsAP203Requested() ? SetTimeAndDate(*model_) : nullptr;
  // The root of a part or stub is in no category yet; CloseSDAIModel puts it into the part
  // category.
  if (kind == FileRoot::kAssembly) {
    assembly_category_ = WriteCategory(*model_, "part");
    assembly_category_->AddMember("PRODUCTS", root_product_);
  }

  // The units must exist before the first WriteDefinition, which builds a geometric context from
  // them.
  units_ = GenerateContextdataIni(*model_);
  root_ = WriteDefinition(formation, properties.definition_id, ShapeLocation::kInternal, {});
  // An assembly gets its items from the placements of its occurrences, so its origin waits until
  // closing, when it is known whether there were any.
  if (kind != FileRoot::kAssembly) AddOrigin(*model_, root_.representation);
  // Comes after the root definition because the administrative data refers to it.
  if (first_edition && kind != FileRoot::kStub) {
    security_assignment_ =
        GenerateCC1AData(*model_, {root_product_, formation, root_.definition, now});
  }
}

// WriteProduct uses the member directly, so products are linked to their context in edition 1 as
// well.
SdaiAppInstance* OutputModel::ProductContext() const {
  return VRNStepTools::IsAP203Ed1Requested() ? nullptr : product_context_;
}

ProductInstances OutputModel::AddProduct(VRNProduct& product, std::string_view id,
                                         ShapeLocation location,
                                         const std::optional<AssociatedDocument>& document) {
  const ProductProperties& properties = product.Properties();
  SdaiAppInstance* instance = WriteProduct(properties, id);
  // A product with children needs a file opened as kAssembly, since the assembly category is null
  // in the others. A product without children goes into the part category, which each file has.
  SdaiAppInstance* category = product.GetChildren().empty() ? part_category_ : assembly_category_;
  category->AddMember("PRODUCTS", instance);
  return WriteDefinition(WriteFormation(*model_, instance, properties), properties.definition_id,
                         location, document);
}

void OutputModel::CloseSDAIModel(std::string_view path) {
  // Neither set may be empty.
  if (!part_category_->TestAttr("PRODUCTS")) part_category_->AddMember("PRODUCTS", root_product_);
  // Reached, for example, by an assembly to which no occurrence was written.
  if (!root_.representation->TestAttr("ITEMS")) AddOrigin(*model_, root_.representation);
  if (security_assignment_) ClassifyOccurrences();
  // If writing throws, the reset below is skipped and the destructor deletes the model instead.
  WriteModelFile(*model_, path);
  model_.reset();
}

void OutputModel::WriteApplicationContexts() {
  const Protocol protocol = RequestedProtocol();
  const bool first_edition = VRNStepTools::IsAP203Ed1Requested();
  application_context_ =
      Make(*model_, "APPLICATION_CONTEXT").Set("APPLICATION", protocol.application);
  // Edition 1 of AP203 has its own types for both contexts, and the life cycle stage "design"; the
  // other protocols take the general types and leave the stage blank.
  product_context_ = Make(*model_, first_edition ? "MECHANICAL_CONTEXT" : "PRODUCT_CONTEXT")
                         .Set("DISCIPLINE_TYPE", "mechanical")
                         .Set("FRAME_OF_REFERENCE", application_context_)
                         .Set("NAME", " ");
  definition_context_ =
      Make(*model_, first_edition ? "DESIGN_CONTEXT" : "PRODUCT_DEFINITION_CONTEXT")
          .Set("NAME", first_edition ? " " : "part definition")
          .Set("LIFE_CYCLE_STAGE", first_edition ? "design" : " ")
          .Set("FRAME_OF_REFERENCE", application_context_);
  Make(*model_, "APPLICATION_PROTOCOL_DEFINITION")
      .Set("STATUS", protocol.status)
      .Set("APPLICATION_INTERPRETED_MODEL_SCHEMA_NAME", protocol.schema_name)
      .Set("APPLICATION_PROTOCOL_YEAR", protocol.year)
      .Set("APPLICATION", application_context_);
}

SdaiAppInstance* OutputModel::WriteProduct(const ProductProperties& properties,
                                           std::string_view id) {
  return Make(*model_, "PRODUCT")
      .Set("ID", id)
      .Set("NAME", properties.name)
      .Set("DESCRIPTION", properties.description)
      .Add("PROD_CTX", product_context_);
}

// Writes the chain from a formation to a shape: the definition, its shape, and the link from that
// shape to a representation. The representation has no items yet, and its context is made anew for
// each call from the shared units.
ProductInstances OutputModel::WriteDefinition(SdaiAppInstance* formation, std::string_view id,
                                              ShapeLocation location,
                                              const std::optional<AssociatedDocument>& document) {
  const SdaiBuilder definition =
      Make(*model_,
           document ? "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS" : "PRODUCT_DEFINITION")
          .Set("ID", id)
          .Set("FORMATION", formation)
          .Set("DESCRIPTION", " ")
          .Set("PROD_DEF_CTX", definition_context_);
  // Only the subtype chosen above for a document has this attribute.
  if (document) definition.Add("DOCUMENTATION_IDS", WriteDocument(*model_, *document));
  const SdaiBuilder shape = Make(*model_, "PRODUCT_DEFINITION_SHAPE")
                                .Set("DEFINITION", definition)
                                .Set("NAME", " ")
                                .Set("DESCRIPTION", " ");
  SdaiAppInstance* context = GenerateContextdata(*model_, units_, location);
  const SdaiBuilder representation =
      Make(*model_, "SHAPE_REPRESENTATION").Set("NAME", " ").Set("CONTEXT_OF_ITEMS", context);
  Make(*model_, "SHAPE_DEFINITION_REPRESENTATION")
      .Set("DEFINITION", shape)
      .Set("USED_REPRESENTATION", representation);
  return {definition, shape, representation, context};
}

// Runs at closing because occurrences are added after the constructor has made the assignment. The
// extent gives the usages in the model, so callers need not register theirs.
void OutputModel::ClassifyOccurrences() {
  Trace(5, "Transcript Assembly : Boucle sur les NAUOs\n");
  int number = 0;
  for (SdaiAppInstance* occurrence : model_->GetEntityExtent("NEXT_ASSEMBLY_USAGE_OCCURRENCE")) {
    Trace(7, "Boucle sur les NAUOs, numero ", ++number, '\n');
    security_assignment_->AddMember("ITEMS", occurrence);
  }
}

}  // namespace pelorin
