// The runtime's errors, and who hears of them.
#pragma once

#include "host/base/text.h"

namespace pelorin {

// An operation that the runtime refused, where its caller only learns that it failed.
struct SdaiErrorEvent {
  using Handler = void (*)(const SdaiErrorEvent&);

  // Null removes the handler; errors then go unrecorded.
  static void SetErrorHandler(Handler handler);
  static void Raise(VRNUnicodeString description);

  VRNUnicodeString description;
};

}  // namespace pelorin
