/*
 * Holds the texts about a run as a whole: how many files were converted, which targets and reports
 * are refused, what a mesh file cannot carry and what became of a file's owner and group. They go
 * into two catalogues, the one named by kStepCatalog, which other files of messages also fill, and
 * a small one for archives. Both are objects at namespace scope that nothing here refers to, so
 * they take effect through their constructors. Since several lists fill one catalogue, a new key
 * must differ from the keys in all of them.
 */
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

using enum Severity;

// The place of an argument differs between messages that look alike. TargetIsRead and
// ReportOverInput take the refused file as {0}, but TargetIsReferred and ReportOverReference take
// it as {1}, after the file that refers to it; the variants ending in Through add the file between
// them as {2}. So swapping one key for another also means reordering the arguments. BatchNotDone
// with 4, 5 and b.stp reads "4 of 5 files were converted; not converted: b.stp." In
// ReportNotWritten, {0} must be a whole sentence with its full stop, since a new sentence follows
// it.
const VRNMsgCatalog kStep(
    kStepCatalog,
    {
        {"VRNStepMsg.SimpleMsg", kWarning, "{0}"},
        {"VRNStepMsg.Failed", kError, "\"{0}\" could not be converted."},
        {"VRNStepMsg.Interrupted", kError, "Interrupted."},
        {"VRNStepMsg.BatchDone", kInformation, "{0} of {1} files were converted."},
        {"VRNStepMsg.BatchNotDone", kError, "{0} of {1} files were converted; not converted: {2}."},
        {"VRNStepMsg.FileWritten", kInformation, "Written: {0}"},
        {"VRNStepMsg.ReportNotWritten", kWarning,
         "{0} The conversion is done; only its report is missing."},
        {"VRNStepMsg.ReadReportNotWritten", kWarning,
         "{0} The file is read; only its report is missing."},
        {"VRNStepMsg.ValidationFailed", kDefect,
         "{0} does not match the validation properties ({1}) that the file states for it."},
        {"VRNStepMsg.ReadWarning", kWarning, "{0}: {1}"},
        {"VRNStepMsg.RefusedEntry", kWarning,
         "{0}: the entry \"{1}\" is a link or lies outside the archive, and was not unpacked."},
        {"VRNStepMsg.LongEntry", kWarning,
         "{0}: the entry \"{1}\" has a name too long for the file system, and was not unpacked."},
        {"VRNStepMsg.MissingLink", kDefect, "{0} links to {1}, which is missing."},
        {"VRNStepMsg.OtherNativeType", kWarning, "{0} is a {1} document, so it is saved as {2}."},
        {"VRNStepMsg.RenamedTargetIsRead", kError,
         "{0} is a {1} document, so it would be saved as {2}; nothing is written: this run reads "
         "{2}, and leaves it as it was."},
        {"VRNStepMsg.RenamedTargetIsReport", kError,
         "{0} is a {1} document, so it would be saved as {2}; nothing is written: the report is "
         "written to {2}."},
        {"VRNStepMsg.RenamedTargetExists", kError,
         "{0} is a {1} document, so it would be saved as {2}; nothing is written: {2} exists, and "
         "only a file named as the target is replaced. Name {2} as the target to replace it."},
        {"VRNStepMsg.NotInsertable", kError, "{0} is not of a type that can be inserted."},
        {"VRNStepMsg.AlreadyComponent", kWarning,
         "{0} is already a component of {1}, so nothing is appended for it."},
        {"VRNStepMsg.AbsentComponent", kError,
         "This needs the component {0}, which is not installed."},
        {"VRNStepMsg.NoGraphic", kError,
         "{0} holds no geometry that can be shown, so no graphic file was written."},
        {"VRNStepMsg.MeshFile.Annotations", kWarning,
         "{0} holds meshes only: the annotations ({1}) are not carried."},
        {"VRNStepMsg.MeshFile.SavedViews", kWarning,
         "{0} holds meshes only: the saved views ({1}) are not carried."},
        {"VRNStepMsg.MeshFile.ProductTree", kWarning,
         "{0} holds meshes only: the product tree ({1} products) is not carried, only the meshes "
         "of its parts in their places."},
        {"VRNStepMsg.TargetIsRead", kError,
         "{0} is not written: it is a file that this run reads, and only the input itself may be "
         "replaced."},
        {"VRNStepMsg.TargetIsInputByAnotherPath", kError,
         "{0} is not written: it is the input {1} by another path. Name the target {1} to "
         "replace the input."},
        {"VRNStepMsg.TargetIsReferred", kError,
         "{1} is not written: {0} refers to it, and a run never replaces a file that it reads."},
        {"VRNStepMsg.TargetIsReferredThrough", kError,
         "{1} is not written: {2} refers to it, and the input {0} reads it through {2}; a run "
         "never replaces a file that it reads."},
        {"VRNStepMsg.TargetIsStream", kError,
         "{0} is not written: it is a device, a FIFO or a socket, and a target is one or more "
         "files."},
        {"VRNStepMsg.TargetIsClosedDescriptor", kError,
         "{0} is not written: it names a descriptor that is not open, and a target is one or "
         "more files."},
        {"VRNStepMsg.OwnerNotKept", kWarning,
         "{0} now belongs to this user: its owner could not be kept ({1}); its group is kept."},
        {"VRNStepMsg.GroupNotKept", kWarning,
         "{0} now belongs to this user's group: its group could not be kept ({1}), so that group "
         "may do no more with it than others could."},
        {"VRNStepMsg.OwnerAndGroupNotKept", kWarning,
         "{0} now belongs to this user and this user's group: its owner and group could not be "
         "kept ({1}), so that group may do no more with it than others could."},
        {"VRNStepMsg.ReportOverInput", kError,
         "The report is not written to {0}: it is a file that this run reads."},
        {"VRNStepMsg.ReportOverTarget", kError,
         "The report is not written to {0}: it is the file that this run writes."},
        {"VRNStepMsg.ReportOverReference", kError,
         "The report is not written to {1}: {0} refers to it, and a run never replaces a file "
         "that it reads."},
        {"VRNStepMsg.ReportOverReferenceThrough", kError,
         "The report is not written to {1}: {2} refers to it, and the input {0} reads it through "
         "{2}; a run never replaces a file that it reads."},
        {"ExportOneFile_stpx", kError,
         "AP242 XML keeps each part in a file of its own, so assembly mode 1 cannot be used."},
    });

// A catalogue of its own, whose name also begins its key, so this text is not found under
// kStepCatalog. The one message covers both an archive that lacks a root file and one whose root
// file cannot be read.
const VRNMsgCatalog kBoxes("VRNReportBox", {{"VRNReportBox.Msg.Err.Invalid", kError,
                                             "{0} is not a valid STEP archive: it has no root "
                                             "file that can be read."}});

}  // namespace
}  // namespace pelorin
