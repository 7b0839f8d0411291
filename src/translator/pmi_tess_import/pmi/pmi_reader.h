// Reads the graphic PMI of one model into a table of records: annotations with their geometry,
// planes, styles and links, then the views of annotation planes, then the saved views. The table
// is built once and only read afterwards.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/step/brep/step_interface.h"
#include "host/step/units.h"
#include "translator/pmi_tess_import/pmi/annotation_record.h"

namespace pelorin {

class VRNIExchangeInputDocument;

using InstanceMultimap =
    std::unordered_map<const SdaiAppInstance*, std::vector<const SdaiAppInstance*>>;

// What links a model's annotations to their geometry, properties, targets and planes. Made once
// for each model, since every part of an assembly file would otherwise scan the whole model.
struct AnnotationIndexes {
  explicit AnnotationIndexes(SdaiModel& model);

  InstanceMultimap AOToSAMap;
  InstanceMultimap SAToGISUMap;
  InstanceMultimap SARelationshipMap;
  InstanceMultimap ElemToVPRepMap;
  // Datum to the callouts that it is related to.
  InstanceMultimap datum_targets;
  // The representations that are the shape of a product.
  std::unordered_set<const SdaiAppInstance*> product_shapes;
  // The annotation plane item of each annotation, from the first plane that lists it.
  std::unordered_map<const SdaiAppInstance*, const SdaiAppInstance*> plane_of_annotation;
};

// The triangulation of a tessellated face. Entries are offsets into `vertices`: (index - 1) * 3.
struct FaceData {
  std::vector<float> vertices;  // three for each vertex
  std::vector<int> triangles;   // three entries each
  std::vector<std::vector<int>> strips;
  std::vector<std::vector<int>> fans;

  int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
  // Visits each triangle, of the list, the strips and the fans, with its three offsets.
  template <class Visit>
  void ForEachTriangle(Visit visit) const {
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
      visit(triangles[t], triangles[t + 1], triangles[t + 2]);
    for (const std::vector<int>& strip : strips) {
      for (size_t t = 0; t + 2 < strip.size(); ++t) visit(strip[t], strip[t + 1], strip[t + 2]);
    }
    for (const std::vector<int>& fan : fans) {
      for (size_t t = 1; t + 1 < fan.size(); ++t) visit(fan[0], fan[t], fan[t + 1]);
    }
  }
};

// The lines of a tessellated curve, each with its points, in mm.
using TessellatedLines = std::vector<std::vector<VRNMathPoint>>;

class VRNStepSdaiQAN {
 public:
  VRNStepSdaiQAN() = default;
  VRNStepSdaiQAN(const VRNStepSdaiQAN&) = delete;
  VRNStepSdaiQAN& operator=(const VRNStepSdaiQAN&) = delete;
  virtual ~VRNStepSdaiQAN() = default;

  // The context is that of the part's shape; with none, annotations of every context are read.
  // The number of records, root included, when there is an annotation; else 0, and no table.
  int CreateTableAnno(SdaiModel* model, const SdaiAppInstance* context);

  // Null outside the table.
  VRNStpQAN* GetAnno(int rank);
  // The records below the root.
  int GetAnnoSize() const { return NbRecords() > 0 ? NbRecords() - 1 : 0; }
  SdaiModel* Model() const { return model_; }
  int NbRecords() const { return static_cast<int>(TableAnno.size()); }
  int NbAnnotations() const { return nb_annotations_; }
  int NbAnnotationPlanes() const { return nb_annotation_planes_; }
  int NbEmptyAnnotations() const { return nb_empty_annotations_; }
  int NbSavedViews() const { return NbRecords() - nb_annotation_planes_ - nb_annotations_ - 1; }

  // Groups the geometry that saved views show, one element for each combination of views, keyed
  // by instance number. E_FAIL when no saved view shows any geometry.
  HRESULT CreateFakeGeometricStructureElement(GeometryElements& elements) const;

  // Converts the document's annotations through the host's annotation builder.
  HRESULT ConvertTessellatedAnnotationToNyro(VRNIExchangeInputDocument* document,
                                             VRNBaseUnknown*& result);

  // The vertices of a tessellated item in mm, three floats each, from the units of the model that
  // holds it; PNINDEX chooses them when it is there. Empty for anything else.
  std::vector<float> GetVertices(const SdaiAppInstance* item, const UnitFactors& units) const;
  FaceData GetFaceData(const SdaiAppInstance* face, const UnitFactors& units) const;
  // Of a TESSELLATED_EDGE or a TESSELLATED_CURVE_SET; a line stops at an index that names no
  // vertex.
  TessellatedLines GetTessellatedLines(const SdaiAppInstance* curve,
                                       const UnitFactors& units) const;

  // The classification of a presentation's name: its category code, or -1 when the name is not
  // known, and then the type and subtype are left as they were.
  static int ComputeAnnoType(const VRNUnicodeString& name, VRNUnicodeString& type,
                             VRNUnicodeString& subtype);

  std::vector<VRNStpQAN> TableAnno;

 private:
  // Table build.
  void Reset(SdaiModel* model, const SdaiAppInstance* context);
  bool HasAnnotations() const;
  void ReadUnits(const SdaiAppInstance* context);
  // Those of the draughting model's context; the part's when it states none. Each unit that
  // cannot be read is said once, with the one that takes its place.
  UnitFactors UnitsOfModel(const SdaiAppInstance* drawing);
  bool CollectAnnotations(const SdaiAppInstance* context);
  void ReorderDatums();
  void ReadAnnotations();
  void ReadAnnotation(const SdaiAppInstance* entry, std::vector<const SdaiAppInstance*>& elements);
  // A member of a presentation set that names nothing that was read: the set, and the member's
  // place in it, from 1.
  struct MissingMember {
    const SdaiAppInstance* set;
    size_t place;
  };
  // What the sets of an annotation's own drawing list.
  struct SetMembers {
    std::vector<const SdaiAppInstance*>& elements;
    std::vector<MissingMember> missing;
    // The set that the drawing is lost with, should it draw nothing: the first whose list of
    // members cannot be read, else the first that lists any.
    const SdaiAppInstance* source = nullptr;
  };
  void ReadCalloutContents(const SdaiAppInstance& callout, VRNStpQAN& record,
                           SetMembers& members) const;
  static bool ReadPresentation(const SdaiAppInstance& occurrence, VRNStpQAN& record,
                               SetMembers& members);
  // False for a set whose list of members cannot be read.
  static bool AppendMembers(const SdaiAppInstance& set, SetMembers& members);
  // Says each member that the annotation, which draws something, is read without.
  static void SayMembersLeftOut(const VRNUnicodeString& name, const VRNStpQAN& record,
                                const SetMembers& members);
  static void Classify(VRNStpQAN& record);
  void Describe(const SdaiAppInstance* entry, VRNStpQAN& record) const;
  void AddAnnotation(const SdaiAppInstance* entry, VRNStpQAN record);
  void LinkDatumTargets(int rank);
  void MarkUnreferencedTargets();
  void ReportCounts() const;
  // The rank of an annotation's record; 0 for an instance that has none.
  int RankOf(const SdaiAppInstance* instance) const {
    const auto found = rank_of_instance_.find(instance);
    return found == rank_of_instance_.end() ? 0 : found->second;
  }

  // Styles.
  void InitTabColorForPOLYLINE();
  static void GetColorAndLineType(const SdaiAppInstance* annotation, VRNStpQAN& record);

  // Links.
  void InitMaps();
  std::vector<int> GetGeometricalLinks(const SdaiAppInstance* annotation) const;
  void AppendShapeAspectIds(const SdaiAppInstance* aspect, std::vector<int>& ids) const;

  // Views.
  bool GetVisiblePMIList(const SdaiAppInstance* context);
  void BuildPlaneViews(const SdaiAppInstance* context);
  void BuildSavedViews(const SdaiAppInstance* context);
  void ReadCamera(const SdaiAppInstance* camera, VRNStpQAN& view) const;
  void ReadClippingPlanes(const SdaiAppInstance& camera, VRNStpQAN& view) const;
  void ReadViewGeometry(const SdaiAppInstance* mapped_item, VRNStpQAN& view);

  // Validation properties.
  void DeclareComputedValues() const;
  void ReadValidationProperties();
  // Reads the counts that a part without annotations states, for comparison; gives 0.
  int DeclareNoAnnotations();
  // Into the counts in all, and into the record when there is one.
  void ReadPropertyItem(const SdaiAppInstance& item, const SdaiAppInstance& representation,
                        VRNStpQAN* record);
  void ReadViewProperties(VRNStpQAN& view) const;
  void DeclareGlobalValues() const;
  void DeclareDefaultView(const SdaiAppInstance* view_representation) const;
  // Whether a property's representation holds items in the context of the part's annotations.
  bool IsPropertyInContext(const SdaiAppInstance& representation) const;

  // Geometry.
  void SetGSTableAnno(VRNStpQAN& record, const std::vector<const SdaiAppInstance*>& elements) const;
  void ReadArc(const SdaiAppInstance* element, VRNStpQAN& record) const;
  void Manage3DLeader(VRNStpQAN& callout, size_t slot, const SdaiAppInstance* set) const;

  // Planes and measures.
  void SetPlane(const SdaiAppInstance* entry, VRNStpQAN& record) const;
  const SdaiAppInstance* GetAnnotationPlane(const SdaiAppInstance* annotation) const;
  static const SdaiAppInstance* GetAxis2Plament3DRepositionItemOfAO(
      const SdaiAppInstance* annotation);
  static std::optional<VRNMathPlane> ComputeAnnotationPlane(const VRNStpQAN& record);
  void ComputeMeasures(VRNStpQAN& record) const;
  void WriteQANinReport(const VRNStpQAN& record) const;

  SdaiModel* model_ = nullptr;
  const SdaiAppInstance* context_ = nullptr;
  std::optional<int> read_annotations_;
  std::optional<int> read_views_;
  // The part's, and those of the draughting model whose items are being read.
  UnitFactors part_units_;
  UnitFactors units_;
  std::unordered_map<const SdaiAppInstance*, UnitFactors> units_of_model_;
  int nb_annotations_ = 0;
  int nb_empty_annotations_ = 0;
  int nb_annotation_planes_ = 0;
  std::vector<const SdaiAppInstance*> annotation_list_;
  // The first draughting model that lists each annotation, itself or in one of its planes.
  std::unordered_map<const SdaiAppInstance*, const SdaiAppInstance*> model_of_annotation_;
  std::unordered_set<const SdaiAppInstance*> visible_list_;
  bool has_visible_list_ = false;
  std::unordered_set<int> ViewSolidIds;
  // The model's own, shared by the readers of all its parts.
  const AnnotationIndexes* maps_ = nullptr;
  // The table rank of each annotation's instance.
  std::unordered_map<const SdaiAppInstance*, int> rank_of_instance_;
};

}  // namespace pelorin
