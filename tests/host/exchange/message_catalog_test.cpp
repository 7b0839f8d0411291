#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/exchange/messages.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

struct UsedKey {
  std::string key;
  std::string file;
};

// Every message key that a source file names: a catalog-prefixed literal anywhere, or the literal
// that a message call starts with. The catalog's own sections are left out, or every key would
// be found in them.
std::vector<UsedKey> KeysNamedInTheSources() {
  static const std::regex kPrefixed(R"re("(VRN\w*(?:Msg|Box)\.[\w.]*\w)")re");
  static const std::regex kCalled(R"re(PutMsg\(\s*"([^"]+)")re");
  const std::filesystem::path sources = SourceFile("src");
  std::vector<UsedKey> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    if (path.parent_path().filename() == "catalog") continue;
    std::ifstream stream(path);
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    for (const std::regex* pattern : {&kPrefixed, &kCalled}) {
      for (std::sregex_iterator match(text.begin(), text.end(), *pattern), end; match != end;
           ++match) {
        keys.push_back({(*match)[1].str(), path.lexically_relative(sources).string()});
      }
    }
  }
  return keys;
}

// A key's catalog is the part before its first dot; a key without one is of the STEP catalog.
std::string_view CatalogOf(std::string_view key) {
  const auto dot = key.find('.');
  return dot == std::string_view::npos ? kStepCatalog : key.substr(0, dot);
}

TEST(MessageCatalog, EveryKeyTheSourcesNameHasEnglishText) {
  const std::vector<UsedKey> keys = KeysNamedInTheSources();
  ASSERT_GT(keys.size(), 50U) << "the scan found too few keys to be reading the sources";
  // More parameters than any text uses, so that each placeholder is filled.
  VRNListValVRNUnicodeString parameters;
  for (int i = 0; i < 9; ++i) parameters.push_back(Concat("p", i));
  std::set<std::string> checked;
  for (const UsedKey& used : keys) {
    if (used.key == kStepCatalog || !checked.insert(used.key).second) continue;
    SCOPED_TRACE(used.key + " in " + used.file);
    Message message;
    ASSERT_NO_THROW(message =
                        VRNMsgCatalog::BuildMessage(used.key, parameters, CatalogOf(used.key)));
    EXPECT_FALSE(std::string_view(message.text).empty());
    EXPECT_NE(std::string_view(message.text), used.key) << "the text is only the key";
  }
}

TEST(MessageCatalog, AKeyTheCatalogLacksIsAnError) {
  EXPECT_THROW(VRNMsgCatalog::BuildMessage("VRNStepMsg.Imp.NoSuchMessage"), VRNError);
}

}  // namespace
}  // namespace pelorin
