/*
 * Supplies the step catalog's messages for reading XML: parser errors, a schema that can't be
 * reached, circular references and placements that can't be read in full.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// XMLParserMsg is nothing but its argument, so the parser's own words appear unchanged. Being
// kError, it is the line that ReportOfFailure picks when it is logged after XMLParserKO.
const VRNMsgCatalog kMessages(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.XMLParserKO", kError, "The XML file {0} has errors."},
        {"VRNStepMsg.Imp.XMLParserMsg", kError, "{0}"},
        {"VRNStepMsg.Imp.UnaccessibleXSDFile", kWarning,
         "XSD file not accessible, the validation will not be performed."},
        {"VRNStepMsg.Imp.XSDFileLookedFor", kWarning,
         "The schema is looked for as {0} below each runtime folder ({1}); put it there, with the "
         "files that it includes, to have the file checked against it."},
        {"VRNStepMsg.Imp.XMLFileCycle", kDefect,
         "{0} refers to itself, or lies too deep among references; it is not read again."},
        {"VRNStepMsg.Imp.XMLPlacement", kDefect,
         "The placement of the occurrence {0} cannot be read in full."},
        {"VRNStepMsg.Imp.XMLNoLengthUnit", kWarning,
         "The occurrence {0} is placed in a length unit that cannot be read; millimetres are "
         "assumed."},
    });

}  // namespace
}  // namespace pelorin
