// Getting at products and geometry that the host does not hold ready: products of which only a
// picture is loaded, light objects, and models of the previous generation.
#pragma once

#include "host/document/product_extensions.h"

namespace pelorin {

constexpr std::string_view kModelType = "model";

// Whether the host loads products only as far as they are needed.
bool IsCacheOn();
WorkMode GetWorkMode(VRNProduct& product);
void ChangeWorkMode(VRNProduct& product, WorkMode mode);
// In cache mode, unloads a product again that has left the mode it was in.
void UnloadIfChanged(VRNProduct& product, WorkMode before);

// Reads "VRNDXSTEP_LightObjects". While it is not set, its last value holds.
void ReadLightObjectsSwitch();
bool AreLightObjectsEnabled();
bool IsLightObject(VRNProduct& instance);
// Null, after a message, when the light object gives none.
VRNDocument_var GetLightGeometry(VRNProduct& instance);
// Saves a copy for inspection, when the switch asks for that.
void KeepForDiagnosis(VRNDocument& light_geometry);

// A new part, named after the model. What cannot be converted is reported and left out.
VRNDocument_var ConvertTambToNyro(VRNDocument& model);

}  // namespace pelorin
