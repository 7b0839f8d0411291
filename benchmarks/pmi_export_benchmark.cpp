// Exporting a part with many annotations. The target: 4,000 annotations take at most 4.6 times as
// long as 1,000 (the counter "ratio").

#include "host/base/files.h"
#include "host/document/annotations.h"
#include "host/document/exact_part.h"
#include "host/exchange/journal.h"
#include "host/exchange/report.h"
#include "host/geometry/shape.h"
#include "host/step/options.h"
#include "translator/export/structure/export_task.h"
#include "yardstick.h"

namespace pelorin {
namespace {

// A flat block of one face, with that many annotations linked to it, each a square and an arc,
// all in one plane and one saved view.
VRNDocument_var PartWithAnnotations(int count) {
  VRNDocument_var part = VRNDocumentServices::New(kPartType);
  // The count keeps the names of the two documents apart.
  part->Rename(Concat("/benchmark/annotated", count, ".VRNPart"));
  part->RootProduct().Properties().part_number = "annotated";
  auto annotations = std::make_shared<AnnotationSet>();
  AnnotationView view{.name = "Top"};
  SavedView saved{.name = "All"};
  for (int i = 0; i < count; ++i) {
    Annotation annotation{.type = {"QVEX_QAN_Form", "QVEX_QAN_SUBTYPE_Flatness"},
                          .name = Concat("Flatness ", i)};
    annotation.drawing.plane = VRNMathPlane(VRNMathTransformation({}, {0, 0, 1. * i}));
    // The square lists four corners and leaves its last side to kClosed. The arc, of radius 2
    // about the middle (5, 5), stays inside it.
    annotation.drawing.items = {
        {.shape = AnnotationPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                     PolylineMode::kClosed}},
        {.shape = PlaneArc{.centre = {5, 5, 0}, .radius = 2, .start = 0, .end = 3}}};
    annotations->annotations.push_back(std::move(annotation));
    // Both views refer to an annotation by its index in the set. That index is i only because each
    // pass appends exactly one annotation, so skipping one here would shift the later references.
    view.annotations.push_back(i);
    saved.annotations.push_back(i);
  }
  annotations->views = {view};
  annotations->saved_views = {saved};
  part->content.annotations = annotations;
  return part;
}

// The journal, the options and the report are made before the clock starts and outlive the export.
// Creating the task is part of the measured time, and Initialize must give it the part and the
// target before PerformDXTask runs.
double SecondsToExport(const VRNDocument_var& part, const std::string& path) {
  const Journal journal;
  const VRNStepOptions options;
  const VRNReport report(Direction::kExport, "");
  return SecondsOf([&] {
    const auto task = New<VRNAsmToStepMonitor>();
    task->Initialize(part, path);
    task->PerformDXTask();
  });
}

// Both documents are built once, outside the timed loop, and exported again in each iteration over
// the same two files. Each size keeps its own best time, so one slow run does not distort the
// ratio.
void ExportAnnotations(benchmark::State& state) {
  const TemporaryDirectory folder;
  const VRNDocument_var few = PartWithAnnotations(1000);
  const VRNDocument_var many = PartWithAnnotations(4000);
  double best_few = HUGE_VAL;
  double best_many = HUGE_VAL;
  for (auto _ : state) {
    best_few = std::min(best_few, SecondsToExport(few, folder.PathOf("few.stp")));
    best_many = std::min(best_many, SecondsToExport(many, folder.PathOf("many.stp")));
  }
  state.counters["ratio"] = best_many / best_few;
  state.counters["ms for 4000"] = best_many * 1000;
  // The size is read after the loop, from the last file written, while the temporary folder still
  // exists.
  state.counters["MB for 4000"] = double(InputFile(folder.PathOf("many.stp")).Size()) / 1e6;
}

BENCHMARK(ExportAnnotations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace pelorin
