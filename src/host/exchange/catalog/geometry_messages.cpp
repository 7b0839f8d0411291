/*
 * Holds the texts for geometry that is lost, not measured or read with an assumed unit, for both
 * reading and writing. They join the catalogue that the other step messages use, so the Imp or Exp
 * in a key is what tells the direction.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// Mind where the punctuation comes from. GeometryLost sets its two arguments side by side, so {0}
// is either empty or brings its own trailing space, and {1} comes without a full stop: "Body 5: "
// and "2 faces are missing" give "Body 5: 2 faces are missing." GeometryNotMeasured and
// PartNotMeasured also add the final stop, but BodyLost does not, so its {1} must bring one. In
// PartLengthUnitAssumed, {1} is a plain number of millimetres, as the text adds the unit.
const VRNMsgCatalog kGeometry(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.GeometryLost", kDefect, "{0}{1}."},
        {"VRNStepMsg.Imp.GeometryNotMeasured", kDefect, "{0}The measures are incomplete. {1}."},
        {"VRNStepMsg.Imp.NoLengthUnit", kWarning,
         "Representation {0} has no length unit that can be read; millimetres are assumed."},
        {"VRNStepMsg.Imp.PolygonClosedTwice", kWarning,
         "A polygon ends with its first point again, which is read once ({0})."},
        {"VRNStepMsg.Imp.PartLengthUnitAssumed", kWarning,
         "Representation {0} has no length unit that can be read; the part's unit of {1} mm is "
         "assumed."},
        {"VRNStepMsg.Imp.NoAngleUnit", kWarning,
         "Representation {0} has an angle unit that cannot be read; radians are assumed."},
        {"VRNStepMsg.Imp.AngleUnitByName", kWarning,
         "Representation {0} has an angle unit that cannot be read; {1} are assumed, as its name "
         "\"{2}\" says."},
        {"VRNStepMsg.Imp.UnusedSolid", kWarning,
         "Solid {0} is not among the items of the part's shape, and is left out."},
        {"VRNStepMsg.Imp.UnreachedSolid", kDefect,
         "The part is empty: no shape representation leads to solid {0}."},
        {"VRNStepMsg.Exp.BodyLost", kDefect,
         "The body that was read as #{0} cannot be written: {1}"},
        {"VRNStepMsg.Exp.NoConstructionGeometry", kWarning,
         "This schema cannot hold construction geometry, so \"{0}\" is left out."},
        {"VRNStepMsg.Exp.PartNotMeasured", kDefect,
         "A part is written without validation properties. {0}."},
    });

}  // namespace
}  // namespace pelorin
