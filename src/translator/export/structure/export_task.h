// The task that writes a document of the host as Part 21 files: the only way into that export.
#pragma once

#include "host/document/document.h"
#include "host/exchange/interfaces.h"
#include "host/step/options.h"

namespace pelorin {

// What is to be exported, where to, and how it is spread over files.
class VRNAsmToStepMonitorBase : public Implements<VRNAsmToStepMonitorBase> {
 public:
  // Takes the assembly mode from the options in force: open the conversion context first.
  VRNAsmToStepMonitorBase();
  ~VRNAsmToStepMonitorBase() override;

  // Call it once, before the task runs. A "model" document is exported through a converted copy.
  void Initialize(const VRNDocument_var& document, VRNUnicodeString output_path);

 protected:
  VRNDocument_var document_;
  VRNUnicodeString output_path_;
  AssemblyMode mode_;
};

class VRNAsmToStepMonitor final
    : public Implements<VRNAsmToStepMonitor, VRNAsmToStepMonitorBase, VRNIExchangeProgressTask> {
 public:
  // E_FAIL, after a message that says why, when a file could not be written. It never throws.
  // With compression on, a path that ends in ".stp" is written as ".stpZ". An interrupted export
  // writes what it has walked.
  HRESULT PerformDXTask() override;
};

}  // namespace pelorin
