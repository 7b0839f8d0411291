// Opening a part with many graphic annotations. The target: 4,000 annotations take at most 4.6
// times as long as 1,000 (the counter "ratio").

#include <fstream>
#include <sstream>

#include "host/base/files.h"
#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "yardstick.h"

namespace pelorin {
namespace {

// Measures how the time to open an AP242 file grows with its number of annotations. The block of a
// sample file is read once as text, and two files are made from it, with 1,000 and 4,000 generated
// annotations. Each is opened three times and the best times are divided, so the speed of the
// machine largely cancels out. Growth in step with the count gives a ratio near 4, quadratic
// growth one near 16.
constexpr int kFirstId = 100'000;
// Annotation i owns the 20 ids from 100000 + 20 i and uses the first 16: annotation 1 has #100020
// to #100035. One that needs more than 20 would run into the next one's ids.
constexpr int kIdsPerAnnotation = 20;

// The block of the hand-written PMI sample, without its annotations.
std::string Block(const std::string& data) {
  std::ifstream file(data + "/corpus/pmi_block_ap242.stp");
  std::string text;
  for (std::string line; std::getline(file, line);) {
    // The cut also drops the end of the sample's data section, so AnnotatedBlock writes the
    // closing lines itself.
    if (line.starts_with("/* Annotation")) break;
    text += line + '\n';
  }
  return text;
}

// Each annotation is a placed tessellated callout in one plane, linked to the top face, with a
// validation property; one saved view shows them all.
std::string AnnotatedBlock(const std::string& block, int count) {
  std::ostringstream out;
  out << block;
  // The shared ids from #90001 stay below kFirstId; the low ones used below, such as #9, #14 and
  // #157, must come from the block.
  out << "#90001=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
         "#90002=COLOUR_RGB('',0.,0.,1.);\n"
         "#90003=CURVE_STYLE('',#90001,POSITIVE_LENGTH_MEASURE(0.35),#90002);\n"
         "#90004=PRESENTATION_STYLE_ASSIGNMENT((#90003));\n";
  std::string callouts;
  for (int i = 0; i < count; ++i) {
    const int id = kFirstId + i * kIdsPerAnnotation;
    const auto n = [&](int k) { return Concat('#', id + k); };
    // The outline 1,2,3,4,1 has sides of 10, 5, 10 and 5, which gives the 4 segments and the
    // length 30 of the validation property below; change them together.
    out << n(0) << "=COORDINATES_LIST('',4,((0.,0.,0.),(10.,0.,0.),(10.,5.,0.),(0.,5.,0.)));\n"
        << n(1) << "=TESSELLATED_CURVE_SET(''," << n(0) << ",((1,2,3,4,1)));\n"
        << n(2) << "=CARTESIAN_POINT('',(" << i % 40 << ".,0.,10.));\n"
        << n(3) << "=AXIS2_PLACEMENT_3D(''," << n(2) << ",#98,#99);\n"
        << n(4) << "=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(" << n(3)
        << ") REPRESENTATION_ITEM('linear dimension') TESSELLATED_GEOMETRIC_SET((" << n(1)
        << ")) TESSELLATED_ITEM());\n"
        << n(5) << "=TESSELLATED_ANNOTATION_OCCURRENCE('A" << i << "',(#90004)," << n(4) << ");\n"
        << n(6) << "=DRAUGHTING_CALLOUT('A" << i << "',(" << n(5) << "));\n"
        << n(7) << "=SHAPE_ASPECT('top face','',#9,.T.);\n"
        << n(8) << "=GEOMETRIC_ITEM_SPECIFIC_USAGE('',''," << n(7) << ",#157,#102);\n"
        << n(9) << "=DRAUGHTING_MODEL_ITEM_ASSOCIATION('',''," << n(7) << ",#90010," << n(6)
        << ");\n"
        << n(10) << "=INTEGER_REPRESENTATION_ITEM('number of segments',4.);\n"
        << n(11) << "=MEASURE_REPRESENTATION_ITEM('tessellated curve length',LENGTH_MEASURE(30.),"
        << "#10);\n"
        << n(12) << "=REPRESENTATION('',(" << n(10) << ',' << n(11) << "),#14);\n"
        << n(13) << "=CHARACTERIZED_ITEM_WITHIN_REPRESENTATION('A" << i << "',''," << n(6)
        << ",#90010);\n"
        << n(14) << "=PROPERTY_DEFINITION('pmi validation property',''," << n(13) << ");\n"
        << n(15) << "=PROPERTY_DEFINITION_REPRESENTATION(" << n(14) << ',' << n(12) << ");\n";
    callouts += (i ? "," : "") + n(6);
  }
  out << "#90005=PLANE('Top plane',#100);\n"
         "#90006=ANNOTATION_PLANE('Top plane',(#90004),#90005,("
      << callouts
      << "));\n"
         "#90010=DRAUGHTING_MODEL('',(#90006),#14);\n"
         "#90011=(CHARACTERIZED_OBJECT(*,*) CHARACTERIZED_REPRESENTATION() DRAUGHTING_MODEL() "
         "REPRESENTATION('All',("
      << callouts
      << "),#14));\n"
         "#90012=MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP('','',"
         "#90011,#90010);\n"
         "ENDSEC;\nEND-ISO-10303-21;\n";
  return out.str();
}

// Takes the fastest run, since other work on the machine only adds time. A failed open aborts,
// because its time would make the ratio meaningless.
double BestSecondsToOpen(const VRNUnicodeString& path) {
  double best = HUGE_VAL;
  for (int run = 0; run < 3; ++run) {
    const Journal journal;
    best = std::min(best, SecondsOf([&] {
                      if (!OpenFile(path)) std::abort();
                    }));
  }
  return best;
}

void OpenAnnotations(benchmark::State& state) {
  const std::string data = TestDataFolder(state);
  if (data.empty()) return;
  const TemporaryDirectory folder;
  const std::string block = Block(data);
  const auto write = [&](int count) {
    const VRNUnicodeString path = folder.PathOf(Concat("pmi_", count, ".stp"));
    // The temporary stream closes the file at the end of this statement, so it is complete before
    // it is opened.
    std::ofstream(path) << AnnotatedBlock(block, count);
    return path;
  };
  const VRNUnicodeString few = write(1000);
  const VRNUnicodeString many = write(4000);
  double ratio = 0;
  for (auto _ : state) ratio = BestSecondsToOpen(many) / BestSecondsToOpen(few);
  state.counters["ratio"] = ratio;
}

// One iteration is enough, as it already opens each file three times; the time reported covers all
// six.
BENCHMARK(OpenAnnotations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace pelorin
