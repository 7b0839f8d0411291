#include "host/step/options.h"

#include <utility>

namespace pelorin {
namespace {

const VRNStepOptions* current_options = nullptr;

}  // namespace

StepSettings& TheStepSettings() {
  static StepSettings settings;
  return settings;
}

VRNStepOptions::VRNStepOptions()
    : StepSettings(TheStepSettings()), outer_(std::exchange(current_options, this)) {}

VRNStepOptions::~VRNStepOptions() { current_options = outer_; }

const VRNStepOptions* VRNStepOptions::GetCurrentOptions() { return current_options; }

const StepSettings& VRNStepOptions::InForce() {
  if (current_options) return *current_options;
  return TheStepSettings();
}

}  // namespace pelorin
