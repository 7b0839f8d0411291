// What the assembly modes have in common.
#pragma once

#include "host/step/options.h"

namespace pelorin {

// Each assembly is a file of its own, which holds only its direct children.
constexpr bool IsNested(AssemblyMode mode) { return mode >= AssemblyMode::kNested; }

// Inner components are written inside the file of the assembly that defines them.
constexpr bool InlinesComponents(AssemblyMode mode) {
  return mode == AssemblyMode::kNestedInline || mode == AssemblyMode::kRootOnly;
}

// Each part's geometry is written to a STEP file of its own.
constexpr bool WritesPartFiles(AssemblyMode mode) {
  return mode == AssemblyMode::kFilePerPart || mode == AssemblyMode::kNested ||
         mode == AssemblyMode::kNestedInline;
}

// Assemblies name such files, whether or not they are written.
constexpr bool RefersToStepParts(AssemblyMode mode) {
  return WritesPartFiles(mode) || mode == AssemblyMode::kRootOnly;
}

// Files of its own are written beside the main one, for parts or for sub-assemblies.
constexpr bool WritesFilesBeside(AssemblyMode mode) {
  return WritesPartFiles(mode) || (IsNested(mode) && mode != AssemblyMode::kRootOnly);
}

// The parts' geometry becomes STEP, in one file or in several.
constexpr bool TranscribesParts(AssemblyMode mode) {
  return mode == AssemblyMode::kOneFile || WritesPartFiles(mode);
}

// The parts are saved as native documents, beside the STEP files.
constexpr bool SavesNativeParts(AssemblyMode mode) { return mode >= AssemblyMode::kNestedNative; }

// One model holds the whole structure, and the geometry of all of it is at hand.
constexpr bool WritesWholeAssembly(AssemblyMode mode) { return mode <= AssemblyMode::kFilePerPart; }

}  // namespace pelorin
