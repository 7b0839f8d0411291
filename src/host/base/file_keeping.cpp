/*
 * Remembers which files a run reads, names, reserves and replaces, and answers from that which
 * files may be written, reused or must be kept. The Note methods fill the sets while a Run lasts,
 * and the questions compare canonical paths, case and file identities against them, so a file must
 * be noted before it is asked about. The version of a file is recorded when it is first noted, and
 * MayPublishOver hands it back as the one that may be replaced. The end of the last Run empties
 * the sets.
 */
#include "host/base/file_keeping.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "host/base/files.h"

namespace pelorin {
namespace {

// Whatever is there but a folder: a folder in the way of a file fails its writing, as it should.
bool IsThere(const VRNUnicodeString& path) {
  // symlink_status does not follow links, so a link whose target is gone still counts as there.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// The name with the case of each letter turned; the name itself when it has no letter.
std::string InOtherCase(std::string name) {
  // "Part-1.STP" becomes "pART-1.stp".
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
  }
  return name;
}

// Whether the entry, whose name has a letter, is found by its name in the other case too.
bool IsFoundInOtherCase(const std::filesystem::path& entry) {
  const std::optional<FileIdentity> as_named = IdentityOf(entry.native());
  const std::optional<FileIdentity> other =
      IdentityOf((entry.parent_path() / InOtherCase(entry.filename())).native());
  // Two missing files have equal, empty identities, so the first must be known to exist.
  return as_named && as_named == other;
}

// Climbs from the folder, which need not exist yet, until it finds an entry with a letter in its
// name to try. When none is found the answer is true, so that names differing in case alone are
// taken for one file.
bool ProbeIgnoresCase(const std::filesystem::path& folder) {
  std::optional<std::uint64_t> device;  // of the nearest folder that is there
  for (std::filesystem::path at = folder;; at = at.parent_path()) {
    if (const std::optional<FileIdentity> here = IdentityOf(at.native())) {
      // Another device may have another rule for case, so its entries say nothing about this
      // folder.
      if (device && here->device != *device) break;
      device = here->device;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(at, error)) {
        if (InOtherCase(entry.path().filename()) != entry.path().filename()) {
          return IsFoundInOtherCase(entry.path());
        }
      }
    }
    // The root is its own parent, and a relative path runs out of parents; without this the loop
    // would not end.
    if (!at.has_parent_path() || at == at.parent_path()) break;
  }
  return true;
}

}  // namespace

bool IgnoresCase(std::string_view folder) {
  static std::mutex lock;
  static std::unordered_map<VRNUnicodeString, bool> known;
  const VRNUnicodeString canonical = CanonicalPath(folder.empty() ? "." : folder);
  // Held during the probe as well, so that two threads do not probe one folder at once. Answers
  // last as long as the process, beyond the end of a run.
  const std::scoped_lock locked(lock);
  const auto found = known.find(canonical);
  if (found != known.end()) return found->second;
  return known[canonical] = ProbeIgnoresCase(canonical);
}

bool IsSameEntry(std::string_view one, std::string_view other) {
  if (one == other) return true;
  // The cheap comparisons come first, and the file system is asked when the names differ in case
  // alone.
  return one.size() == other.size() && EqualsIgnoringCase(one, other) &&
         IgnoresCase(VRNSplitPath(one).directory);
}

bool IsSameFile(std::string_view one, std::string_view other) {
  if (one.empty() || other.empty()) return false;
  const VRNUnicodeString first = CanonicalPath(one);
  const VRNUnicodeString second = CanonicalPath(other);
  if (IsSameEntry(first, second)) return true;
  const std::optional<FileIdentity> identity = IdentityOf(first);
  // Finds one file under two unlike names. Files that are not there have no identity and do not
  // count as the same.
  return identity && identity == IdentityOf(second);
}

void FileKeeping::Files::Add(const VRNUnicodeString& file) {
  paths_.insert(file);
  lower_case_paths_.insert(ToLower(file));
  // A file that is not there yet has no identity, and is then known by its path alone.
  if (const std::optional<FileIdentity> identity = IdentityOf(file)) {
    identities_.insert(*identity);
  }
}

bool FileKeeping::Files::Holds(const VRNUnicodeString& file) const {
  if (paths_.contains(file)) return true;
  // An equal lower-case path is just a hint: where case matters, "Part.stp" and "part.stp" are two
  // files, so the folder has to confirm it.
  if (lower_case_paths_.contains(ToLower(file)) && IgnoresCase(VRNSplitPath(file).directory)) {
    return true;
  }
  if (identities_.empty()) return false;
  const std::optional<FileIdentity> identity = IdentityOf(file);
  return identity && identities_.contains(*identity);
}

void FileKeeping::Files::clear() {
  paths_.clear();
  lower_case_paths_.clear();
  identities_.clear();
}

// "a.stp" gives "a.stpZ" and "a.stpZ" gives "a.stp"; other extensions give the empty text. Callers
// tell the plain one from the compressed one by its length.
VRNUnicodeString CompressionTwinOf(std::string_view path) {
  if (HasExtension(path, "stp") || HasExtension(path, "stpx")) return Concat(path, 'Z');
  if (HasExtension(path, "stpZ") || HasExtension(path, "stpxZ")) {
    return VRNUnicodeString(path.substr(0, path.size() - 1));
  }
  return {};
}

FileKeeping& FileKeeping::OfRun() {
  static FileKeeping keeping;
  return keeping;
}

FileKeeping::Run::~Run() {
  FileKeeping& keeping = OfRun();
  // Runs may overlap, and what they have noted stays until the last of them ends.
  if (--keeping.runs_ > 0) return;
  keeping.input_.clear();
  keeping.target_.clear();
  keeping.target_entry_.clear();
  keeping.target_named_ = true;
  keeping.named_.clear();
  keeping.read_.clear();
  keeping.reserved_.clear();
  keeping.referred_by_target_.clear();
  keeping.found_.clear();
}

void FileKeeping::NoteInput(std::string_view path) {
  if (!IsRunning()) return;
  input_ = CanonicalPath(path);
  // The input counts as read too, so that MayReplace protects it.
  read_.Add(input_);
}

void FileKeeping::NoteRead(std::string_view path) {
  if (IsRunning() && !path.empty()) read_.Add(CanonicalPath(path));
}

void FileKeeping::NoteReserved(std::string_view path) {
  if (!IsRunning() || path.empty()) return;
  reserved_.Add(CanonicalPath(path));
  NoteFound(path);
}

void FileKeeping::NoteTarget(std::string_view path, const std::vector<VRNUnicodeString>& referred,
                             bool named) {
  if (!IsRunning()) return;
  target_ = CanonicalPath(path);
  target_entry_ = EntryPath(path);
  target_named_ = named;
  NoteFound(path);
  // A further call replaces the earlier target's list instead of adding to it.
  referred_by_target_.clear();
  for (const VRNUnicodeString& file : referred) {
    referred_by_target_.insert(CanonicalPath(file));
    NoteFound(file);
  }
}

void FileKeeping::NoteFound(std::string_view path) {
  // try_emplace keeps the version noted first. Noting a file again after someone has changed it
  // must not make the changed one replaceable.
  found_.try_emplace(EntryPath(path), VersionOf(path));
}

bool FileKeeping::IsInput(std::string_view path) const {
  if (input_.empty()) return false;
  const VRNUnicodeString file = CanonicalPath(path);
  if (file == input_) return true;
  // Catches the input under another name, such as a path that differs in case.
  const std::optional<FileIdentity> identity = IdentityOf(file);
  return identity && identity == IdentityOf(input_);
}

bool FileKeeping::MayReplace(std::string_view path) const {
  if (read_.empty()) return true;  // outside a run, and spared a look at the file system
  const VRNUnicodeString file = CanonicalPath(path);
  if (!read_.Holds(file)) return true;
  // In place, the files that the input refers to are those that the replaced target referred to.
  return IsInPlace() && (file == target_ || referred_by_target_.contains(file));
}

void FileKeeping::NoteNamed(std::string_view path) {
  if (!IsRunning() || path.empty()) return;
  named_.insert(CanonicalPath(path));
  NoteFound(path);
}

Replacing FileKeeping::MayPublishOver(std::string_view path) const {
  if (!IsRunning()) return {.anything = true};
  // The target counts when the caller has said that it was named; other files count when they were
  // named, reserved or referred to by the target.
  const VRNUnicodeString file = CanonicalPath(path);
  const bool may = file == target_ ? target_named_
                                   : named_.contains(file) || reserved_.Holds(file) ||
                                         referred_by_target_.contains(file);
  const auto found = found_.find(EntryPath(path));
  // A file without a recorded version gets no permission, since there is nothing to compare it
  // with at the time of replacing.
  if (!may || found == found_.end()) return {};
  return {.named = true, .only = found->second};
}

void FileKeeping::NotePublished(std::string_view path, FileVersion file) {
  const auto found = found_.find(EntryPath(path));
  // The run's own file becomes the expected version, so that the run can replace it once more. A
  // path that was not noted stays unknown.
  if (found != found_.end()) found->second = file;
}

bool FileKeeping::IsNamedFile(const VRNUnicodeString& file) const {
  return IsSameEntry(file, target_) || IsInput(file) || reserved_.Holds(file);
}

VRNUnicodeString FileKeeping::KeptForSideFile(std::string_view path) const {
  // Gives the file that stands in the way of writing a side file at the path: the path itself, its
  // compression twin, or the empty text when the place is free.
  const VRNUnicodeString file = CanonicalPath(path);
  if (IsNamedFile(file)) return VRNUnicodeString(path);
  // A file that is there must be one that the target referred to and that may be replaced. Where
  // nothing is there, the place is still barred if the run has read a file of that name.
  if (IsThere(file) ? !referred_by_target_.contains(file) || !MayReplace(file)
                    : read_.Holds(file)) {
    return VRNUnicodeString(path);
  }
  return TwinInTheWay(path);
}

bool FileKeeping::MayUseAsItIs(std::string_view path) const {
  if (!IsRunning()) return true;
  const VRNUnicodeString file = CanonicalPath(path);
  // The report takes the place of whatever is there when the run ends.
  if (reserved_.Holds(file)) return false;
  // Files that the run has read or that the target referred to qualify; another file that happens
  // to lie there does not.
  return read_.Holds(file) || referred_by_target_.contains(file);
}

VRNUnicodeString FileKeeping::TwinInTheWay(std::string_view path) const {
  VRNUnicodeString twin = CompressionTwinOf(path);
  if (twin.empty()) return {};
  const VRNUnicodeString twin_file = CanonicalPath(twin);
  if (IsNamedFile(twin_file)) return twin;
  // A twin that is not there is in the way just when the run has read it.
  if (!IsThere(twin_file)) return read_.Holds(twin_file) ? twin : VRNUnicodeString();
  // A plain twin is opened in place of the compressed file. A compressed twin is no longer opened
  // once the plain file is there: it may be only one that the replaced target referred to.
  const bool shadows = twin.size() < path.size();
  // Writing "a.stpZ" beside a plain "a.stp" is barred in every case. Writing "a.stp" beside
  // "a.stpZ" is allowed when the target referred to the latter and it may be replaced.
  const bool ours = referred_by_target_.contains(twin_file) && MayReplace(twin_file);
  return shadows || !ours ? twin : VRNUnicodeString();
}

VRNUnicodeString FileKeeping::BaseWrittenBack(
    std::string_view read_from, std::string_view folder, std::string_view ending,
    const std::function<VRNUnicodeString(std::string_view)>& written_as, bool below) const {
  // Gives the base name under which writing into the folder lands on the very file that was read,
  // or the empty text. With "/w/sub/a.stpZ", the folder "/w" and the ending ".stp", the name goes
  // from "sub/a.stpZ" to "sub/a.stp", and the result is "sub/a".
  if (!IsInPlace() || read_from.empty()) return {};
  const VRNUnicodeString file = CanonicalPath(read_from);
  if (!referred_by_target_.contains(file)) return {};
  const std::optional<VRNUnicodeString> from = VRNGetRealPath(read_from);
  const std::optional<VRNUnicodeString> into = VRNGetRealPath(folder.empty() ? "." : folder);
  if (!from || !into) return {};
  const std::filesystem::path way =
      std::filesystem::path(*from).lexically_relative(std::filesystem::path(*into));
  VRNUnicodeString name = way.native();
  const bool is_below = way.has_parent_path();
  // A way that starts with ".." leads out of the folder, and one with a parent needs the caller's
  // leave to use sub-folders.
  if (name.empty() || name.starts_with("..") || (is_below && !below)) return {};
  // A compressed file is written under its plain name.
  if (CompressionTwinOf(name).size() < name.size()) name.pop_back();
  if (!name.ends_with(ending)) return {};
  const VRNUnicodeString path = VRNMakePath(folder, name);
  // The rebuilt path is put through written_as, which may change the name, and must come back to
  // the same file.
  if (CanonicalPath(written_as ? written_as(path) : path) != file) return {};
  return name.substr(0, name.size() - ending.size());
}

void FileKeeping::TellKept(std::string_view kept, std::string_view instead, bool reused) const {
  if (!on_kept) return;
  const VRNUnicodeString file = CanonicalPath(kept);
  const auto target = found_.find(target_entry_);
  // An empty version means that no file was found at the target's place, so there was nothing to
  // replace.
  const bool replaces_target = target_named_ && target != found_.end() && target->second;
  on_kept(kept, instead,
          reserved_.Holds(file)                ? Passed::kReserved
          : read_.Holds(file)                  ? Passed::kRead
          : referred_by_target_.contains(file) ? Passed::kShadowing
          : replaces_target                    ? Passed::kNotReferred
                                               : Passed::kNoTarget,
          reused);
}

}  // namespace pelorin
