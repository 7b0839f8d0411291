/*
 * Holds the texts for opening a file and building its product structure, in four lists that fill
 * the same catalogue. The first is about whole files, the second about products and their
 * occurrences, the third about validation properties that were stated but not checked, and the
 * last is a single heading. The division is for the reader of the code alone: all four pass the
 * same catalogue name, so a key must be unique across them. The objects are never referred to here
 * and work through their constructors.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// Where a product and its file both appear, the product is {0} and the file {1}, even if the
// sentence names the file first: MissingFile with P and b.stp reads "The file b.stp was not found,
// so the product P is empty." A file that gives no document at all is a kError, but a missing file
// of one product is a kDefect, since the rest can still be read.
const VRNMsgCatalog kFiles(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.WrongHeader", kInformation,
         "No header that names a supported schema could be read."},
        {"VRNStepMsg.Imp.NoReader", kError,
         "{0} needs the reader \"{1}\", which is not installed."},
        {"VRNStepMsg.Imp.NoDocument", kError, "No document could be built from {0}."},
        {"VRNStepMsg.Imp.NothingInFile", kError, "{0} holds neither a product nor any geometry."},
        {"VRNStepMsg.Imp.NoRootProduct", kError, "{0} has no product that could be its root."},
        {"VRNStepMsg.Imp.MissingFile", kDefect,
         "The file {1} was not found, so the product {0} is empty."},
        {"VRNStepMsg.Imp.UnreadableFile", kDefect,
         "The file {1} is damaged or of a type that cannot be read, so the product {0} is empty."},
        {"VRNStepMsg.Imp.ReferenceNotFollowed", kDefect,
         "The product {0} is only a reference to {1}: open that file for its geometry."},
        {"VRNStepMsg.Imp.SemanticPMINotCarried", kWarning,
         "{0} holds semantic PMI (tolerances, dimensions or datums), which is not carried."},
    });

// The messages on placements differ in what becomes of the occurrence, so they cannot stand in for
// one another: with NoPlacement it lies at the origin, with UnplacedOccurrences it is missing from
// the tree, and with UnreadablePlacement it is kept but perhaps in the wrong place.
// UnplacedOccurrences and StraySolids sum up many cases in one message, with a count as {0} and
// one example as {1}: 3 and X give "3 occurrence(s), such as X, have no placement and are missing
// from the tree." In AssemblyTooDeep the limit is an argument, so the text need not change with
// it.
const VRNMsgCatalog kStructure(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.OldStyleAssemblyStructure", kWarning,
         "The file places its components with mapped items, an older style of assembly."},
        {"VRNStepMsg.Imp.DuplicatedProduct", kWarning,
         "Several products have the same id, such as \"{0}\". The later ones were renamed."},
        {"VRNStepMsg.Imp.EmptyProduct", kWarning, "The product {0} has no geometry."},
        {"VRNStepMsg.Imp.AssemblyAsPart", kDefect,
         "The assembly structure of {0} is damaged. Its geometry was read as one part, without "
         "the placements of the components."},
        {"VRNStepMsg.Imp.AssemblyCycle", kDefect,
         "The product {0} contains itself, through its occurrence in {1}."},
        {"VRNStepMsg.Imp.ContainsItself", kDefect,
         "The product {0} ({1}) would contain itself. That occurrence was left out."},
        {"VRNStepMsg.Imp.AssemblyTooDeep", kError,
         "{0} nests its assemblies more than {1} levels deep, which is not supported."},
        {"VRNStepMsg.Imp.DamagedOccurrence", kDefect,
         "The instance {0} does not say which product it places, in which assembly or where."},
        {"VRNStepMsg.Imp.OccurrenceOfItself", kDefect,
         "The occurrence {0} places the product {1} in itself, and was left out."},
        {"VRNStepMsg.Imp.OccurrenceOfNothing", kDefect,
         "The occurrence {0} in {1} refers to no product, and was left out."},
        {"VRNStepMsg.Imp.UnplacedOccurrences", kDefect,
         "{0} occurrence(s), such as {1}, have no placement and are missing from the tree."},
        {"VRNStepMsg.Imp.ForeignShape", kDefect,
         "The occurrence {0} is placed by the shape of a product other than its own or its "
         "parent's, so its geometry may be wrong."},
        {"VRNStepMsg.Imp.UnreadablePlacement", kDefect,
         "The placement of the occurrence {0} cannot be read, so it may lie in the wrong place."},
        {"VRNStepMsg.Imp.MatrixInvalide", kDefect,
         "The mapping that places {0} has invalid axes, so it may lie in the wrong place."},
        {"VRNStepMsg.Imp.NoPlacement", kDefect,
         "The occurrence {0} in {1} has no usable placement, and lies at the origin."},
        {"VRNStepMsg.Imp.StraySolids", kDefect,
         "{0} solid(s), such as {1}, belong to no product's shape and were not imported."},
        {"VRNStepMsg.Imp.PartNotBuilt", kDefect,
         "The geometry of the product {0} in {1} could not be built."},
        {"VRNStepMsg.Imp.StructureNotRead", kError, "The assembly structure of {0} is damaged."},
        {"VRNStepMsg.Imp.SecondRoot", kDefect,
         "The assembly {0} is a second root of its file, and was left out."},
    });

// Where a file states validation properties of a kind that the import does not check.
const VRNMsgCatalog kUnchecked(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.GVPNotChecked", kWarning,
         "{0} states geometric validation properties of {1}, which were not checked: with "
         "--assembly-properties true, the assembly validation properties that it states ({2} of "
         "{3}) are checked in their place."},
        {"VRNStepMsg.Imp.GVPNotCheckedNoAVP", kWarning,
         "{0} states geometric validation properties of {1}, which were not checked, nor was "
         "anything in their place: with --assembly-properties true, the assembly validation "
         "properties of its assemblies are checked instead, and it states none."},
        {"VRNStepMsg.Imp.GVPNotCheckedInReference", kWarning,
         "{0} states geometric validation properties of {1}, which were not checked: those of an "
         "assembly whose parts lie in other files are checked only in the file that is opened."},
        {"VRNStepMsg.Imp.GVPNotCheckedBesideMeshes", kWarning,
         "{0} states geometric validation properties of {1}, which were not checked: its mesh "
         "holds faceted B-reps beside the file's own meshes, and only faceted B-reps alone are "
         "exact geometry."},
        {"VRNStepMsg.Imp.AVPNotChecked", kWarning,
         "{0} states assembly validation properties ({1}) of {2}, which are checked only with "
         "--assembly-properties true."},
    });

// Its key says Exp although it stands among the import texts; code finds it by the key, so the key
// must stay as it is if the entry is moved. It takes no arguments, and its colon leads into the
// lines that follow it.
const VRNMsgCatalog kReportHeadings(kStepCatalog,
                                    {
                                        {"VRNStepMsg.Exp.TVPofPart", kInformation,
                                         "Tessellated validation properties of the part:"},
                                    });

}  // namespace
}  // namespace pelorin
