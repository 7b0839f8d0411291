/*
 * Supplies the step catalog's warnings about colours, styles, groups, attributes and validation
 * properties that an exchange drops. Nothing refers to the constant by name, and its internal
 * linkage hides it from other files, so it takes effect through its constructor during static
 * initialisation.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// Each entry is kWarning: the loss does not stop the exchange, and Journal::ReportOfFailure, which
// looks for kError, passes over it.
const VRNMsgCatalog kPresentation(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.ContextStylesLost", kWarning,
         "{0} style(s) hold only in one view, for one face of an occurrence, or for one use of a "
         "sub-assembly. They are not imported: the parts keep their own colours."},
        {"VRNStepMsg.Exp.NoColours", kWarning,
         "The chosen schema has no presentation: colours, line styles, layers and visibility are "
         "not written."},
        {"VRNStepMsg.Exp.NoTransparency", kWarning,
         "The chosen schema has no transparency: transparent faces are written opaque."},
        {"VRNStepMsg.Exp.NoGroups", kWarning,
         "The chosen schema has no groups: they are not written."},
        {"VRNStepMsg.Exp.NoAttributes", kWarning,
         "The chosen schema has no user-defined attributes: they are not written."},
        {"VRNStepMsg.Exp.NoValidationProperties", kWarning,
         "The chosen schema has no validation properties: they are not written."},
    });

}  // namespace
}  // namespace pelorin
