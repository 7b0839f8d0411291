// The writers of the pieces that an AP242 XML document repeats.
#include "host/base/files.h"
#include "translator/xml_export/dom_writer_service.h"
#include "translator/xml_export/standard_values.h"

namespace pelorin {
namespace {

// Serves both as a role to compare with and as the key under which AddIdentifier enters the role's
// class, where AddVersionIdentifier looks it up. Both uses need the same text.
constexpr std::string_view kIdentificationRole = "identification information";

}  // namespace

HRESULT VRNStepXMLDOMWriterService::AddClassString(VRNIDOMElement parent,
                                                   std::string_view value) const {
  // The writers here take a null parent as a request to write nothing, so a caller can pass on the
  // result of a step that gave no element.
  if (!parent) return E_FAIL;
  AddElement("ClassString", parent).AppendText(value);
  return S_OK;
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateDescription(VRNIDOMElement parent,
                                                             std::string_view text) const {
  if (!parent) return {};
  const VRNIDOMElement description = AddElement("Description", parent);
  AddElement("CharacterString", description).AppendText(text);
  return description;
}

HRESULT VRNStepXMLDOMWriterService::GetUnit(std::string_view kind, std::string_view name,
                                            std::string_view prefix, std::string_view quantity,
                                            VRNUnicodeString& uid) {
  if (name.empty()) return E_FAIL;
  // The key is the prefix and name, such as "millimetre" for "milli" and "metre". Kind and
  // quantity are not part of it, so those of the first call stand for later calls with that key.
  uid = SharedUid(Concat(prefix, name), "U", [&] {
    const VRNIDOMElement unit = AddElement("Unit", container_);
    const auto add = [&](std::string_view role, std::string_view value) {
      // A part without a value gets no element at all; a unit without a quantity has no Quantity
      // child.
      if (!value.empty()) AddClassString(AddElement(role, unit), value);
    };
    add("Kind", kind);
    add("Name", name);
    add("Prefix", prefix);
    add("Quantity", quantity);
    // SharedUid gives the returned element its uid and enters it, so the lambda must not call
    // CreateUid for it.
    return unit;
  });
  return S_OK;
}

VRNUnicodeString VRNStepXMLDOMWriterService::GetPropertyDefinition(std::string_view name,
                                                                   std::string_view type) {
  // The type belongs to the key, so one name used with two types gets two definitions.
  return SharedUid(Concat(name, type), "PD", [&] {
    const VRNIDOMElement definition = AddElement("PropertyDefinition", container_);
    AddElement("Id", definition).SetAttribute("id", name);
    AddClassString(AddElement("PropertyType", definition), type);
    return definition;
  });
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateOrganization(VRNIDOMElement parent,
                                                              std::string_view id,
                                                              std::string_view name,
                                                              std::string_view type) {
  if (!parent) return {};
  const VRNIDOMElement organization = AddElement("Organization", parent);
  // The uid is set on the element but not entered under the organization's id. A caller that wants
  // to refer to it by id must do that itself, as WriteExchangeContext does.
  CreateUid(organization, "O");
  AddElement("Id", organization).SetAttribute("id", id);
  AddElement("CharacterString", AddElement("Name", organization)).AppendText(name);
  AddClassString(AddElement("OrganizationTypes", organization), type);
  return organization;
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateIdentifier(VRNIDOMElement parent,
                                                            std::string_view id,
                                                            std::string_view role_uid,
                                                            std::string_view context_uid,
                                                            bool register_it) {
  if (!parent) return {};
  const VRNIDOMElement identifier = AddElement("Identifier", parent);
  VRNUnicodeString uid = CreateUid(identifier, "I");
  identifier.SetAttribute("id", id);
  if (!role_uid.empty()) identifier.SetAttribute("idRoleRef", role_uid);
  if (!context_uid.empty()) identifier.SetAttribute("idContextRef", context_uid);
  // Once entered, the id can serve as the context key of a later AddIdentifier, whose idContextRef
  // then names this Identifier. An entry already under that id is replaced.
  if (register_it) InsertUid(id, std::move(uid));
  return identifier;
}

HRESULT VRNStepXMLDOMWriterService::AddIdentifier(VRNIDOMElement parent, std::string_view id,
                                                  std::string_view role,
                                                  std::string_view context_key, bool register_it) {
  VRNUnicodeString role_uid;
  if (!role.empty()) {
    // The role's class is written into the data container on its first use, and later identifiers
    // share it. A standard role needs only its id; another also gets a description and an external
    // class system.
    role_uid = SharedUid(role, "C", [&] {
      return IsStandardValue("Identifier", "Role", role)
                 ? CreateClass(container_, role, {}, {})
                 : CreateClass(container_, role, "Part Unique Identification",
                               "External Identification Information");
    });
  }
  VRNUnicodeString context_uid;
  if (!context_key.empty()) {
    const VRNUnicodeString* context = LocateUid(context_key);
    // A context has to be entered before the identifiers that refer to it. For the exporting
    // organization CreateDocument sees to that.
    if (!context) return E_FAIL;
    context_uid = *context;
  }
  // The request to register counts only for the identification role; identifiers of other roles
  // never enter their id.
  CreateIdentifier(parent, id, role_uid, context_uid, role == kIdentificationRole && register_it);
  return S_OK;
}

// The owner's identifiers decide the form. With none, nothing is written; with one, the id becomes
// an attribute of id_element; with two or more, an Identifier is written whose context is the
// owner's identifier of the identification role.
VRNIDOMElement VRNStepXMLDOMWriterService::AddVersionIdentifier(VRNIDOMElement id_element,
                                                                VRNIDOMElement owner,
                                                                std::string_view id) {
  if (!owner) return {};
  const std::vector<VRNIDOMElement> identifiers = owner.Descendants("Identifier");
  if (identifiers.empty()) return {};
  if (identifiers.size() < 2) {
    id_element.SetAttribute("id", id);
    return {};
  }
  // Found only after AddIdentifier has been called with this role, because that call writes the
  // class and enters its uid.
  const VRNUnicodeString* role = LocateUid(kIdentificationRole);
  if (!role) return {};
  VRNUnicodeString context_uid;
  for (const VRNIDOMElement& identifier : identifiers) {
    // The first identifier with the role is taken. If none has it, context_uid stays empty and
    // CreateIdentifier leaves out idContextRef.
    if (identifier.Attribute("idRoleRef") == *role) {
      context_uid = identifier.Attribute("uid");
      break;
    }
  }
  return CreateIdentifier(id_element, id, *role, context_uid, false);
}

// Gives the class no uid of its own; the callers here run it inside SharedUid, which adds one
// afterwards. For a new class system the numbers therefore run from the inside out: "I__7" for the
// system's identifier, "ECS__8" for the system, "C__9" for the class.
VRNIDOMElement VRNStepXMLDOMWriterService::CreateClass(VRNIDOMElement parent,
                                                       std::string_view class_id,
                                                       std::string_view description,
                                                       std::string_view class_system) {
  if (!parent) return {};
  const VRNIDOMElement created = AddElement("Class", parent);
  if (!class_system.empty()) {
    // The "ECS_" in the key keeps a class system apart from a class of the same name, which is
    // entered under its bare text.
    const VRNUnicodeString system = SharedUid(Concat("ECS_", class_system), "ECS", [&] {
      const VRNIDOMElement written = AddElement("ExternalClassSystem", parent);
      // The empty role matters: with a role, AddIdentifier could call CreateClass again. The
      // context is the organization that CreateDocument enters, so the document must have been
      // created first.
      AddIdentifier(AddElement("Id", written), class_system, {}, ExchangeOrganizationId());
      return written;
    });
    AddElement("DefinedIn", created).SetAttribute("uidRef", system);
  }
  if (!description.empty()) CreateDescription(created, description);
  AddElement("Id", created).SetAttribute("id", class_id);
  return created;
}

void VRNStepXMLDOMWriterService::AddClassValue(VRNIDOMElement parent, std::string_view element,
                                               std::string_view value, std::string_view description,
                                               std::string_view class_system) {
  if (!parent) return;
  // The tag name of the parent says which property is being filled. For a file type,
  // CreateDigitalFile passes "File" and a FileType element, so the value is looked up under "File"
  // and "FileType".
  if (IsStandardValue(element, parent.TagName(), value)) {
    AddClassString(parent, value);
    return;
  }
  // The value alone is the key, so a class already entered under it is reused, and the description
  // and class system given here then have no effect.
  const VRNUnicodeString uid = SharedUid(
      value, "C", [&] { return CreateClass(container_, value, description, class_system); });
  AddElement("Class", parent).SetAttribute("uidRef", uid);
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateClassification(VRNIDOMElement parent,
                                                                std::string_view element,
                                                                std::string_view value) {
  if (!parent) return {};
  const VRNIDOMElement classification = AddElement("Classification", parent);
  // The parent handed on is the new Class element, so AddClassValue looks the value up under the
  // given element and "Class".
  AddClassValue(AddElement("Class", classification), element, value);
  return classification;
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateGeometricCoordinateSpace(
    std::string_view kind, std::string_view name, std::string_view prefix,
    std::string_view quantity) {
  const VRNIDOMElement space = AddElement("RepresentationContext", container_);
  // Each call writes a space of its own, so its uid is entered under no key. Only the unit is
  // shared.
  CreateUid(space, "GCS");
  space.SetAttribute("xsi:type", "n0:GeometricCoordinateSpace");
  AddElement("Id", space).SetAttribute("id", "/NULL");
  const VRNIDOMElement units = AddElement("Units", space);
  VRNUnicodeString unit;
  // GetUnit fails for an empty name; Units then stays without a Unit and the space is returned all
  // the same.
  if (Succeeded(GetUnit(kind, name, prefix, quantity, unit))) {
    AddElement("Unit", units).SetAttribute("uidRef", unit);
  }
  return space;
}

// The pieces lie in two places: the property under the parent, the point among the items of its
// coordinate space. DefinedIn and CentrePoint tie them together by uid.
VRNStepXMLDOMWriterService::CentreOfMass VRNStepXMLDOMWriterService::CreateCentreOfMass(
    VRNIDOMElement parent, std::string_view id, std::string_view role,
    std::string_view coordinates) {
  const VRNIDOMElement space = CreateGeometricCoordinateSpace("SI system", "metre", "milli", "");
  if (!space || !parent) return {};
  const VRNIDOMElement property = AddElement("ShapeDependentProperty", parent);
  CreateUid(property, "SDP");
  property.SetAttribute("xsi:type", "n0:CentreOfMass");
  AddElement("DefinedIn", property).SetAttribute("uidRef", space.Attribute("uid"));
  AddElement("Id", property).SetAttribute("id", id);
  AddClassString(AddElement("Role", property), role);
  const VRNIDOMElement centre = AddElement("CentrePoint", property);

  const VRNIDOMElement point = AddElement("RepresentationItem", AddElement("Items", space));
  const VRNUnicodeString point_uid = CreateUid(point, "CP");
  point.SetAttribute("xsi:type", "n0:CartesianPoint");
  // The text node is kept for the caller, who can put the final coordinates into it after the
  // document has been built around it.
  _xmlNode* const text = AddElement("Coordinates", point).AppendText(coordinates);
  centre.SetAttribute("uidRef", point_uid);
  AddElement("DimensionCount", space).AppendText("3");
  return {property, space, text};
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateFormatProperty(
    VRNIDOMElement parent, std::string_view format, std::string_view character_code) const {
  // No uid is set here. CreateDigitalFile calls this through SharedUid, which adds one with the
  // prefix "FP".
  if (!parent) return {};
  const VRNIDOMElement property = AddElement("FormatProperty", parent);
  if (!character_code.empty()) {
    AddClassString(AddElement("CharacterCode", property), character_code);
  }
  if (!format.empty()) AddClassString(AddElement("DataFormat", property), format);
  return property;
}

VRNIDOMElement VRNStepXMLDOMWriterService::CreateDigitalFile(VRNIDOMElement parent,
                                                             std::string_view path,
                                                             std::string_view file_type,
                                                             std::string_view format,
                                                             std::string_view character_code) {
  // The parent is only tested. The file goes into the data container, and the caller can refer to
  // it by the uid on the returned element.
  if (!parent) return {};
  const PathParts parts = VRNSplitPath(path);
  const bool has_location = !parts.directory.empty();
  // A path without a directory is taken whole as the file name, and its location becomes ".".
  const VRNUnicodeString file_name = has_location ? parts.FileName() : VRNUnicodeString(path);

  const VRNIDOMElement file = AddElement("File", container_);
  file.SetAttribute("xsi:type", "n0:DigitalFile");
  const VRNUnicodeString file_uid = CreateUid(file, "DF");
  // Files with the same format and character code share one FormatProperty; when both are empty,
  // FileFormat is left out.
  if (const VRNUnicodeString key = Concat(format, character_code); !key.empty()) {
    const VRNUnicodeString uid = SharedUid(
        key, "FP", [&] { return CreateFormatProperty(container_, format, character_code); });
    AddElement("FileFormat", file).SetAttribute("uidRef", uid);
  }
  if (!file_type.empty()) {
    AddClassValue(AddElement("FileType", file), "File", file_type, {}, "File Data Type");
  }
  // The file name is not registered as a key, since register_it keeps its default of false. Files
  // of the same name in different directories thus do not replace each other's entries.
  AddIdentifier(AddElement("Id", file), file_name, kIdentificationRole, ExchangeOrganizationId());

  const VRNIDOMElement item = AddElement("ExternalItem", AddElement("Locations", file));
  CreateUid(item, "EI");
  AddElement("Id", item).SetAttribute("id", file_name);
  const VRNIDOMElement source = AddElement("IdentifierString", AddElement("Source", item));
  _xmlNode* const directory = source.AppendText(has_location ? parts.directory : ".");
  // Only recorded directories are listed for MakeLocationsRelative; a location that is already "."
  // needs no rewriting.
  if (has_location) locations_.push_back(directory);
  AddElement("VersionId", file).SetAttribute("id", "/NULL");
  return file;
}

// Rewrites the text nodes in place, so a second call would start from paths that are already
// relative. Call it once, when the output directory is known.
int VRNStepXMLDOMWriterService::MakeLocationsRelative(std::string_view directory) {
  int fell_back = 0;
  for (_xmlNode* location : locations_) {
    const std::string recorded = TextOf(location);
    VRNUnicodeString relative = MakeRelativePath(directory, recorded);
    // An empty result stands for a path that cannot be expressed relative to the directory. Each
    // such location is reported, but the return value is 1 however many there are, and without a
    // log it is the only sign.
    if (relative.empty()) {
      relative = ".";
      PutMessage(VRNMsgCatalog::BuildMessage("VRNStepMsg.Exp.stpx.ErrRelativePath",
                                             {recorded, VRNUnicodeString(directory)}));
      fell_back = 1;
    }
    ReplaceText(location, relative);
  }
  return fell_back;
}

}  // namespace pelorin
