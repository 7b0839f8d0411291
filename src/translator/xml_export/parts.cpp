// Parts, versions and views.
#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/step/options.h"
#include "translator/xml_export/standard_values.h"
#include "translator/xml_export/writer_ps.h"

namespace pelorin {
namespace {

// The value of "VRNDXSTEPUDA" that asks for product attributes.
constexpr int kProductAttributes = 2;
constexpr std::string_view kViewContextKey = "ViewContext";

// WritePart and WriteProductData both decide by this test, so the type of a view and its
// "AssemblyType" agree.
bool HasChildren(VRNProduct& product) { return !product.GetChildren().empty(); }

}  // namespace

// The container belongs to the document, so it can be fetched only once CreateDocument has run.
// The parts, the view context and the digital files are all added to it.
VRNStepXMLWriterPS::VRNStepXMLWriterPS(VRNIExchangeLogError_var log)
    : service_(std::make_unique<VRNStepXMLDOMWriterService>(std::move(log))) {
  service_->CreateDocument();
  container_ = service_->GetDataContainer();
}

// An inactive writer still gets the part, version and view, so the caller has a view to refer to,
// but none of the product's data; S_FALSE tells the two cases apart.
HRESULT VRNStepXMLWriterPS::WriteProduct(VRNProduct& product, VRNIDOMElement& view,
                                         const VRNUnicodeString& geometry_file) {
  const PartElements elements = WritePart(product);
  view = elements.view;
  if (!active_) return S_FALSE;
  WriteProductData(product, elements, geometry_file);
  return S_OK;
}

// Builds the chain Part, Versions, PartVersion, Views, PartView, and hands back the part, the
// version and the view, to which WriteProductData adds the rest. The part number serves both as
// identifier and as name.
PartElements VRNStepXMLWriterPS::WritePart(VRNProduct& product) {
  VRNStepXMLDOMWriterService& service = *service_;
  const ProductProperties& properties = product.Properties();
  const bool assembly = HasChildren(product);

  PartElements written;
  written.part = service.AddElement("Part", container_);
  service.CreateUid(written.part, "Pa");
  service.AddIdentifier(service.AddElement("Id", written.part), properties.part_number,
                        "identification information", ExchangeOrganizationId());
  service.AddElement("CharacterString", service.AddElement("Name", written.part))
      .AppendText(properties.part_number);
  service.AddClassString(service.AddElement("PartTypes", written.part),
                         assembly ? "assembly" : "piece part");
  written.version = service.AddElement("PartVersion", service.AddElement("Versions", written.part));
  service.CreateUid(written.version, "PVe");
  // A product without a version still gets an identifier, "/NULL", so this element is never
  // written with an empty text.
  service.AddVersionIdentifier(service.AddElement("Id", written.version), written.part,
                               properties.version.empty() ? "/NULL" : properties.version);
  written.view = service.AddElement("PartView", service.AddElement("Views", written.version));
  service.CreateUid(written.view, "PV");
  if (assembly) written.view.SetAttribute("xsi:type", "n0:AssemblyDefinition");

  // The context is built in the container, beside the parts, and the view holds only a reference
  // to its uid. The fixed key lets the views of one writer refer to the same context.
  const VRNUnicodeString context = service.SharedUid(kViewContextKey, "VC", [&] {
    const VRNIDOMElement created = service.AddElement("ViewContext", container_);
    service.AddElement("ProxyString", service.AddElement("ApplicationDomain", created))
        .AppendText("mechanical design");
    service.AddElement("ProxyString", service.AddElement("LifeCycleStage", created))
        .AppendText("design");
    return created;
  });
  service.AddElement("InitialContext", written.view).SetAttribute("uidRef", context);
  return written;
}

// Expects the elements that WritePart made for the same product. The order of the calls is the
// order in which the properties, the document and the assembly type are added to the view, so
// moving a call changes the layout of the file.
void VRNStepXMLWriterPS::WriteProductData(VRNProduct& product, const PartElements& elements,
                                          const VRNUnicodeString& geometry_file) {
  VRNStepXMLDOMWriterService& service = *service_;
  if (const VRNUnicodeString& description = product.Properties().description;
      !description.empty()) {
    // The version already holds its "Id" and "Views" by now, so the description is inserted ahead
    // of its first child instead of being added at the end.
    const VRNIDOMElement created =
        elements.version.InsertChildBefore("Description", elements.version.FirstChild());
    service.AddElement("CharacterString", created).AppendText(description);
  }
  // The only validation properties that an XML file holds, so validating asks for them too.
  const bool validation =
      VRNStepOptions::AssemblyPropertiesRequested() || TheValidationSettings().IsOn();
  // The centroid and the number of children depend on the same flag because StateWrittenChildren
  // fills in or removes both from one record of the view; one without the other would leave that
  // record incomplete.
  if (validation) WriteNotionalSolidsCentroid(product, elements.view);
  if (!geometry_file.empty()) WriteDocumentAssignment(elements.view, geometry_file, "geometry");
  if (validation) WriteNumberOfChildren(product, elements.view);
  // Only the value 2 asks for the attributes; any other number leaves them out.
  if (GetEnvInteger("VRNDXSTEPUDA") == kProductAttributes) {
    WriteUserProperties(product, elements.view);
  }
  if (HasChildren(product)) {
    service.AddClassString(service.AddElement("AssemblyType", elements.view), "design assembly");
  }
}

// Adds a digital file to the container and makes the owner refer to it. An unknown kind returns
// E_FAIL before anything is added. For "geometry" the extension picks the format: "bracket.stp"
// passes "stp" on, which sets the character code but, with no protocol given, leaves the format
// empty. For "assembly" the extension plays no part.
HRESULT VRNStepXMLWriterPS::WriteDocumentAssignment(VRNIDOMElement owner, std::string_view path,
                                                    std::string_view kind) {
  VRNUnicodeString file_type;
  VRNUnicodeString file_kind;
  if (kind == "geometry") {
    file_type = "geometry";
    file_kind = VRNSplitPath(path).extension;
  } else if (kind == "assembly") {
    file_type = "structured product data";
    file_kind = "STEPXML";
  } else {
    return E_FAIL;
  }
  VRNUnicodeString format;
  VRNUnicodeString character_code;
  GetFileFormat(file_kind, {}, format, character_code);
  VRNStepXMLDOMWriterService& service = *service_;
  // The file is created first because the assignment below needs its uid.
  const VRNIDOMElement file =
      service.CreateDigitalFile(container_, path, file_type, format, character_code);

  const VRNIDOMElement assignment = service.AddElement("DocumentAssignment", owner);
  service.CreateUid(assignment, "DA");
  service.AddElement("AssignedDocument", assignment).SetAttribute("uidRef", file.Attribute("uid"));
  service.AddClassString(service.AddElement("Role", assignment), "mandatory");
  return S_OK;
}

}  // namespace pelorin
