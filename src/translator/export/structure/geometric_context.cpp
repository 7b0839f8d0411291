/*
 * Creates the unit entities of a model and the geometric contexts that use them.
 * GenerateContextdataIni runs first, and its units are handed to each GenerateContextdata call,
 * which adds an uncertainty and, for output in inches, an inch defined through the millimetre. The
 * output unit and scale are read from VRNStepTools at each call, so they must not change while a
 * model is being built.
 */
#include "translator/export/structure/geometric_context.h"

#include "host/base/trace.h"
#include "host/sdai/builder.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

constexpr double kDistanceUncertainty = 0.005;  // mm

// The factor states how many millimetres make one inch. The conversion factor goes from
// millimetres to the output unit, 1/25.4 for inches, so its inverse gives 25.4.
SdaiAppInstance* WriteInch(SdaiModel& model, SdaiAppInstance* millimetre) {
  const SdaiBuilder factor =
      Make(model, "LENGTH_MEASURE_WITH_UNIT")
          .Set("UNIT_COMPONENT", millimetre)
          .Set("VALUE_COMPONENT", Typed("LENGTH_MEASURE", 1 / VRNStepTools::GetConvertionFactor()));
  const SdaiBuilder dimensions = Make(model, "DIMENSIONAL_EXPONENTS")
                                     .Set("LENGTH_EXPONENT", 1.0)
                                     .Set("MASS_EXPONENT", 0.0)
                                     .Set("TIME_EXPONENT", 0.0)
                                     .Set("ELECTRIC_CURRENT_EXPONENT", 0.0)
                                     .Set("THERMODYNAMIC_TEMPERATURE_EXPONENT", 0.0)
                                     .Set("AMOUNT_OF_SUBSTANCE_EXPONENT", 0.0)
                                     .Set("LUMINOUS_INTENSITY_EXPONENT", 0.0);
  return Make(model, "CONVERSION_BASED_UNIT+LENGTH_UNIT+NAMED_UNIT")
      .Set("NAME", "INCH")
      .Set("CONVERSION_FACTOR", factor)
      .Set("DIMENSIONS", dimensions);
}

// The tolerance is kept in millimetres and brought to the scale and unit of the output: at scale 1
// in inches, 0.005 / 25.4 is about 0.000197. It must be stated in the same length unit as the
// context.
SdaiAppInstance* WriteUncertainty(SdaiModel& model, SdaiAppInstance* length_unit) {
  const double distance =
      VRNStepTools::GetScale() * kDistanceUncertainty * VRNStepTools::GetConvertionFactor();
  return Make(model, "UNCERTAINTY_MEASURE_WITH_UNIT")
      .Set("NAME", "distance_accuracy_value")
      .Set("DESCRIPTION", "CONFUSED CURVE UNCERTAINTY")
      .Set("UNIT_COMPONENT", length_unit)
      .Set("VALUE_COMPONENT", Typed("LENGTH_MEASURE", distance));
}

}  // namespace

SiUnits GenerateContextdataIni(SdaiModel& model) {
  Trace(4, "Debut de la fonction VRNAsmToStepMonitorBase::GenerateContextDataIni\n");
  // The millimetre is needed even when the output is in inches, since the inch is defined by it.
  return {
      Make(model, "LENGTH_UNIT+NAMED_UNIT+SI_UNIT").Set("NAME", "METRE").Set("PREFIX", "MILLI"),
      Make(model, "NAMED_UNIT+PLANE_ANGLE_UNIT+SI_UNIT").Set("NAME", "RADIAN"),
      Make(model, "NAMED_UNIT+SI_UNIT+SOLID_ANGLE_UNIT").Set("NAME", "STERADIAN"),
  };
}

SdaiAppInstance* GenerateContextdata(SdaiModel& model, const SiUnits& units,
                                     ShapeLocation location) {
  const ScopedTrace trace(
      {4, "Debut de la fonction VRNAsmToStepMonitorBase::GenerateContextData\n"},
      {4, "Fin de la fonction VRNAsmToStepMonitorBase::GenerateContextData\n"});
  const bool in_inches = VRNStepTools::GetUnit() == OutputUnit::kInch;
  // In inches, each call writes a new inch; in millimetres, the contexts share the one length
  // unit.
  SdaiAppInstance* length = in_inches ? WriteInch(model, units.length) : units.length;
  SdaiAppInstance* uncertainty = WriteUncertainty(model, length);
  // The plus signs join four entity types into one complex instance, so the attributes set below
  // belong to different types of the same instance.
  return Make(model,
              "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT+"
              "GLOBAL_UNIT_ASSIGNED_CONTEXT+REPRESENTATION_CONTEXT")
      .Add("UNCERTAINTY", uncertainty)
      .Set("COORDINATE_SPACE_DIMENSION", 3)
      .Set("CONTEXT_TYPE", location == ShapeLocation::kExternal ? "external" : " ")
      .Set("CONTEXT_IDENTIFIER", " ")
      .Set("UNITS", {length, units.plane_angle, units.solid_angle});
}

}  // namespace pelorin
