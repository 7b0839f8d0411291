// Registers the six schemas when the module is loaded. A dictionary is restored only when the host
// asks for it.

#include <cstdint>

#include "host/sdai/dictionary_repository.h"
#include "translator/schemas/record_tables.h"

namespace pelorin {
namespace {

// The length that makes an SdaiString take a text up to its NUL.
constexpr std::uint64_t kWholeText = 0xFFFFFFFF;

// A schema's builder, its loader, and the registration that lasts until the module is unloaded.
#define PELORIN_REGISTER_SCHEMA(NAME)                                  \
  void RestoreSchemaDictionary##NAME(SdaiDictionaryRepo& repository) { \
    RestoreTables(repository, kRecordsOf##NAME);                       \
  }                                                                    \
  void LoadSchemaDictionary##NAME() {                                  \
    RestoreSchemaDictionary##NAME(*SdaiDictionaryRepo::TheOne());      \
  }                                                                    \
  const VRNSdaiSchemaDecl kRegistrationOf##NAME(                       \
      SdaiDictionaryRepo::AddPtr(LoadSchemaDictionary##NAME, SdaiString(#NAME, kWholeText)))

PELORIN_REGISTER_SCHEMA(
    AP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF);
PELORIN_REGISTER_SCHEMA(AP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF);
PELORIN_REGISTER_SCHEMA(AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF);
PELORIN_REGISTER_SCHEMA(AUTOMOTIVE_DESIGN);
PELORIN_REGISTER_SCHEMA(CCD_CLA_GVP_AST_ASD);
PELORIN_REGISTER_SCHEMA(CONFIG_CONTROL_DESIGN);

}  // namespace
}  // namespace pelorin
