// Which of the files that exist before a run the run may replace.
//
// A run never replaces a file that it read (its input, the files that the input refers to, its
// settings file), save the input itself named as the main target: an in-place conversion, which
// also writes each part back to the file that it came from. A file written beside the target for
// a part or a sub-assembly replaces an existing file only when the target that the run replaces
// referred to it; otherwise the part takes another name, and the user is told which file was kept.
//
// A file that the run reads is known by what it is, whichever path names it. A file that the run
// may replace is known by the entry of its folder that publishing replaces: a link there is
// replaced itself, and the file that it names is left as it was.
//
// A compressed file refers to the files beside it by their plain names, and a reader looks for the
// plain file first, then for the compressed one. So a name and its compressed twin ("p.stp" and
// "p.stpZ", "a.stpx" and "a.stpxZ") are one name: a file beside the target takes a name only when
// its twin is not in the way either.
//
// Every file that a run writes is published through this gate (see OutputFile). It replaces a
// file only when the user named it, or when the replaced target referred to it; any other file
// must still be new when it takes its place, so that a file that another process made meanwhile,
// after the names were chosen, takes the whole set back rather than being lost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/base/files.h"
#include "host/base/text.h"

namespace pelorin {

// "p.stpZ" for "p.stp", "a.stpx" for "a.stpxZ" and so on; empty for a path of another type.
VRNUnicodeString CompressionTwinOf(std::string_view path);

// Whether the file system of the folder takes a name for another that differs from it in case
// alone. Probed once for each folder, through an entry of the folder, or of the folders above on
// the same file system, whose name has a letter; a folder where none has one is taken to ignore
// case, which only ever keeps a file.
bool IgnoresCase(std::string_view folder);
// Whether the two canonical paths name one entry: the same path, or one in another case where the
// folder's file system ignores case.
bool IsSameEntry(std::string_view one, std::string_view other);
// Whether two paths name one file: one entry, as above, or, where both are there, one file by
// device and inode, which a hard link, a bind mount or a symbolic link leads to.
bool IsSameFile(std::string_view one, std::string_view other);

class FileKeeping {
 public:
  // The one of this process. Between runs it notes nothing and lets every file be replaced, but
  // a file beside a target never replaces another.
  static FileKeeping& OfRun();

  // A run lasts as long as the outermost of these objects; its notes go with it.
  class Run {
   public:
    Run() { ++OfRun().runs_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run();
  };

  // The file that the run converts; it is also read.
  void NoteInput(std::string_view path);
  void NoteRead(std::string_view path);
  // A file that the run writes when it ends, such as its report: no file beside the target takes
  // its name.
  void NoteReserved(std::string_view path);
  // The main target, and the files that it referred to before the run. A target that the user
  // did not name, such as one renamed for its document's type, is published only as a new file.
  void NoteTarget(std::string_view path, const std::vector<VRNUnicodeString>& referred,
                  bool named = true);
  // Another file that the run writes in the user's name, which it may replace: of a batch, the
  // part document that a file gives in place of its product document.
  void NoteNamed(std::string_view path);

  // Whether the path is that of the file that the run converts, by whichever name.
  bool IsInput(std::string_view path) const;

  // Whether a file that is written at that path may take the place of the one there.
  bool MayReplace(std::string_view path) const;
  // What a file that the run publishes at that path may replace: for a named target, the report
  // or a file that the replaced target referred to, the file that was there when the run first
  // noted the path, if there was one; for any other, nothing. Outside a run, anything.
  Replacing MayPublishOver(std::string_view path) const;
  // The run has published its own file at that path, which it may then replace in turn.
  void NotePublished(std::string_view path, FileVersion file);
  // Whether the run reads the file at that path, by whichever name: through a link, a hard link,
  // a bind mount, or a name that the file system takes for another in another case.
  bool IsRead(std::string_view path) const { return read_.Holds(CanonicalPath(path)); }
  // Whether the run writes its report there.
  bool IsReserved(std::string_view path) const { return reserved_.Holds(CanonicalPath(path)); }
  // Whether a file written beside the target may have that path: false for an existing file that
  // the replaced target did not refer to.
  bool MayTakeForSideFile(std::string_view path) const { return KeptForSideFile(path).empty(); }
  // The file that keeps a file beside the target from taking that path: the file there, or its
  // twin; empty when the path may be taken.
  VRNUnicodeString KeptForSideFile(std::string_view path) const;
  // Whether an existing file beside the target that already holds what a file written there would
  // may be referred to as it is: only one that the run reads, such as a native part loaded from
  // there, or one that the replaced target referred to, and never the report's. Outside a run, any
  // file may.
  bool MayUseAsItIs(std::string_view path) const;
  // The twin of the path, when a file there, or one that the run reads or writes, keeps a new file
  // from taking the path; empty otherwise. Asked again as the file is published, since another
  // process may have made the twin meanwhile.
  VRNUnicodeString TwinInTheWay(std::string_view path) const;

  // In place, a part or sub-assembly read from a file that the input referred to is written back
  // into it. The result is the base of the name, relative to `folder`, that its file takes for
  // that: the file's path from `folder` less `ending`, when a file of that name, which
  // `written_as` changes if given, is that very file. A file in a folder below is written back
  // only when `below` allows it, for a file that names no other. Empty otherwise.
  VRNUnicodeString BaseWrittenBack(
      std::string_view read_from, std::string_view folder, std::string_view ending,
      const std::function<VRNUnicodeString(std::string_view)>& written_as, bool below) const;

  // Why a file beside the target did not take a name.
  enum class Passed : std::uint8_t {
    kRead,         // the file there is one that the run reads
    kNotReferred,  // the file there is not one that the replaced target referred to
    kNoTarget,     // the run replaces no target, so any file there is another result's
    kReserved,     // the run writes another file there when it ends
    kShadowing,    // a reader would open that plain file in place of the compressed one written
  };
  // Says that `kept` stays as it was and `instead` was written, or, when `reused`, that `instead`
  // already held what was to be written and is used as it is; by default nobody is told.
  void TellKept(std::string_view kept, std::string_view instead, bool reused = false) const;
  std::function<void(std::string_view kept, std::string_view instead, Passed why, bool reused)>
      on_kept;

 private:
  // Files known by their canonical paths, in any case where the folder's file system ignores case,
  // and, where they exist, by what they are: a canonical path leads through every link, so its
  // identity is that of the file itself.
  class Files {
   public:
    void Add(const VRNUnicodeString& file);
    bool Holds(const VRNUnicodeString& file) const;
    bool empty() const { return paths_.empty(); }
    void clear();

   private:
    struct Hash {
      size_t operator()(const FileIdentity& file) const {
        return std::hash<std::uint64_t>()(file.inode * 31 + file.device);
      }
    };
    std::unordered_set<VRNUnicodeString> paths_;
    std::unordered_set<VRNUnicodeString> lower_case_paths_;
    std::unordered_set<FileIdentity, Hash> identities_;
  };

  bool IsRunning() const { return runs_ > 0; }
  bool IsInPlace() const { return !input_.empty() && input_ == target_; }
  // Notes what is at the path now, unless the run noted the path before.
  void NoteFound(std::string_view path);
  // Whether the canonical path is the target, the input or a reserved file.
  bool IsNamedFile(const VRNUnicodeString& file) const;

  int runs_ = 0;
  VRNUnicodeString input_;
  VRNUnicodeString target_;
  VRNUnicodeString target_entry_;
  bool target_named_ = true;
  std::unordered_set<VRNUnicodeString> named_;
  Files read_;
  Files reserved_;
  std::unordered_set<VRNUnicodeString> referred_by_target_;
  // Of each file that the run may replace, what was there when the run first noted it, by the
  // entry that publishing replaces: a link there is replaced, not the file that it names.
  std::unordered_map<VRNUnicodeString, std::optional<FileVersion>> found_;
};

}  // namespace pelorin
