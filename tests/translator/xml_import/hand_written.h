// The hand-written AP242 XML assembly of the corpus, with its part file in a folder of the test's.
#pragma once

#include <gtest/gtest.h>

#include "host/base/files.h"
#include "support/test_files.h"

namespace pelorin {

class HandWrittenXml : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DATA();
    top = ReadWholeFile(Corpus("xml_assembly/top.stpx"));
    folder.Write("block.stp", ReadWholeFile(Corpus("xml_assembly/block.stp")));
  }

  // The assembly with one change.
  std::string Changed(std::string_view from, std::string_view to) const {
    EXPECT_NE(top.find(from), std::string::npos) << from;
    return ReplaceAll(top, from, to);
  }

  std::string top;
  Scratch folder;
};

}  // namespace pelorin
