// The reader and the writer against other systems' files and the published long forms.
#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "host/base/files.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/store.h"
#include "support/exchange_text.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using Kind = SdaiPrimitiveH::Kind;
using testing::IsEmpty;

// Without the file's name and their counts, so that two files' findings compare.
std::set<std::string> FindingKinds(const std::string& path, StepEdition edition) {
  // The extended edition is judged by the long form of kAp203.
  if (edition == StepEdition::kAp203Extended) edition = StepEdition::kAp203;
  const std::string findings = Part21Findings(path, LongFormOf(edition));
  const std::string prefix = Concat(path, ": ");
  std::set<std::string> kinds;
  for (std::string_view line : Split(findings, "\n")) {
    if (line.empty() || line.ends_with("kinds of finding")) continue;
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
    // Cuts at the last " (", where the count begins. A line without one is kept whole, because
    // rfind then gives npos and substr takes everything.
    kinds.emplace(line.substr(0, line.rfind(" (")));
  }
  return kinds;
}

// Instances are compared by number, as the two values belong to different models and their
// addresses must differ. Not following them also keeps the recursion from running round a cycle of
// references. Aggregates are compared member by member, to any depth.
bool Same(SdaiPrimitiveH a, SdaiPrimitiveH b) {
  if (a.GetKind() != b.GetKind()) return false;
  if (a.AsInstance()) return a.AsInstance()->GetInstanceId() == b.AsInstance()->GetInstanceId();
  return a.AsReal() == b.AsReal() && a.AsString() == b.AsString() &&
         a.AsEnumeration() == b.AsEnumeration() && a.AsLogical() == b.AsLogical() &&
         a.SelectTypeName() == b.SelectTypeName() &&
         std::ranges::equal(SdaiStore::Within(a), SdaiStore::Within(b), Same);
}

// The dot before the name keeps a longer name with the same ending from matching. Neither the
// instance nor the entity is compared, so one warning excuses the attribute of that name
// throughout the file.
bool WasWarnedOf(const ReadFile& file, const SdaiAttr* attribute) {
  return attribute && std::ranges::any_of(file.result.warnings, [&](const Part21Warning& warning) {
           return warning.subject.ends_with(Concat('.', attribute->name));
         });
}

// Instances are paired by their position, so a change of order fails as well as a change of
// number. A failed ASSERT leaves this function but not its caller, which goes on to the findings.
void ExpectSameInstances(const ReadFile& original, const ReadFile& again) {
  ASSERT_EQ(original.model->InstanceCount(), again.model->InstanceCount());
  for (const SdaiAppInstance* a : original.model->Instances()) {
    const SdaiAppInstance* b = again.model->Instances()[a->Index()];
    ASSERT_EQ(a->GetInstanceId(), b->GetInstanceId());
    ASSERT_EQ(a->GetInstanceTypeName(), b->GetInstanceTypeName());
    for (size_t i = 0; i < a->Values().size(); ++i) {
      // A value that the reader warned of may have been dropped or altered in reading, so it need
      // not come back the same.
      ASSERT_TRUE(Same(a->Values()[i], b->Values()[i]) ||
                  WasWarnedOf(original, a->Entity().Attributes()[i]))
          << a->GetInstanceLabel() << ", position " << i;
    }
  }
}

// The "#12=" in the text.
size_t CountDefinitions(const std::string& text) {
  size_t count = 0;
  // From each "=" it steps back over digits and blanks and counts where that ends at "#". So "#12
  // =" counts, and "a=" in a string does not.
  for (size_t at = text.find('='); at != text.npos; at = text.find('=', at + 1))
    count += text[text.find_last_not_of(" 0123456789", at - 1)] == '#';
  return count;
}

TEST(Corpus, EveryFileIsWrittenBackWithItsValuesAndNoNewFinding) {
  REQUIRE_TEST_DATA();
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestData("corpus"))) {
    const std::string path = entry.path();
    if (!HasExtension(path, "stp")) continue;
    SCOPED_TRACE(path);
    ++files;
    const ReadFile original(path);
    // The count comes from the raw text and not from the reader, so an instance that the reader
    // lost without a word shows here.
    EXPECT_EQ(original.model->InstanceCount(), CountDefinitions(ReadWholeFile(path)));

    const Scratch scratch;
    const std::string copy = scratch / "copy.stp";
    WritePart21(*original.model, copy, original.edition, original.result.header);
    ExpectSameInstances(original, ReadFile(copy));
    // The copy may have fewer kinds of finding than the original, but none of its own. The
    // original is checked only if the copy has findings at all.
    if (const auto findings = FindingKinds(copy, original.edition); !findings.empty()) {
      EXPECT_THAT(findings, testing::IsSubsetOf(FindingKinds(path, original.edition)));
    }
  }
  // Without this an empty corpus would pass.
  EXPECT_GT(files, 0);
}

class PublishedEdition : public testing::TestWithParam<StepEdition> {};

// Instances without values leave the checker only their shape to judge.
TEST_P(PublishedEdition, EveryEntityHasItsParameterCountAndItsAsterisks) {
  REQUIRE_TEST_DATA();
  SdaiModel model("all", InfoOf(GetParam()).dictionary);
  for (const SdaiEntityDeclaration& entity : model.Underlying_schema()->Entities())
    Make(model, entity.name);
  const Scratch scratch;
  WritePart21(model, scratch / "all.stp", GetParam());

  std::set<std::string> findings = FindingKinds(scratch / "all.stp", GetParam());
  // A finding that must be there, since the LINE was made without values. It shows that the
  // checker ran and its lines were understood; otherwise an empty set would pass below.
  ASSERT_TRUE(findings.contains("LINE.PNT is required"));
  // Missing values are expected here, and so are entities that the long form lacks. What is left
  // would be a wrong parameter count or a misplaced asterisk.
  std::erase_if(findings, [](const std::string& finding) {
    return finding.ends_with("is required") || finding.ends_with("is not in the schema");
  });
  EXPECT_THAT(findings, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(, PublishedEdition,
                         testing::Values(StepEdition::kAp203, StepEdition::kAp203Extended,
                                         StepEdition::kAp203e2, StepEdition::kAp214,
                                         StepEdition::kAp214e3, StepEdition::kAp242,
                                         StepEdition::kAp242e2),
                         [](const auto& test) {
                           // GoogleTest takes only letters, digits and underscores in the name of
                           // a parameter.
                           return ReplaceAll(InfoOf(test.param).key, "-", "_");
                         });

}  // namespace
}  // namespace pelorin
