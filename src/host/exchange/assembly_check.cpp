#include "host/exchange/assembly_check.h"

#include "host/exchange/validation_report.h"

namespace pelorin {
namespace {

// Each coordinate of the point that stands for a child, in the unit of the stated centroid.
constexpr double kNotionalCoordinate = 10;
constexpr double kCentroidTolerance = 1e-4;

}  // namespace

ValidationStatus CheckAssemblyProperties(std::string_view name,
                                         std::span<const VRNMathTransformation> children,
                                         const AssemblyProperties& stated) {
  const VRNMathPoint point = VRNMathPoint{1, 1, 1} * (kNotionalCoordinate * stated.unit);
  VRNDXGvp notional;
  for (const VRNMathTransformation& child : children) notional += VRNDXGvp::Notional(child * point);
  const AssemblyProperties measured{static_cast<int>(children.size()), notional.centroid};

  // Each stated value is compared on its own; a centroid stated of an assembly without children
  // stands for nothing that was built.
  const bool count_passed = !stated.children || measured.children == stated.children;
  const bool centroid_passed =
      !stated.centroid ||
      (measured.centroid && Distance(*measured.centroid, *stated.centroid) <= kCentroidTolerance);
  const bool passed = count_passed && centroid_passed;
  PutMsgCheckProperties(name, passed, measured, stated);
  return passed ? ValidationStatus::kPassed : ValidationStatus::kFailed;
}

}  // namespace pelorin
