// Figures about a conversion itself. They are kept only when the settings ask for them.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "host/base/text.h"
#include "host/math/vector.h"

namespace pelorin {

enum class Timer : std::uint8_t {
  kCloseModel = 1,
  kWriteFile = 20,
  kWorkMode = 24,
  kCompress = 40
};

// The newest object is the current one. When it ends, it writes its figures to the report.
class VRNDXStats {
 public:
  using Clock = std::chrono::steady_clock;

  VRNDXStats();
  VRNDXStats(const VRNDXStats&) = delete;
  VRNDXStats& operator=(const VRNDXStats&) = delete;
  ~VRNDXStats();

  // Usually null.
  static VRNDXStats* VRNDXStatsCurrent();

  // Bytes of the process that are in memory.
  static std::int64_t MemoryUsed();
  double ElapsedSeconds() const;

  void SetRootProperties(double volume, double area, double length, const VRNMathPoint& centroid);
  // Adds one annotation to the totals of its category.
  void ComposeGlobalGVPforQAN(double length, const VRNMathPoint& centre, int links, int category);

 private:
  friend class ScopedTimer;

  struct Annotations {
    double length = 0;
    VRNMathVector moment;
    long long links = 0;
  };

  VRNDXStats* outer_;
  Clock::time_point start_ = Clock::now();
  std::map<Timer, Clock::duration> timers_;
  std::map<int, Annotations> annotations_;
  VRNUnicodeString root_;
};

// Adds the time that a scope takes to a timer of the current statistics, if there are any.
class [[nodiscard]] ScopedTimer {
 public:
  explicit ScopedTimer(Timer timer) : timer_(timer) {}
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;
  ~ScopedTimer();

 private:
  Timer timer_;
  VRNDXStats::Clock::time_point start_ = VRNDXStats::Clock::now();
};

}  // namespace pelorin
