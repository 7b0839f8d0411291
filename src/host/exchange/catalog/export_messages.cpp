/*
 * Holds the texts for saving a document as STEP: why nothing can be saved, what is left out of the
 * file, and which other name is used when a wanted one is taken. The catalogue is filled by the
 * constructor of an object that nothing here refers to. A linker may leave such an object file out
 * of a static library, since no other file needs a symbol from it, so the build has to link it in
 * whole. Long texts are split into adjacent literals, which the compiler joins without a space;
 * each piece but the last therefore ends with one.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// Severity tells a loss from a limit of the format: annotations that the schema cannot hold give
// kWarning, but those left out for want of a component give kDefect. Likewise a part with only a
// mesh gives kDefect, while one that keeps its exact geometry gives kWarning. The four Kept
// messages and NameOfReport each have a twin ending in .Reused, for a file that already holds the
// same. Twins take the same arguments, {0} the name not used and {1} the name used instead, and
// must stay alike in this. GVPofPart ends with a colon because it is a heading for what follows.
const VRNMsgCatalog kExport(
    kStepCatalog,
    {
        {"VRNStepMsg.Exp.NoDocument", kError, "There is no document to save."},
        {"VRNStepMsg.Exp.NoTarget", kError, "There is no file name to save under."},
        {"VRNStepMsg.Exp.UnsupportedDocument", kError,
         "{0} is neither an assembly nor a part, and cannot be saved as STEP."},
        {"VRNStepMsg.Exp.KvdocNotWritten", kError,
         "Cannot write {0}: the Kvdoc converter is not installed, or it failed."},

        {"VRNStepMsg.Exp.MissingDocument", kDefect,
         "A component of {0} is left out: its document could not be loaded."},
        {"VRNStepMsg.Exp.NoPartNumber", kDefect,
         "The component {0} of {1} is left out: its product has no part number."},
        {"VRNStepMsg.Exp.InvalidPositionOfComponent", kDefect,
         "{0}, an occurrence of {1}, has a position that STEP cannot state ({2}). It is only "
         "moved and turned."},
        {"VRNStepMsg.Exp.GeometryNotWritten", kDefect, "The geometry of {0} could not be written."},
        {"VRNStepMsg.Exp.MeshNotWritten", kDefect,
         "{0} is written without geometry: it has only a mesh, which needs AP242 with "
         "tessellation on."},
        {"VRNStepMsg.Exp.MeshNeedsAp242", kWarning,
         "{0} is written with its exact geometry alone: the mesh that was asked for needs AP242."},
        {"VRNStepMsg.Exp.UnsavedPart", kDefect,
         "{0} has never been saved, so the file that the assembly names for it does not exist."},
        {"VRNStepMsg.Exp.RootOnlyWithoutFile", kDefect,
         "{1} is written into {0} without its contents: assembly mode 7 writes the root's file "
         "alone, and {2}, the file that holds them, is not beside it."},
        {"VRNStepMsg.Exp.RootOnlyOtherFile", kDefect,
         "{1} is written into {0} without its contents: assembly mode 7 writes the root's file "
         "alone, and {2}, the file of that name beside it, does not hold {1}."},
        {"VRNStepMsg.Exp.NoModelConverter", kDefect,
         "{0} is written without geometry: no converter of previous-generation models is "
         "installed."},
        {"VRNStepMsg.Exp.ModelNotConverted", kDefect, "{0} could not be converted whole: {1}"},

        {"VRNStepMsg.Exp.DuplicatedProduct", kWarning,
         "Several products have the part number {0}. One of them is written as {1}."},
        {"VRNStepMsg.Exp.KeptReadFile", kWarning,
         "{0} is kept as it was, since this run reads it: {1} is written in its place."},
        {"VRNStepMsg.Exp.KeptReadFile.Reused", kWarning,
         "{0} is kept as it was, since this run reads it: {1}, which holds the same already, is "
         "used in its place as it is."},
        {"VRNStepMsg.Exp.KeptOtherFile", kWarning,
         "{0} is kept as it was, since the file that this run replaces does not refer to it: {1} "
         "is written in its place."},
        {"VRNStepMsg.Exp.KeptOtherFile.Reused", kWarning,
         "{0} is kept as it was, since the file that this run replaces does not refer to it: {1}, "
         "which holds the same already, is used in its place as it is."},
        {"VRNStepMsg.Exp.KeptUnreferredFile", kWarning,
         "{0} is kept as it was, since this run replaces no file that refers to it: {1} is "
         "written in its place."},
        {"VRNStepMsg.Exp.KeptUnreferredFile.Reused", kWarning,
         "{0} is kept as it was, since this run replaces no file that refers to it: {1}, which "
         "holds the same already, is used in its place as it is."},
        {"VRNStepMsg.Exp.KeptShadowingFile", kWarning,
         "{0} is kept as it was, but a reader would open it in place of the compressed file of "
         "that name: {1} is written instead."},
        {"VRNStepMsg.Exp.KeptShadowingFile.Reused", kWarning,
         "{0} is kept as it was, but a reader would open it in place of the compressed file of "
         "that name: {1}, which holds the same already, is used instead as it is."},
        {"VRNStepMsg.Exp.NameOfReport", kWarning,
         "{1} is written in place of {0}, which this run's report takes."},
        {"VRNStepMsg.Exp.NameOfReport.Reused", kWarning,
         "{1}, which holds the same already, is used as it is in place of {0}, which this run's "
         "report takes."},
        {"VRNStepMsg.Exp.FlexibleProduct", kWarning,
         "A flexible occurrence of {0} is written as a product of its own."},
        {"VRNStepMsg.Exp.LightProduct", kWarning,
         "A light occurrence of {0} is written as a product of its own."},
        {"VRNStepMsg.Exp.NoExternalReferences", kWarning,
         "AP203 edition 1 has no external references: the files are written, but do not refer to "
         "one another."},
        {"VRNStepMsg.Exp.AnnotationsNotWritten", kWarning,
         "The annotations and saved views of {0} are left out: this schema cannot hold them. "
         "AP203 edition 2, AP214 edition 3 and AP242 can."},
        {"VRNStepMsg.Exp.SemanticPMINotWritten", kDefect,
         "The annotations and saved views of {0} are left out: semantic PMI needs the component "
         "{1}, which is not installed."},
        {"VRNStepMsg.Exp.OnlyGraphicPMIWritten", kWarning,
         "The annotations of {0} are written as graphic PMI alone: semantic PMI needs the "
         "component {1}, which is not installed."},
        {"VRNStepMsg.Exp.QAN_NoView", kWarning,
         "Annotation {1} of {0} is left out: it lies in no annotation plane."},
        {"VRNStepMsg.Exp.QAN_NoVisu", kWarning,
         "The annotation {0} is left out: it has nothing to draw."},
        {"VRNStepMsg.Exp.QAN_WithoutGeometry", kWarning,
         "The annotations of {0} are written without their geometry, as VRNDXStepAP242QANMode "
         "asks: their sets are empty, which the schema does not allow."},
        {"VRNStepMsg.Exp.QAN_HiddenShown", kWarning,
         "The hidden annotations of {0} ({1}) are written as shown ones: only AP242 edition 2 can "
         "say which annotations are hidden."},
        {"VRNStepMsg.Exp.QAN_EmptyView", kInformation,
         "The annotation plane {0} is left out: it holds no annotation."},
        {"VRNStepMsg.Exp.OccurrenceColoursNotWritten", kWarning,
         "The colours of single occurrences are left out in this assembly mode."},
        {"VRNStepMsg.Exp.OccurrenceAttributesNotWritten", kWarning,
         "The attributes of single occurrences are left out: only AP242 XML carries them."},
        {"VRNStepMsg.Exp.HiddenWrittenAsShown", kWarning,
         "Hidden occurrences are written as shown ones."},
        {"VRNStepMsg.Exp.OddFileName", kWarning,
         "Some systems cannot open a file named {0}; all can open {1}."},

        {"VRNStepMsg.Exp.GVPofPart", kInformation, "Geometric validation properties of the part:"},
    });

}  // namespace
}  // namespace pelorin
