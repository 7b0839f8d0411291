// Progress and interruption.
#pragma once

#include "host/exchange/interfaces.h"

namespace pelorin {

// The newest controller is the current one. It shows progress through the journal.
class VRNDisplayAdvController {
 public:
  VRNDisplayAdvController();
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

  VRNDisplayAdvController* outer_;
  int done_ = 0;
  int total_ = 0;
  VRNUnicodeString comment_;
};

}  // namespace pelorin
