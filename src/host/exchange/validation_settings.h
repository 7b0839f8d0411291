#pragma once

namespace pelorin {

// How far a measured value may be from a stated one.
struct ValidationTolerances {
  double box_percent = 0.1;       // of the bounding box's diagonal
  double measure_percent = 0.5;   // of a volume, an area or a length
  double centroid_percent = 0.1;  // of the part's size...
  double centroid_mm = 0.02;      // ...or this distance, if it is more
};

struct ValidationSettings {
  // From this level on, parts are measured and validation properties are read and written.
  static constexpr int kOn = 2;

  int level = 0;
  // Assemblies state their children's number and a notional centroid, not their geometry's totals.
  bool assembly_properties = false;
  ValidationTolerances tolerances;

  bool IsOn() const { return level >= kOn; }
};

// The user's choice, which the host's writers and the STEP options both follow.
inline ValidationSettings& TheValidationSettings() {
  static ValidationSettings settings;
  return settings;
}

}  // namespace pelorin
