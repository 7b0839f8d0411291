// Occurrences, their placements, and the parts that stand for other files' products.
#include "host/base/files.h"
#include "translator/xml_export/writer_ps.h"

namespace pelorin {
namespace {

// Each number after one space, as "%.16g" writes it in the "C" locale.
VRNUnicodeString NumbersText(std::initializer_list<double> numbers) {
  VRNUnicodeString text;
  for (const double number : numbers) text += Concat(' ', FormatGeneral(number, 16));
  return text;
}

}  // namespace

VRNStepXMLWriterPS::ViewOccurrences& VRNStepXMLWriterPS::OccurrencesOf(VRNIDOMElement view) {
  const auto [found, is_new] = view_occurrences_.try_emplace(view.Node());
  if (is_new) {
    VRNIDOMElement child = view.FirstChild();
    while (child && child.TagName() != "InitialContext") child = child.NextSibling();
    found->second.last = child;
  }
  return found->second;
}

VRNUnicodeString VRNStepXMLWriterPS::TakeOccurrenceId(ViewOccurrences& view,
                                                      const VRNUnicodeString& name) {
  VRNUnicodeString id = name;
  if (view.ids.contains(id)) {
    int& suffix = view.last_suffix[name];
    do {
      id = Concat(name, '_', ++suffix);
    } while (view.ids.contains(id));
  }
  view.ids.insert(id);
  return id;
}

HRESULT VRNStepXMLWriterPS::WriteOccurrence(VRNIDOMElement parent_view, VRNIDOMElement child_view,
                                            VRNProduct& instance, VRNIDOMElement& relationship) {
  relationship = {};
  if (!active_) return S_FALSE;
  VRNStepXMLDOMWriterService& service = *service_;
  const Occurrence& occurrence = instance.GetOccurrence();

  // The relationships stand before the view's AssemblyType, which is always its last child.
  const VRNIDOMElement last = parent_view.LastChild();
  relationship = parent_view.InsertChildBefore(
      "ViewOccurrenceRelationship", last.TagName() == "AssemblyType" ? last : VRNIDOMElement());
  service.CreateUid(relationship, "NAOU");
  relationship.SetAttribute("xsi:type", "n0:NextAssemblyOccurrenceUsage");
  if (!occurrence.description.empty())
    service.CreateDescription(relationship, occurrence.description);

  ViewOccurrences& occurrences = OccurrencesOf(child_view);
  const VRNIDOMElement next = occurrences.last ? occurrences.last.NextSibling() : VRNIDOMElement();
  const VRNIDOMElement created = child_view.InsertChildBefore("Occurrence", next);
  occurrences.last = created;
  const VRNUnicodeString uid = service.CreateUid(created, "SO");
  created.SetAttribute("xsi:type", "n0:SingleOccurrence");
  // A part version holds no identifier of its own, so the id stands on the Id element.
  const VRNIDOMElement id = service.AddElement("Id", created);
  if (child_view.Parent().Parent())
    id.SetAttribute("id", TakeOccurrenceId(occurrences, occurrence.name));

  service.AddElement("Related", relationship).SetAttribute("uidRef", uid);
  service.AddClassString(service.AddElement("RelationType", relationship),
                         "next assembly occurrence");
  WritePlacement(service.AddElement("Placement", relationship), occurrence.placement);
  if (const auto stated = stated_children_.find(parent_view.Node());
      stated != stated_children_.end()) {
    stated->second.placements.push_back(occurrence.placement);
  }
  return S_OK;
}

void VRNStepXMLWriterPS::WritePlacement(VRNIDOMElement parent,
                                        const VRNMathTransformation& placement) {
  VRNStepXMLDOMWriterService& service = *service_;
  const VRNIDOMElement transformation = service.AddElement("CartesianTransformation", parent);
  service.CreateUid(transformation, "CT");
  const auto& r = placement.GetMatrix().GetCoef();
  const VRNMathVector& t = placement.GetVector();
  // Column by column: the images of the x, y and z axes.
  service.AddElement("RotationMatrix", transformation)
      .AppendText(NumbersText({r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]}));
  service.AddElement("TranslationVector", transformation).AppendText(NumbersText({t.x, t.y, t.z}));
}

HRESULT VRNStepXMLWriterPS::ReferenceSubAssembly(const VRNStepXMLWriterPS& child,
                                                 VRNIDOMElement& view) {
  if (!child.product_) return E_FAIL;
  view = {};
  if (!active_) return S_FALSE;
  const ProductProperties& properties = child.product_->Properties();
  VRNIDOMElement& known = sub_assembly_views_[properties.part_number][properties.version];
  if (!known) {
    known = WritePart(*child.product_).view;
    // A part that has no XML file of its own is referred to by its geometry's file.
    const bool xml = HasExtension(child.file_name_, "stpx");
    WriteDocumentAssignment(known, child.file_name_, xml ? "assembly" : "geometry");
  }
  view = known;
  return S_OK;
}

}  // namespace pelorin
