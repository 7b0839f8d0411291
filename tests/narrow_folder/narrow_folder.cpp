// narrow_folder SOURCE MOUNT [--no-rename-flags] [--no-hard-links] [--ignore-case]
//
// Shows the folder SOURCE at MOUNT, through FUSE, as a file system that lacks what some do: with
// --no-rename-flags a rename that asks not to replace, or to swap, fails with EINVAL, as on NFS and
// 9p; with --no-hard-links a hard link fails with EPERM, as on FAT; with --ignore-case a name finds
// an entry that differs from it in case alone, and a new entry keeps the case given, as on the
// shares of some systems. Once MOUNT/.fail-once holds a
// file name, the next rename or link that would give a file that name fails with EIO, as a failing
// disk would, and .fail-once goes. Everything else passes through. It stays in the foreground until
// MOUNT is unmounted, it is signalled, or the process that started it ends.
#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Limits {
  std::string source;
  bool rename_flags = true;
  bool hard_links = true;
  bool case_sensitive = true;
};

Limits limits;

// The entry of the folder that the name finds regardless of case; the name itself when none does.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
  struct stat status {};
  if (lstat((folder + '/' + name).c_str(), &status) == 0) return name;
  DIR* entries = opendir(folder.c_str());
  if (!entries) return name;
  std::string found = name;
  while (const dirent* entry = readdir(entries)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(entries);
  return found;
}

std::string Real(const char* path) {
  if (limits.case_sensitive) return limits.source + path;
  std::string real = limits.source;
  const std::string_view rest(path);
  for (size_t start = 0; start < rest.size();) {
    const size_t end = std::min(rest.find('/', start), rest.size());
    if (end > start) {
      real += '/' + EntryIgnoringCase(real, std::string(rest.substr(start, end - start)));
    }
    start = end + 1;
  }
  return real;
}

// The result that FUSE expects of a call that sets errno on failure.
int Result(int returned) { return returned < 0 ? -errno : 0; }

void* Init(fuse_conn_info* /*connection*/, fuse_config* config) {
  // The inode numbers of the files below, so that a file is known by what it is; no cache, so that
  // every process sees each change at once.
  config->use_ino = 1;
  config->hard_remove = 1;
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  return nullptr;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info* file) {
  if (file) return Result(fstat(static_cast<int>(file->fh), status));
  return Result(lstat(Real(path).c_str(), status));
}

int Access(const char* path, int mode) { return Result(access(Real(path).c_str(), mode)); }

int ReadLink(const char* path, char* buffer, size_t size) {
  const ssize_t length = readlink(Real(path).c_str(), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
            fuse_file_info* /*file*/, fuse_readdir_flags /*flags*/) {
  DIR* folder = opendir(Real(path).c_str());
  if (!folder) return -errno;
  while (const dirent* entry = readdir(folder)) {
    struct stat status {};
    status.st_ino = entry->d_ino;
    status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  closedir(folder);
  return 0;
}

int MakeFolder(const char* path, mode_t mode) { return Result(mkdir(Real(path).c_str(), mode)); }
int Unlink(const char* path) { return Result(unlink(Real(path).c_str())); }
int RemoveFolder(const char* path) { return Result(rmdir(Real(path).c_str())); }
int SymLink(const char* to, const char* path) { return Result(symlink(to, Real(path).c_str())); }

// Whether giving a file that path fails this once.
bool FailsNow(const char* path) {
  const std::string control = limits.source + "/.fail-once";
  FILE* file = std::fopen(control.c_str(), "r");
  if (!file) return false;
  std::array<char, 256> name{};
  const size_t length = std::fread(name.data(), 1, name.size() - 1, file);
  std::fclose(file);
  const std::string_view whole(path);
  if (whole.substr(whole.rfind('/') + 1) != std::string_view(name.data(), length)) return false;
  unlink(control.c_str());
  return true;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (flags != 0 && !limits.rename_flags) return -EINVAL;
  if (FailsNow(to)) return -EIO;
  return Result(renameat2(AT_FDCWD, Real(from).c_str(), AT_FDCWD, Real(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
  if (!limits.hard_links) return -EPERM;
  if (FailsNow(to)) return -EIO;
  return Result(link(Real(from).c_str(), Real(to).c_str()));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* file) {
  if (file) return Result(fchmod(static_cast<int>(file->fh), mode));
  return Result(chmod(Real(path).c_str(), mode));
}

int ChangeOwner(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
  if (file) return Result(fchown(static_cast<int>(file->fh), user, group));
  return Result(lchown(Real(path).c_str(), user, group));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
  if (file) return Result(ftruncate(static_cast<int>(file->fh), size));
  return Result(truncate(Real(path).c_str(), size));
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file) {
  if (file) return Result(futimens(static_cast<int>(file->fh), times));
  return Result(utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
  const int descriptor = open(Real(path).c_str(), file->flags, mode);
  if (descriptor < 0) return -errno;
  file->fh = static_cast<uint64_t>(descriptor);
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  const int descriptor = open(Real(path).c_str(), file->flags);
  if (descriptor < 0) return -errno;
  file->fh = static_cast<uint64_t>(descriptor);
  return 0;
}

int Read(const char* /*path*/, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  const ssize_t count = pread(static_cast<int>(file->fh), buffer, size, offset);
  return count < 0 ? -errno : static_cast<int>(count);
}

int Write(const char* /*path*/, const char* buffer, size_t size, off_t offset,
          fuse_file_info* file) {
  const ssize_t count = pwrite(static_cast<int>(file->fh), buffer, size, offset);
  return count < 0 ? -errno : static_cast<int>(count);
}

int StatFs(const char* path, struct statvfs* status) {
  return Result(statvfs(Real(path).c_str(), status));
}

int Release(const char* /*path*/, fuse_file_info* file) {
  close(static_cast<int>(file->fh));
  return 0;
}

int Sync(const char* /*path*/, int data_only, fuse_file_info* file) {
  const int descriptor = static_cast<int>(file->fh);
  return Result(data_only ? fdatasync(descriptor) : fsync(descriptor));
}

fuse_operations Operations() {
  fuse_operations operations{};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.access = Access;
  operations.readlink = ReadLink;
  operations.readdir = ReadDir;
  operations.mkdir = MakeFolder;
  operations.unlink = Unlink;
  operations.rmdir = RemoveFolder;
  operations.symlink = SymLink;
  operations.rename = Rename;
  operations.link = Link;
  operations.chmod = ChangeMode;
  operations.chown = ChangeOwner;
  operations.truncate = Truncate;
  operations.utimens = SetTimes;
  operations.create = Create;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  operations.statfs = StatFs;
  operations.release = Release;
  operations.fsync = Sync;
  return operations;
}

}  // namespace

int main(int count, char** arguments) {
  // A test that dies leaves no mount behind: FUSE unmounts on this signal.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::vector<char*> fuse_arguments = {arguments[0], const_cast<char*>("-f"),
                                       const_cast<char*>("-s")};
  std::vector<char*> folders;
  for (int i = 1; i < count; ++i) {
    const std::string_view word = arguments[i];
    if (word == "--no-rename-flags") {
      limits.rename_flags = false;
    } else if (word == "--no-hard-links") {
      limits.hard_links = false;
    } else if (word == "--ignore-case") {
      limits.case_sensitive = false;
    } else {
      folders.push_back(arguments[i]);
    }
  }
  if (folders.size() != 2) {
    std::fputs(
        "usage: narrow_folder SOURCE MOUNT [--no-rename-flags] [--no-hard-links] [--ignore-case]\n",
        stderr);
    return 2;
  }
  char* source = realpath(folders[0], nullptr);
  if (!source) {
    std::perror(folders[0]);
    return 1;
  }
  limits.source = source;
  std::free(source);
  fuse_arguments.push_back(folders[1]);
  const fuse_operations operations = Operations();
  return fuse_main(static_cast<int>(fuse_arguments.size()), fuse_arguments.data(), &operations,
                   nullptr);
}
