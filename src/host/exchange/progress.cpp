/*
 * Keeps a chain of progress controllers, the newest of which is current, and shows a phase, a
 * count and a comment through the journal whenever one of them changes. The static setters work on
 * the current controller, and a ProgressStage borrows that controller for a while and puts its
 * phase and count back at the end.
 */
#include "host/exchange/progress.h"

#include <tuple>

#include "host/base/interruption.h"
#include "host/exchange/journal.h"

namespace pelorin {
namespace {

VRNDisplayAdvController* current = nullptr;

}  // namespace

std::string_view WordOf(ProgressPhase phase) {
  switch (phase) {
    case ProgressPhase::kReading:
      return "reading";
    case ProgressPhase::kChecking:
      return "checking";
    case ProgressPhase::kMeasuring:
      return "measuring";
    case ProgressPhase::kMeshing:
      return "meshing";
    case ProgressPhase::kWriting:
      return "writing";
  }
  return "";
}

// The phase is shown as it begins, before it has counted anything.
VRNDisplayAdvController::VRNDisplayAdvController(ProgressPhase phase)
    : outer_(std::exchange(current, this)), phase_(phase) {
  Show();
}

// Controllers have to end in the reverse order of their creation, since each one restores the
// controller that it found.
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

bool VRNDisplayAdvController::IsInterrupted() { return IsInterruptionAsked(); }

void VRNDisplayAdvController::SetInterrupted(bool interrupted) {
  SetInterruptionAsked(interrupted);
}

void VRNDisplayAdvController::Show() const {
  if (Journal* journal = Journal::Current())
    journal->ShowProgress(WordOf(phase_), done_, total_, comment_);
}

// Without a current controller the stage holds null, and its other methods do nothing.
ProgressStage::ProgressStage(ProgressPhase phase)
    : controller_(current), outer_(current ? current->phase_ : phase) {
  if (controller_) {
    controller_->phase_ = phase;
    controller_->Show();
  }
}

void ProgressStage::SetCount(int done, int total) {
  // A stage stays silent while a newer controller is current, so that it does not draw over that
  // one's progress.
  if (!controller_ || controller_ != current) return;
  // The count is saved on the first call only. If the controller stood at 3 of 10 and the stage
  // counts 1 of 50 and then 2 of 50, saving again would keep 1 of 50, and 3 of 10 could not come
  // back.
  if (!outer_count_) outer_count_.emplace(controller_->done_, controller_->total_);
  controller_->done_ = done;
  controller_->total_ = total;
  controller_->Show();
}

ProgressStage::~ProgressStage() {
  if (!controller_ || controller_ != current) return;
  controller_->phase_ = outer_;
  if (outer_count_) std::tie(controller_->done_, controller_->total_) = *outer_count_;
  controller_->Show();
}

}  // namespace pelorin
