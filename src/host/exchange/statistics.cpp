/*
 * Gathers timings, root properties and annotation totals during a conversion and writes them out
 * when the statistics object ends. ScopedTimer and the callers of VRNDXStatsCurrent work on the
 * newest object. The figures go through the free PutCharMsg to the current report, so the
 * statistics must end before that report does.
 */
#include "host/exchange/statistics.h"

#include <unistd.h>

#include <fstream>
#include <utility>

#include "host/exchange/report.h"

namespace pelorin {
namespace {

VRNDXStats* current_statistics = nullptr;

double Seconds(VRNDXStats::Clock::duration time) {
  return std::chrono::duration<double>(time).count();
}

std::string_view Label(Timer timer) {
  switch (timer) {
    case Timer::kCloseModel:
      return "closing models";
    case Timer::kWriteFile:
      return "writing files";
    case Timer::kWorkMode:
      return "changing work modes";
    // Of the listed timers, kCompress is the one that gets here.
    default:
      return "compressing";
  }
}

VRNUnicodeString Text(const VRNMathPoint& p) { return Concat('(', p.x, ", ", p.y, ", ", p.z, ')'); }

}  // namespace

VRNDXStats::VRNDXStats() : outer_(std::exchange(current_statistics, this)) {}

VRNDXStats::~VRNDXStats() {
  current_statistics = outer_;
  PutCharMsg(Concat("\nStatistics:\n  time: ", FormatFixed(ElapsedSeconds(), 3), " s"));
  for (const auto& [timer, time] : timers_) {
    PutCharMsg(Concat("  ", Label(timer), ": ", FormatFixed(Seconds(time), 3), " s"));
  }
  if (!root_.empty()) PutCharMsg(root_);
  for (const auto& [category, sum] : annotations_) {
    // The moment is divided by the total length to give the centre; a total of zero is not divided
    // by.
    PutCharMsg(Concat("  annotations of category ", category, ": length ", sum.length, ", centre ",
                      Text(sum.length > 0 ? sum.moment / sum.length : sum.moment), ", links ",
                      sum.links));
  }
}

VRNDXStats* VRNDXStats::VRNDXStatsCurrent() { return current_statistics; }

std::int64_t VRNDXStats::MemoryUsed() {
  std::int64_t mapped_pages = 0;
  std::int64_t resident_pages = 0;
  // The file counts in pages, and the first figure is read only to reach the second. If it cannot
  // be read, the result is 0.
  std::ifstream("/proc/self/statm") >> mapped_pages >> resident_pages;
  return resident_pages * sysconf(_SC_PAGESIZE);
}

double VRNDXStats::ElapsedSeconds() const { return Seconds(Clock::now() - start_); }

void VRNDXStats::SetRootProperties(double volume, double area, double length,
                                   const VRNMathPoint& centroid) {
  root_ = Concat("  root: volume ", volume, ", area ", area, ", length ", length, ", centroid ",
                 Text(centroid));
}

void VRNDXStats::ComposeGlobalGVPforQAN(double length, const VRNMathPoint& centre, int links,
                                        int category) {
  Annotations& sum = annotations_[category];
  sum.length += length;
  // Weighting by length makes the centre a mean over all annotations: length 2 at x = 0 and length
  // 6 at x = 4 give a moment of 24 and a centre at 24 / 8 = 3.
  sum.moment += centre * length;
  sum.links += links;
}

ScopedTimer::~ScopedTimer() {
  // The time goes to the statistics that are current when the scope ends. Nested scopes with the
  // same timer both add their time, so the inner part counts twice.
  if (current_statistics) current_statistics->timers_[timer_] += VRNDXStats::Clock::now() - start_;
}

}  // namespace pelorin
