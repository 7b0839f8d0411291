#include "host/exchange/progress.h"

#include <atomic>

#include "host/exchange/journal.h"

namespace pelorin {
namespace {

VRNDisplayAdvController* current = nullptr;
std::atomic<bool> interruption_asked = false;

}  // namespace

VRNDisplayAdvController::VRNDisplayAdvController() : outer_(std::exchange(current, this)) {}

VRNDisplayAdvController::~VRNDisplayAdvController() { current = outer_; }

VRNDisplayAdvController* VRNDisplayAdvController::GetCurrentController() { return current; }

HRESULT VRNDisplayAdvController::RunTask(VRNIExchangeProgressTask& task) {
  const HRESULT result = task.PerformDXTask();
  return IsInterrupted() ? E_ABORT : result;
}

void VRNDisplayAdvController::SetNbParts(int count) {
  if (!current) return;
  current->total_ = count;
  current->Show();
}

void VRNDisplayAdvController::EndTransferPart() {
  if (!current) return;
  ++current->done_;
  current->Show();
}

void VRNDisplayAdvController::SetComment(std::string_view comment) {
  if (!current) return;
  current->comment_ = comment;
  current->Show();
}

bool VRNDisplayAdvController::IsInterrupted() { return interruption_asked; }

void VRNDisplayAdvController::SetInterrupted(bool interrupted) { interruption_asked = interrupted; }

void VRNDisplayAdvController::Show() const {
  if (Journal* journal = Journal::Current()) journal->ShowProgress(done_, total_, comment_);
}

}  // namespace pelorin
