/*
 * Checks that the host finds six schemas by name and that the loaded program exports two functions
 * for each. One list of names drives both tests, so a new schema needs a single new row. The
 * exports are looked up as mangled symbols, which fixes their names and parameter types.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/base/text.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/dictionary_repository.h"

namespace pelorin {
namespace {

using testing::ElementsAre;

struct Registered {
  std::string name;
  size_t simple_entities;
};

const Registered kSchemas[] = {
    {"AP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF", 1006},
    {"AP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF", 2138},
    {"AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF", 1980},
    {"AUTOMOTIVE_DESIGN", 898},
    {"CCD_CLA_GVP_AST_ASD", 379},
    {"CONFIG_CONTROL_DESIGN", 253}};

// Keeps the order of declaration, which ElementsAre then checks along with the names.
std::vector<std::string_view> AttributeNames(const SdaiEntityDeclaration& entity) {
  std::vector<std::string_view> names;
  for (const SdaiAttr& attribute : entity.attributes) names.push_back(attribute.name);
  return names;
}

TEST(SchemaRegistration, TheHostRestoresEachDictionaryByItsName) {
  for (const auto& [name, simple_entities] : kSchemas) {
    SCOPED_TRACE(name);
    const auto schema = SdaiDictionaryRepo::TheOne()->Find(name);
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->Name(), name);
    // The host adds the few published entities that files use and a dictionary lacks.
    EXPECT_GE(schema->Entities().size(), simple_entities);
    EXPECT_THAT(AttributeNames(*schema->Entity("PRODUCT")),
                ElementsAre("ID", "NAME", "DESCRIPTION", "PROD_CTX"));
  }
}

TEST(SchemaRegistration, TheModuleExportsTwoFunctionsForEachSchema) {
  // Builds the Itanium C++ name: _Z, the length, the name, then the parameters.
  // VRNSdaiAUTOMOTIVE_DESIGNdummy has 29 characters, so the symbol is
  // _Z29VRNSdaiAUTOMOTIVE_DESIGNdummyv.
  const auto find = [](const std::string& function, std::string_view mangled_parameters) {
    return dlsym(RTLD_DEFAULT, Concat("_Z", function.size(), function, mangled_parameters).c_str());
  };
  for (const Registered& schema : kSchemas) {
    EXPECT_TRUE(find("VRNSdai" + schema.name + "dummy", "v")) << schema.name;
    // The parameter is a non-const reference to pelorin::WdlDictionary. Renaming that class or its
    // namespace changes the symbol.
    EXPECT_TRUE(find("WdlLoadDico" + schema.name, "RN7pelorin13WdlDictionaryE")) << schema.name;
  }
}

}  // namespace
}  // namespace pelorin
