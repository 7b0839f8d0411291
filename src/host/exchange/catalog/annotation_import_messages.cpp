/*
 * Holds the texts for annotations, annotation planes and saved views that are read incompletely or
 * not at all. Nothing here refers to the catalogue object, so its constructor does all the work,
 * during static initialisation.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// An annotation that is kept with less meaning or fewer links gives kInformation; one whose
// content cannot be read, in part or whole, gives kDefect. Numbers in braces are argument
// positions, not the order in the sentence: QAN_MemberMissing with A, B and 4 reads "The
// annotation "A" is read without member 4 of its set B, which cannot be read."
const VRNMsgCatalog kAnnotations(
    kStepCatalog,
    {
        {"VRNStepMsg.Imp.QAN_Unknown", kInformation,
         "The annotation type \"{0}\" is not known; the annotation is read without semantics."},
        {"VRNStepMsg.Imp.QAN_Empty", kWarning,
         "The annotation \"{0}\" has no geometry and was left out."},
        {"VRNStepMsg.Imp.QAN_Unreadable", kDefect,
         "The annotation \"{0}\" is left out: its set {1} lists nothing that can be read."},
        {"VRNStepMsg.Imp.QAN_MemberUnreadable", kDefect,
         "The annotation \"{0}\" is read without {1}, which cannot be read."},
        {"VRNStepMsg.Imp.QAN_MemberMissing", kDefect,
         "The annotation \"{0}\" is read without member {2} of its set {1}, which cannot be read."},
        {"VRNStepMsg.Imp.QAN_NoLinks", kInformation,
         "The annotation \"{0}\" is linked to no geometry."},
        {"VRNStepMsg.Imp.QAN_NoAnnotationPlane", kInformation,
         "The annotation \"{0}\" is placed in no annotation plane."},
        {"VRNStepMsg.Imp.QAN_OutOfRange", kDefect,
         "The annotation \"{0}\" is left out: it holds a value out of range."},
        {"VRNStepMsg.Imp.QAN_PlaneOutOfRange", kDefect,
         "The annotation plane \"{0}\" is left out: it holds a value out of range."},
        {"VRNStepMsg.Imp.QAN_SavedViewOutOfRange", kDefect,
         "The saved view \"{0}\" is left out: it holds a value out of range."},
    });

}  // namespace
}  // namespace pelorin
