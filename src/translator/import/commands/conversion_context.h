// What every command has open around a conversion, and how it runs its task.
#pragma once

#include <optional>

#include "host/base/memory.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/exchange/statistics.h"
#include "host/step/options.h"

namespace pelorin {

// The options, the report and the error object of one conversion; closed on every exit.
class [[nodiscard]] ConversionContext {
 public:
  // For a command that only hands the work on: it has no report of its own.
  ConversionContext() = default;
  ConversionContext(Direction direction, std::string_view input_path);

 private:
  VRNDXMemoryManagement memory_;
  VRNStepOptions options_;
  std::optional<VRNReport> report_;
  std::optional<VRNDXStats> statistics_;
};

// Has the exporters compress their files when the target's type is a compressed one.
class [[nodiscard]] CompressionSwitch {
 public:
  explicit CompressionSwitch(std::string_view target);
  CompressionSwitch(const CompressionSwitch&) = delete;
  CompressionSwitch& operator=(const CompressionSwitch&) = delete;
  ~CompressionSwitch();
};

// Runs the task to its end under a progress controller of the phase, which names the file at
// first: the item at hand until the task names one.
HRESULT RunTask(VRNIExchangeProgressTask& task, ProgressPhase phase, std::string_view file);

// Runs the import task so; null when it made no document or was interrupted.
VRNDocument_var RunImportTask(const VRNUnicodeString& path);

}  // namespace pelorin
