/*
 * Opens and closes what surrounds a conversion, and runs tasks under a progress controller.
 * Commands construct the context first and then run their task, so the report is open while the
 * task works.
 */
#include "translator/import/commands/conversion_context.h"

#include "host/base/files.h"
#include "host/exchange/progress.h"
#include "host/step/tools.h"
#include "translator/import/commands/import_task.h"

namespace pelorin {

// The options are a member and exist before this body runs, which lets them decide on statistics.
// Members close in reverse: statistics, report, options, memory.
ConversionContext::ConversionContext(Direction direction, std::string_view input_path) {
  VRNStepTools::InitFlags();
  report_.emplace(direction, input_path);
  if (options_.statistics) statistics_.emplace();
}

CompressionSwitch::CompressionSwitch(std::string_view target) {
  if (HasExtension(target, "stpZ") || HasExtension(target, "stpxZ")) {
    VRNStepTools::ActiveSTEPCompress();
  }
}

// Switches compression off whatever the target was, so that it does not carry over to a later
// export.
CompressionSwitch::~CompressionSwitch() { VRNStepTools::UnActiveSTEPCompress(); }

HRESULT RunTask(VRNIExchangeProgressTask& task, ProgressPhase phase, std::string_view file) {
  const VRNDisplayAdvController controller(phase);
  VRNDisplayAdvController::SetComment(VRNSplitPath(file).FileName());
  return VRNDisplayAdvController::RunTask(task);
}

VRNDocument_var RunImportTask(const VRNUnicodeString& path) {
  const auto task = New<VRNStepToNyro>();
  task->Initialize(path);
  // A document survives an error that came after it, which has been said.
  return RunTask(*task, ProgressPhase::kReading, path) == E_ABORT ? nullptr
                                                                  : task->GetCreatedDocument();
}

}  // namespace pelorin
