// Progress and interruption.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "host/exchange/interfaces.h"

namespace pelorin {

// What a controller counts, which its progress names. Checking an XML file against its schema and
// measuring a part are stages of reading.
enum class ProgressPhase : std::uint8_t { kReading, kChecking, kMeasuring, kMeshing, kWriting };

std::string_view WordOf(ProgressPhase phase);

// The newest controller is the current one. It shows progress through the journal.
class VRNDisplayAdvController {
 public:
  explicit VRNDisplayAdvController(ProgressPhase phase);
  VRNDisplayAdvController(const VRNDisplayAdvController&) = delete;
  VRNDisplayAdvController& operator=(const VRNDisplayAdvController&) = delete;
  ~VRNDisplayAdvController();

  // Null when a task is called directly.
  static VRNDisplayAdvController* GetCurrentController();

  // Runs the task to its end. E_ABORT when it was interrupted, whatever it made of that itself.
  static HRESULT RunTask(VRNIExchangeProgressTask& task);

  // These go to the current controller, and do nothing when there is none.
  static void SetNbParts(int count);
  static void EndTransferPart();
  static void SetComment(std::string_view comment);

  // IsInterruptionAsked and SetInterruptionAsked, for the module and the host's exchange code.
  static bool IsInterrupted();
  // Safe in a signal handler.
  static void SetInterrupted(bool interrupted);

 private:
  void Show() const;

  friend class ProgressStage;

  VRNDisplayAdvController* outer_;
  ProgressPhase phase_;
  int done_ = 0;
  int total_ = 0;
  VRNUnicodeString comment_;
};

// While it lives, the current controller shows another phase of its own work, such as measuring
// the part that it reads.
class ProgressStage {
 public:
  explicit ProgressStage(ProgressPhase phase);
  ProgressStage(const ProgressStage&) = delete;
  ProgressStage& operator=(const ProgressStage&) = delete;
  ~ProgressStage();

  // Counts the stage's own work in place of the controller's, until the stage ends.
  void SetCount(int done, int total);

 private:
  VRNDisplayAdvController* controller_;
  ProgressPhase outer_;
  std::optional<std::pair<int, int>> outer_count_;
};

}  // namespace pelorin
