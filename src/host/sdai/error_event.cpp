/*
 * Hands each raised error to one process-wide handler; with none set, Raise drops it.
 */
#include "host/sdai/error_event.h"

#include <utility>

namespace pelorin {
namespace {

SdaiErrorEvent::Handler error_handler = nullptr;

}  // namespace

void SdaiErrorEvent::SetErrorHandler(Handler handler) { error_handler = handler; }

void SdaiErrorEvent::Raise(VRNUnicodeString description) {
  if (error_handler) error_handler({std::move(description)});
}

}  // namespace pelorin
