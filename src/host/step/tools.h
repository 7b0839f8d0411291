// What the module asks of the host's STEP environment: the options in force, and exchange files.
#pragma once

#include <optional>

#include "host/step/brep/geometry_links.h"
#include "host/step/options.h"

namespace pelorin {

class SdaiModel;

class VRNStepTools : public VRNStepGeometryLinks {
 public:
  // Null outside a conversion; VRNStepOptions::InForce() never is.
  static const VRNStepOptions* GetStepOptions() { return VRNStepOptions::GetCurrentOptions(); }

  // The schema to write. A family's query is true for all its editions.
  static bool IsAP203Requested() { return Schema() <= StepEdition::kAp203e2; }
  static bool IsAP203ExtRequested() { return Schema() == StepEdition::kAp203Extended; }
  static bool IsAP203Ed1Requested() { return Schema() < StepEdition::kAp203e2; }  // extended too
  static bool IsAP203Ed2Requested() { return Schema() == StepEdition::kAp203e2; }
  static bool IsAP214Requested() { return !IsAP203Requested() && !IsAP242Requested(); }
  static bool IsAP214Ed3Requested() { return Schema() == StepEdition::kAp214e3; }
  static bool IsAP242Requested() { return Schema() >= StepEdition::kAp242; }
  static bool IsAP242Ed2Requested() { return Schema() == StepEdition::kAp242e2; }
  static std::string_view GetWriteSchemaName() { return InfoOf(Schema()).dictionary; }

  // What to read.
  static bool IsImportGVP() { return TheValidationSettings().IsOn(); }
  static bool AreColorsLayersImported() { return Reading().colours_and_layers; }
  static bool AreUDAImported() { return Reading().attributes; }
  static AnnotationLevel AreAnnotationsImported() { return Reading().annotations; }
  static bool AreSemanticAnnotationsImported() { return HasSemantic(Reading().annotations); }
  static bool IsPreferedTessRep() { return Reading().prefer_tessellation; }

  // What to write.
  static AssemblyMode GetAsmForExport() { return Writing().assembly_mode; }
  static bool IsGVPRequested() { return IsImportGVP() && Writing().validation_properties; }
  static bool IsColorsLayersRequested() { return Writing().colours_and_layers; }
  static bool IsGroupsRequested() { return Writing().groups; }
  static bool AreUDAExported() { return Writing().attributes; }
  static AnnotationLevel AreAnnotationsExported() { return Writing().annotations; }
  static bool AreAssyAnnotationsExported() { return Writing().assembly_annotations; }
  // Only AP242 has tessellated geometry.
  static ShapeExport AreStepTessExported() {
    return IsAP242Requested() ? Writing().shape : ShapeExport::kExactOnly;
  }
  static EdgeExport AreEdgeInTessAuthorized() { return Writing().edges; }
  static int GetSTEPInternalVersion() { return Writing().internal_version; }
  static bool IsNewReportRequested() { return VRNStepOptions::InForce().new_report; }
  static const HeaderSettings& ReadSettingHeader() { return VRNStepOptions::InForce().header; }

  // The output unit. A length in mm times the factor is the length to write.
  static OutputUnit GetUnit() { return Writing().unit; }
  static double GetConvertionFactor() { return GetUnit() == OutputUnit::kInch ? 1 / 25.4 : 1; }
  static double GetScale() { return Writing().scale; }

  // Switches that the module sets for the host. InitFlags clears all but compression.
  static void InitFlags() { kvdoc_output_ = false; }
  static void SetCreateKvdocOutput() { kvdoc_output_ = true; }
  static void SetQVEXQANAnnotationGroupGeometry(bool on) { group_geometry_ = on; }
  static bool GetQVEXQANAnnotationGroupGeometry() { return group_geometry_; }
  static void ActiveSTEPCompress() { compress_ = true; }
  static void UnActiveSTEPCompress() { compress_ = false; }
  static bool AreZipSTEPAuthorized() { return compress_; }

  // The file operations tell the user of every failure and flaw themselves, and poll for an
  // interruption. Their messages say `shown_path`, when given, for a file that is only a copy.

  // The dictionary to read the file with; nothing when it cannot be read or its schema is foreign.
  static std::optional<std::string_view> GetReadSchemaName(std::string_view path,
                                                           std::string_view shown_path = {});
  // The model then holds the name of the file, as ReadFileName.
  static bool ReadStepFile(SdaiModel& model, std::string_view path,
                           std::string_view shown_path = {});
  // In the schema to write, with the header settings. A failure leaves an existing file as it was.
  static bool WriteExchangeStructure(const SdaiModel& model, std::string_view path,
                                     std::string_view shown_path = {});

 private:
  static const ImportSettings& Reading() { return VRNStepOptions::InForce().reading; }
  static const ExportSettings& Writing() { return VRNStepOptions::InForce().writing; }
  static StepEdition Schema() { return Writing().schema; }

  static bool kvdoc_output_;
  static bool group_geometry_;
  static bool compress_;
};

// The name of the file that a model was read from, as the reader's warnings show it; empty for a
// model that was not read from a file.
struct ReadFileName {
  explicit ReadFileName(const SdaiModel& /*model*/) {}
  VRNUnicodeString name;
};

// Says a message of the catalog about an instance, named after the file that holds it as the
// reader's warnings are, so that one of a referenced file is not taken for one of the file opened.
void PutMsgOfInstance(const SdaiAppInstance& instance, const VRNListValVRNUnicodeString& parameters,
                      std::string_view key);

}  // namespace pelorin
