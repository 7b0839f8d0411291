#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

const VRNMsgCatalog kStep(
    kStepCatalog,
    {
        {"VRNStepMsg.SimpleMsg", kWarning, "{0}"},
        {"VRNStepMsg.Interrupted", kError, "Interrupted."},
        {"VRNStepMsg.ValidationFailed", kDefect,
         "{0} does not match the validation properties ({1}) that the file states for it."},
        {"VRNStepMsg.ReadWarning", kWarning, "{0}: {1}"},
        {"VRNStepMsg.RefusedEntry", kWarning,
         "{0}: the entry \"{1}\" is a link or lies outside the archive, and was not unpacked."},
        {"ExportOneFile_stpx", kError,
         "AP242 XML keeps each part in a file of its own, so assembly mode 1 cannot be used."},
    });

const VRNMsgCatalog kBoxes("VRNReportBox", {{"VRNReportBox.Msg.Err.Invalid", kError,
                                             "{0} is not a valid STEP archive: it has no root "
                                             "file that can be read."}});

}  // namespace
}  // namespace pelorin
