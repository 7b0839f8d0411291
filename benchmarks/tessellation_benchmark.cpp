// Converting tessellated files, STEP to STEP. The targets: a file of a million triangles in at most
// 6 times what gzip -1 takes on it; and a time that grows in step with the number of faces and
// edges on one shared coordinates list (the "BigO" of SharedList is N).

#include <fstream>

#include "host/base/files.h"
#include "host/step/commands.h"
#include "yardstick.h"

namespace pelorin {
namespace {

// A grid of `side` by `side` squares on one coordinates list, as faces of one solid: each square
// is a face of two triangles on four points that it picks from the list, and each inner side of a
// square is an edge between the two faces.
std::string WriteGrid(const std::string& path, int side) {
  std::ofstream out(path);
  out << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
         "FILE_NAME('grid.stp','2026-01-01T00:00:00',(''),(''),'','','');\n"
         "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 "
         "}'));\n"
         "ENDSEC;\nDATA;\n"
         "#1=APPLICATION_CONTEXT('managed model based 3d engineering');\n"
         "#2=APPLICATION_PROTOCOL_DEFINITION('international standard',"
         "'ap242_managed_model_based_3d_engineering',2014,#1);\n"
         "#3=PRODUCT_CONTEXT('',#1,'mechanical');\n#4=PRODUCT('grid','grid','',(#3));\n"
         "#6=PRODUCT_DEFINITION_FORMATION('1','',#4);\n"
         "#7=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
         "#8=PRODUCT_DEFINITION('design','',#6,#7);\n#9=PRODUCT_DEFINITION_SHAPE('','',#8);\n"
         "#10=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));\n"
         "#11=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));\n"
         "#12=(NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT());\n"
         "#13=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.001),#10,'distance_accuracy_value','')"
         ";\n"
         "#14=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#13))"
         " GLOBAL_UNIT_ASSIGNED_CONTEXT((#10,#11,#12)) REPRESENTATION_CONTEXT('grid','3D'));\n";
  const int points = side + 1;
  const auto point = [points](int i, int j) { return i * points + j + 1; };
  out << "#20=COORDINATES_LIST(''," << points * points << ",(";
  for (int i = 0; i < points; ++i) {
    for (int j = 0; j < points; ++j) {
      out << (i || j ? "," : "") << '(' << i << ".," << j << ".," << ((i * j) % 7) * 0.1 << ')';
    }
  }
  out << "));\n";
  int label = 100;
  const auto face = [side](int i, int j) { return 100 + i * side + j; };
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      out << '#' << label++ << "=TRIANGULATED_FACE('',#20,4,(),$,(" << point(i, j) << ','
          << point(i + 1, j) << ',' << point(i + 1, j + 1) << ',' << point(i, j + 1)
          << "),((1,2,3),(1,3,4)));\n";
    }
  }
  // The side between a square and the next one in j: its points 3 and 4, that one's 2 and 1.
  std::string items;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j + 1 < side; ++j) {
      out << '#' << label << "=TESSELLATED_CONNECTING_EDGE('',#20,$,(" << point(i + 1, j + 1) << ','
          << point(i, j + 1) << "),.U.,#" << face(i, j) << ",#" << face(i, j + 1)
          << ",(3,4),(2,1));\n";
      items += Concat(",#", label++);
    }
  }
  out << "#30=TESSELLATED_SOLID('',(";
  for (int f = 0; f < side * side; ++f) out << (f ? ",#" : "#") << face(f / side, f % side);
  out << items << "),$);\n"
      << "#31=TESSELLATED_SHAPE_REPRESENTATION('grid',(#30),#14);\n"
         "#32=SHAPE_DEFINITION_REPRESENTATION(#9,#31);\nENDSEC;\nEND-ISO-10303-21;\n";
  return path;
}

const TemporaryDirectory& Folder() {
  static const TemporaryDirectory kFolder;
  return kFolder;
}

// 708 x 708 squares are 1 002 528 triangles.
void ConvertMillionTriangles(benchmark::State& state) {
  static const std::string kPath = WriteGrid(Folder().PathOf("million.stp"), 708);
  const VRNUnicodeString target = Folder().PathOf("million_out.stp");
  RunAgainstGzip(state, kPath, [&] {
    if (Failed(ConvertFile(kPath, target))) state.SkipWithError("the conversion failed");
  });
}

void SharedList(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));
  const std::string path = WriteGrid(Folder().PathOf(Concat("grid_", side, ".stp")), side);
  const VRNUnicodeString target = Folder().PathOf(Concat("grid_", side, "_out.stp"));
  for (auto _ : state) {
    if (Failed(ConvertFile(path, target))) state.SkipWithError("the conversion failed");
  }
  // Faces and edges.
  state.SetComplexityN(2L * side * side - side);
}

BENCHMARK(ConvertMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SharedList)
    ->RangeMultiplier(2)
    ->Range(64, 256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace
}  // namespace pelorin
