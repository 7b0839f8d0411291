// Documents to save as AP242 XML, and the means to look at what was written.
#pragma once

#include <gmock/gmock.h>

#include "host/document/document.h"
#include "host/exchange/journal.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {

using Texts = std::vector<std::string>;

// A box with a corner at the origin.
VRNDocument_var NewPart(const std::string& part_number, double size = 10);
VRNDocument_var NewAssembly(const std::string& part_number);
VRNProduct& Place(VRNProduct& parent, VRNProduct& child, Occurrence occurrence = {});
// A quarter turn about z, then the shift.
VRNMathTransformation Turned(const VRNMathVector& then_by);

// top: bolt twice under one name, the second turned, and the inner component sub of a nut.
VRNDocument_var BoltsAndSub();
// Its facts as they come back: occurrences of one product have distinct ids in AP242 XML.
Texts FactsOfBoltsAndSubRead(VRNDocument& written);

// What xmllint finds of the expression: `count(//Part)`, `string(//Occurrence[1]/Id/@id)`.
std::string XPath(const std::string& file, const std::string& expression);

// One line for each fact that a conversion must keep: products, names, occurrences, placements,
// colours and layers of the parts. A shared product is described once.
Texts FactsOf(VRNDocument& document);

class XmlExportTest : public ::testing::Test {
 protected:
  XmlExportTest() { writing.assembly_mode = AssemblyMode::kFilePerPart; }

  // Saves as the host's save command does.
  HRESULT Save(VRNDocument& document, const std::string& name = "top.stpx");
  VRNDocument_var Reopen(const std::string& name = "top.stpx") const;
  Texts Said(std::string_view key) const {
    return MessageTexts(journal, Concat("VRNStepMsg.Exp.", key));
  }

  TestSettings settings;
  ExportSettings& writing = settings.step.writing;
  Journal journal;
  Scratch folder;
};

}  // namespace pelorin
