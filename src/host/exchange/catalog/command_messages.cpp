#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

const VRNMsgCatalog kStep(
    kStepCatalog,
    {
        {"VRNStepMsg.SimpleMsg", kWarning, "{0}"},
        {"VRNStepMsg.Failed", kError, "\"{0}\" could not be converted."},
        {"VRNStepMsg.Interrupted", kError, "Interrupted."},
        {"VRNStepMsg.FileWritten", kInformation, "Written: {0}"},
        {"VRNStepMsg.ReportNotWritten", kWarning,
         "{0} The conversion is done; only its report is missing."},
        {"VRNStepMsg.ValidationFailed", kDefect,
         "{0} does not match the validation properties ({1}) that the file states for it."},
        {"VRNStepMsg.ReadWarning", kWarning, "{0}: {1}"},
        {"VRNStepMsg.RefusedEntry", kWarning,
         "{0}: the entry \"{1}\" is a link or lies outside the archive, and was not unpacked."},
        {"VRNStepMsg.MissingLink", kDefect, "{0} links to {1}, which is missing."},
        {"VRNStepMsg.OtherNativeType", kWarning, "{0} is a {1} document, so it is saved as {2}."},
        {"VRNStepMsg.NotInsertable", kError, "{0} is not of a type that can be inserted."},
        {"VRNStepMsg.AbsentComponent", kError,
         "This needs the component {0}, which is not installed."},
        {"VRNStepMsg.NoGraphic", kError,
         "{0} holds no geometry that can be shown, so no graphic file was written."},
        {"ExportOneFile_stpx", kError,
         "AP242 XML keeps each part in a file of its own, so assembly mode 1 cannot be used."},
    });

const VRNMsgCatalog kBoxes("VRNReportBox", {{"VRNReportBox.Msg.Err.Invalid", kError,
                                             "{0} is not a valid STEP archive: it has no root "
                                             "file that can be read."}});

}  // namespace
}  // namespace pelorin
