// The compiled dictionaries. Their definitions, in tables/, are generated.
#pragma once

#include <vector>

namespace pelorin {

class SdaiDictionaryRepo;

// One dictionary's record texts, back to back: a NUL ends each text, and one more the whole run.
// Constant arrays of pointers would have to be relocated whenever the module is loaded; this way
// no page of a dictionary is touched until it is needed.
struct PackedRecords {
  const char* declarations;
  const char* properties;
};

// Points into the packed texts, which last as long as the module. "#k" in any record names the k-th
// entry of the declaration table, counted from 1; the first is the schema.
using RecordTable = std::vector<const char*>;
RecordTable TableOf(const char* packed_texts);

// Sets out the two tables and has the SDAI runtime build the dictionary from them.
void RestoreTables(SdaiDictionaryRepo& repository, const PackedRecords& records);

extern const PackedRecords
    kRecordsOfAP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF;
extern const PackedRecords kRecordsOfAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF;
extern const PackedRecords kRecordsOfAP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF;
extern const PackedRecords kRecordsOfAUTOMOTIVE_DESIGN;
extern const PackedRecords kRecordsOfCCD_CLA_GVP_AST_ASD;
extern const PackedRecords kRecordsOfCONFIG_CONTROL_DESIGN;

}  // namespace pelorin
