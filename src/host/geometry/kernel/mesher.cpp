#include "host/geometry/kernel/mesher.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Precision.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/base/interruption.h"
#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/triangulations.h"

namespace pelorin::geometry {
namespace {

// The most that one chord turns from the last, in radians.
constexpr double kAngle = 0.2;

// How far a chord may stray.
double DeflectionFor(double size) {
  constexpr double kOfSize = 1e-3;
  constexpr double kFinest = 1e-5;
  return std::max(kFinest, kOfSize * size);
}

// A slender body is as fine as its area asks, and not as coarse as its length allows.
double SizeOf(double area, const VRNMathBox& box) {
  constexpr double kMostSlender = 100;
  return std::clamp(std::sqrt(std::max(area, 0.0)), box.Diagonal() / kMostSlender, box.Diagonal());
}

// Stops the mesher, which asks once for each point that it inserts, when it has had its share or
// the user asks to stop. A count, unlike a time limit, ends the same runs on every machine.
class WorkLimit : public Message_ProgressIndicator {
 public:
  explicit WorkLimit(size_t face_count) : allowed_(kForAnyShell + kPerFace * face_count) {}

  bool IsSpent() const { return asked_ > allowed_; }

 private:
  static constexpr size_t kForAnyShell = 200'000;
  static constexpr size_t kPerFace = 10'000;

  bool UserBreak() override { return ++asked_ > allowed_ || IsInterruptionAsked(); }
  void Show(const Message_ProgressScope&, bool) override {}

  size_t allowed_;
  std::atomic<size_t> asked_ = 0;
};

// The mesher asks for its break only once it has built its model of the faces, which takes about a
// second for 20,000 faces: it is run on a few thousand at a time, and the user is heard between
// runs. Faces of one run share the edges of those meshed before.
constexpr size_t kFacesPerRun = 2048;

// Whether the mesher finished within one share of work for all the faces; runs that the user stops
// end the work without a word, for nothing may be thrown through the kernel.
bool RunMesher(const std::vector<TopoDS_Face>& faces, const IMeshTools_Parameters& parameters) {
  const auto limit = Make<WorkLimit>(faces.size());
  const BRep_Builder builder;
  for (size_t first = 0; first < faces.size(); first += kFacesPerRun) {
    if (limit->IsSpent() || IsInterruptionAsked()) break;
    TopoDS_Compound run;
    builder.MakeCompound(run);
    const size_t end = std::min(faces.size(), first + kFacesPerRun);
    for (size_t i = first; i < end; ++i) builder.Add(run, faces[i]);
    const BRepMesh_IncrementalMesh mesher(run, parameters, limit->Start());
  }
  return !limit->IsSpent();
}

double MostStrayOf(const std::vector<TopoDS_Face>& faces, double within) {
  double stray = 0;
  for (const TopoDS_Face& face : faces) {
    if (HasTriangles(face)) stray = std::max(stray, StrayOf(face, within));
  }
  return stray;
}

// The mesher checks its deflection only at some points of its triangles, and they may stray
// further between them; then the faces are meshed again, as much finer as they strayed. What the
// mesher misses is a small part of its deflection, so once is enough.
void KeepWithinDeflection(const TopoDS_Compound& all, const std::vector<TopoDS_Face>& faces,
                          IMeshTools_Parameters parameters) {
  constexpr double kMargin = 0.9;
  constexpr double kFinestStep = 0.25;
  const double deflection = parameters.Deflection;
  const double stray = MostStrayOf(faces, deflection);
  if (stray <= deflection) return;
  parameters.Deflection *= std::max(kFinestStep, kMargin * deflection / stray);
  BRepTools::Clean(all);
  if (RunMesher(faces, parameters)) return;
  // Finer would take more work than allowed: the faces are meshed as they were.
  parameters.Deflection = deflection;
  BRepTools::Clean(all);
  RunMesher(faces, parameters);
}

}  // namespace

void Triangulate(const std::vector<TopoDS_Face>& faces, double area, const VRNMathBox& box) {
  if (faces.empty()) return;
  const BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  for (const TopoDS_Face& face : faces) builder.Add(all, face);

  IMeshTools_Parameters parameters;
  parameters.Angle = kAngle;
  parameters.Deflection = DeflectionFor(SizeOf(area, box));
  parameters.InParallel = true;
  // Refining until the deflection is met never ends on a crumpled surface; then we do without.
  for (const bool refine : {true, false}) {
    parameters.ControlSurfaceDeflection = refine;
    if (!RunMesher(faces, parameters)) continue;
    // A mesher that the user stopped has left its work unfinished, and nothing more is wanted.
    if (refine && !IsInterruptionAsked()) KeepWithinDeflection(all, faces, parameters);
    return;
  }
}

std::vector<VRNMathPoint> PolylineOf(const std::vector<Span>& spans) {
  std::vector<VRNMathPoint> points;
  for (const Span& span : spans) {
    const double deflection = DeflectionFor(BoxOf(span).Diagonal());
    const GCPnts_TangentialDeflection chords(
        GeomAdaptor_Curve(span.curve), span.first, span.last, kAngle, deflection,
        /*theMinimumOfPoints=*/2, Precision::PConfusion(), /*theMinLen=*/deflection);
    const int count = chords.NbPoints();
    for (int i = points.empty() ? 1 : 2; i <= count; ++i) {
      points.push_back(FromKernel(chords.Value(span.reversed ? count + 1 - i : i)));
    }
  }
  return points;
}

}  // namespace pelorin::geometry
