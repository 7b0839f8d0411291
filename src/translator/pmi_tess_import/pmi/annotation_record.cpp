#include "translator/pmi_tess_import/pmi/annotation_record.h"

#include "host/base/trace.h"

namespace pelorin {

VRNStpQAN::VRNStpQAN(const VRNStpQAN& source, int flag) : VRNStpQAN(source) {
  Children.clear();
  ItemName.clear();
  this->flag = flag;
}

int VRNStpQAN::InstanceNumber() const {
  return Instance ? static_cast<int>(Instance->GetInstanceId()) : -1;
}

void VRNStpQAN::Dump() const {
  constexpr int kLevel = 3;
  if (!StepTrace().IsOn(kLevel)) return;
  VRNUnicodeString text =
      Concat("flag : ", flag, "Type : ", Type, " SubType : ", SubType, "\n Name : ", Name);
  if (NbPolylines() != 0) text += Concat(" NbPolylines : ", NbPolylines());
  if (NbArcOfCircles() != 0) text += Concat(" NbArcOfCircles : ", NbArcOfCircles());
  if (!AssociatedAnnotations.empty()) {
    text += Concat(" NbAssociatedAnnotations : ", NbAssociatedAnnotations(), " (");
    for (const int rank : AssociatedAnnotations) text += Concat(rank, ' ');
    text += ")\n";
  }
  if (!LinkedEntities.empty()) {
    text += Concat(" NbLinkedEntities : ", NbLinkedEntities(), " (");
    for (const int id : LinkedEntities) text += Concat(id, ' ');
    text += ")\n";
  }
  Trace(kLevel, text, "\n");
}

}  // namespace pelorin
