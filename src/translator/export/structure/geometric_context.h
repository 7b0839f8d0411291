// The units of a file, and the contexts that its shapes stand in.
#pragma once

#include <cstdint>

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

struct SiUnits {
  SdaiAppInstance* length = nullptr;
  SdaiAppInstance* plane_angle = nullptr;
  SdaiAppInstance* solid_angle = nullptr;
};

// Whether the shape that stands in a context is in this file or in another.
enum class ShapeLocation : std::uint8_t { kInternal = 0, kExternal = 1 };

// Millimetre, radian and steradian. All contexts of a model share them.
SiUnits GenerateContextdataIni(SdaiModel& model);

// A new three-dimensional context in the output unit, with an uncertainty of its own.
SdaiAppInstance* GenerateContextdata(SdaiModel& model, const SiUnits& units,
                                     ShapeLocation location);

}  // namespace pelorin
