// The compiled dictionaries. Their definitions, in tables/, are generated.
#pragma once

#include <span>

namespace pelorin {

// One dictionary as the SDAI runtime restores it: constant texts that last as long as the module.
struct RecordTables {
  // "#k" in any record names the k-th declaration, counted from 1; the first is the schema.
  std::span<const char* const> declarations;
  std::span<const char* const> properties;
};

extern const RecordTables
    kTablesOfAP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF;
extern const RecordTables kTablesOfAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF;
extern const RecordTables kTablesOfAP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF;
extern const RecordTables kTablesOfAUTOMOTIVE_DESIGN;
extern const RecordTables kTablesOfCCD_CLA_GVP_AST_ASD;
extern const RecordTables kTablesOfCONFIG_CONTROL_DESIGN;

}  // namespace pelorin
