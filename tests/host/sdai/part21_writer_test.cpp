/*
 * Builds small models in memory, writes them as Part 21 files and compares the raw text, or what
 * reading it back gives, with expected values. The fixture hands each test a new AP214 model and
 * its own scratch folder, so instance numbers start again at #1. Tests that need another schema
 * build their own model, and repeated writes go over the same a.stp.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "host/base/files.h"
#include "support/exchange_text.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;
using enum StepEdition;

class Part21Writer : public testing::Test {
 protected:
  SdaiModel model_{"test", InfoOf(kAp214).dictionary};
  const Scratch scratch_;
};

TEST_F(Part21Writer, HeaderIsCompleteAndNamesThePublishedSchema) {
  const SdaiModel model("test", InfoOf(kAp242e2).dictionary);
  WritePart21(model, scratch_ / "a.stp", kAp242e2,
              {{"one", "two"}, "Bob's", "2020-01-02T03:04:05", "me", "us", "pre", "sys", "boss"});
  EXPECT_EQ(ReadWholeFile(scratch_ / "a.stp"),
            "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('one','two'),'2;1');\n"
            "FILE_NAME('Bob''s','2020-01-02T03:04:05',('me'),('us'),'pre','sys','boss');\n"
            "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF "
            "{ 1 0 10303 442 3 1 4 }'));\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n");
}

TEST_F(Part21Writer, EveryEditionIsRecognisedAsItself) {
  for (const StepEditionInfo& info : StepEditions()) {
    WritePart21(SdaiModel("test", info.dictionary), scratch_ / "a.stp", info.edition);
    // AP203 is the exception: its file is recognised as kAp203Extended.
    EXPECT_EQ(ReadPart21Edition(scratch_ / "a.stp"),
              info.edition == kAp203 ? kAp203Extended : info.edition);
  }
}

TEST_F(Part21Writer, StringsUseOnlyPrintableAscii) {
  Make(model_, "POINT").Set("NAME", "it's\\ éα😀\n.");
  // Quote and backslash are doubled. U+00E9 and U+03B1 share one run of four digits each, U+1F600
  // needs the eight-digit form, and the line feed becomes 000A.
  EXPECT_EQ(WrittenData(model_, kAp214),
            R"(#1=POINT('it''s\\ \X2\00E903B1\X0\\X4\0001F600\X0\\X2\000A\X0\.');)");
}

TEST_F(Part21Writer, RealsAreShortestAndReadBackExactly) {
  const SdaiBuilder direction = Make(model_, "DIRECTION");
  direction.Set("DIRECTION_RATIOS", {0., -0., 100., 0.1, 1e-7, -1.5e300, 5e-324});
  EXPECT_EQ(WrittenData(model_, kAp214),
            "#1=DIRECTION('',(0.,-0.,100.,0.1,1.E-07,-1.5E+300,5.E-324));");

  // Random bit patterns reach very large and very small exponents alike, and the generator's
  // default seed gives the same values in each run.
  std::vector<double> reals = {5e-324, std::numeric_limits<double>::lowest()};
  for (std::mt19937_64 bits; reals.size() < 20'000;)
    if (const auto real = std::bit_cast<double>(bits()); std::isfinite(real)) reals.push_back(real);
  direction.Set("DIRECTION_RATIOS", reals);
  WritePart21(model_, scratch_ / "a.stp", kAp214);
  EXPECT_EQ(ReadFile(scratch_ / "a.stp")[1].GetAttr("DIRECTION_RATIOS").AsAggregate().Reals(),
            reals);
}

TEST_F(Part21Writer, ThirdEditionOfAp214DerivesTheDimensionsOfAnInch) {
  Make(model_, "CONVERSION_BASED_UNIT+LENGTH_UNIT")
      .Set("NAME", "INCH")
      .Set("DIMENSIONS", Make(model_, "DIMENSIONAL_EXPONENTS"));
  // #2 is the exponents instance; the third edition puts an asterisk in its place although the
  // attribute was set.
  EXPECT_THAT(WrittenData(model_, kAp214), HasSubstr("LENGTH_UNIT()NAMED_UNIT(#2));"));
  EXPECT_THAT(WrittenData(model_, kAp214e3), HasSubstr("LENGTH_UNIT()NAMED_UNIT(*));"));
}

TEST_F(Part21Writer, FailureLeavesAnExistingFileAsItWas) {
  const std::string path = scratch_.Write("a.stp", "old");
  EXPECT_THROW(WritePart21(model_, path, kAp214, {}, [](double) { return false; }),
               Part21Interrupted);
  // This path runs through a.stp, which is a file and no folder, so nothing can be created there.
  EXPECT_THAT([&] { WritePart21(model_, path + "/b.stp", kAp214); },
              ThrowsMessage<VRNError>(HasSubstr("b.stp")));

  // The long direction precedes the circle, so the bad number turns up behind plenty of good data.
  Make(model_, "DIRECTION").Set("DIRECTION_RATIOS", std::vector(200'000, 1.));
  Make(model_, "CIRCLE").Set("RADIUS", -std::numeric_limits<double>::quiet_NaN());
  EXPECT_THAT([&] { WritePart21(model_, path, kAp214); },
              ThrowsMessage<VRNError>(HasSubstr("a number of CIRCLE is infinite or undefined")));
  EXPECT_EQ(ReadWholeFile(path), "old");
  // Rules out a leftover file beside the old one.
  EXPECT_THAT(scratch_.Files(), ElementsAre("a.stp"));
}

}  // namespace
}  // namespace pelorin
