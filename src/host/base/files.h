// Paths and files. A path may use "/" or "\" between its names; the paths made here use "/".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/base/errors.h"
#include "host/base/text.h"

namespace pelorin {

struct PathParts {
  VRNUnicodeString directory;  // with its final separator; empty when the path has none
  VRNUnicodeString name;       // without the extension
  VRNUnicodeString extension;  // without the dot

  VRNUnicodeString FileName() const { return extension.empty() ? name : name + '.' + extension; }
};

PathParts VRNSplitPath(std::string_view path);
// Joins with exactly one separator; an empty directory gives the name alone.
VRNUnicodeString VRNMakePath(std::string_view directory, std::string_view name);
VRNUnicodeString WithExtension(std::string_view path, std::string_view extension);
// Ignores case.
bool HasExtension(std::string_view path, std::string_view extension);
// For a reference read from a file: every "\" becomes the platform's separator.
VRNUnicodeString WithPlatformSeparators(std::string_view path);

// Absolute, without "." and ".."; the file need not exist. Nothing for an empty path.
std::optional<VRNUnicodeString> VRNGetRealPath(std::string_view path);
// The same for all names of one file: symbolic links are followed too.
VRNUnicodeString CanonicalPath(std::string_view path);
// The same for all names of one entry of a folder: the links on the way to the folder are
// followed, but not a link that the entry itself is. Publishing a file replaces that entry.
VRNUnicodeString EntryPath(std::string_view path);
// The way from one directory to another. Ends in a separator; "./" when they are the same.
VRNUnicodeString MakeRelativePath(std::string_view from_directory, std::string_view to_directory);

// A file as the file system knows it, by whichever name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// Of what is at the path itself, a symbolic link not followed; nothing when nothing is there.
std::optional<FileIdentity> IdentityOf(std::string_view path);

// A file as it was at one moment: one that is written in place since, by an append or an editor
// that saves over it, keeps its identity but not its size or modification time. A rename changes
// neither.
struct FileVersion {
  FileIdentity file;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileVersion&) const = default;
};
// Of what is at the path itself, as IdentityOf.
std::optional<FileVersion> VersionOf(std::string_view path);

// What a file that is published at a path may take the place of there.
struct Replacing {
  bool anything = false;
  // Else, for a file that the run may replace, such as one that the user named, the one file that
  // was there when the run chose to write the path, as it was then, if there was one; without it,
  // the published file must be new.
  bool named = false;
  std::optional<FileVersion> only;
};

// True for a regular file that can be opened; devices and pipes could block for ever.
bool IsAReadableFile(std::string_view path);
// Whether the path names a stream, after its links: a descriptor of this process (as "/dev/stderr"
// or "/dev/fd/3"), a character device, a FIFO or a socket.
bool IsAStream(std::string_view path);
// Whether the path names, after its links, a descriptor of this process that is not open.
bool NamesAClosedDescriptor(std::string_view path);
// The file that a reader which follows a reference to this path takes: the path itself, else the
// same compressed; nothing when neither is there.
std::optional<VRNUnicodeString> FileFoundFor(std::string_view path);
bool IsAValidDirectory(std::string_view path);
// Of a path that leads nowhere: its first link whose target does not exist, as "dl is a link to
// nowhere/deeper, which does not exist", or "dl2 leads through dl to nowhere/deeper, which does
// not exist" for a chain of links; nothing when no link on it is broken.
std::optional<std::string> DanglingLinkOn(std::string_view path);
// Whether the path's last name is one that every common file system accepts.
bool IsAValidFileName(std::string_view path);
// Makes the missing parents too. While an OutputTransaction exists, the folders that it makes are
// removed again, when empty, if the transaction is dropped. On failure, errno says why.
HRESULT VRNCreateDirectory(std::string_view path);
HRESULT VRNDeleteFile(std::string_view path);

// Any text as one valid file name, which cannot leave the folder that it is put in.
VRNUnicodeString SafeFileName(std::string_view text);

// Hands out file names for one folder: safe, and distinct even where case is ignored.
class DistinctFileNames {
 public:
  DistinctFileNames() = default;
  // For files that a run writes in that folder beside its target: a name is passed over, and the
  // user told, when a file exists that the run may not replace (see FileKeeping) where a file of
  // that name is written: at `written_as` of its path, when a writer changes the name.
  using PathChange = std::function<VRNUnicodeString(std::string_view path)>;
  explicit DistinctFileNames(std::string_view folder, PathChange written_as = {})
      : folder_(folder), written_as_(std::move(written_as)) {}

  void Reserve(std::string_view file_name) { taken_.insert(ToLower(file_name)); }
  // "<base><ending>", else "<base>_1<ending>", "<base>_2<ending>" and so on. In a folder, an
  // existing file that `holds_already` accepts is not passed over, and is used as it is, when the
  // run may use it so (see FileKeeping::MayUseAsItIs): another result's file is passed over like
  // any other, since a later run over that result would change this one too.
  using Test = std::function<bool(const VRNUnicodeString& path)>;
  VRNUnicodeString Take(std::string_view base, std::string_view ending,
                        const Test& holds_already = {});
  // For a file written back where it lies, whose base may lead into a folder below: that name
  // when it is free, else what Take gives for the base's last name.
  VRNUnicodeString TakeWrittenBack(std::string_view base, std::string_view ending);

 private:
  // The path at which a file of that name beside the target is written.
  VRNUnicodeString PathOf(const VRNUnicodeString& name) const;
  bool IsFree(const VRNUnicodeString& name, const Test& holds_already, VRNUnicodeString& first_kept,
              bool& reused);

  std::optional<VRNUnicodeString> folder_;
  PathChange written_as_;
  std::unordered_set<VRNUnicodeString> taken_;
  std::unordered_map<VRNUnicodeString, int> last_suffix_;
};

// Reads a file from start to end. Every failure is a VRNError that names the file and the reason.
class InputFile {
 public:
  explicit InputFile(std::string_view path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::uint64_t Size() const { return size_; }
  // Fills the buffer unless the file ends first; the result is the number of bytes read.
  size_t Read(std::span<char> buffer);

 private:
  VRNUnicodeString path_;
  int descriptor_;
  std::uint64_t size_ = 0;
};

// A write into a pipe or a socket whose reader has closed it.
class VRNReaderLeft : public VRNError {
 public:
  using VRNError::VRNError;
};

// Writes a file that takes the target's place, whole, at Commit() or not at all. Writes are not
// buffered. Every failure is a VRNError that names the target and the reason: a VRNReaderLeft where
// the target is a stream that its reader has closed. The file is readable by this user alone until
// it is closed; it then takes the mode of the file that it replaces, and its owner and group, or
// else the mode that a new file gets.
class OutputFile {
 public:
  // What a target that names a stream is: a descriptor of this process (as "/dev/stderr" or
  // "/dev/fd/3"), a character device, a FIFO or a socket, after links.
  enum class Streams : std::uint8_t {
    kRefused,      // not a regular file, which Commit() cannot replace
    kWrittenInto,  // written where it is, at once, and never replaced
  };
  explicit OutputFile(std::string_view target, Streams streams = Streams::kRefused);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  // Replaces a file there only where FileKeeping lets the run publish over it, and then only the
  // file that was there when the run chose the path; otherwise the file must still be new when it
  // takes its place. A file that another process put there meanwhile fails the commit, or the
  // whole OutputTransaction, with "File exists", and stays as it is.
  void Commit();
  // Never replaces a file, even one that another process has just made, nor one that a draft of
  // the current OutputTransaction waits to become: the result is then false. Within a transaction
  // the draft waits with the others, and the transaction fails whole if a file of that name is
  // made in the meantime.
  bool CommitIfNew();

  // What a file that replaces another could not keep of who may read it. A file whose group is
  // not kept gives its new group no more than the old file gave to others.
  enum class NotKept : std::uint8_t { kOwner, kGroup, kOwnerAndGroup };
  // Told, with the reason, when a file that replaces another cannot keep its owner or group; by
  // default nobody is.
  static void OnOwnerNotKept(
      std::function<void(std::string_view path, std::string_view reason, NotKept lost)>);

 private:
  struct Final {
    mode_t mode = 0;
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
  };

  void Close();
  void GiveFinalModeAndOwner() const;
  // True when the draft waits for the current OutputTransaction.
  bool Wait(const Replacing& replacing);

  VRNUnicodeString target_;
  VRNUnicodeString draft_;
  FileVersion written_;  // the draft's, known once it is closed
  int descriptor_ = -1;
  Final final_;
};

// While one exists, committed OutputFiles wait beside their targets. They all take their places
// at Commit(), or are all dropped with the folders made for them: a command that fails half-way
// leaves every old file as it was, and no new one.
class OutputTransaction {
 public:
  OutputTransaction();
  OutputTransaction(const OutputTransaction&) = delete;
  OutputTransaction& operator=(const OutputTransaction&) = delete;
  ~OutputTransaction();

  // The targets that Commit() publishes.
  std::vector<VRNUnicodeString> Targets() const;
  // Throws VRNError, having published nothing, when a new file's name has been taken meanwhile.
  void Commit();

 private:
  friend class OutputFile;
  friend HRESULT VRNCreateDirectory(std::string_view path);
  friend VRNUnicodeString ContentPathOf(std::string_view target);
  struct Waiting {
    VRNUnicodeString draft;
    VRNUnicodeString target;
    Replacing replacing;
    FileVersion written;
  };

  void Add(Waiting file);

  OutputTransaction* outer_;
  std::vector<Waiting> waiting_;
  std::unordered_map<VRNUnicodeString, VRNUnicodeString> draft_of_;  // the last for each target
  std::vector<VRNUnicodeString> made_folders_;                       // outermost first
};

// The file that holds what the target is to hold: the draft that waits to take its place, or
// else the target itself.
VRNUnicodeString ContentPathOf(std::string_view target);

// Both throw VRNError.
std::string ReadWholeFile(std::string_view path);
void WriteWholeFile(std::string_view path, std::string_view bytes);
// ReadWholeFile for a file that may be large: it is read a piece at a time, and VRNInterrupted is
// thrown between pieces once the user asks to stop.
std::string ReadWholeFileUnlessInterrupted(std::string_view path);

// A new folder that only this user can enter, below "VRNTemp" or else the system's temporary
// folder. It goes, with all that it holds, when the object does. Files in it never wait for an
// OutputTransaction. Throws VRNError when it cannot be made.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  VRNUnicodeString PathOf(std::string_view name) const { return VRNMakePath(path_, name); }

  // Whether the path lies in a TemporaryDirectory that still exists.
  static bool Holds(std::string_view path);

 private:
  VRNUnicodeString path_;
};

// For a process that must end at once: removes every draft of an OutputFile, every
// TemporaryDirectory that still exists and the folders made for an OutputTransaction, and keeps the
// others from making or publishing a file until the process ends. Safe from any thread but one that
// is making or publishing a file; once a call has removed them, a later one returns at once.
void RemoveLeftoverFiles();

}  // namespace pelorin
