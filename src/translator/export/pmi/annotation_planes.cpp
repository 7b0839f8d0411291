// The planes that annotations are placed in.
#include <set>

#include "host/exchange/messages.h"
#include "host/step/presentation/style_writer.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {

// Runs after the annotations are written, since it places what their rows show. A plane that is
// not finite ends it without a message or a count.
void WriteView(Conversion& conversion, const AnnotationView& view) {
  if (!view.plane.Frame().IsFinite()) return;
  if (view.annotations.empty()) {
    ++conversion.empty_views;
    PutMsgPars({view.name}, "VRNStepMsg.Exp.QAN_EmptyView");
    return;
  }
  std::vector<SdaiAppInstance*> elements;
  std::set<const SdaiAppInstance*> listed;
  for (const std::uint32_t rank : view.annotations) {
    const AnnotationRow* row = conversion.RowOf(rank);
    // Ranks that show the same instance list it once. The set serves only to find repeats;
    // `elements` keeps the view's order, which a set of pointers would lose.
    if (row && listed.insert(row->Shown()).second) elements.push_back(row->Shown());
  }
  SdaiModel& model = conversion.model;
  SdaiAppInstance* plane = CreateSdaiPlane(model, view.name, view.plane);
  SdaiAppInstance* annotation_plane =
      CreateSdaiAnnotationPlane(model, view.name, CreateSdaiPSA(model, Style{}), plane, elements);
  conversion.main_model->AddMember("ITEMS", annotation_plane);
  ++conversion.views;
}

}  // namespace pelorin::pmi
