// Two functions for each schema that other programs may link against by name. They have nothing to
// do: the schemas register themselves when the module is loaded.

namespace pelorin {
class WdlDictionary;
}

using pelorin::WdlDictionary;

void VRNSdaiAP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LFdummy() {
}
void WdlLoadDicoAP203_CONFIGURATION_CONTROLLED_3D_DESIGN_OF_MECHANICAL_PARTS_AND_ASSEMBLIES_MIM_LF(
    WdlDictionary&) {}

void VRNSdaiAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LFdummy() {}
void WdlLoadDicoAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF(WdlDictionary&) {}

void VRNSdaiAP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LFdummy() {}
void WdlLoadDicoAP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF(WdlDictionary&) {}

void VRNSdaiAUTOMOTIVE_DESIGNdummy() {}
void WdlLoadDicoAUTOMOTIVE_DESIGN(WdlDictionary&) {}

void VRNSdaiCCD_CLA_GVP_AST_ASDdummy() {}
void WdlLoadDicoCCD_CLA_GVP_AST_ASD(WdlDictionary&) {}

void VRNSdaiCONFIG_CONTROL_DESIGNdummy() {}
void WdlLoadDicoCONFIG_CONTROL_DESIGN(WdlDictionary&) {}
