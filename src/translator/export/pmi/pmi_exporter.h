// Writes the graphic annotations of a part, their planes and the saved views that show them, with
// their validation properties, into the model of the file being written.
#pragma once

#include <optional>

#include "host/document/annotations.h"
#include "host/exchange/interfaces.h"
#include "translator/export/pmi/pmi_target.h"

namespace pelorin {

class VRNSTEPInterface;

// One conversion at a time: what one leaves behind is read until the next begins.
class VRNQANtoStep {
 public:
  // AP203 edition 2, AP214 edition 3 and AP242 hold annotations; no other schema does.
  static bool SchemaHoldsAnnotations();
  // Names the geometry that the annotations and saved views link to, before the part's shape is
  // written. True when there is some.
  static bool InitializeMapping(const AnnotationSet* annotations);
  // 0 when the schema cannot hold annotations (nothing is written) or there are none; else 1.
  static int Convert(const AnnotationSet* annotations, const PmiTarget& target);

  // The number of annotations that the last conversion wrote, and its draughting model.
  static int GetNumberOfAnno(SdaiAppInstance*& draughting_model);
  // The annotation of that row and its callout; false, with both untouched, for a row that is no
  // longer kept. Rows are kept only while semantic PMI is exported too.
  static bool GetListOfAnno(int index, SdaiAppInstance*& callout, const Annotation*& node);
  static SdaiAppInstance* GetDraughtingModelForDefaultSavedView();
  // Lets go of what the last conversion left, before its model goes.
  static void Forget();

  // The STEP name of an annotation type; 0 for a known pair, -1 (and "general tolerance") else.
  static int ComputeAnnoType(const AnnotationType& type, VRNUnicodeString& name);
};

// The view that a reader shows first, in AP242 edition 2: with `new_model`, a draughting model of
// its own; else the one that the last conversion made. E_FAIL when none is written.
HRESULT CreateDefaultSavedView(SdaiModel& model, const SdaiAppInstance* shape,
                               const SdaiAppInstance* context, bool new_model);

// The outside component that semantic PMI needs and that is not installed; none when all are.
std::optional<std::string_view> AbsentSemanticComponent();

// Has the outside components write the part's semantic PMI and link it to the graphic
// annotations that the last conversion wrote. Silent when they are absent.
void ProcessSemanticQAN(const VRNIExchangeInputDocument_var& document, SdaiModel& model,
                        SdaiAppInstance* context, SdaiAppInstance* shape,
                        VRNSTEPInterface* step_interface, bool semantic_only);

}  // namespace pelorin
