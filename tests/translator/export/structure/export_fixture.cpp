/*
 * Builds small assemblies in memory, exports them and gives tests two ways to look at the result.
 * A test makes documents with NewPart, NewAssembly and Place, sets the fields of "writing", and
 * calls Export, which writes into the test's own folder. WrittenFile then shows the entities as
 * they stand in the file, while DataOf gives the bare text. ExpectConformance relies on
 * "writing.schema" still being the one used for the export, so it has to be called before a test
 * resets "writing".
 */
#include "export_fixture.h"

#include "host/base/files.h"
#include "host/base/scope_exit.h"
#include "host/exchange/report.h"
#include "host/sdai/part21.h"
#include "host/step/tools.h"
#include "support/programs.h"
#include "support/sketch.h"
#include "translator/export/structure/export_task.h"

namespace pelorin {

std::shared_ptr<ExactPart> Box() {
  geometry::Sketch sketch;
  sketch.AddRoot(geometry::Solid{{sketch.AddBox({0, 0, 0}, {10, 20, 30})}});
  auto part = std::make_shared<ExactPart>();
  part->shape = std::move(sketch.shape);
  return part;
}

VRNDocument_var NewDocument(std::string_view type, const std::string& part_number,
                            const std::string& storage_name) {
  VRNDocument_var document = VRNDocumentServices::New(type);
  document->Rename(storage_name);
  document->RootProduct().Properties().part_number = part_number;
  return document;
}

VRNDocument_var NewPart(const std::string& part_number, std::string storage_name) {
  // An empty name means the default here, so a part that really has no storage name has to be
  // renamed afterwards.
  if (storage_name.empty()) storage_name = "/parts/" + part_number + ".VRNPart";
  VRNDocument_var part = NewDocument(kPartType, part_number, storage_name);
  part->content.exact = Box();
  return part;
}

VRNDocument_var NewAssembly(const std::string& part_number) {
  return NewDocument(kProductType, part_number, "/assemblies/" + part_number + ".VRNProduct");
}

// The new instance is returned so that a test can go on to change its properties or place children
// of its own below it.
VRNProduct& Place(VRNProduct& parent, const VRNDocument_var& child, Occurrence occurrence) {
  return parent.AddInstance(&child->RootProduct(), std::move(occurrence));
}

void PlaceShape(VRNDocument& assembly, const std::string& part_number, VRNDocument_var shape) {
  const auto component = New<VRNProduct>(assembly, part_number);
  component->AttachShape(std::move(shape));
  assembly.RootProduct().AddInstance(component.get(), {.name = part_number + ".1"});
}

VRNMathTransformation Shifted(const VRNMathVector& by) { return {{}, by}; }

// The triples are the images of the x, y and z axes, not the rows of a matrix. The point (5, 10,
// 15) turns to (-10, 5, 15), and a shift by (0, 0, 100) then takes it to (-10, 5, 115).
VRNMathTransformation Turned(const VRNMathVector& then_by) {
  return {VRNMath3x3Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), then_by};
}

// The bolt and the pair exist once each and are shared by their instances, which makes four solids
// out of one body.
VRNDocument_var TwoPairsOfBolts() {
  const VRNDocument_var bolt = NewPart("bolt");
  VRNDocument_var rig = NewAssembly("rig");
  const auto pair = New<VRNProduct>(*rig, "pair");
  Place(*pair, bolt, {.name = "bolt.1"});
  Place(*pair, bolt, {.name = "bolt.2", .placement = Shifted({50, 0, 0})});
  rig->RootProduct().AddInstance(pair.get(), {.name = "pair.1"});
  rig->RootProduct().AddInstance(pair.get(), {.name = "pair.2", .placement = Turned({0, 0, 100})});
  return rig;
}

// The file is opened twice: first to learn its edition, which decides the dictionary the model is
// made with, then to fill that model.
WrittenFile::WrittenFile(const std::string& path)
    : model_(std::make_unique<SdaiModel>("", InfoOf(ReadPart21Edition(path)).dictionary)) {
  ReadPart21(*model_, path);
}

std::vector<SdaiAppInstance*> WrittenFile::All(SdaiString entity) const {
  return model_->GetEntityExtent(entity);
}

Texts WrittenFile::Each(SdaiString entity, SdaiString attribute) const {
  Texts texts;
  for (const SdaiAppInstance* instance : All(entity)) {
    texts.push_back(instance->GetAttr(attribute).Text());
  }
  return texts;
}

Texts WrittenFile::References() const {
  Texts references = Each("APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT", "ASSIGNED_ID");
  // Formats and references are paired by their order in the file. The first "data format" belongs
  // to the first identifier, giving for instance "bolt.stp as STEP AP214". A format too many makes
  // at() throw, and a reference without a format keeps its bare name.
  size_t next = 0;
  for (const SdaiAppInstance* item : All("DESCRIPTIVE_REPRESENTATION_ITEM")) {
    if (item->GetAttr("NAME").Text() != "data format") continue;
    references.at(next++) += " as " + item->GetAttr("DESCRIPTION").Text();
  }
  return references;
}

HRESULT ExportTest::Export(const VRNDocument_var& document, const std::string& name) {
  if (name.ends_with('Z')) VRNStepTools::ActiveSTEPCompress();
  // Compression is a global switch, so it is turned off on every way out, also when the test
  // itself had turned it on.
  const ScopeExit uncompressed(VRNStepTools::UnActiveSTEPCompress);
  const VRNStepOptions options;
  const VRNReport report(Direction::kExport, "");
  const auto task = New<VRNAsmToStepMonitor>();
  // An empty name is handed on as it is. Joined to the folder it would become a path, and the case
  // of no target could not be tested.
  task->Initialize(document, name.empty() ? "" : folder / name);
  return task->PerformDXTask();
}

std::string ExportTest::DataOf(const std::string& name) const {
  const std::string text = ReadWholeFile(folder / name);
  // A text without a DATA section makes find() return npos and substr() throw, so two broken files
  // cannot compare as equal.
  return text.substr(text.find("\nDATA;"));
}

void ExportTest::ExpectConformance(const Scratch& where) const {
  const std::string long_form = LongFormOf(writing.schema);
  // Without the published schema nothing is checked and the test goes on. Compressed files are
  // passed over too, since ".stpZ" does not end in ".stp".
  if (long_form.empty()) return;
  Texts paths;
  for (const std::string& file : where.Files()) {
    if (file.ends_with(".stp")) paths.push_back(where / file);
  }
  EXPECT_EQ(Part21Findings(paths, long_form), "");
}

}  // namespace pelorin
