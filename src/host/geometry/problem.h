#pragma once

#include <string>
#include <tuple>

#include "host/geometry/primitives.h"

namespace pelorin::geometry {

// Geometry that is missing from a measure or a mesh.
struct Problem {
  InstanceNumber source = 0;
  // A sentence that names the instance: "Face #12 is left out: surface #9: its radius is not
  // positive".
  std::string text;

  auto Fields() { return std::tie(source, text); }
};

}  // namespace pelorin::geometry
