/*
 * Converts the attributes of one instance into values in mm and radians. What is missing or
 * unusable ends in Fail, which throws Unreadable. Where one factor must hold for all axes,
 * RequireUniformSpace runs first, since u and v of a surface can have different factors.
 */
#include "host/step/brep/source.h"

#include <cmath>

#include "host/step/placements.h"

namespace pelorin::brep {

void Source::Fail(std::string_view complaint) const {
  throw Unreadable(Concat('#', Number(), " (", instance_->GetInstanceTypeName(), ") ", complaint));
}

void Source::FailAt(SdaiString attribute) const {
  Fail(Concat("has no usable ", attribute.View()));
}

geometry::Logical Source::Logical(SdaiString attribute) const {
  const std::optional<bool> truth = (*this)[attribute].AsBoolean();
  if (!truth) return geometry::Logical::kUnknown;
  return *truth ? geometry::Logical::kTrue : geometry::Logical::kFalse;
}

double Source::Real(SdaiString attribute, SdaiPrimitiveH value, double factor) const {
  const double result = Required(attribute, value.AsReal()) * factor;
  // Tested after the multiplication, since a finite value can overflow through the factor.
  if (!std::isfinite(result)) FailAt(attribute);
  return result;
}

double Source::Length(SdaiString attribute) const {
  RequireUniformSpace();
  return Real(attribute, space_->x_factor);
}

VRNMathPoint Source::AsPoint() const {
  // The point is read without the factors of the space, because FromFile applies them, and they
  // can differ between the axes.
  const std::optional<VRNMathPoint> point = VRNStepReadCartesianPoint(instance_, {});
  if (!point || !IsFinite(space_->FromFile(*point))) Fail("is no usable Cartesian point");
  return space_->FromFile(*point);
}

VRNMathVector Source::AsDirection() const {
  const std::optional<VRNMathVector> direction = VRNStepReadDirection(instance_);
  if (!direction) Fail("is no usable direction");
  return *direction;
}

geometry::Placement Source::AsPlacement() const {
  RequireUniformSpace();
  const std::optional<geometry::Placement> placement =
      VRNStepReadPlacement(instance_, {.length = space_->x_factor});
  if (!placement) Fail("is no usable placement");
  return *placement;
}

Source::Vector Source::AsVector() const {
  const VRNMathVector direction = Follow("ORIENTATION").AsDirection();
  if (space_->IsUniform()) return {direction, Length("MAGNITUDE")};
  // A unit direction makes the norm below a pure stretch factor. With factors 2 and 10, the
  // direction (0, 1, 0) becomes (0, 10, 0), and a magnitude of 3 becomes 30. The direction
  // returned is the stretched one, not a unit vector.
  const VRNMathVector unit = Required("ORIENTATION", Normalized(direction));
  const VRNMathVector stretched = space_->FromFile(unit);
  return {stretched, Real("MAGNITUDE", Norm(stretched))};
}

void Source::RequireUniformSpace() const {
  if (!space_->IsUniform()) Fail("cannot be converted to the parameters of its surface");
}

}  // namespace pelorin::brep
