/*
 * Answers two questions from fixed texts: whether a value belongs to the standard ones of an
 * element and role, and which data format and character code describe a kind of file. The first is
 * a search through a constant table, the second a chain of comparisons that also depends on
 * whether compressed files are authorized at the time of the call. Nothing is kept between calls.
 * GetFileFormat writes only what it knows into its two outputs, so callers must give them a
 * sensible value beforehand, as WriteDocumentAssignment does with empty strings.
 */
#include "translator/xml_export/standard_values.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "host/step/tools.h"

namespace pelorin {
namespace {

// The list of values does not own its strings, and copying a row does not copy them, so rows
// belong in the constant table below.
struct StandardValues {
  std::string_view element;
  std::string_view role;
  std::initializer_list<std::string_view> values;
};

// An element with several roles has a row for each, as "Unit" has three. Similar rows are not
// interchangeable: "geometry" is standard as the "FileType" of a "File", but a "Document" has
// "primary geometry" and "secondary geometry" instead. The texts are compared as they stand, so
// case and spaces count.
const std::array kStandardValues = {
    StandardValues{"Organization", "OrganizationTypes", {"company", "department", "plant"}},
    StandardValues{"Unit",
                   "Kind",
                   {"SI system", "SI derived unit", "Unspecified SI derived unit", "Unspecified"}},
    StandardValues{
        "Unit", "Name", {"byte",    "metre",   "gram",         "second",      "ampere",  "kelvin",
                         "mole",    "candela", "newton",       "pascal",      "joule",   "watt",
                         "coulomb", "volt",    "farad",        "ohm",         "siemens", "weber",
                         "tesla",   "henry",   "square metre", "cubic metre", "radian"}},
    StandardValues{"Unit",
                   "Prefix",
                   {"exa", "peta", "tera", "giga", "mega", "kilo", "hecto", "deca", "deci", "centi",
                    "milli", "micro", "nano", "pico", "femto", "atto"}},
    StandardValues{
        "DateTimeAssignment",
        "Role",
        {"classification date", "creation", "lock", "production", "registration", "update"}},
    StandardValues{"Approval",
                   "Status",
                   {"in progress", "approved", "approved with comments", "not approved"}},
    StandardValues{"Document",
                   "DocumentTypes",
                   {"catalogue", "manual", "specification", "primary geometry",
                    "secondary geometry", "NC data", "FE data", "sample data", "process plan",
                    "check plan", "drawing", "structured product data"}},
    StandardValues{
        "File",
        "FileType",
        {"catalogue", "manual", "specification", "geometry", "NC data", "FE data", "sample data",
         "process plan", "check plan", "drawing", "structured product data"}},
    StandardValues{"Identifier", "Role", {"identification information"}},
    StandardValues{"assembly validation property", "Class", {"validation property"}},
};

// Editions of a protocol share one name: "AP214" and "AP214Ed2" both give "STEP AP214". An unknown
// or empty protocol gives an empty text, which tells GetFileFormat to leave the format alone.
std::string_view DataFormatOfProtocol(std::string_view protocol) {
  if (protocol == "AP203" || protocol == "AP203+ext" || protocol == "AP203Ed2") return "STEP AP203";
  if (protocol == "AP214" || protocol == "AP214Ed2") return "STEP AP214";
  if (protocol == "AP242") return "STEP AP242";
  return {};
}

}  // namespace

// Element, role and value must all match within one row: "kilo" is standard for "Unit" and
// "Prefix", but not for "Unit" and "Name". An unlisted pair gives false, as does an empty value,
// which no row holds.
bool IsStandardValue(std::string_view element, std::string_view role, std::string_view value) {
  return std::ranges::any_of(kStandardValues, [&](const StandardValues& table) {
    return table.element == element && table.role == role &&
           std::ranges::find(table.values, value) != table.values.end();
  });
}

// The protocol matters only for STEP files. "stp" with "AP242" gives "STEP AP242"; with no
// protocol the character code is still set and the format keeps what the caller had in it.
void GetFileFormat(std::string_view kind, std::string_view protocol, VRNUnicodeString& format,
                   VRNUnicodeString& character_code) {
  const VRNUnicodeString upper = ToUpper(kind);
  // Changes the character code of the two text kinds that can be compressed, STEP and STEPXML; the
  // other kinds are described the same way in both cases.
  const bool compressed = VRNStepTools::AreZipSTEPAuthorized();
  const auto set = [&](std::string_view new_format, std::string_view new_code) {
    format = new_format;
    character_code = new_code;
  };
  // The two outputs are set apart here, unlike in the branches below, because the code is known
  // for each STEP file but the format only with a known protocol.
  if (upper == "STEP" || upper == "STP") {
    character_code = compressed ? "compressed ISO 8859-1" : "ISO 8859-1";
    if (const std::string_view of_protocol = DataFormatOfProtocol(protocol); !of_protocol.empty()) {
      format = of_protocol;
    }
  } else if (upper == "VRNPART" || upper == "WVR" || upper == "TAMB") {
    set("CAD", "binary");
  } else if (upper == "STEPXML") {
    set("ISO 10303-242 BO Model XML", compressed ? "compressed UTF-8" : "UTF-8");
  } else if (upper == "DXF") {
    set("DXF", "ISO 646");
  } else if (upper == "IGES" || upper == "IGS") {
    set("IGES", "ISO 646");
  } else if (upper == "JT") {
    set("ISO 14306 JT", "binary");
  }
}

}  // namespace pelorin
