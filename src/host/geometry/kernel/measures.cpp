/*
 * Adds up volumes, areas, lengths, centroids and boxes over the bodies of a shape. Each sheet
 * first becomes a task, measured on the kernel's threads about a point shared by its shell; then
 * the bodies are summed one after another. That second pass takes the tasks in the order in which
 * they were queued, so both must walk the inventory alike. Totals are kept in a body's own
 * coordinates and moved where a map is placed. ItemMeasurer measures single items apart from this.
 */
#include "host/geometry/kernel/measures.h"

#include <OSD_Parallel.hxx>
#include <algorithm>
#include <cmath>

#include "host/base/interruption.h"
#include "host/geometry/checks.h"
#include "host/geometry/kernel/body_parts.h"
#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/face_builder.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/integrals.h"

namespace pelorin::geometry {
namespace {

struct SheetMeasure {
  SheetIntegrals integrals;
  VRNMathBox box;
  std::vector<EdgeUse> uses;
};

// Each sheet has a builder of its own, so that all can be measured at once.
SheetMeasure MeasureSheet(const Shape& shape, ItemId item, const VRNMathPoint& origin) {
  SheetMeasure measure;
  // A polygon is measured without a kernel face; one with no normal has zero integrals but still a
  // box and uses.
  if (std::optional<Polygon> polygon = AsPolygon(shape, item)) {
    for (const std::vector<VRNMathPoint>& loop : polygon->loops) {
      for (const VRNMathPoint& corner : loop) measure.box.Add(corner);
    }
    return {Integrate(*polygon, origin), measure.box, std::move(polygon->uses)};
  }
  FaceBuilder builder(shape);
  const KernelSheet sheet = builder.Build(item);
  for (const TopoDS_Face& face : builder.FacesOf(sheet)) {
    measure.integrals.Add(Integrate(face, origin), sheet.reversed);
    measure.box.Add(BoxOf(face));
  }
  if (measure.box.IsEmpty()) throw Unusable("its boundary encloses nothing");
  measure.uses = builder.UsesOf(sheet);
  return measure;
}

// Some point on the boundary of the face, if it has a sound one.
std::optional<VRNMathPoint> CornerOf(const Shape& shape, const Face& face) {
  if (face.bounds.empty()) return std::nullopt;
  const auto& path = shape[face.bounds.front().loop].path;
  PointId corner;
  if (const auto* loop = std::get_if<VertexLoop>(&path)) corner = shape[loop->vertex].point;
  if (const auto* loop = std::get_if<PolyLoop>(&path); loop && !loop->points.empty()) {
    corner = loop->points.front();
  }
  if (const auto* loop = std::get_if<EdgeLoop>(&path); loop && !loop->edges.empty()) {
    corner = shape[shape[loop->edges.front().item].start].point;
  }
  if (!corner || FindFault(shape[corner])) return std::nullopt;
  return shape[corner].position;
}

// Volumes are taken from a point amid the shell: from afar, every crack between faces would count.
VRNMathPoint MiddleOf(const Shape& shape, const SheetGroup& group) {
  // Each corner counts 1, so corners at 0 and 10 give 5. Sheets that are not faces, and faces
  // without a sound corner, are passed over; if none is left, the result is the origin.
  Mass corners;
  for (const Sheet& sheet : group.sheets) {
    const FaceId face = sheet.item.As<Face>();
    if (const auto corner = face ? CornerOf(shape, shape[face]) : std::nullopt) {
      corners.Add({1, *corner});
    }
  }
  return corners.Centroid();
}

// A face that is missing, doubled or badly trimmed shows in the integrals of a shell.
bool Closes(const SheetIntegrals& shell, const VRNMathBox& box) {
  constexpr double kOpenFraction = 2e-3;
  const double open_area = kOpenFraction * shell.area.amount;
  const double volume = shell.volume.amount;
  // A unit cube without one face has area 5 and a normal sum of length 1, far above the 0.01
  // allowed. Without two opposite faces the normals cancel, but the flux is (0, 1, 1) against a
  // volume of 2/3: a distance of about 0.82, where 0.014 is allowed. The diagonal turns the open
  // area into a volume to compare with.
  return Norm(shell.normal) <= open_area &&
         Distance(shell.flux, {volume, volume, volume}) <= open_area * box.Diagonal();
}

Mass Moved(const Mass& mass, const VRNMathTransformation& placement, double factor = 1) {
  // A shift adds itself times the amount to the moment: amount 2 at 3 has moment 6, and a shift of
  // 10 makes it 6 + 20 = 26, a centroid of 13.
  return {factor * mass.amount,
          factor * (placement.GetMatrix() * mass.moment + placement.GetVector() * mass.amount)};
}

struct Totals {
  Mass volume;
  Mass area;
  Mass shell_area;
  Mass length;
  VRNMathBox box;

  void Add(const Totals& other, const VRNMathTransformation& placement = {}) {
    // Read from one column, so it holds for placements that scale alike in all directions. A scale
    // of 2 makes volumes 8 times, areas 4 times and lengths 2 times as large. A norm is not
    // negative, so a mirrored placement does not change the sign of a volume.
    const double scale = Norm(placement.GetMatrix().Column(0));
    volume.Add(Moved(other.volume, placement, scale * scale * scale));
    area.Add(Moved(other.area, placement, scale * scale));
    shell_area.Add(Moved(other.shell_area, placement, scale * scale));
    length.Add(Moved(other.length, placement, scale));
    box.Add(placement * other.box);
  }
  bool IsFinite() const {
    // One infinity or NaN in any term carries into the sum, so one test covers them together.
    return std::isfinite(volume.amount + area.amount + shell_area.amount + length.amount +
                         box.Diagonal()) &&
           pelorin::IsFinite(volume.moment + area.moment + shell_area.moment + length.moment);
  }
};

class ShapeMeasurer {
 public:
  ShapeMeasurer(const Shape& shape, const ItemSet& left_out)
      : shape_(shape),
        inventory_(TakeInventory(shape, left_out)),
        of_bodies_(shape.bodies.size()),
        of_maps_(shape.maps.size()) {}

  Measures Run() && {
    MeasureSheets();
    for (const BodyParts& parts : inventory_.bodies) AddBody(parts);
    const Totals totals = SumOf(shape_.roots);
    return {.volume = totals.volume.amount,
            .area = totals.area.amount,
            .centroid = totals.volume.Centroid(),
            .shell_area = totals.shell_area.amount,
            .shell_centroid = totals.shell_area.Centroid(),
            .length = totals.length.amount,
            .wire_centroid = totals.length.Centroid(),
            .box = totals.box,
            .problems = std::move(inventory_.problems)};
  }

 private:
  struct Task {
    ItemId item;
    VRNMathPoint origin;
    SheetMeasure measure;
    std::optional<std::string> failure;
  };

  // All the work that takes time. The tasks are in the order of the inventory.
  void MeasureSheets() {
    for (const BodyParts& parts : inventory_.bodies) {
      for (const SheetGroup& group : parts.groups) {
        const VRNMathPoint origin = MiddleOf(shape_, group);
        for (const Sheet& sheet : group.sheets) tasks_.push_back({sheet.item, origin});
      }
    }
    // The threads hold references into tasks_, which must not grow from here on. Each index writes
    // just its own task.
    OSD_Parallel::For(0, static_cast<int>(tasks_.size()), [this](int index) {
      if (IsInterruptionAsked()) return;  // nothing may be thrown through the kernel's threads
      Task& task = tasks_[index];
      task.failure = Attempt([&] { task.measure = MeasureSheet(shape_, task.item, task.origin); });
    });
    // Tasks skipped by an interruption look like sheets of zero area that did not fail; this
    // throws before they are read.
    StopIfInterruptionAsked();
    unread_tasks_ = tasks_;
  }

  void AddBody(const BodyParts& parts) {
    Totals totals;
    const Body& body = shape_[parts.body];
    for (const SheetGroup& group : parts.groups) AddGroup(group, body.lost.empty(), totals);
    for (const ItemId strand : parts.strands) {
      AttemptItem(shape_, strand, inventory_.problems, [&] {
        // Gathered apart, so that a strand that fails halfway adds nothing to the body.
        Totals own;
        for (const Span& span : SpansOfStrand(shape_, strand)) {
          own.length.Add(Integrate(span));
          own.box.Add(BoxOf(span));
        }
        totals.Add(own);
      });
    }
    for (const ItemId point : parts.points) {
      AttemptItem(shape_, point, inventory_.problems,
                  [&] { totals.box.Add(PositionOf(shape_, point)); });
    }
    if (const auto* mapped = std::get_if<MappedItem>(&body.content)) {
      std::optional<Totals>& of_map = of_maps_[mapped->map.value];
      // Summed once for each map, however often it is placed. SumOf reads totals already stored,
      // so the bodies of a map must come before those that place it; otherwise they count as zero.
      if (!of_map) of_map = SumOf(shape_[mapped->map].bodies);
      totals.Add(*of_map, PlacementOf(shape_, *mapped));
    }
    // A body left out here keeps its zero totals, so it does not spoil the sums that include it.
    if (totals.IsFinite()) {
      of_bodies_[parts.body.value] = totals;
    } else {
      inventory_.problems.push_back(LeftOut(shape_, parts.body, "it is too large"));
    }
  }

  void AddGroup(const SheetGroup& group, bool is_whole, Totals& totals) {
    // Takes this group's share: after a first group of 6 sheets, one of 4 gets tasks 6 to 9.
    const std::span<Task> tasks = unread_tasks_.first(group.sheets.size());
    unread_tasks_ = unread_tasks_.subspan(tasks.size());
    std::vector<std::vector<EdgeUse>> uses;
    for (Task& task : tasks) {
      if (task.failure) inventory_.problems.push_back(LeftOut(shape_, task.item, *task.failure));
      is_whole = is_whole && !task.failure;
      // A failed sheet still gets an entry, an empty one, to keep reversed[i] in step with
      // tasks[i].
      uses.push_back(std::move(task.measure.uses));
    }
    const std::vector<bool> reversed = FindReversedSheets(group, std::move(uses));

    SheetIntegrals sums;
    VRNMathBox box;
    for (size_t i = 0; i < tasks.size(); ++i) {
      sums.Add(tasks[i].measure.integrals, reversed[i]);
      box.Add(tasks[i].measure.box);
    }
    totals.box.Add(box);
    // The tasks of a group share one origin; this takes the sums from there back to the body's
    // coordinates.
    const VRNMathTransformation back({}, tasks.empty() ? VRNMathPoint() : tasks.front().origin);
    if (group.role == ShellRole::kIndependent) return totals.shell_area.Add(Moved(sums.area, back));

    totals.area.Add(Moved(sums.area, back));
    totals.volume.Add(Moved(sums.volume, back), IsInsideOut(group, sums.volume.amount) ? -1 : 1);
    // An empty group would pass Closes, as 0 <= 0, so it is named here. A shell with sheets lost
    // or failed is not tested.
    if (is_whole && (tasks.empty() || !Closes(sums, box))) {
      inventory_.problems.push_back(ProblemWith(shape_, group.item, "does not close"));
    }
  }

  Totals SumOf(const std::vector<BodyId>& bodies) const {
    Totals sum;
    for (const BodyId body : bodies) sum.Add(of_bodies_[body.value]);
    return sum;
  }

  const Shape& shape_;
  Inventory inventory_;
  std::vector<Task> tasks_;
  std::span<Task> unread_tasks_;
  std::vector<Totals> of_bodies_;
  std::vector<std::optional<Totals>> of_maps_;
};

std::optional<double> Remembered(std::unordered_map<ItemId, std::optional<double>>& known,
                                 ItemId item,
                                 const std::function<std::optional<double>()>& measure) {
  // The entry starts as nothing and stays so when the measure fails, so a failure is not tried
  // again.
  const auto [entry, is_new] = known.try_emplace(item);
  if (is_new) Attempt([&amount = entry->second, &measure] { amount = measure(); });
  return entry->second;
}

}  // namespace

Measures Measure(const Shape& shape, std::span<const ItemId> left_out) {
  return ShapeMeasurer(shape, ItemSet(left_out.begin(), left_out.end())).Run();
}

std::optional<double> ItemMeasurer::Area(ItemId item) {
  if (!shape_->LabelOf(item) || !(item.As<Face>() || item.As<Surface>())) return std::nullopt;
  // An area does not depend on the origin, so a default one will do.
  return Remembered(known_, item,
                    [&] { return MeasureSheet(*shape_, item, {}).integrals.area.amount; });
}

std::optional<double> ItemMeasurer::Length(ItemId item) {
  if (!shape_->LabelOf(item) || !(item.As<Edge>() || item.As<Curve>())) return std::nullopt;
  return Remembered(known_, item, [&]() -> std::optional<double> {
    const std::vector<Span> spans = SpansOfStrand(*shape_, item);
    // A curve without spans has no length to give, whereas an edge without spans has length 0.
    if (spans.empty() && item.As<Curve>()) return std::nullopt;
    double length = 0;
    for (const Span& span : spans) length += Integrate(span).amount;
    return length;
  });
}

}  // namespace pelorin::geometry
