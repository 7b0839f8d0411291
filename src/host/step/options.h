// What the user can choose about a STEP conversion.
#pragma once

#include <cstdint>
#include <memory>

#include "host/base/compression.h"
#include "host/exchange/validation_settings.h"
#include "host/sdai/editions.h"

namespace pelorin {

// Which files an assembly is written to.
enum class AssemblyMode : std::uint8_t {
  kOneFile = 1,
  kFilePerPart = 2,
  kNativeDocuments = 3,   // native parts, as associated documents
  kNativeReferences = 4,  // native parts, as external references
  kNested = 5,            // a file for each sub-assembly and each part
  kNestedInline = 6,      // the same, but inner components stay in their parent's file
  kRootOnly = 7,
  kNestedNative = 8,  // a file for each sub-assembly, and native parts
  kShattered = 9,     // the same, and a STEP file that stands for each part
};

enum class OutputUnit : std::uint8_t { kMillimetre = 0, kInch = 1 };

enum class ShapeExport : std::uint8_t {
  kExactOnly = 0,
  kExactElseMesh = 1,  // a part that has only a mesh is written as one
  kBoth = 2,
  kMeshOnly = 3,
};

enum class EdgeExport : std::uint8_t { kNone = 0, kConnecting = 1, kPlain = 2 };

// An import reads graphic annotations at every level but kNone.
enum class AnnotationLevel : std::uint8_t { kNone = 0, kGraphic = 1, kBoth = 2, kSemantic = 3 };

constexpr bool HasGraphic(AnnotationLevel level) {
  return level == AnnotationLevel::kGraphic || level == AnnotationLevel::kBoth;
}
constexpr bool HasSemantic(AnnotationLevel level) { return level >= AnnotationLevel::kBoth; }

struct ImportSettings {
  AnnotationLevel annotations = AnnotationLevel::kGraphic;
  bool colours_and_layers = true;
  bool attributes = true;
  bool composites = true;
  bool prefer_tessellation = false;     // of a part that has both shapes
  bool sub_assembly_documents = false;  // each gets a document, and is no inner component
  bool multi_system_insert = false;
  std::uint64_t unpack_limit = kDefaultUnpackLimit;
};

struct ExportSettings {
  StepEdition schema = StepEdition::kAp242;
  AssemblyMode assembly_mode = AssemblyMode::kOneFile;
  OutputUnit unit = OutputUnit::kMillimetre;
  double scale = 1;  // of the stated uncertainty
  ShapeExport shape = ShapeExport::kExactElseMesh;
  EdgeExport edges = EdgeExport::kConnecting;
  AnnotationLevel annotations = AnnotationLevel::kGraphic;
  bool assembly_annotations = false;  // go to the assembly's file, not to each part's
  bool colours_and_layers = true;
  bool groups = true;
  bool attributes = true;
  bool geometrical_sets = true;
  bool validation_properties = true;  // are written when validating
  bool shown_only = false;            // hidden occurrences are left out
  bool shown_layers_only = false;     // with shown_only, hidden meshes are left out too
  // 1 and more: geometry that is no solid is not measured; 2: nor is hidden geometry; 3: saved
  // views leave out the geometry of annotation sets, which is the construction geometry.
  int internal_version = 0;
  bool cache_mode = false;
  VRNUnicodeString conversion_table;        // the naming filter's file
  VRNUnicodeString light_object_directory;  // for diagnosis
};

struct HeaderSettings {
  VRNUnicodeString author;
  VRNUnicodeString organization;
  VRNUnicodeString authorization;
};

struct XmlSettings {
  VRNUnicodeString w3_host = "http://www.w3.org";
  VRNUnicodeString iso_host = "http://standards.iso.org";
  VRNUnicodeString forum_host = "https://www.cax-if.org";
  // Where resources/STEPAP242_XSD is sought; ";" stands between folders.
  VRNUnicodeString runtime_folders;
  // The exporting organization, named in every file written.
  VRNUnicodeString organization_id = "pelorin.org";
  VRNUnicodeString organization_name = "Pelorin";
};

struct StepSettings {
  ImportSettings reading;
  ExportSettings writing;
  HeaderSettings header;
  XmlSettings xml;
  bool instance_styling = true;  // occurrence colours, in and out
  bool new_report = true;        // marks where each file begins and ends
  bool annotation_report = true;
  bool statistics = false;
};

// The user's choice. Validation has settings of its own: TheValidationSettings().
StepSettings& TheStepSettings();

// The folders of the setting, and then the installation's own: share/pelorin.
VRNListValVRNUnicodeString RuntimeFolders();

// The settings as they were when a conversion began. The newest object is the current one.
class VRNStepOptions : public StepSettings {
 public:
  VRNStepOptions();
  VRNStepOptions(const VRNStepOptions&) = delete;
  VRNStepOptions& operator=(const VRNStepOptions&) = delete;
  ~VRNStepOptions();

  // Null outside a conversion.
  static const VRNStepOptions* GetCurrentOptions();
  // The current options or, outside a conversion, the user's settings.
  static const StepSettings& InForce();

  static bool AssemblyPropertiesRequested() { return TheValidationSettings().assembly_properties; }
  static bool InstanceStyling() { return InForce().instance_styling; }
  static bool AnnotationsImportRequested() {
    return InForce().reading.annotations != AnnotationLevel::kNone;
  }
  static bool NoComponents() { return InForce().reading.sub_assembly_documents; }
  static bool InsertMCAD() { return InForce().reading.multi_system_insert; }

 private:
  const VRNStepOptions* outer_;
};

}  // namespace pelorin
