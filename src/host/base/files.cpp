#include "host/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "host/base/environment.h"
#include "host/base/file_keeping.h"
#include "host/base/interruption.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

OutputTransaction* current_transaction = nullptr;

// The drafts, temporary folders and folders made for an OutputTransaction that this process has
// made and not yet removed or published, which it would leave behind if it ended now. Each is made
// and listed, or published and struck off, under the lock, so that RemoveLeftoverFiles sees no
// file that is not listed.
struct Leftovers {
  std::mutex lock;
  std::unordered_set<VRNUnicodeString> drafts;  // many wait at once for a large transaction
  std::vector<VRNUnicodeString> folders;
  std::vector<VRNUnicodeString> new_folders;  // outermost first
};

// Never destroyed: a second signal may remove the leftovers while the process exits.
Leftovers& TheLeftovers() {
  static auto* const leftovers = new Leftovers;
  return *leftovers;
}

[[noreturn]] void Fail(std::string_view action, std::string_view path, int code = errno) {
  throw VRNError(Concat("Cannot ", action, ' ', path, ": ", std::strerror(code), '.'));
}

// Of a file that was not there when its name was chosen, which another process made since.
constexpr std::string_view kMadeMeanwhile = " Another run made it meanwhile; run this one again.";

[[noreturn]] void FailAsMadeMeanwhile(std::string_view path) {
  throw VRNError(Concat("Cannot write ", path, ": File exists.", kMadeMeanwhile));
}

[[noreturn]] void RefuseAsRead(std::string_view path) {
  throw VRNError(Concat("Cannot write ", path, ": this run read it, and leaves it as it was."));
}

bool Exists(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// In the target's folder, so that the final rename never crosses file systems.
VRNUnicodeString NextDraftPath(const VRNUnicodeString& target) {
  static unsigned drafts = 0;
  return fs::path(target).replace_filename(Concat(".pelorin-", getpid(), '-', drafts++));
}

// Under the leftovers' lock.
void Publish(const VRNUnicodeString& draft, const VRNUnicodeString& target) {
  if (rename(draft.c_str(), target.c_str()) != 0) Fail("write", target);
  TheLeftovers().drafts.erase(draft);
}

// Under the leftovers' lock. False, and the draft kept, when the target exists.
bool PublishNew(const VRNUnicodeString& draft, const VRNUnicodeString& target) {
  // Some file systems lack the one way, and some the other.
  if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (link(draft.c_str(), target.c_str()) != 0) {
      if (errno == EEXIST) return false;
      Fail("write", target);
    }
    VRNDeleteFile(draft);
  }
  TheLeftovers().drafts.erase(draft);
  return true;
}

// Under the leftovers' lock. Swaps the draft with the file at the target, which must be the
// expected one: the draft then holds the old file, to be removed once the whole set is in place,
// or swapped back. False, and nothing changed, when another file is there. Nothing there is
// published as new.
bool PublishOver(const VRNUnicodeString& draft, const VRNUnicodeString& target,
                 const FileIdentity& expected) {
  if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    if (IdentityOf(draft) == expected) return true;
    if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
      Fail("write", target);
    }
    return false;
  }
  if (errno == ENOENT) return PublishNew(draft, target);
  if (errno != EINVAL && errno != ENOSYS) Fail("write", target);
  // A file system that cannot swap two files: the old one is moved aside, and its identity
  // checked there, so that a file that another process puts there meanwhile is never lost.
  const VRNUnicodeString aside = NextDraftPath(target);
  if (renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0 &&
      rename(target.c_str(), aside.c_str()) != 0) {
    if (errno == ENOENT) return PublishNew(draft, target);
    Fail("write", target);
  }
  const bool same = IdentityOf(aside) == expected;
  if (!same || !PublishNew(draft, target)) {
    // What was moved aside goes back; a file that has taken its place meanwhile is kept.
    if (!PublishNew(aside, target)) VRNDeleteFile(aside);
    return false;
  }
  if (rename(aside.c_str(), draft.c_str()) != 0) VRNDeleteFile(aside);
  return true;
}

// For tests alone: a process whose environment names a FIFO in PELORIN_TEST_HOLD_BEFORE_PUBLISHING
// opens it before a transaction publishes its files, and goes on once the other end is closed.
// A test thus holds a run between choosing its files' names and publishing them.
void HoldBeforePublishing() {
  static const std::optional<VRNUnicodeString> fifo =
      VRNGetEnvValue("PELORIN_TEST_HOLD_BEFORE_PUBLISHING");
  if (!fifo) return;
  const int descriptor = open(fifo->c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  for (char byte = 0;;) {
    const ssize_t count = read(descriptor, &byte, 1);
    if (count == 0 || (count < 0 && errno != EINTR)) break;
  }
  close(descriptor);
}

// A new file that a reader would take for its plain or compressed twin, or the twin for it, is
// refused as one whose name is taken: the twin may have been made after the names were chosen.
void ExpectNoTwin(const VRNUnicodeString& target) {
  const VRNUnicodeString twin = FileKeeping::OfRun().TwinInTheWay(target);
  if (!twin.empty()) {
    throw VRNError(Concat("Cannot write ", target, ": ", twin,
                          " is there, and a reader would take the one for the other.",
                          kMadeMeanwhile));
  }
}

// Under the leftovers' lock. Nothing is lost until every file is in its place: new files go
// first, then each that replaces the file that the run chose to replace is swapped with it. A
// failure takes back all that was published and swaps the old files back.
template <class Waiting>
void PublishAll(const std::vector<Waiting>& files) {
  std::vector<const Waiting*> made;
  std::vector<const Waiting*> swapped;
  try {
    for (const Waiting& file : files) {
      if (file.replacing.anything || file.replacing.only) continue;
      // A file that the user named is written as named, beside whatever twin it has.
      if (!file.replacing.named) ExpectNoTwin(file.target);
      if (!PublishNew(file.draft, file.target)) FailAsMadeMeanwhile(file.target);
      made.push_back(&file);
    }
    for (const Waiting& file : files) {
      if (!file.replacing.only) continue;
      if (!PublishOver(file.draft, file.target, *file.replacing.only)) {
        FailAsMadeMeanwhile(file.target);
      }
      (Exists(file.draft) ? swapped : made).push_back(&file);
    }
  } catch (const VRNError&) {
    for (const Waiting* file : swapped) {
      renameat2(AT_FDCWD, file->draft.c_str(), AT_FDCWD, file->target.c_str(), RENAME_EXCHANGE);
    }
    for (const Waiting* file : made) VRNDeleteFile(file->target);
    throw;
  }
  for (const Waiting* file : swapped) VRNDeleteFile(file->draft);
  for (const Waiting& file : files) {
    if (file.replacing.anything) {
      Publish(file.draft, file.target);
    } else {
      TheLeftovers().drafts.erase(file.draft);
      FileKeeping::OfRun().NotePublished(file.target, file.written);
    }
  }
}

// Makes the folder and those above it that are missing, and lists each that it makes.
// Stops at the first folder that cannot be made, since none below it can be: the result is why, as
// an errno, or 0.
int MakeFolders(const fs::path& folder, std::vector<VRNUnicodeString>& made) {
  fs::path path = folder.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  std::vector<fs::path> missing;
  for (; !path.empty() && !Exists(path); path = path.parent_path()) {
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  const std::scoped_lock lock(TheLeftovers().lock);
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (mkdir(path->c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;  // made meanwhile
      return errno;
    }
    made.push_back(path->string());
    TheLeftovers().new_folders.push_back(path->string());
  }
  return 0;
}

// Under the leftovers' lock. Only empty folders go: a file that another process put there stays.
void StrikeOff(const std::vector<VRNUnicodeString>& folders, bool remove) {
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (remove) rmdir(folder->c_str());
    std::erase(TheLeftovers().new_folders, *folder);
  }
}

void DeleteDraft(const VRNUnicodeString& draft) {
  const std::scoped_lock lock(TheLeftovers().lock);
  VRNDeleteFile(draft);
  TheLeftovers().drafts.erase(draft);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  struct stat status {};
  if (lstat(VRNUnicodeString(path).c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

bool IsAReadableFile(std::string_view path) {
  std::error_code error;
  const fs::path file(path);
  return fs::is_regular_file(file, error) && access(file.c_str(), R_OK) == 0;
}

std::optional<VRNUnicodeString> FileFoundFor(std::string_view path) {
  for (VRNUnicodeString file : {VRNUnicodeString(path), Concat(path, 'Z')}) {
    if (IsAReadableFile(file)) return file;
  }
  return std::nullopt;
}

bool IsAValidDirectory(std::string_view path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

HRESULT VRNCreateDirectory(std::string_view path) {
  int refused = 0;
  if (current_transaction && !TemporaryDirectory::Holds(path)) {
    refused = MakeFolders(fs::path(path), current_transaction->made_folders_);
  } else {
    std::error_code error;
    fs::create_directories(path, error);
    refused = error.value();
  }
  if (IsAValidDirectory(path)) return S_OK;
  errno = refused != 0 ? refused : ENOTDIR;
  return E_FAIL;
}

HRESULT VRNDeleteFile(std::string_view path) {
  return unlink(VRNUnicodeString(path).c_str()) == 0 ? S_OK : E_FAIL;
}

InputFile::InputFile(std::string_view path)
    : path_(path), descriptor_(open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (descriptor_ < 0) Fail("read", path_);
  struct stat status {};
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor_);
    throw VRNError(Concat("Cannot read ", path_, ": it is not a regular file."));
  }
  size_ = status.st_size;
}

InputFile::~InputFile() { close(descriptor_); }

size_t InputFile::Read(std::span<char> buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count = read(descriptor_, buffer.data() + filled, buffer.size() - filled);
    if (count == 0) break;
    if (count < 0 && errno != EINTR) Fail("read", path_);
    filled += std::max<ssize_t>(count, 0);
  }
  return filled;
}

OutputFile::OutputFile(std::string_view target) : target_(target) {
  if (!FileKeeping::OfRun().MayReplace(target_)) RefuseAsRead(target_);
  struct stat old {};
  const bool replaces = stat(target_.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode)) {
    throw VRNError(Concat("Cannot write ", target_, ": it is not a regular file."));
  }
  if (replaces && access(target_.c_str(), W_OK) != 0) Fail("write", target_);
  {
    const std::scoped_lock lock(TheLeftovers().lock);
    do {
      draft_ = NextDraftPath(target_);
      descriptor_ = open(draft_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (descriptor_ < 0 && errno == EEXIST);
    if (descriptor_ >= 0) TheLeftovers().drafts.insert(draft_);
  }
  if (descriptor_ < 0) Fail("write", target_);
  if (replaces) fchmod(descriptor_, old.st_mode & 0777);
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!draft_.empty()) DeleteDraft(draft_);
}

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno != EINTR) Fail("write", target_);
    bytes.remove_prefix(std::max<ssize_t>(count, 0));
  }
}

void OutputFile::Close() {
  struct stat status {};
  if (fstat(descriptor_, &status) == 0) written_ = {status.st_dev, status.st_ino};
  if (close(std::exchange(descriptor_, -1)) != 0) Fail("write", target_);
}

bool OutputFile::Wait(const Replacing& replacing) {
  if (!current_transaction || TemporaryDirectory::Holds(target_)) return false;
  current_transaction->Add({draft_, target_, replacing, written_});
  draft_.clear();
  return true;
}

bool OutputFile::CommitIfNew() {
  Close();
  if (Exists(target_) || ContentPathOf(target_) != target_) return false;
  if (Wait({})) return true;
  const std::scoped_lock lock(TheLeftovers().lock);
  const bool published = PublishNew(draft_, target_);
  if (published) draft_.clear();
  return published;
}

void OutputFile::Commit() {
  Close();
  const FileKeeping& keeping = FileKeeping::OfRun();
  // The run may have read the file since this one was begun, as a reference found on the way.
  if (!keeping.MayReplace(target_)) RefuseAsRead(target_);
  const Replacing replacing = keeping.MayPublishOver(target_);
  if (Wait(replacing)) return;
  const std::scoped_lock lock(TheLeftovers().lock);
  PublishAll(std::vector<OutputTransaction::Waiting>{{draft_, target_, replacing, written_}});
  draft_.clear();
}

OutputTransaction::OutputTransaction() : outer_(std::exchange(current_transaction, this)) {}

OutputTransaction::~OutputTransaction() {
  current_transaction = outer_;
  for (const Waiting& file : waiting_) DeleteDraft(file.draft);
  const std::scoped_lock lock(TheLeftovers().lock);
  StrikeOff(made_folders_, true);
}

std::vector<VRNUnicodeString> OutputTransaction::Targets() const {
  std::vector<VRNUnicodeString> targets;
  targets.reserve(waiting_.size());
  for (const Waiting& file : waiting_) targets.push_back(file.target);
  return targets;
}

void OutputTransaction::Add(Waiting file) {
  draft_of_[file.target] = file.draft;
  waiting_.push_back(std::move(file));
}

void OutputTransaction::Commit() {
  if (outer_) {
    for (Waiting& file : waiting_) outer_->Add(std::move(file));
    outer_->made_folders_.insert(outer_->made_folders_.end(), made_folders_.begin(),
                                 made_folders_.end());
  } else {
    HoldBeforePublishing();
    // At once, as far as RemoveLeftoverFiles can tell.
    const std::scoped_lock lock(TheLeftovers().lock);
    PublishAll(waiting_);
    StrikeOff(made_folders_, false);
  }
  waiting_.clear();
  draft_of_.clear();
  made_folders_.clear();
}

VRNUnicodeString ContentPathOf(std::string_view target) {
  for (const OutputTransaction* transaction = current_transaction; transaction;
       transaction = transaction->outer_) {
    const auto found = transaction->draft_of_.find(VRNUnicodeString(target));
    if (found != transaction->draft_of_.end()) return found->second;
  }
  return VRNUnicodeString(target);
}

std::string ReadWholeFile(std::string_view path) {
  InputFile file(path);
  std::string bytes(file.Size(), '\0');
  bytes.resize(file.Read(bytes));
  return bytes;
}

std::string ReadWholeFileUnlessInterrupted(std::string_view path) {
  // A piece takes some hundredths of a second, its pages made ready included.
  constexpr size_t kPieceSize = size_t{64} << 20;
  InputFile file(path);
  const size_t size = file.Size();
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    StopIfInterruptionAsked();
    const size_t filled = bytes.size();
    const size_t piece = std::min(kPieceSize, size - filled);
    bytes.resize(filled + piece);
    const size_t read = file.Read(std::span(bytes).subspan(filled, piece));
    bytes.resize(filled + read);
    if (read < piece) break;
  }
  return bytes;
}

void WriteWholeFile(std::string_view path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

TemporaryDirectory::TemporaryDirectory() {
  VRNUnicodeString parent = VRNGetEnvValue("VRNTemp").value_or("");
  if (parent.empty()) parent = VRNGetEnvValue("TMPDIR").value_or("");
  if (parent.empty()) parent = "/tmp";
  path_ = VRNMakePath(CanonicalPath(parent), "pelorin-XXXXXX");
  const std::scoped_lock lock(TheLeftovers().lock);
  if (!mkdtemp(path_.data())) Fail("make a temporary folder in", parent);
  TheLeftovers().folders.push_back(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  const std::scoped_lock lock(TheLeftovers().lock);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  std::erase(TheLeftovers().folders, path_);
}

bool TemporaryDirectory::Holds(std::string_view path) {
  const std::scoped_lock lock(TheLeftovers().lock);
  return std::ranges::any_of(TheLeftovers().folders,
                             [&](const auto& folder) { return path.starts_with(folder + '/'); });
}

void RemoveLeftoverFiles() {
  // Once is enough, and a second caller, which the lock would stop for good, can go on to end.
  static std::atomic<bool> removed = false;
  if (removed) return;
  Leftovers& leftovers = TheLeftovers();
  leftovers.lock.lock();  // for good: the process ends before it could make another
  removed = true;
  std::error_code ignored;
  for (const VRNUnicodeString& draft : leftovers.drafts) VRNDeleteFile(draft);
  for (const VRNUnicodeString& folder : leftovers.folders) fs::remove_all(folder, ignored);
  for (auto folder = leftovers.new_folders.rbegin(); folder != leftovers.new_folders.rend();
       ++folder) {
    rmdir(folder->c_str());
  }
}

}  // namespace pelorin
