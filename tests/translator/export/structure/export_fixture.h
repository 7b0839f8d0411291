// Small documents to export, and the means to look at what was written.
#pragma once

#include <gmock/gmock.h>

#include <memory>

#include "host/document/exact_part.h"
#include "host/exchange/journal.h"
#include "host/sdai/sdai.h"
#include "host/step/commands.h"
#include "support/journal_texts.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {

using Texts = std::vector<std::string>;

// A box of 10 x 20 x 30 mm with a corner at the origin.
constexpr double kBoxVolume = 6000;
constexpr VRNMathPoint kBoxCentre{5, 10, 15};
std::shared_ptr<ExactPart> Box();

VRNDocument_var NewDocument(std::string_view type, const std::string& part_number,
                            const std::string& storage_name);
// Named "/parts/<part number>.VRNPart" unless another name is given.
VRNDocument_var NewPart(const std::string& part_number, std::string storage_name = "");
VRNDocument_var NewAssembly(const std::string& part_number);

VRNProduct& Place(VRNProduct& parent, const VRNDocument_var& child, Occurrence occurrence = {});
// An inner component that has the document as its shape, placed once.
void PlaceShape(VRNDocument& assembly, const std::string& part_number, VRNDocument_var shape);
VRNMathTransformation Shifted(const VRNMathVector& by);
// A quarter turn about z, then the shift.
VRNMathTransformation Turned(const VRNMathVector& then_by);

// rig: the inner component "pair" of two bolts, twice, the second time turned.
VRNDocument_var TwoPairsOfBolts();

// A written file, read into a model.
class WrittenFile {
 public:
  explicit WrittenFile(const std::string& path);

  std::vector<SdaiAppInstance*> All(SdaiString entity) const;
  size_t Count(SdaiString entity) const { return All(entity).size(); }
  // That attribute of each instance, in file order.
  Texts Each(SdaiString entity, SdaiString attribute) const;
  Texts ProductIds() const { return Each("PRODUCT", "ID"); }
  // "<file> as <format>" for each external reference.
  Texts References() const;

 private:
  std::unique_ptr<SdaiModel> model_;
};

class ExportTest : public ::testing::Test {
 protected:
  // Runs the task alone, as a host command would, on a file of the test's folder.
  HRESULT Export(const VRNDocument_var& document, const std::string& name = "out.stp");
  WrittenFile Read(const std::string& name = "out.stp") const { return WrittenFile(folder / name); }
  VRNDocument_var Reopen(const std::string& name = "out.stp") const {
    return OpenFile(folder / name);
  }
  // The text of a file without its header, which has the time in it.
  std::string DataOf(const std::string& name) const;
  // The texts of the export's messages with that key.
  Texts Said(std::string_view key) const {
    return MessageTexts(journal, Concat("VRNStepMsg.Exp.", key));
  }
  // Checks each STEP file of the folder against the published schema, if that is at hand.
  void ExpectConformance() const { ExpectConformance(folder); }
  void ExpectConformance(const Scratch& where) const;

  TestSettings settings;
  ExportSettings& writing = settings.step.writing;
  Journal journal;
  Scratch folder;
};

MATCHER_P(IsNear, point, "") { return Distance(arg, point) < 1e-6; }

}  // namespace pelorin
