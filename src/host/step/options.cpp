/*
 * Keeps one set of user settings for the process and a chain of snapshots above it, linked through
 * outer_. InForce() gives the newest snapshot, or the live settings when there is none, so a later
 * change to the live settings does not reach a conversion under way.
 */
#include "host/step/options.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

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
  std::vector<VRNUnicodeString> chosen;
  for (const std::string_view folder : Split(VRNStepOptions::InForce().xml.runtime_folders, ";")) {
    chosen.emplace_back(folder);
  }
  chosen.push_back(VRNMakePath(HostLibraryDirectory(), "../share/pelorin"));
  // A folder named twice, in two ways, is looked in once, where it is first named.
  VRNListValVRNUnicodeString folders;
  std::vector<std::filesystem::path> seen;
  for (const VRNUnicodeString& folder : chosen) {
    std::filesystem::path normal = std::filesystem::path(folder).lexically_normal();
    // A trailing slash leaves an empty last part, so "/a/b/" is cut to "/a/b" and both spellings
    // compare equal.
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    if (std::ranges::find(seen, normal) != seen.end()) continue;
    seen.push_back(normal);
    folders.push_back(folder);
  }
  return folders;
}

VRNStepOptions::VRNStepOptions()
    : StepSettings(TheStepSettings()), outer_(std::exchange(current_options, this)) {}

// Puts back what the constructor displaced, so objects must end in the reverse order of their
// making.
VRNStepOptions::~VRNStepOptions() { current_options = outer_; }

const VRNStepOptions* VRNStepOptions::GetCurrentOptions() { return current_options; }

const StepSettings& VRNStepOptions::InForce() {
  if (current_options) return *current_options;
  return TheStepSettings();
}

}  // namespace pelorin
