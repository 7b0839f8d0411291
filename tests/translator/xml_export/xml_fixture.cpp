/*
 * Builds small product structures in memory and reads back what saving made of them. NewPart and
 * NewAssembly make documents whose path, part number and name all come from one string, and Place
 * joins them into a tree, as BoltsAndSub does. The fixture's Save and Reopen work in the scratch
 * folder of the test, while XPath and FactsOf turn a file or a document into text that a test can
 * compare.
 */
#include "xml_fixture.h"

#include "host/document/exact_part.h"
#include "host/step/commands.h"
#include "support/document_facts.h"
#include "support/programs.h"
#include "support/sketch.h"

namespace pelorin {

VRNDocument_var NewPart(const std::string& part_number, double size) {
  VRNDocument_var part = VRNDocumentServices::New(kPartType);
  part->Rename("/parts/" + part_number + ".VRNPart");
  part->RootProduct().Properties().part_number = part_number;
  part->RootProduct().Properties().name = part_number;
  geometry::Sketch sketch;
  sketch.AddRoot(geometry::Solid{{sketch.AddBox({0, 0, 0}, {size, size, size})}});
  auto exact = std::make_shared<ExactPart>();
  // The shape is moved out last, once the box and its root are in it; the sketch is spent
  // afterwards.
  exact->shape = std::move(sketch.shape);
  part->content.exact = std::move(exact);
  return part;
}

VRNDocument_var NewAssembly(const std::string& part_number) {
  VRNDocument_var assembly = VRNDocumentServices::New(kProductType);
  assembly->Rename("/assemblies/" + part_number + ".VRNProduct");
  assembly->RootProduct().Properties().part_number = part_number;
  assembly->RootProduct().Properties().name = part_number;
  return assembly;
}

VRNProduct& Place(VRNProduct& parent, VRNProduct& child, Occurrence occurrence) {
  return parent.AddInstance(&child, std::move(occurrence));
}

VRNMathTransformation Turned(const VRNMathVector& then_by) {
  return {VRNMath3x3Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), then_by};
}

VRNDocument_var BoltsAndSub() {
  const VRNDocument_var bolt = NewPart("bolt");
  const VRNDocument_var nut = NewPart("nut", 5);
  VRNDocument_var top = NewAssembly("top");
  VRNProduct& root = top->RootProduct();
  Place(root, bolt->RootProduct(), {.name = "b"});
  Place(root, bolt->RootProduct(), {.name = "b", .placement = Turned({100, 0, 0})});
  // sub is created inside the document of top, so unlike bolt and nut it has no document of its
  // own.
  const auto sub = New<VRNProduct>(*top, "sub");
  sub->Properties().name = "sub";
  Place(*sub, nut->RootProduct(), {.name = "n", .placement = {{}, {0, 0, 20}}});
  Place(root, *sub, {.name = "s"});
  return top;
}

Texts FactsOfBoltsAndSubRead(VRNDocument& written) {
  Texts facts = FactsOf(written);
  for (std::string& fact : facts) {
    // The 11 characters replaced are exactly the "top 2: b of" just tested for; the rest of the
    // line stays.
    if (fact.starts_with("top 2: b of")) fact.replace(0, 11, "top 2: b_1 of");
  }
  // Sorting has to follow the change, because '_' sorts after a blank and the changed line may
  // move.
  std::ranges::sort(facts);
  return facts;
}

std::string XPath(const std::string& file, const std::string& expression) {
  // The option --nonet keeps xmllint from fetching anything over the network.
  const ProgramResult result = RunProgram({"xmllint", "--nonet", "--xpath", expression, file});
  std::string text = result.out;
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

Texts FactsOf(VRNDocument& document) {
  return DocumentFacts(document, {.occurrence_colours = false, .placements = true});
}

HRESULT XmlExportTest::Save(VRNDocument& document, const std::string& name) {
  return SaveDocument(document, folder / name);
}

VRNDocument_var XmlExportTest::Reopen(const std::string& name) const {
  return OpenFile(folder / name);
}

}  // namespace pelorin
