#include "host/step/options.h"

#include <utility>

#include "host/base/registry.h"

namespace pelorin {
namespace {

const VRNStepOptions* current_options = nullptr;

}  // namespace

StepSettings& TheStepSettings() {
  static StepSettings settings;
  return settings;
}

VRNListValVRNUnicodeString RuntimeFolders() {
  const auto chosen = Split(VRNStepOptions::InForce().xml.runtime_folders, ";");
  VRNListValVRNUnicodeString folders(chosen.begin(), chosen.end());
  folders.push_back(VRNMakePath(HostLibraryDirectory(), "../share/pelorin"));
  return folders;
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
