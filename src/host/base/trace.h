// Traces for developers. They go to standard error, and cost one comparison when they are off.
#pragma once

#include <string_view>

#include "host/base/text.h"

namespace pelorin {

// A channel. It writes the traces whose level is not above its own, which starts at 0.
class VRNTrace {
 public:
  VRNTrace(VRNString name, VRNString title) : name_(std::move(name)), title_(std::move(title)) {}

  const VRNString& Name() const { return name_; }
  void SetLevel(int level) { level_ = level; }
  bool IsOn(int level) const { return level <= level_; }
  // The title goes before the first text.
  void Write(std::string_view text);

 private:
  VRNString name_;
  VRNString title_;
  int level_ = 0;
};

VRNTrace& StepTrace();

// Writes the pieces, joined as by Concat, to the STEP channel. It adds no line end.
template <class... Pieces>
void Trace(int level, const Pieces&... pieces) {
  if (StepTrace().IsOn(level)) StepTrace().Write(Concat(pieces...));
}

struct TraceLine {
  int level = 0;
  std::string_view text;
};

// Traces the entry to a scope and its exit; `error` takes the place of `exit` when a host error
// passes through. A line without text is not written. The texts must outlive the scope.
class [[nodiscard]] ScopedTrace {
 public:
  ScopedTrace(TraceLine entry, TraceLine exit, TraceLine error = {});
  ScopedTrace(const ScopedTrace&) = delete;
  ScopedTrace& operator=(const ScopedTrace&) = delete;
  ~ScopedTrace();

 private:
  TraceLine exit_;
  TraceLine error_;
  int errors_in_flight_;
};

}  // namespace pelorin
