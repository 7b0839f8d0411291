/*
 * Sends developer traces to standard error through one STEP channel. A ScopedTrace writes its
 * entry line at once and chooses between its exit and error lines when it ends.
 */
#include "host/base/trace.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace pelorin {
namespace {

void Write(const TraceLine& line) {
  if (!line.text.empty() && StepTrace().IsOn(line.level)) StepTrace().Write(line.text);
}

}  // namespace

void VRNTrace::Write(std::string_view text) {
  // The exchange empties the title, so it is written once.
  if (!title_.empty()) std::fprintf(stderr, "%s\n", std::exchange(title_, {}).c_str());
  std::fwrite(text.data(), 1, text.size(), stderr);
}

VRNTrace& StepTrace() {
  static VRNTrace channel("STEP", "*** STEP ***");
  return channel;
}

ScopedTrace::ScopedTrace(TraceLine entry, TraceLine exit, TraceLine error)
    : exit_(exit), error_(error), errors_in_flight_(std::uncaught_exceptions()) {
  Write(entry);
}

ScopedTrace::~ScopedTrace() {
  // Comparing counts keeps a scope that opens and ends normally during unwinding from reporting an
  // error.
  Write(std::uncaught_exceptions() > errors_in_flight_ ? error_ : exit_);
}

}  // namespace pelorin
