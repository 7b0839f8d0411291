// The state of one conversion of annotations, which its stages share.
#pragma once

#include <optional>
#include <vector>

#include "host/document/annotations.h"
#include "host/step/annotation_writers.h"
#include "translator/export/pmi/pmi_target.h"

namespace pelorin::pmi {

// What an annotation was written as.
struct AnnotationRow {
  const Annotation* node = nullptr;
  SdaiAppInstance* occurrence = nullptr;
  SdaiAppInstance* callout = nullptr;  // AP242 only

  // What planes, saved views and links show of it.
  SdaiAppInstance* Shown() const { return callout ? callout : occurrence; }
};

// What is measured of one annotation while it is written, in mm and in model coordinates.
struct PmiMeasures {
  int curves = 0;
  double curve_length = 0;
  VRNMathPoint curve_centre;
  double surface_area = 0;
  VRNMathPoint surface_centre;
  int segments = 0;
  int facets = 0;
  double affected_length = 0;
  double affected_area = 0;
  int links = 0;

  void Compose(double length, double area, const VRNMathPoint& point, int pieces, int triangles);
  void ComposeSegment(const VRNMathPoint& a, const VRNMathPoint& b) {
    Compose(Distance(a, b), 0, (a + b) / 2, 1, 0);
  }
};

// How this schema holds annotations.
struct AnnotationForm {
  bool tessellated = false;  // in the coordinates of their planes, under a placement
  bool callouts = false;
  AnnotationOccurrenceKind occurrence = AnnotationOccurrenceKind::kPlain;
};

enum class LinkOwner : std::uint8_t { kAnnotation, kSavedView };

class Conversion {
 public:
  Conversion(const AnnotationSet& set, const PmiTarget& target);

  const AnnotationSet& set;
  SdaiModel& model;
  SdaiAppInstance* context;
  SdaiAppInstance* shape;
  VRNUnicodeString part_name;
  AnnotationForm form;

  SdaiAppInstance* main_model = nullptr;  // holds every annotation plane
  std::vector<AnnotationRow> rows;
  int views = 0;
  int empty_views = 0;
  int captures = 0;
  int not_written = 0;
  PmiMeasures measures;
  SdaiAppInstance* default_view = nullptr;  // "default saved view", in AP242 edition 2

  // The row of the annotation of that rank, when it was written.
  const AnnotationRow* RowOf(std::uint32_t rank) const;
  void AddRow(std::uint32_t rank, const AnnotationRow& row);
  // Where the exact geometry is; found once.
  SdaiAppInstance* ShapeRepresentation();
  // The representation that stands for the whole part: a view that maps it shows all of it.
  SdaiAppInstance* PartRepresentation() const;
  // A link's instance, when it was written into this model.
  SdaiAppInstance* LinkedInstance(int id) const;
  // The length and area of the linked geometry. That of a saved view leaves out the geometry of
  // annotation sets from internal version 3 on.
  std::pair<double, double> MeasureLinks(const GeometryLinks& links, LinkOwner owner) const;

 private:
  std::vector<int> row_of_rank_;
  std::optional<SdaiAppInstance*> shape_representation_;
};

// The representation of the product's shape.
SdaiAppInstance* OwnShapeRepresentation(SdaiModel& model, const SdaiAppInstance* shape);
// The representation that holds the exact geometry that annotations are linked to.
SdaiAppInstance* GetShapeRepFromPDS(SdaiModel& model, const SdaiAppInstance* shape);
// The STEP name of an annotation type; 0 for a known pair, -1 (and "general tolerance") else.
int ComputeAnnoType(const AnnotationType& type, VRNUnicodeString& name);

// The stages, in the order in which a conversion runs them.
void WriteAnnotation(Conversion& conversion, std::uint32_t rank);
void WriteView(Conversion& conversion, const AnnotationView& view);
void WriteCapture(Conversion& conversion, const SavedView& view);
void WriteDatumRelationships(Conversion& conversion);
// Sets the conversion's default view.
void WriteDefaultCapture(Conversion& conversion);

// Whether annotations are written with their geometry, as they are unless the environment says
// otherwise when the module is loaded.
bool WritesGeometry();
// The geometry of one drawing, and what each of its items was written as: nothing at all without
// geometry.
struct DrawnItem {
  const AnnotationItem* item;
  std::vector<SdaiAppInstance*> instances;
};
std::vector<DrawnItem> WriteDrawingItems(Conversion& conversion, const AnnotationDrawing& drawing,
                                         std::string_view name);
// The set of the items, in the plane when it is tessellated.
SdaiAppInstance* NewAnnotationSet(Conversion& conversion, std::string_view name,
                                  const VRNMathPlane& plane, std::span<const DrawnItem> drawn);
// Over-rides the occurrence's style for the items that look otherwise.
void WriteOverridingStyles(Conversion& conversion, std::span<const DrawnItem> drawn,
                           const CurveStyle& annotation_style, const VRNMathPlane& plane,
                           const SdaiAppInstance* occurrence, std::string_view name);

// Validation properties.
void WriteAnnotationProperty(Conversion& conversion, SdaiAppInstance* owner,
                             const VRNUnicodeString& text);
void WriteConversionProperty(Conversion& conversion);
void WriteCaptureProperty(Conversion& conversion, SdaiAppInstance* draughting_model,
                          int annotations, std::optional<std::pair<double, double>> geometry);
// Whether the report has a block for each annotation, which the conversion's blocks go between.
bool WritesReportBlocks();
// The annotation's faces are centred in model coordinates; without faces, at the plane's origin.
void WriteReportBlock(const Conversion& conversion, const Annotation& annotation,
                      const VRNMathPlane& plane);

}  // namespace pelorin::pmi
