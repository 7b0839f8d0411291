#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

const VRNMsgCatalog kMessages(
    kStepCatalog,
    {
        {"VRNStepMsg.Exp.WrongUnitForStpx", kWarning,
         "AP242 XML is written in millimetres, whatever output unit is chosen."},
        {"VRNStepMsg.Exp.stpx.DuplicatedProduct", kDefect,
         "Another product has the part number {0} already; this one is left out of the XML "
         "files."},
        {"VRNStepMsg.Exp.stpx.FailConvert", kError, "The part file {0} could not be written."},
        {"VRNStepMsg.Exp.stpx.FailSave", kError, "The file {0} could not be saved."},
        {"VRNStepMsg.Exp.stpx.WrongConverter", kError,
         "The part writer {0} is not installed, so no part file can be written."},
        {"VRNStepMsg.Exp.stpx.ErrRelativePath", kWarning,
         "The folder {0} cannot be named from {1}; the file is said to lie beside the XML file."},
    });

}  // namespace
}  // namespace pelorin
