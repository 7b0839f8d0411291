/*
 * Saves a product that holds shared and differing parts to a scratch folder, loads it again and
 * compares the two, both through the file names left on disk and through the loaded product tree.
 * The assemblies come from one builder whose version argument decides whether two saves hold equal
 * parts. The last test works on bytes instead: it encodes stored products directly, so that it can
 * write files that saving a document would not give, and expects each to be refused with its own
 * reason.
 */
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/document/native/file_format.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

VRNDocument_var Named(std::string_view type, const std::string& part_number) {
  VRNDocument_var document = VRNDocumentServices::New(type);
  document->RootProduct().Properties().part_number = part_number;
  return document;
}

// Top holds the inner component Pair twice; Pair holds two different parts, both numbered
// "../bolt".
VRNDocument_var Assembly(const std::string& version) {
  VRNDocument_var top = Named(kProductType, "Top");
  const auto pair = New<VRNProduct>(*top, "Pair");
  // The two bolts differ only in their "length" property, so they clash in file name but must not
  // be merged: the second is saved as "___bolt_1.VRNPart".
  for (const char* name : {"short", "long"}) {
    const VRNDocument_var bolt = Named(kPartType, "../bolt");
    bolt->RootProduct().Properties().version = version;
    bolt->content.user_properties = {{.name = "length", .value = name}};
    pair->AddInstance(&bolt->RootProduct(), {.name = name});
  }
  top->RootProduct().AddInstance(pair.get(), {.name = "left"});
  top->RootProduct().AddInstance(
      pair.get(), {.placement = {{}, {1, 2, 3}}, .colour = Colour{1, 0, 0}, .shown = false});
  return top;
}

TEST(NativeFiles, KeepSharingOccurrencesAndAttributesWhenTheFolderIsMoved) {
  const Scratch folder;
  VRNCreateDirectory(folder / "a");
  VRNDocumentServices::SaveAs(*Assembly("A"), folder / "a/top.VRNProduct");
  // The move comes after saving, so a reference kept as a path through "a" would no longer find
  // its part.
  std::rename((folder / "a").c_str(), (folder / "b").c_str());
  EXPECT_THAT(folder.Files(),
              ElementsAre("b/___bolt.VRNPart", "b/___bolt_1.VRNPart", "b/top.VRNProduct"));

  const VRNDocument_var top = VRNDocumentServices::OpenDocument(folder / "b/top.VRNProduct");
  const auto pairs = top->RootProduct().GetChildren();
  ASSERT_EQ(pairs.size(), 2U);
  // Pair has no file of its own, yet both of its uses must still lead to one product object after
  // loading, not to two equal copies.
  EXPECT_EQ(pairs[0]->GetReferenceProduct(), pairs[1]->GetReferenceProduct());
  EXPECT_FALSE(pairs[0]->GetReferenceProduct()->IsRoot());
  const Occurrence& right = pairs[1]->GetOccurrence();
  EXPECT_EQ(right.placement.GetVector(), VRNMathVector({1, 2, 3}));
  EXPECT_EQ(right.colour, Colour({1, 0, 0}));
  EXPECT_FALSE(right.shown);
  EXPECT_EQ(pairs[0]->GetChildren()[1]->GetShapeDocument()->content.user_properties[0].value,
            "long");
}

TEST(NativeFiles, ShareAnEqualPartButNeverReplaceAnotherOne) {
  const Scratch folder;
  VRNDocumentServices::SaveAs(*Assembly("A"), folder / "first.VRNProduct");
  VRNDocumentServices::SaveAs(*Assembly("A"), folder / "same.VRNProduct");
  // The first save writes three files, two bolts and the top; the second adds only its own top,
  // since its bolts equal those already there.
  EXPECT_EQ(folder.Files().size(), 4U);
  VRNDocumentServices::SaveAs(*Assembly("B"), folder / "other.VRNProduct");
  for (const auto& [file, version] : {std::pair("first", "A"), std::pair("other", "B")}) {
    const auto top = VRNDocumentServices::OpenDocument(folder / Concat(file, ".VRNProduct"));
    EXPECT_EQ(top->RootProduct().GetChildren()[0]->GetChildren()[0]->Properties().version, version);
  }
}

TEST(NativeFiles, AMissingPartLeavesItsInstanceUnresolved) {
  const Scratch folder;
  VRNDocumentServices::SaveAs(*Assembly("A"), folder / "top.VRNProduct");
  // This file holds the "short" bolt, the first child of Pair, so only bolts[0] loses its
  // reference.
  VRNDeleteFile(folder / "___bolt.VRNPart");
  const VRNDocument_var top = VRNDocumentServices::OpenDocument(folder / "top.VRNProduct");
  EXPECT_THAT(top->missing_files, ElementsAre(folder / "___bolt.VRNPart"));
  const auto bolts = top->RootProduct().GetChildren()[0]->GetChildren();
  EXPECT_FALSE(bolts[0]->GetReferenceProduct());
  EXPECT_TRUE(bolts[1]->GetReferenceProduct());
}

TEST(NativeFiles, AreCheckedOnLoad) {
  const auto file = [](std::vector<StoredProduct> products) {
    return EncodeNativeFile({VRNString(kProductType), std::move(products)});
  };
  const std::string sound = file({{}});
  std::string newer = sound;
  ++newer[8];
  std::vector<StoredProduct> chain(1);
  // Product i + 1 holds product i, which makes kMaxAssemblyDepth + 1 links, just past the limit.
  for (std::uint32_t i = 0; i <= kMaxAssemblyDepth; ++i) chain.push_back({.children = {{i}}});

  const Scratch folder;
  for (const auto& [bytes, reason] : std::vector<std::pair<std::string, std::string>>{
           {"ISO-10303-21;\nHEADER;", "not a native"},
           {newer, "format version"},
           {sound.substr(0, sound.size() - 1), "cut short"},
           {SealNativeFile("\xff\xff\xff\xff\x7f"), "malformed"},
           {file({{.children = {{0U}}}}), "malformed"},
           {file({{.children = {{"x.VRNProduct"}}}}), "contains itself"},
           {file(chain), "nested more than"},
           {EncodeNativeFile({VRNString(kPartType), {{}}}), "another type"},
       }) {
    // The name matters: one case lists "x.VRNProduct" as its child, which is a cycle only under
    // this file name.
    const std::string path = folder.Write("x.VRNProduct", bytes);
    EXPECT_THAT([&] { VRNDocumentServices::OpenDocument(path); },
                ThrowsMessage<VRNError>(HasSubstr(reason)));
  }
}

}  // namespace
}  // namespace pelorin
