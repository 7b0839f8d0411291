/*
 * Scans the XML text for a schema location, maps that location to an edition folder by exact
 * match, and then looks for the folder's "bom.xsd" below the runtime folders. The scan ends at the
 * first location that names a schema file, the search at the first readable file. The result
 * records what was wanted and where it was looked for, even when nothing was found.
 */
#include "translator/xml_import/schema_choice.h"

#include <filesystem>

#include "host/base/files.h"
#include "host/step/options.h"
#include "host/xml/sax.h"

namespace pelorin {
namespace {

// Stops the parse at the first schema file that a "schemaLocation" names.
class VRNStepXMLXSDChooser final : public VRNSAXDefaultHandler {
 public:
  static VRNUnicodeString FindSchemaLocation(std::string_view xml_text) {
    VRNStepXMLXSDChooser chooser;
    // The parse result is not used: E_ABORT is the normal way out after a hit, and without one
    // location_ stays empty.
    ParseXml(xml_text, chooser);
    return chooser.location_;
  }

  HRESULT StartElement(const VRNSAXElement& element) override {
    for (const VRNSAXAttribute& attribute : element.attributes) {
      if (!EqualsIgnoringCase(attribute.local_name, "schemalocation")) continue;
      for (const std::string_view token : Split(attribute.value, " ")) {
        // A schema location pairs namespaces with files, so tokens without ".xsd" are passed over.
        // Searching from index 1 also passes over a bare ".xsd".
        if (token.find(".xsd", 1) == std::string_view::npos) continue;
        location_ = token;
        return E_ABORT;
      }
    }
    return S_OK;
  }

 private:
  VRNUnicodeString location_;
};

std::string_view EditionFolder(std::string_view location) {
  const XmlSettings& hosts = VRNStepOptions::InForce().xml;
  const auto iso = [&](std::string_view edition) {
    return Concat(hosts.iso_host, "/iso/ts/10303/-3001/", edition,
                  "/tech/xml-schema/bo_model/bom.xsd");
  };
  // The folders count the editions of AP242, not those of the business-object model.
  if (location == iso("-ed-1")) return "Ed1/";
  if (location == iso("-ed-2")) return "Ed1/TC1/";
  if (location == hosts.forum_host + "/xml-schema/3001/20170810/bom_20170810.xsd") return "Ed2/";
  return "";
}

}  // namespace

SchemaSearch FindSchemaFor(std::string_view xml_text) {
  const std::string_view edition =
      EditionFolder(VRNStepXMLXSDChooser::FindSchemaLocation(xml_text));
  // An unknown location leaves the edition empty, which gives "resources/STEPAP242_XSD/bom.xsd".
  SchemaSearch search{.wanted = Concat("resources/STEPAP242_XSD/", edition, "bom.xsd")};
  for (const VRNUnicodeString& folder : RuntimeFolders()) {
    // Noted before the test, so the list ends with the folder that has the file.
    search.folders.push_back(std::filesystem::path(folder).lexically_normal().string());
    const VRNUnicodeString path = VRNMakePath(folder, search.wanted);
    if (IsAReadableFile(path)) {
      search.found = path;
      break;
    }
  }
  return search;
}

}  // namespace pelorin
