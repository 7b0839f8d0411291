/*
 * Turns the start, text and end events of a parse into linked nodes. Two stacks run side by side:
 * the open XML elements, and the nodes that stand for some of them or for containers added here.
 * Starting an element may push nodes; ending it stores its text on the top node and cuts the node
 * stack back to the height noted at its start. Nodes with a uid are shared through the registry,
 * so a reference and its definition meet in one node, whichever comes first.
 */
#include "translator/xml_import/tree_reader.h"

#include <algorithm>

namespace pelorin {
namespace {

using Names = std::unordered_set<std::string_view>;

// clang-format off
const Names kNodeElements = {
    "AssignedDocument", "AssignedPersonOrOrganization", "AssignedPropertyValues",
    "AssociatedOrganization", "AssociatedPerson", "CentrePoint", "Class", "ContextOfItems",
    "DefaultUnit", "DefinedIn", "DefiningGeometry", "DigitalFile", "Document", "DocumentDefinition",
    "DocumentVersion", "ExchangeContext", "ExternalFile", "ExternalItem", "File",
    "GeometricCoordinateSpace", "GeometricRepresentation",
    "GeometricRepresentationRelationshipWithCartesianTransformation",
    "GeometricRepresentationRelationshipWithPlacementTransformation", "IdentificationContext",
    "Identifier", "Items", "Organization", "Origin", "Part", "PartVersion", "PartView", "Person",
    "PersonInOrganization", "PropertyDefinition", "PropertyValue", "PropertyValueAssignment",
    "Related", "Representation", "RepresentationContext", "RepresentationItem",
    "RepresentationRelationship", "Representations", "Target", "Transformation", "Unit", "Units",
    "Values", "Versions"};

// These let readers walk upwards: from an occurrence to its view, version and part.
const Names kLinkedToParent = {
    "DocumentVersion", "NAOUContainer", "Occurrence", "OccurrenceContainer", "PartVersion",
    "PartView", "Versions", "ViewOccurrenceRelationship"};

// Elements whose text is an attribute; and those whose text is wrapped in a typed string.
const Names kTextElements = {
    "AssignedDate", "Axis", "Coordinates", "DefaultLanguage", "LastName", "Position",
    "PropertyDefinitionString", "RefDirection", "RotationMatrix", "TranslationVector",
    "ValueComponent"};
// "ValueComponent" is in both lists, since its text may stand bare or inside a typed string.
const Names kWrappedTextElements = {
    "Description", "DocumentTypes", "Kind", "Name", "PersonRole", "Prefix", "PropertyType", "Role",
    "Source", "Status", "ValueComponent"};
const Names kTypedStrings = {
    "CharacterString", "ClassString", "IdentifierString", "LocalizedString"};
// clang-format on

// A run of these elements gets a container node of the reader's own.
const std::unordered_map<std::string_view, std::string_view> kContainerOfMember = {
    {"Occurrence", "OccurrenceContainer"},
    {"ViewOccurrenceRelationship", "NAOUContainer"},
    {"GeometricRepresentationRelationship", "GRRContainer"},
    {"ShapeDependentProperty", "SDPContainer"},
    {"OrganizationOrPersonInOrganizationAssignment", "OOPIOAContainer"},
    {"DateTimeAssignment", "DTAContainer"},
};

}  // namespace

HRESULT VRNStepXMLReader::StartElement(const VRNSAXElement& element) {
  // Drops text that stood ahead of this child, so an end tag sees just what followed the last tag
  // before it.
  text_.clear();
  if (elements_.empty()) root_line_ = element.line;
  const auto member = kContainerOfMember.find(element.name);
  const bool is_member = member != kContainerOfMember.end();
  EnterContainer(is_member ? member->second : "");

  // The height is taken after the container is entered and before the element's own nodes are
  // pushed. Its end then drops those nodes but leaves the container on the stack for the next
  // member of the run.
  OpenElement open{VRNUnicodeString(element.name), nodes_.size()};
  if (is_member || kNodeElements.contains(element.name)) OpenNodeOf(element);
  if (element.name == "Id") OpenIdentifiers(element);
  if (element.name == "Identifier") ReadIdentifier(element);
  // Pushed last, so the priorities worked out above count from the enclosing element: an "Id"
  // directly in a "Part" sets the part's attribute with priority 1.
  elements_.push_back(std::move(open));
  return S_OK;
}

void VRNStepXMLReader::EndElement() {
  // Must come before the stacks shrink, as it reads the ending element's name, its parent's name
  // and the top node.
  StoreLeafText();
  text_.clear();
  // Also drops a container whose run lasted until the end of this element.
  nodes_.resize(elements_.back().nodes_outside);
  elements_.pop_back();
}

void VRNStepXMLReader::Error(const VRNSAXException& error) {
  // The validation reads the file again, and meets again what the parse met.
  const bool is_new = told_.insert(Concat(error.line, ": ", error.message)).second;
  if (is_new && error.undeclared_root != "Uos") errors_.push_back(error);
}

// To be called after the parse: a version is listed at its start tag, and is marked as
// instantiated only when an occurrence inside it is met later.
VRNStepXMLNode::Nodes VRNStepXMLReader::RootPartVersions() const {
  VRNStepXMLNode::Nodes roots = part_versions_;
  std::erase_if(roots, [&](const auto* version) { return instantiated_.contains(version); });
  return roots;
}

// Leaves the container of the run that has just ended, unless it is this one; empty for none.
void VRNStepXMLReader::EnterContainer(std::string_view container) {
  const bool in_a_run = !nodes_.empty() && std::ranges::any_of(kContainerOfMember, [&](auto& pair) {
    return pair.second == nodes_.back()->GetName();
  });
  // Two "Occurrence" siblings in a row share one "OccurrenceContainer". A
  // "ViewOccurrenceRelationship" after them pops it and pushes a "NAOUContainer"; a plain element
  // just pops it.
  if (in_a_run && nodes_.back()->GetName() == container) return;
  if (in_a_run) nodes_.pop_back();
  if (!container.empty()) PushVirtual(container);
}

void VRNStepXMLReader::OpenNodeOf(const VRNSAXElement& element) {
  const std::optional<std::string_view> uid = element.Attribute("uid");
  const std::optional<std::string_view> key = uid ? uid : element.Attribute("uidRef");
  // An element with neither "uid" nor "uidRef" cannot be referred to, so it gets a node of its
  // own.
  VRNStepXMLNode& node = key ? registry_.GetOrCreateNode(*key) : registry_.CreateVirtualNode();
  Push(element.name, node);
  // A reference only attaches the node to the place that refers to it. Going on would define the
  // node again, link it to the wrong parent and count it twice.
  if (key && !uid) return;
  node.Define(element.name, uid ? element.Attribute("type", "xsi").value_or("") : "");
  NoteDefinition(element.name);
}

void VRNStepXMLReader::NoteDefinition(std::string_view name) {
  const VRNStepXMLNode& node = *nodes_.back();
  // Must precede the walk for "Occurrence" below, which goes up through these links. The
  // container, view and version above it were linked at their own start tags.
  if (kLinkedToParent.contains(name)) LinkTopToItsParent();
  // Makes the context reachable from the registry's root, where the default length unit is looked
  // up.
  if (name == "ExchangeContext") AttachChild(registry_.GetRoot(), name, node);
  if (name == "PartVersion") part_versions_.push_back(&node);
  if (name == "ViewOccurrenceRelationship") ++relationships_;
  if (name == "Occurrence") {
    instantiated_.insert(&(node / "OccurrenceContainer" / "PartView" / "PartVersion"));
  }
}

void VRNStepXMLReader::OpenIdentifiers(const VRNSAXElement& element) {
  // Set before the container is pushed, while the top node is still the owner of the "Id".
  SetTopAttribute("Id", element.Attribute("id").value_or(""));
  PushVirtual("IdentifierContainer");
}

void VRNStepXMLReader::ReadIdentifier(const VRNSAXElement& element) {
  // Goes to the "Identifier" node that OpenNodeOf has just pushed, under "id" in lower case,
  // unlike the owner's "Id".
  SetTopAttribute("id", element.Attribute("id").value_or(""));
  for (const std::string_view role : {"idContextRef", "idRoleRef"}) {
    if (const auto uid = element.Attribute(role)) {
      AttachChild(*nodes_.back(), role, registry_.GetOrCreateNode(*uid));
    }
  }
}

void VRNStepXMLReader::StoreLeafText() {
  const std::string_view text = Trim(text_);
  if (text.empty()) return;
  const std::string_view name = elements_.back().name;
  if (kTextElements.contains(name)) return SetTopAttribute(name, text);
  if (elements_.size() < 2 || !kTypedStrings.contains(name)) return;
  // A typed string gives its text to the element directly around it: "Name" holding
  // "CharacterString" sets "Name" on the top node.
  const std::string_view wrapper = elements_[elements_.size() - 2].name;
  if (kWrappedTextElements.contains(wrapper)) SetTopAttribute(wrapper, text);
}

void VRNStepXMLReader::Push(std::string_view role, VRNStepXMLNode& node) {
  if (!nodes_.empty()) AttachChild(*nodes_.back(), role, node);
  nodes_.push_back(&node);
}

void VRNStepXMLReader::PushVirtual(std::string_view name) {
  VRNStepXMLNode& node = registry_.CreateVirtualNode();
  node.Define(name, "");
  Push(name, node);
  NoteDefinition(name);
}

void VRNStepXMLReader::LinkTopToItsParent() {
  if (nodes_.size() < 2) return;
  const VRNStepXMLNode& parent = *nodes_[nodes_.size() - 2];
  // The role is the parent's own name, so a view reaches its version as view / "PartVersion".
  AttachChild(*nodes_.back(), parent.GetName(), parent);
}

void VRNStepXMLReader::AttachChild(VRNStepXMLNode& parent, std::string_view role,
                                   const VRNStepXMLNode& child) {
  parent.AddChild(role, child, Priority(parent));
}

void VRNStepXMLReader::SetTopAttribute(std::string_view name, std::string_view value) {
  // Text and identifiers met before any node is open, such as those straight below the root
  // element, have no owner and are dropped.
  if (!nodes_.empty()) nodes_.back()->SetAttribute(name, value, Priority(*nodes_.back()));
}

int VRNStepXMLReader::Priority(const VRNStepXMLNode& owner) const {
  // The innermost open element with the owner's name counts. When "CharacterString" ends inside
  // "Name" inside "Part", the part's priority is 3. An owner whose name is on no open element,
  // such as a container, gets the number of open elements plus 1.
  const auto open =
      std::ranges::find(elements_.rbegin(), elements_.rend(), owner.GetName(), &OpenElement::name);
  return static_cast<int>(open - elements_.rbegin()) + 1;
}

}  // namespace pelorin
