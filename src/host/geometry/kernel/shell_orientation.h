#pragma once

#include <cstdint>
#include <vector>

#include "host/geometry/kernel/body_parts.h"

namespace pelorin::geometry {

// The way in which a face's boundary runs along an edge, seen from the side of the face's normal.
struct EdgeUse {
  uint64_t edge = 0;  // any key that the faces at an edge agree on
  bool forward = true;
};

// Which sheets of the group are to be turned over, given the edges that each uses: those that the
// shell uses reversed and, in a solid, those that look the other way than most of their neighbours.
std::vector<bool> FindReversedSheets(const SheetGroup& group,
                                     std::vector<std::vector<EdgeUse>> uses);

// Whether a shell of a solid, which encloses this signed volume, looks into the material.
inline bool IsInsideOut(const SheetGroup& shell, double volume) {
  return (volume < 0) == (shell.role == ShellRole::kOuter);
}

}  // namespace pelorin::geometry
