/*
 * Restores a schema from two lists of text records and checks when that happens, what a model then
 * accepts and how a bad record is reported. Tables holds a tiny valid schema, which the tests
 * restore as it is or with one record appended. The dictionary repository is one shared object, so
 * both tests end by checking that TINY has not stayed behind in it.
 */
#include <gmock/gmock.h>

#include "host/sdai/dictionary_repository.h"
#include "support/exchange_text.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Records are numbered from 1 by their place among the declarations: #2 is SHAPE, #3 ANGLES, #4
// its array type and #5 BOX. Inserting one before the end shifts the numbers that the properties
// use.
struct Tables {
  std::vector<const char*> declarations = {
      "Schema(TINY)",
      "Entity(SHAPE,ABSTRACT,SIMPLE,INDEPENDENT)",
      "ExplicitAttr(ANGLES)",
      "ArrayType(RealType(8),0,1,DUPL,REQ)",
      "Entity(BOX,INSTANTIABLE,SIMPLE,INDEPENDENT)",
  };
  std::vector<const char*> properties = {
      "#3.ExplAttrInfos(#4,REQ)",
      "#2.Attributes(#3)",
      "#5.Supertypes(#2)",
  };

  void Restore() const {
    VRNSdaiSchemaRestore::Restore(*SdaiDictionaryRepo::TheOne(), std::ssize(declarations),
                                  declarations.data(), std::ssize(properties), properties.data(), 1,
                                  417);
  }
};

TEST(Restore, HappensOnFirstUseOnlyAndLastsAsLongAsTheRegistration) {
  // Static, so that the lambda can count without a capture; the reset below keeps repeated runs in
  // one process right.
  static int loads;
  loads = 0;
  {
    const auto load = [] {
      ++loads;
      Tables().Restore();
    };
    const VRNSdaiSchemaDecl registration(SdaiDictionaryRepo::AddPtr(load, "TINY"));
    EXPECT_EQ(loads, 0);
    const SdaiModel first("first", "TINY");
    SdaiModel second("second", "TINY");
    EXPECT_EQ(loads, 1);

    Make(second, "BOX").Set("ANGLES", {1, 2, 3});  // one more than its bounds allow
    EXPECT_EQ(WrittenData(second), "#1=BOX((1.,2.,3.));");
  }
  EXPECT_EQ(SdaiDictionaryRepo::TheOne()->Find("TINY"), nullptr);
}

TEST(Restore, MalformedRecordIsQuotedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"Entity", "TINY: declaration record 6, \"Entity\", has no argument list"},
      {"Bag(X)", "is of no known kind"},
      {"Schema(AGAIN)", "the schema comes first"},
      {"Entity(BOX,INSTANTIABLE,SIMPLE,INDEPENDENT)", "for the second time"},
      {"DefinedType(LOOP,#6)", "names #6, which is not declared before it"},
      {"SelectType(#2,#3)", "names #3, which is of the wrong kind"},
      {"SelectType(#2,)", "has an empty argument"},
      {"SetType(#2,1)", "must have 3 argument(s)"},
      {"#2.Supertypes(#5)", "property record 4, \"#2.Supertypes(#5)\", makes an entity its own"},
      {"#3.ExplAttrInfos(#4,MAYBE)", "has MAYBE where OPT or REQ belongs"},
      {"#99.Composition(#2)", "names #99"},
  };
  for (const auto& [record, reason] : cases) {
    // A fresh copy for each case, so the added record comes last: a declaration as number 6, a
    // property as number 4.
    Tables tables;
    (record[0] == '#' ? tables.properties : tables.declarations).push_back(record);
    EXPECT_THAT([&] { tables.Restore(); }, ThrowsMessage<VRNError>(HasSubstr(reason)));
  }
  EXPECT_EQ(SdaiDictionaryRepo::TheOne()->Find("TINY"), nullptr);
}

}  // namespace
}  // namespace pelorin
