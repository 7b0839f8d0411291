/*
 * Keeps the validation values of annotations and saved views, both those computed and those read
 * from a file, and compares them. CreateNewQANVP starts an entry under an id, the Add methods fill
 * it, and CompareAllQANVP goes through the entries, measures the geometry they link to and reports
 * each result. The part or mesh to measure and the counts that arrived are shared by the whole
 * file, not held by an instance, so they have to be set before the comparison and are let go by
 * ForgetPart. Values that the file does not state are not compared.
 */
#include "host/exchange/annotation_validation.h"

#include <cmath>
#include <variant>

#include "host/document/exact_part.h"
#include "host/document/mesh.h"
#include "host/exchange/report.h"
#include "host/exchange/validation_report.h"
#include "host/exchange/validation_settings.h"

namespace pelorin {
namespace {

constexpr std::string_view kKind = "PMI";

// Not owned. CurrentScope sets it and puts the previous one back.
VRNDXAnnotationSetVP* current_instance = nullptr;
// At most one of the part and the mesh is set, as each setter clears the other.
std::shared_ptr<const ExactPart> affected_part;
std::shared_ptr<const MeshTree> affected_mesh;
struct Arrived {
  int annotations = 0;
  int saved_views = 0;
};
// Empty means that no transfer has reported its counts, which is not the same as a transfer that
// reported zero.
std::optional<Arrived> arrived;

const ValidationTolerances& Tolerances() { return TheValidationSettings().tolerances; }

// Every test is written so that a value that is not a number fails it.

std::optional<Deviation> AmountDeviation(const std::optional<double>& measured,
                                         const std::optional<double>& stated) {
  if (!stated) return std::nullopt;
  if (std::isnan(*stated))
    return Deviation{.passed = false, .stated_fault = StatedAmountFault(*stated)};
  constexpr double kNegligible = 1e-9;
  // A missing measurement counts as zero, so a stated 5 with nothing measured is off by 5, or 100
  // percent.
  const double difference = std::abs(measured.value_or(0) - *stated);
  // Besides forgiving rounding, this returns before the division when both values are zero.
  if (difference <= kNegligible) return Deviation{difference};
  // With a stated zero the measured value is the base, so any real difference is 100 percent.
  // Otherwise a stated 200 and a measured 199 differ by 0.5 percent.
  const double base = std::abs(*stated == 0 ? measured.value_or(0) : *stated);
  const double percent = difference / base * 100;
  // If the measured value is not a number, both this comparison and the one with kNegligible are
  // false, so the result is a failure. Turning either into a test for "greater" would let it pass.
  return Deviation{difference, percent, percent <= Tolerances().measure_percent};
}

// Counts have to match exactly; the percentage is only information for the report. Stated 4 and
// found 5 gives 25 percent and fails. A stated zero would divide by zero, so a mismatch there is
// set to 100.
std::optional<Deviation> CountDeviation(const std::optional<int>& measured,
                                        const std::optional<int>& stated) {
  if (!stated) return std::nullopt;
  if (const std::string_view fault = StatedCountFault(*stated); !fault.empty())
    return Deviation{.passed = false, .stated_fault = fault};
  const int difference = std::abs(measured.value_or(0) - *stated);
  const double percent = *stated == 0 ? 100 : 100.0 * difference / std::abs(*stated);
  return Deviation{static_cast<double>(difference), difference == 0 ? 0 : percent, difference == 0};
}

// A centre may be off by a share of the length or area that it is the centre of.
std::optional<Deviation> CentreDeviation(const std::optional<VRNMathPoint>& measured,
                                         const std::optional<VRNMathPoint>& stated, double size) {
  if (!stated) return std::nullopt;
  if (IsStatedNoPoint(*stated))
    return Deviation{.passed = false, .stated_fault = StatedPointFault(*stated)};
  // A missing centre fails outright and is not taken as the origin, which could lie near the
  // stated point by chance.
  if (!measured) return Deviation{Norm(*stated), 100, false};
  const double distance = Distance(*measured, *stated);
  // With no size there is no share to work out, and only the absolute tolerance below can pass the
  // centre.
  const double percent = size > 0 ? distance / size * 100 : 0;
  // Either tolerance is enough. A distance of 0.5 at size 50 is 1 percent, and passes if that is
  // within the percentage or if 0.5 is within the absolute limit.
  const bool near = distance <= Tolerances().centroid_mm;
  return Deviation{distance, percent,
                   near || (size > 0 && percent <= Tolerances().centroid_percent)};
}

// The area of a face, or the length of an edge or a line, of a mesh; in its body's coordinates.
class MeshItemMeasurer {
 public:
  // Keeps pointers into the mesh, which therefore has to outlive the measurer. Faces, edges and
  // lines share one range of ids; if an id comes twice, the first item keeps it.
  explicit MeshItemMeasurer(const MeshTree& mesh) {
    for (const MeshBody& body : mesh.bodies) {
      for (const MeshFace& face : body.faces) items_.try_emplace(face.id, &face);
      for (const MeshEdge& edge : body.edges) items_.try_emplace(edge.id, &edge.points);
      for (const MeshLine& line : body.lines) items_.try_emplace(line.id, &line.points);
    }
  }

  // Nothing for an id that the mesh lacks.
  std::optional<MeshMeasures> Measure(int id) const {
    const auto item = items_.find(id);
    if (item == items_.end()) return std::nullopt;
    // The item is copied into a body of its own, so that the mesh's general measuring can be used.
    // The identity transformation keeps the result in the body's coordinates.
    MeshBody alone;
    if (const auto* face = std::get_if<const MeshFace*>(&item->second)) {
      alone.faces.push_back(**face);
    } else {
      // Edges are measured as lines too, since only their points matter for the length.
      alone.lines.push_back({.points = *std::get<const std::vector<VRNMathPoint>*>(item->second)});
    }
    return MeshTree::Measure(alone, VRNMathTransformation());
  }

 private:
  std::unordered_map<std::int64_t, std::variant<const MeshFace*, const std::vector<VRNMathPoint>*>>
      items_;
};

// Measures the items of the affected part, each once.
class AffectedMeasurer {
 public:
  // Takes whichever geometry is set at this moment. With neither set, both measurers stay empty
  // and measuring gives no values.
  AffectedMeasurer() {
    if (affected_mesh) mesh_.emplace(*affected_mesh);
    if (!affected_part) return;
    items_ = affected_part->ItemsBySource();
    measurer_.emplace(affected_part->shape);
  }

  AffectedValues Measure(const std::vector<int>& links);
  // What a view shows: its own choice of geometry, or the whole part.
  AffectedValues MeasureShown(const CaptureValues& view);

 private:
  void MeasureInMesh(int link, AffectedValues& measured) const;

  std::unordered_map<geometry::InstanceNumber, geometry::ItemId> items_;
  // Optional because it can only be built from a part's shape.
  std::optional<geometry::ItemMeasurer> measurer_;
  std::optional<MeshItemMeasurer> mesh_;
};

// Adds up areas and lengths over the links. A link given twice counts twice. A sum stays empty
// until an item contributes to it, and AmountDeviation then takes it as zero.
AffectedValues AffectedMeasurer::Measure(const std::vector<int>& links) {
  AffectedValues measured;
  if (mesh_) {
    for (const int link : links) MeasureInMesh(link, measured);
    return measured;
  }
  if (!measurer_) return measured;
  const auto& items = items_;
  geometry::ItemMeasurer& measurer = *measurer_;
  for (const int link : links) {
    const auto item = items.find(link);
    // A link to an item that the part lacks adds nothing, so the shortfall shows up as a
    // deviation.
    if (item == items.end()) continue;
    // Area is asked first; length is used only for an item that has no area, so a face does not
    // add to the curve length.
    if (const auto area = measurer.Area(item->second)) {
      measured.area = measured.area.value_or(0) + *area;
    } else if (const auto length = measurer.Length(item->second)) {
      measured.curve_length = measured.curve_length.value_or(0) + *length;
    }
  }
  return measured;
}

// Must only be called when mesh_ is set. An item with facets is a face and adds its area; one
// without adds its length.
void AffectedMeasurer::MeasureInMesh(int link, AffectedValues& measured) const {
  const std::optional<MeshMeasures> item = mesh_->Measure(link);
  if (!item) return;
  if (item->facets > 0) {
    measured.area = measured.area.value_or(0) + item->area;
  } else {
    measured.curve_length = measured.curve_length.value_or(0) + item->length;
  }
}

AffectedValues AffectedMeasurer::MeasureShown(const CaptureValues& view) {
  // A subset with no links measures as nothing and does not fall back to the whole part.
  if (view.is_geometry_subset) return Measure(view.links);
  if (affected_mesh) {
    const MeshMeasures& whole = affected_mesh->Measured();
    return {.area = whole.area, .curve_length = whole.length};
  }
  if (!affected_part) return {};
  const geometry::Measures& whole = affected_part->Measured();
  // The area of shells is held apart from the other area, and a view of the whole part shows both.
  return {.area = whole.area + whole.shell_area, .curve_length = whole.length};
}

void CompareCount(std::string_view subject, std::string_view what, const std::optional<int>& found,
                  const std::optional<int>& stated, ValidationStatus& status) {
  // A count that is not stated leaves the status as it was and writes no message.
  if (!stated) return;
  // Nothing found counts as zero, so it passes against a stated zero.
  const bool passed = found.value_or(0) == *stated;
  status = status & (passed ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  PutMsgVerdict(kKind, passed, subject);
  PutCharMsg(Concat("    ", what, ": ", found.value_or(0), " found, ", StatedCountText(*stated)));
}

}  // namespace

// Scopes nest: each remembers the instance that was current before it, so they have to end in the
// reverse order of their start.
VRNDXAnnotationSetVP::CurrentScope::CurrentScope(VRNDXAnnotationSetVP& set)
    : outer_(std::exchange(current_instance, &set)) {}

VRNDXAnnotationSetVP::CurrentScope::~CurrentScope() { current_instance = outer_; }

VRNDXAnnotationSetVP* VRNDXAnnotationSetVP::GetCurrentInstance() { return current_instance; }

void VRNDXAnnotationSetVP::CreateNewQANVP(int id, std::string_view name,
                                          std::string_view second_name, VRNQANKind kind) {
  // Assigning a fresh Entry clears what an earlier one under this id held, so this has to come
  // before the Add methods. Those create an entry if there is none, but one without a name.
  Entry& entry = entries_[id] = Entry{};
  entry.kind = kind;
  // A capture goes by its first name alone. Otherwise names A and B become "A (B)", which is how
  // the report refers to the entry.
  entry.name = second_name.empty() || kind == VRNQANKind::kCapture
                   ? VRNUnicodeString(name)
                   : Concat(name, " (", second_name, ')');
}

void VRNDXAnnotationSetVP::AddComputed_QANVP(int id, const AnnotationValues& values) {
  entries_[id].computed = values;
}

void VRNDXAnnotationSetVP::AddRead_QANVP(int id, const AnnotationValues& values,
                                         const AffectedValues& affected) {
  // Replaces the values read before, both the annotation's own and those of the geometry it
  // affects; the computed ones stay.
  Entry& entry = entries_[id];
  entry.read = values;
  entry.affected = affected;
}

void VRNDXAnnotationSetVP::AddComputed_Capture_VP(int id, int annotations) {
  entries_[id].computed_annotations = annotations;
}

void VRNDXAnnotationSetVP::AddRead_Capture_VP(int id, const CaptureValues& values) {
  entries_[id].capture = values;
}

void VRNDXAnnotationSetVP::AddComputed_GlobalQANGraphic_VP(int annotations, int views) {
  computed_ = {annotations, views};
}

void VRNDXAnnotationSetVP::AddRead_GlobalQANGraphic_VP(std::optional<int> annotations,
                                                       std::optional<int> views) {
  // A count left empty here is later skipped, not compared with zero.
  read_ = {annotations, views};
}

void VRNDXAnnotationSetVP::SetAffectedGeometry(std::shared_ptr<const ExactPart> part) {
  affected_part = std::move(part);
  // Measuring looks at the mesh first, so a mesh left from before would be measured in place of
  // this part.
  affected_mesh = nullptr;
}

void VRNDXAnnotationSetVP::SetAffectedMesh(std::shared_ptr<const MeshTree> mesh) {
  affected_mesh = std::move(mesh);
  affected_part = nullptr;
}

void VRNDXAnnotationSetVP::SetArrived(int annotations, int saved_views) {
  arrived = Arrived{annotations, saved_views};
}

// The entries and computed counts stay. Without this call the shared pointers would keep the
// geometry alive, and old arrived counts would still take the place of the computed ones.
void VRNDXAnnotationSetVP::ForgetPart() {
  affected_part = nullptr;
  affected_mesh = nullptr;
  arrived.reset();
}

std::vector<int> WithStandIns(std::span<const int> links, const LinkStandIns& stand_ins) {
  std::vector<int> replaced;
  for (const int link : links) {
    const auto found = stand_ins.find(link);
    if (found == stand_ins.end()) {
      replaced.push_back(link);
    } else {
      replaced.insert(replaced.end(), found->second.begin(), found->second.end());
    }
  }
  return replaced;
}

// Has to run before CompareAllQANVP, which looks the links up among the items of the affected part
// or mesh.
void VRNDXAnnotationSetVP::ReplaceLinks(const LinkStandIns& stand_ins) {
  for (auto& [id, entry] : entries_) {
    entry.affected.links = WithStandIns(entry.affected.links, stand_ins);
    if (entry.capture) entry.capture->links = WithStandIns(entry.capture->links, stand_ins);
  }
}

ValidationStatus VRNDXAnnotationSetVP::CompareAllQANVP(VRNReport* report) {
  ValidationStatus status = ValidationStatus::kNone;
  // Without a report nothing is measured and the status stays kNone.
  if (!report) return status;
  // Built once for all entries, since it gathers the ids of the whole part or mesh.
  AffectedMeasurer affected;
  // Reports a comparison and folds its result into the status of the whole run.
  const auto count = [&](const Comparison& comparison, std::string_view subject) {
    PutMsgCheckProperties(subject, comparison, kKind);
    status = status & comparison.Status();
  };
  for (const auto& [id, entry] : entries_) {
    if (entry.read) {
      const AnnotationValues& measured = entry.computed;
      const AnnotationValues& stated = *entry.read;
      // A surface centre is judged against the square root of the area, so that the share is one
      // of lengths: an area of 400 gives a size of 20. A curve centre uses the length itself.
      count({.facets = CountDeviation(measured.facets, stated.facets),
             .segments = CountDeviation(measured.segments, stated.segments),
             .area = AmountDeviation(measured.surface_area, stated.surface_area),
             .length = AmountDeviation(measured.curve_length, stated.curve_length),
             .centroid = CentreDeviation(measured.surface_centre, stated.surface_centre,
                                         std::sqrt(measured.surface_area.value_or(0))),
             .wire_centroid = CentreDeviation(measured.curve_centre, stated.curve_centre,
                                              measured.curve_length.value_or(0))},
            entry.name);
    }
    // Measuring the linked geometry is done only when the file states an area or a length to hold
    // it against.
    if (entry.affected.area || entry.affected.curve_length) {
      const AffectedValues measured = affected.Measure(entry.affected.links);
      count({.area = AmountDeviation(measured.area, entry.affected.area),
             .length = AmountDeviation(measured.curve_length, entry.affected.curve_length)},
            Concat(entry.name, ", its geometry"));
    }
    if (entry.capture) {
      // The number of annotations is compared for every capture; the geometry shown is measured
      // only if a value for it is stated.
      CompareCount(entry.name, "Annotations", entry.computed_annotations,
                   entry.capture->annotations, status);
      if (entry.capture->area || entry.capture->curve_length) {
        const AffectedValues shown = affected.MeasureShown(*entry.capture);
        count({.area = AmountDeviation(shown.area, entry.capture->area),
               .length = AmountDeviation(shown.curve_length, entry.capture->curve_length)},
              Concat(entry.name, ", the geometry it shows"));
      }
    }
  }
  // Counts reported by a transfer take precedence over the computed ones, even when they are zero.
  // If 5 annotations are stated and the set was dropped, this finds 0 and fails.
  const Global found = arrived ? Global{arrived->annotations, arrived->saved_views} : computed_;
  CompareCount("the part", "Annotations", found.annotations, read_.annotations, status);
  CompareCount("the part", "Saved views", found.views, read_.views, status);
  return status;
}

}  // namespace pelorin
