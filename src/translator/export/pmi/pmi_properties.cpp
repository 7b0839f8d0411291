// The PMI validation properties, and the block of the report that states the same values.
#include "host/base/environment.h"
#include "host/exchange/report.h"
#include "host/step/placements.h"
#include "host/step/properties/property_writers.h"
#include "host/step/tools.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

constexpr std::string_view kProperty = "pmi validation property";

// In AP242 all items of one owner share a representation; elsewhere each has its own.
class PropertyItems {
 public:
  // In shared mode the definition and its representation are made here, ahead of the items, and
  // Put only adds to them. Otherwise nothing is written until the first Put. The conversion is
  // kept by reference and must outlive this object.
  PropertyItems(Conversion& conversion, const SdaiAppInstance* owner, bool shared)
      : conversion_(conversion), owner_(owner) {
    if (!shared) return;
    SdaiModel& model = conversion.model;
    representation_ = CreateSdaiRepresentation(model, "", {}, conversion.context);
    CreateSdaiPropertyDefinitionRepresentation(
        model, CreateSdaiPropertyDefinition(model, kProperty, "", owner), representation_);
  }

  // Null items are skipped, so callers can pass on the result of a creation unchecked. The
  // description is used only in unshared mode, where it labels both the definition and the
  // representation of that single item; in shared mode it is dropped.
  void Put(SdaiAppInstance* item, std::string_view description = "") {
    if (!item) return;
    if (representation_) {
      representation_->AddMember("ITEMS", item);
      return;
    }
    SdaiModel& model = conversion_.model;
    CreateSdaiPropertyDefinitionRepresentation(
        model, CreateSdaiPropertyDefinition(model, kProperty, description, owner_),
        CreateSdaiRepresentation(model, description, {item}, conversion_.context));
  }
  // WriteAnnotationProperty passes the AP242 flag as `shared`, so there this also answers whether
  // the schema takes the further measures.
  bool Shared() const { return representation_ != nullptr; }

 private:
  Conversion& conversion_;
  const SdaiAppInstance* owner_;
  // Null is what marks the unshared mode; there is no separate flag.
  SdaiAppInstance* representation_ = nullptr;
};

SdaiAppInstance* Measure(Conversion& conversion, std::string_view name, double value,
                         MeasureKind kind) {
  return CreateSdaiMeasureRepresentationItem(conversion.model, conversion.context, name, value,
                                             kind);
}

std::string Number(double value) { return FormatGeneral(value); }

}  // namespace

// Reads the conversion's measures as they stand, so it has to be called after the last Compose for
// this annotation and before the measures are used for another one.
void WriteAnnotationProperty(Conversion& conversion, SdaiAppInstance* owner,
                             const VRNUnicodeString& text) {
  if (!owner) return;
  const PmiMeasures& measures = conversion.measures;
  const bool ap242 = VRNStepTools::IsAP242Requested();
  PropertyItems items(conversion, owner, ap242);
  SdaiModel& model = conversion.model;
  // A centre means something only once a piece with length has been composed, so length and centre
  // are written together or not at all. The surface area and its centre below follow the same
  // rule.
  if (measures.curve_length > 0) {
    items.Put(Measure(conversion, ap242 ? "tessellated curve length" : "polyline curve length",
                      measures.curve_length, MeasureKind::kLength));
    items.Put(CreateSdaiCartesianPoint(
        model, ap242 ? "tessellated curve centre point" : "polyline centre point",
        measures.curve_centre));
  }
  // Outside AP242 the curve length and its centre are the only measures written; counts, surfaces
  // and affected geometry are left out.
  if (items.Shared()) {
    if (measures.segments != 0) {
      items.Put(
          CreateSdaiIntegerRepresentationItem(model, "number of segments", measures.segments));
    }
    if (measures.facets != 0) {
      items.Put(CreateSdaiIntegerRepresentationItem(model, "number of facets", measures.facets));
    }
    if (measures.surface_area > 0) {
      items.Put(Measure(conversion, "tessellated surface area", measures.surface_area,
                        MeasureKind::kArea));
      items.Put(CreateSdaiCartesianPoint(model, "tessellated surface centre point",
                                         measures.surface_centre));
    }
    if (measures.affected_area > 0) {
      items.Put(Measure(conversion, "affected area", measures.affected_area, MeasureKind::kArea));
    }
    if (measures.affected_length > 0) {
      items.Put(Measure(conversion, "affected curve length", measures.affected_length,
                        MeasureKind::kLength));
    }
  }
  // Read at each call, so a change of the variable takes effect at the next annotation. This item
  // does not depend on the schema.
  if (IsEnvSet("VRNDXSTEPQAN_UnicodeString")) {
    items.Put(CreateSdaiDescriptiveRepresentationItem(model, "equivalent Unicode string", text));
  }
}

// States totals, so it must run after all annotations and saved views are written. The
// descriptions matter outside AP242, where each of the two items gets a property definition of its
// own on the part's shape.
void WriteConversionProperty(Conversion& conversion) {
  PropertyItems items(conversion, conversion.shape, VRNStepTools::IsAP242Requested());
  SdaiModel& model = conversion.model;
  items.Put(CreateSdaiIntegerRepresentationItem(model, "number of annotations",
                                                static_cast<int>(conversion.rows.size())),
            "number of annotations");
  // Counts saved views, not the annotation planes that conversion.views is for. The default view
  // is not included, since WriteDefaultCapture does not raise this counter.
  items.Put(CreateSdaiIntegerRepresentationItem(model, "number of views", conversion.captures),
            "number of views");
}

// Always shares one representation, whatever the schema, unlike the other two writers of
// properties.
void WriteCaptureProperty(Conversion& conversion, SdaiAppInstance* draughting_model,
                          int annotations, std::optional<std::pair<double, double>> geometry) {
  PropertyItems items(conversion, draughting_model, true);
  SdaiModel& model = conversion.model;
  items.Put(CreateSdaiIntegerRepresentationItem(model, "number of annotations", annotations));
  // No value means that the size is unknown, and nothing is stated about it. A pair of zeros is a
  // known size and is written as 0.
  if (!geometry) return;
  // The pair holds length first and area second, while the area is written first; swapping the
  // members would compile without complaint.
  items.Put(
      Measure(conversion, "visible geometry surface area", geometry->second, MeasureKind::kArea));
  items.Put(
      Measure(conversion, "visible geometry curve length", geometry->first, MeasureKind::kLength));
}

bool WritesReportBlocks() {
  // The options in force are looked at only once there is a report and there are step options, so
  // the order of these tests has to stay.
  return StaticReport() && VRNStepTools::GetStepOptions() &&
         VRNStepOptions::InForce().annotation_report;
}

void WriteReportBlock(const Conversion& conversion, const Annotation& annotation,
                      const VRNMathPlane& plane) {
  // Repeats the test that Convert makes for the enclosing E_QAN lines, so that blocks appear only
  // between them.
  if (!WritesReportBlocks()) return;
  const PmiMeasures& measures = conversion.measures;
  const bool ap242 = VRNStepTools::IsAP242Requested();
  std::string block = Concat("    <QAN>\n          <TYP>", annotation.type.type, "</TYP> <STYP>",
                             annotation.type.subtype, "</STYP> <ID>", annotation.name, "</ID>\n");
  // An annotation without curves gets a block with just its type, subtype and name; its surface
  // values are left out too, as they are nested in this branch.
  if (measures.curves != 0) {
    block += Concat("          <POL>", measures.curves, "</POL> <LN>",
                    Number(measures.curve_length), "</LN>");
    // The same measures go into the validation properties, where area, segments and facets are
    // likewise limited to AP242. A change on one side needs its counterpart on the other, or the
    // report and the file will disagree.
    if (ap242) {
      block += Concat(" <AR>", Number(measures.surface_area), "</AR>\n          <NBS>",
                      measures.segments, "</NBS> <NBF>", measures.facets, "</NBF>\n          <GEO>",
                      measures.links, "</GEO>\n");
    } else {
      block += Concat(" <GEO>", measures.links, "</GEO>\n");
    }
    const auto centre = [&](std::string_view tag, const VRNMathPoint& point) {
      block += Concat("          <", tag, "><X>", Number(point.x), "</X><Y>", Number(point.y),
                      "</Y><Z>", Number(point.z), "</Z></CNT>\n");
    };
    centre("CNT", measures.curve_centre);
    // Faces are measured in the plane, whose origin is the centre of no face.
    if (ap242) {
      centre("CNTF", measures.surface_area > 0 ? measures.surface_centre : plane.GetOrigin());
    }
  }
  block += "    </QAN>";
  PutCharMsg(block);
}

}  // namespace pelorin::pmi
