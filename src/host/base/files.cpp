#include "host/base/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "host/base/environment.h"
#include "host/base/file_keeping.h"
#include "host/base/interruption.h"
#include "host/base/scope_exit.h"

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
  const std::optional<std::string> link = code == ENOENT ? DanglingLinkOn(path) : std::nullopt;
  throw VRNError(
      Concat("Cannot ", action, ' ', path, ": ", link.value_or(std::strerror(code)), '.'));
}

// Why the path, where no folder could be made, is not one: as errno.
int NotAFolderReason(std::string_view path) {
  struct stat status {};
  return stat(VRNUnicodeString(path).c_str(), &status) == 0 ? ENOTDIR : errno;
}

// Of a file that was not there when its name was chosen, which another process made since.
constexpr std::string_view kMadeMeanwhile = " Another run made it meanwhile; run this one again.";

[[noreturn]] void FailAsMadeMeanwhile(std::string_view path) {
  throw VRNError(Concat("Cannot write ", path, ": File exists.", kMadeMeanwhile));
}

// Of a file that the run chose to replace, and another process wrote in place since.
std::string ChangedMeanwhile(std::string_view path) {
  return Concat("Cannot write ", path,
                ": it was changed after this run chose to replace it; run this one again.");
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

// Told when a file that replaces another's cannot keep its owner, its group or both.
std::function<void(std::string_view path, std::string_view reason, OutputFile::NotKept lost)>
    on_owner_not_kept;

// Read before any other thread can make a file while it is changed.
const mode_t kCreationMask = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

// The descriptor of this process that the path names, as "/dev/fd/2", "/proc/self/fd/2" or a link
// to one such as "/dev/stderr" names it; nothing for a path of anything else.
std::optional<int> DescriptorNamedBy(std::string_view path) {
  fs::path at(path);
  for (int links = 0; links < 40; ++links) {
    const fs::path folder = at.parent_path();
    if (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd" ||
        folder == fs::path("/proc") / std::to_string(getpid()) / "fd") {
      const std::string name = at.filename();
      int descriptor = -1;
      const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
      if (error == std::errc() && end == name.data() + name.size()) return descriptor;
      return std::nullopt;
    }
    std::error_code failed;
    if (!fs::is_symlink(at, failed)) return std::nullopt;
    const fs::path to = fs::read_symlink(at, failed);
    if (failed) return std::nullopt;
    at = to.is_absolute() ? to : folder / to;
  }
  return std::nullopt;
}

// A descriptor that writes into the stream that the path names, after its links: a descriptor of
// this process, a character device, a FIFO or a socket. -1 for a path of anything else. Throws
// VRNError when the stream cannot be written.
int OpenStream(const VRNUnicodeString& path) {
  if (const std::optional<int> named = DescriptorNamedBy(path)) {
    const int flags = fcntl(*named, F_GETFL);
    if (flags < 0) {
      throw VRNError(Concat("Cannot write ", path, ": it names a descriptor that is not open."));
    }
    if ((flags & O_ACCMODE) == O_RDONLY) Fail("write", path, EBADF);
    const int descriptor = fcntl(*named, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) Fail("write", path);
    return descriptor;
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return -1;
  if (S_ISSOCK(status.st_mode)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) Fail("write", path, ENAMETOOLONG);
    std::ranges::copy(path, address.sun_path);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) Fail("write", path);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      const int code = errno;
      close(descriptor);
      Fail("write", path, code);
    }
    return descriptor;
  }
  if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) return -1;
  // A FIFO that nobody reads fails at once, rather than holding the run.
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 && errno == ENXIO && S_ISFIFO(status.st_mode)) {
    throw VRNError(Concat("Cannot write ", path, ": it is a FIFO that nobody reads."));
  }
  if (descriptor < 0) Fail("write", path);
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// Under the leftovers' lock.
void Publish(const VRNUnicodeString& draft, const VRNUnicodeString& target) {
  if (rename(draft.c_str(), target.c_str()) != 0) Fail("write", target);
  TheLeftovers().drafts.erase(draft);
}

// Whether a call failed for want of the means on that file system (NFS and 9p have no rename
// flags, FAT-like ones no hard links), rather than for the files named.
bool LacksRenameFlags(int code) { return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP; }
bool LacksHardLinks(int code) { return code == EPERM || code == ENOSYS || code == EOPNOTSUPP; }

FileVersion VersionFrom(const struct stat& status) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return {{status.st_dev, status.st_ino},
          status.st_size,
          status.st_mtim.tv_sec * kNanoseconds + status.st_mtim.tv_nsec};
}

std::optional<FileIdentity> IdentityOfOpen(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// Gives the file at `from` the name `to` in the same folder, by the strongest means that the file
// system offers. False, and nothing changed, when a file has that name already. Where a file
// system can neither rename without replacing nor link, the name is first claimed by an empty file
// that is made only where none is, and the rename replaces only that claim.
bool MoveToNewName(const VRNUnicodeString& from, const VRNUnicodeString& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (!LacksRenameFlags(errno)) Fail("write", to);
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (!LacksHardLinks(errno)) Fail("write", to);
  const int claim = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (claim < 0) {
    if (errno == EEXIST) return false;
    Fail("write", to);
  }
  const std::optional<FileIdentity> claimed = IdentityOfOpen(claim);
  close(claim);
  // Another process may have put its file over the claim; that file stays.
  if (IdentityOf(to) != claimed) return false;
  if (rename(from.c_str(), to.c_str()) != 0) {
    const int code = errno;
    if (IdentityOf(to) == claimed) unlink(to.c_str());
    Fail("write", to, code);
  }
  return true;
}

// Under the leftovers' lock. False, and the draft kept, when the target exists.
bool PublishNew(const VRNUnicodeString& draft, const VRNUnicodeString& target) {
  if (!MoveToNewName(draft, target)) return false;
  TheLeftovers().drafts.erase(draft);
  return true;
}

// Of a file that the run moved aside to publish its own, and could not put back.
[[noreturn]] void FailAsKeptAside(std::string_view message, std::string_view aside) {
  throw VRNError(Concat(message, " The file that was there is kept as ", aside, '.'));
}

// Puts a file that was moved aside back at its name, unless another has taken it meanwhile.
void PutBack(const VRNUnicodeString& aside, const VRNUnicodeString& target,
             std::string_view message) {
  bool back = false;
  try {
    back = MoveToNewName(aside, target);
  } catch (const VRNError&) {
  }
  if (!back) FailAsKeptAside(message, aside);
}

// What PublishOver did.
struct Replaced {
  bool published = false;
  VRNUnicodeString kept;  // where the old file waits, to be removed or put back; empty for none
  bool changed = false;   // not published, since the expected file was written in place meanwhile
};

// Why a file that is not the expected one is not replaced.
std::string FoundMeanwhile(std::string_view target, const std::optional<FileVersion>& found,
                           const FileVersion& expected) {
  return found && found->file == expected.file
             ? ChangedMeanwhile(target)
             : Concat("Cannot write ", target, ": File exists.", kMadeMeanwhile);
}

// Under the leftovers' lock. Puts the draft at the target in place of the file there, which must
// be the expected one: that file then waits where `kept` says, to be removed once the whole set is
// in place, or put back. Nothing is changed, and nothing published, when another file is there;
// with nothing there the draft is published as new. Where the file system cannot swap two files,
// the old one is moved aside first and checked there, so that a file that another process puts
// there meanwhile is never lost.
Replaced PublishOver(VRNUnicodeString& draft, const VRNUnicodeString& target,
                     const FileVersion& expected) {
  if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    const std::optional<FileVersion> found = VersionOf(draft);
    if (found == expected) {
      TheLeftovers().drafts.erase(draft);
      return {true, std::exchange(draft, {})};
    }
    // The other file goes back; where the swap back fails, it takes the place of the draft.
    if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0 &&
        rename(draft.c_str(), target.c_str()) != 0) {
      const int code = errno;
      TheLeftovers().drafts.erase(draft);
      const VRNUnicodeString kept = std::exchange(draft, {});
      FailAsKeptAside(Concat("Cannot write ", target, ": ", std::strerror(code), '.'), kept);
    }
    return {.changed = found && found->file == expected.file};
  }
  if (errno == ENOENT) return {PublishNew(draft, target), {}};
  if (!LacksRenameFlags(errno)) Fail("write", target);
  const VRNUnicodeString aside = NextDraftPath(target);
  if (!Exists(target)) return {PublishNew(draft, target), {}};
  if (!MoveToNewName(target, aside)) Fail("write", target, EEXIST);
  const std::optional<FileVersion> found = VersionOf(aside);
  if (found != expected) {
    PutBack(aside, target, FoundMeanwhile(target, found, expected));
    return {.changed = found && found->file == expected.file};
  }
  const std::string made_meanwhile =
      Concat("Cannot write ", target, ": File exists.", kMadeMeanwhile);
  bool published = false;
  try {
    published = PublishNew(draft, target);
  } catch (const VRNError& error) {
    PutBack(aside, target, error.what());
    throw;
  }
  // Another process made a file there in the instant that the name was free.
  if (!published) FailAsKeptAside(made_meanwhile, aside);
  return {true, aside};
}

// For tests alone: a process whose environment names a FIFO in PELORIN_TEST_HOLD_BEFORE_PUBLISHING
// holds before a transaction publishes its files, until a writer has opened the FIFO and closed it
// again, and hears the user ask to stop while it holds. A test thus holds a run between choosing
// its files' names and publishing them. Anything else by that name is ignored.
void HoldBeforePublishing() {
  static const std::optional<VRNUnicodeString> fifo =
      VRNGetEnvValue("PELORIN_TEST_HOLD_BEFORE_PUBLISHING");
  struct stat status {};
  if (!fifo || stat(fifo->c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  const int descriptor = open(fifo->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  const ScopeExit closing([descriptor] { close(descriptor); });
  if (fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // A FIFO that no writer has opened yet is not hung up.
  for (;;) {
    StopIfInterruptionAsked();
    pollfd hold{.fd = descriptor, .events = POLLIN, .revents = 0};
    constexpr int kPollMilliseconds = 50;
    const int ready = poll(&hold, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if ((hold.revents & POLLIN) != 0) {
      std::array<char, 64> bytes{};
      if (read(descriptor, bytes.data(), bytes.size()) <= 0 && errno != EAGAIN) return;
    } else {
      return;  // hung up
    }
  }
}

// Runs that publish into one folder take turns, from the check for twins to the last rename, so
// that neither publishes a file whose twin the other is publishing at the same instant. Each
// folder is locked in the order of its identity, so that two runs never wait for each other. A
// folder whose file system cannot lock it is published into unlocked. Waiting stops when the user
// asks to stop.
class FolderLocks {
 public:
  explicit FolderLocks(const std::vector<VRNUnicodeString>& targets) {
    std::vector<std::pair<FileIdentity, int>> folders;
    for (const VRNUnicodeString& target : targets) {
      const fs::path folder = fs::path(target).parent_path();
      const int descriptor =
          open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (descriptor < 0) continue;
      const std::optional<FileIdentity> identity = IdentityOfOpen(descriptor);
      if (!identity || std::ranges::any_of(
                           folders, [&](const auto& known) { return known.first == *identity; })) {
        close(descriptor);
        continue;
      }
      folders.emplace_back(*identity, descriptor);
    }
    std::ranges::sort(folders, {}, [](const auto& folder) {
      return std::pair(folder.first.device, folder.first.inode);
    });
    for (const auto& folder : folders) descriptors_.push_back(folder.second);
    for (const int descriptor : descriptors_) Lock(descriptor);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks() {
    for (const int descriptor : descriptors_) close(descriptor);
  }

 private:
  static void Lock(int descriptor) {
    constexpr auto kPause = std::chrono::milliseconds(5);
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      StopIfInterruptionAsked();
      std::this_thread::sleep_for(kPause);
    }
  }

  std::vector<int> descriptors_;
};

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

// Takes back a file that PublishAll has published: a new one is removed, and one that replaced
// another gives its place back to the old file. A file that another process put there meanwhile
// stays. The result is empty, else says where the old file is kept.
template <class Waiting>
std::string TakeBack(const Waiting& file, const VRNUnicodeString& kept) {
  const bool ours = VersionOf(file.target) == file.written;
  if (kept.empty()) {
    if (ours) VRNDeleteFile(file.target);
    return {};
  }
  if (ours && rename(kept.c_str(), file.target.c_str()) == 0) return {};
  return Concat(" The file that was at ", file.target, " is kept as ", kept, '.');
}

// Under the leftovers' lock and the folders' locks. Nothing is lost until every file is in its
// place: new files go first, then each that replaces the file that the run chose to replace takes
// its place, the old one waiting beside it. A failure takes back all that was published and puts
// every old file back; where one cannot go back, the error says where it is kept.
template <class Waiting>
void PublishAll(std::vector<Waiting>& files) {
  std::vector<std::pair<Waiting*, VRNUnicodeString>> published;  // with where the old file waits
  try {
    for (Waiting& file : files) {
      if (file.replacing.anything || file.replacing.only) continue;
      // A file that the user named is written as named, beside whatever twin it has.
      if (!file.replacing.named) ExpectNoTwin(file.target);
      if (!PublishNew(file.draft, file.target)) FailAsMadeMeanwhile(file.target);
      published.emplace_back(&file, VRNUnicodeString());
    }
    for (Waiting& file : files) {
      if (!file.replacing.only) continue;
      Replaced replaced = PublishOver(file.draft, file.target, *file.replacing.only);
      if (replaced.changed) throw VRNError(ChangedMeanwhile(file.target));
      if (!replaced.published) FailAsMadeMeanwhile(file.target);
      published.emplace_back(&file, std::move(replaced.kept));
    }
  } catch (const std::exception& error) {
    std::string kept;
    for (const auto& [file, old] : published) kept += TakeBack(*file, old);
    if (kept.empty()) throw;
    throw VRNError(Concat(error.what(), kept));
  }
  for (const auto& [file, old] : published) {
    if (!old.empty()) VRNDeleteFile(old);
  }
  for (Waiting& file : files) {
    if (file.replacing.anything) {
      Publish(file.draft, file.target);
      file.draft.clear();
    } else {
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

// A broken link said by the chain of links that it starts, as they name each other, up to the
// name that does not exist.
std::optional<std::string> BrokenChainFrom(const fs::path& link) {
  constexpr int kMostLinks = 40;  // as the system follows at most
  std::vector<std::string> through;
  fs::path at = link;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    const fs::path target = fs::read_symlink(at, error);
    if (error) return std::nullopt;
    at = at.parent_path() / target;
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      if (through.empty()) {
        return Concat(link.string(), " is a link to ", target.string(), ", which does not exist");
      }
      std::string chain = through.front();
      for (size_t next = 1; next < through.size(); ++next) {
        chain += Concat(next + 1 == through.size() ? " and " : ", ", through[next]);
      }
      return Concat(link.string(), " leads through ", chain, " to ", target.string(),
                    ", which does not exist");
    }
    through.push_back(target.string());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DanglingLinkOn(std::string_view path) {
  fs::path reached;
  for (const fs::path& name : fs::path(path)) {
    reached /= name;
    struct stat status {};
    if (lstat(reached.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISLNK(status.st_mode)) continue;
    if (stat(reached.c_str(), &status) == 0) continue;
    if (errno != ENOENT) return std::nullopt;
    return BrokenChainFrom(reached);
  }
  return std::nullopt;
}

bool NamesAClosedDescriptor(std::string_view path) {
  const std::optional<int> descriptor = DescriptorNamedBy(path);
  return descriptor && fcntl(*descriptor, F_GETFD) < 0 && errno == EBADF;
}

bool IsAStream(std::string_view path) {
  if (DescriptorNamedBy(path)) return true;
  struct stat status {};
  return stat(VRNUnicodeString(path).c_str(), &status) == 0 &&
         (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  struct stat status {};
  if (lstat(VRNUnicodeString(path).c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileVersion> VersionOf(std::string_view path) {
  struct stat status {};
  if (lstat(VRNUnicodeString(path).c_str(), &status) != 0) return std::nullopt;
  return VersionFrom(status);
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
  errno = refused != 0 ? refused : NotAFolderReason(path);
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

OutputFile::OutputFile(std::string_view target, Streams streams) : target_(target) {
  if (!FileKeeping::OfRun().MayReplace(target_)) RefuseAsRead(target_);
  if (streams == Streams::kWrittenInto) {
    descriptor_ = OpenStream(target_);
    if (descriptor_ >= 0) return;
  }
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
      // Readable by this user alone until it has the mode and owner that it is published with.
      descriptor_ = open(draft_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (descriptor_ < 0 && errno == EEXIST);
    if (descriptor_ >= 0) TheLeftovers().drafts.insert(draft_);
  }
  if (descriptor_ < 0) Fail("write", target_);
  if (replaces) {
    final_ = {old.st_mode & 0777, old.st_uid, old.st_gid};
  } else {
    final_.mode = 0666 & ~kCreationMask;
  }
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!draft_.empty()) DeleteDraft(draft_);
}

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EPIPE) {
      throw VRNReaderLeft(Concat("Cannot write ", target_, ": ", std::strerror(EPIPE), '.'));
    }
    if (count < 0 && errno != EINTR) Fail("write", target_);
    bytes.remove_prefix(std::max<ssize_t>(count, 0));
  }
}

void OutputFile::Close() {
  if (!draft_.empty()) GiveFinalModeAndOwner();
  struct stat status {};
  if (fstat(descriptor_, &status) == 0) written_ = VersionFrom(status);
  if (close(std::exchange(descriptor_, -1)) != 0) Fail("write", target_);
}

void OutputFile::GiveFinalModeAndOwner() const {
  mode_t mode = final_.mode;
  struct stat draft {};
  if (final_.owner && fstat(descriptor_, &draft) == 0 &&
      (draft.st_uid != *final_.owner || draft.st_gid != *final_.group)) {
    // Before the mode, since a change of owner may clear some of its bits. A user who may not
    // give the file away may still be in its group.
    if (fchown(descriptor_, *final_.owner, *final_.group) != 0) {
      const int code = errno;
      const bool owner_lost = draft.st_uid != *final_.owner;
      const bool group_lost =
          draft.st_gid != *final_.group && fchown(descriptor_, -1, *final_.group) != 0;
      // The group that the file now has may do no more with it than others could.
      if (group_lost) mode &= ~(mode & 070 & ~((mode & 07) << 3));
      const NotKept lost = !group_lost  ? NotKept::kOwner
                           : owner_lost ? NotKept::kOwnerAndGroup
                                        : NotKept::kGroup;
      if ((owner_lost || group_lost) && on_owner_not_kept) {
        on_owner_not_kept(target_, std::strerror(code), lost);
      }
    }
  }
  // Some file systems, such as FAT, give every file one mode.
  fchmod(descriptor_, mode);
}

bool OutputFile::Wait(const Replacing& replacing) {
  if (!current_transaction || TemporaryDirectory::Holds(target_)) return false;
  current_transaction->Add({draft_, target_, replacing, written_});
  draft_.clear();
  return true;
}

bool OutputFile::CommitIfNew() {
  Close();
  if (draft_.empty()) return true;  // a stream, written where it is
  if (Exists(target_) || ContentPathOf(target_) != target_) return false;
  if (Wait({})) return true;
  const std::scoped_lock lock(TheLeftovers().lock);
  const bool published = PublishNew(draft_, target_);
  if (published) draft_.clear();
  return published;
}

void OutputFile::Commit() {
  Close();
  if (draft_.empty()) return;  // a stream, written where it is
  const FileKeeping& keeping = FileKeeping::OfRun();
  // The run may have read the file since this one was begun, as a reference found on the way.
  if (!keeping.MayReplace(target_)) RefuseAsRead(target_);
  const Replacing replacing = keeping.MayPublishOver(target_);
  if (Wait(replacing)) return;
  const FolderLocks locks({target_});
  const std::scoped_lock lock(TheLeftovers().lock);
  std::vector<OutputTransaction::Waiting> file{
      {std::exchange(draft_, {}), target_, replacing, written_}};
  try {
    PublishAll(file);
  } catch (const VRNError&) {
    draft_ = file.front().draft;
    throw;
  }
}

void OutputFile::OnOwnerNotKept(
    std::function<void(std::string_view, std::string_view, NotKept)> tell) {
  on_owner_not_kept = std::move(tell);
}

OutputTransaction::OutputTransaction() : outer_(std::exchange(current_transaction, this)) {}

OutputTransaction::~OutputTransaction() {
  current_transaction = outer_;
  for (const Waiting& file : waiting_) {
    if (!file.draft.empty()) DeleteDraft(file.draft);
  }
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
    // Taken first: a second signal must find the leftovers' lock free while this run waits.
    const FolderLocks locks(Targets());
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
