/*
 * Supplies the messages of the AP242 XML export and of the product structure walk that feeds a
 * writer. They are split over three constants because each is built with a different catalog name,
 * and an entry moved between them would change catalog. All three do their work through their
 * constructors during static initialisation, and no code here uses them by name.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// The severity follows what is lost: kWarning where the files are still written, kDefect where one
// product is left out, kError where a file cannot be written at all. The arguments change meaning
// between neighbours, so their order needs care: {0} is the part writer in WrongConverter, but in
// WriterIsItself {0} is what is not written and {1} is the writer. In ErrRelativePath {0} is the
// folder to be named and {1} the place it is named from.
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
        {"VRNStepMsg.Exp.stpx.ExtensionNotAName", kError,
         "{0} is not written: the extension \"{1}\" that VRNStepXML_Writer_Extension gives the "
         "part files is not a plain name."},
        {"VRNStepMsg.Exp.stpx.WriterIsItself", kError,
         "{0} is not written: VRNStepXML_Writer_Name names {1}, the AP242 XML writer itself, which "
         "cannot write its own part files."},
        {"VRNStepMsg.Exp.stpx.ErrRelativePath", kWarning,
         "The folder {0} cannot be named from {1}; the file is said to lie beside the XML file."},
    });

// The walk of a product structure that is to be written, whatever the format. Its messages go to
// the report alone: a failure that costs the result is said by the writer or the task.
const VRNMsgCatalog kWalk(
    "DXProductStructureTranslator",
    {
        {"AbstractFactoryDataExchangeTranslator.Info.SetOption", kInformation, "Option {0}."},
        {"AbstractFactoryDataExchangeTranslator.Info.NbOptionsInput", kInformation,
         "{0} option(s) handed to the document that is read."},
        {"AbstractFactoryDataExchangeTranslator.Info.PSOK", kInformation,
         "The product structure was walked."},
        {"AbstractFactoryDataExchangeTranslator.Info.NoPS", kInformation,
         "There is no product structure to walk."},
        {"AbstractFactoryDataExchangeTranslator.Info.GeomOK", kInformation,
         "Every product of the structure was handed to the writer."},
        {"AbstractFactoryDataExchangeTranslator.Error.GeomKO", kInformation,
         "The product structure could not be handed to the writer whole."},
        {"AbstractFactoryDataExchangeTranslator.Info.EltFound", kInformation,
         "The product {0} is written already; its occurrence refers to it."},
        {"AbstractFactoryDataExchangeTranslator.Info.EltStored", kInformation,
         "The product {0} was written."},
        {"AbstractFactoryDataExchangeTranslator.Info.NbInstances", kInformation,
         "{0} occurrence(s) to write."},
        {"AbstractFactoryDataExchangeTranslator.Info.ADOK", kInformation,
         "The part has a representation of the writer's own kind."},
        {"AbstractFactoryDataExchangeTranslator.Info.NoAD", kInformation,
         "The part has no representation of the writer's own kind."},
        {"AbstractFactoryDataExchangeTranslator.Error.ADKO", kInformation,
         "No representation of the writer's own kind could be had for the part."},
        {"AbstractFactoryDataExchangeTranslator.Info.RepTessellee", kInformation,
         "Looking for the part's tessellated geometry."},
        {"AbstractFactoryDataExchangeTranslator.Info.RepExacte", kInformation,
         "Looking for the part's exact geometry."},
        {"AbstractFactoryDataExchangeTranslator.Error.GetGeomRepresentation", kInformation,
         "The part has no geometry to write."},
    });

// Kept apart from kWalk because it belongs to another catalog name, though it too tells of the
// structure being written. As kInformation it gets the <I> label in a report and can't become the
// line that ReportOfFailure adds.
const VRNMsgCatalog kStructure("VRNImportIntoKorvelt",
                               {
                                   {"VRNProductStructureTranslator.Info.ProductProcessing",
                                    kInformation, "Writing the product structure of {0}."},
                               });

}  // namespace
}  // namespace pelorin
