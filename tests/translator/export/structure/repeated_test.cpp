// Many conversions in one process, as a host that stays up makes them.
#include <malloc.h>

#include "export_fixture.h"
#include "host/base/files.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr char kPart[] = "nut_ap203.stp";

HRESULT Convert(const std::string& from, const std::string& to) {
  const VRNDocument_var document = OpenFile(from);
  return document ? SaveDocument(*document, to) : E_FAIL;
}

TEST_F(ExportTest, AHundredConversionsKeepNoMemory) {
  REQUIRE_TEST_DATA();
  // The first restores the dictionary, which stays for the others.
  ASSERT_EQ(Convert(Corpus(kPart), folder / "out.stp"), S_OK);
  const size_t before = mallinfo2().uordblks;
  for (int conversion = 0; conversion < 100; ++conversion)
    ASSERT_EQ(Convert(Corpus(kPart), folder / "out.stp"), S_OK);
  // Far less than one model of the file, more than the allocator keeps in its caches. The
  // sanitizers' allocator reports nothing here; their leak check at exit stands in for this.
  constexpr size_t kSlack = 1 << 20;
  EXPECT_LT(mallinfo2().uordblks, before + kSlack);
}

TEST_F(ExportTest, AFailedConversionChangesNothingInTheNext) {
  REQUIRE_TEST_DATA();
  ASSERT_EQ(Convert(Corpus(kPart), folder / "first.stp"), S_OK);

  const std::string text = ReadWholeFile(Corpus(kPart));
  EXPECT_EQ(
      Convert(folder.Write("cut.stp", text.substr(0, text.size() / 2)), folder / "cut_out.stp"),
      E_FAIL);
  EXPECT_EQ(Convert(Corpus(kPart), folder / "no/such/folder/out.stp"), E_FAIL);

  ASSERT_EQ(Convert(Corpus(kPart), folder / "second.stp"), S_OK);
  EXPECT_EQ(DataOf("second.stp"), DataOf("first.stp"));
}

}  // namespace
}  // namespace pelorin
