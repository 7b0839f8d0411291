/*
 * Supplies the step catalog's messages about meshes, for reading (.Imp.) and writing (.Exp.). The
 * entries differ mainly in severity, which decides how a journal treats them: ReportLine labels
 * kDefect and kError alike as <E>, but ReportOfFailure takes only a kError as the reason for a
 * failure. The constant is reached through its constructor alone, during static initialisation.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// The texts that begin with {0} have no space after it, so a value put there must be empty or end
// with its own separator: "Bolt: " and 12 give "Bolt: The tessellated item #12 is left out".
// MeshNotMeasured exists under both .Imp. and .Exp. with different texts, so the direction is a
// needed part of the identifier.
const VRNMsgCatalog kTessellation(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.MeshItemLost", kDefect,
         "{0}The tessellated item #{1} is left out: its points or indexes are unsound."},
        {"VRNStepMsg.Imp.MeshItemEmpty", kDefect,
         "{0}The tessellated item #{1} ({2}) is left out: it holds nothing that can be read."},
        {"VRNStepMsg.Imp.MeshItemNotRead", kDefect,
         "{0}The tessellated item #{1} ({2}) is left out: an item of its kind is not read where "
         "it stands."},
        {"VRNStepMsg.Imp.MeshFacesNotRead", kDefect,
         "{0}The solid #{1} is read without {2} of its faces: a face of a faceted solid is read "
         "as a mesh only where it is a face surface."},
        {"VRNStepMsg.Imp.MeshContainsItself", kDefect,
         "{0}The tessellated set #{1} contains itself; it is read once."},
        {"VRNStepMsg.Imp.MeshTooDeep", kDefect,
         "{0}The tessellated set #{1} is left out: its sets are nested too deep."},
        {"VRNStepMsg.Imp.MeshTooBig", kDefect,
         "{0}The mesh is read only in part: from #{1} on, its sets place more nodes than a "
         "mesh may have."},
        {"VRNStepMsg.Exp.InvalidPositionOfComponentTess", kDefect,
         "A tessellated node has a position that STEP cannot state ({0}). It is only moved."},
        {"VRNStepMsg.Exp.MeshCorrupted", kDefect, "A {0} is corrupted and not exported"},
        {"VRNStepMsg.Exp.MeshNotMeasured", kError,
         "{0} is written without its tessellated validation properties: {1}."},
        {"VRNStepMsg.Imp.MeshNotMeasured", kError, "Cannot read the mesh of {0}: {1}."},
        {"VRNStepMsg.Exp.MeshTooBigToState", kWarning,
         "The part's tessellated validation properties are not written: it places more facets "
         "or segments than a file can state."},
        {"VRNStepMsg.Exp.AllHidden", kWarning,
         "{0} is written without geometry: all of it is hidden, and only what is shown was asked "
         "for."},
        {"VRNStepMsg.Exp.MeshAllHidden", kWarning,
         "{0} is written with its exact shape but without a mesh: all of it is hidden, and only "
         "what is shown was asked for."},
        {"VRNStepMsg.Exp.MeshNotMade", kDefect,
         "{0} is written without a mesh: it could not be made."},
    });

}  // namespace
}  // namespace pelorin
