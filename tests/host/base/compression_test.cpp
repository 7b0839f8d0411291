/*
 * Checks packing and unpacking against the gzip program and a hand-made archive. Compressed text
 * passes between gzip and the host's code in both directions, and input that is cut short, over
 * the limit or not compressed must raise VRNError. Archive entries are extracted into a temporary
 * folder apart from the one that holds the archive, so that a file written astray into the latter
 * shows up there.
 */
#include "host/base/compression.h"

#include <gmock/gmock.h>

#include "support/programs.h"
#include "support/test_files.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

std::string Unpacked(const std::string& path, std::uint64_t limit = kDefaultUnpackLimit) {
  return ReadWholeFile(UnpackedFile(path, "stp", limit).Path());
}

TEST(Compression, GzipAndWeReadEachOther) {
  const Scratch folder;
  std::string text;
  for (int line = 0; line < 200'000; ++line) text += Concat('#', line * 7919 % 100'003, ";\n");
  VRNSysCompressFile(folder.Write("a", text), folder / "ours.gz", 5);
  EXPECT_EQ(RunProgram({"gzip", "-dc", folder / "ours.gz"}).out, text);

  const std::string theirs = RunProgram({"gzip", "-c", folder / "a"}).out;
  // Two gzip streams in a row are one valid file, which must give the text twice over and not stop
  // after the first.
  EXPECT_EQ(Unpacked(folder.Write("twice", theirs + theirs)), text + text);
  EXPECT_THAT([&] { Unpacked(folder.Write("cut", theirs.substr(0, theirs.size() / 2))); },
              ThrowsMessage<VRNError>(HasSubstr("cut short")));
  EXPECT_THAT([&] { Unpacked(folder / "ours.gz", 1000); },
              ThrowsMessage<VRNError>(HasSubstr("limit")));
  EXPECT_THROW(Unpacked(folder / "a"), VRNError);
}

TEST(Compression, AnArchiveWritesNothingOutsideItsFolder) {
  const Scratch outside;
  WriteZip(outside / "a.zip", {{"../x", "1"},
                               {outside / "absolute", "2"},
                               {"sub\\..\\..\\y", "3"},
                               {"link", outside.Path(), true},
                               {"link/through", "4"}});
  const TemporaryDirectory folder;
  const ExtractedFiles files = ExtractFilesFromArchive(outside / "a.zip", folder, 1 << 20);
  // The link is refused as well, so link/through lands in a plain folder of that name.
  EXPECT_THAT(files.paths, ElementsAre(folder.PathOf("link/through")));
  EXPECT_EQ(files.refused.size(), 4U);
  EXPECT_THAT(outside.Files(), ElementsAre("a.zip"));
}

}  // namespace
}  // namespace pelorin
