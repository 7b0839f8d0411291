#include "host/base/file_keeping.h"

#include <filesystem>

#include "host/base/files.h"

namespace pelorin {
namespace {

// Whatever is there but a folder: a folder in the way of a file fails its writing, as it should.
bool IsThere(const VRNUnicodeString& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

FileKeeping& FileKeeping::OfRun() {
  static FileKeeping keeping;
  return keeping;
}

FileKeeping::Run::~Run() {
  FileKeeping& keeping = OfRun();
  if (--keeping.runs_ > 0) return;
  keeping.input_.clear();
  keeping.target_.clear();
  keeping.target_named_ = true;
  keeping.named_.clear();
  keeping.read_.clear();
  keeping.reserved_.clear();
  keeping.referred_by_target_.clear();
}

void FileKeeping::NoteInput(std::string_view path) {
  if (!IsRunning()) return;
  input_ = CanonicalPath(path);
  read_.insert(input_);
}

void FileKeeping::NoteRead(std::string_view path) {
  if (IsRunning() && !path.empty()) read_.insert(CanonicalPath(path));
}

void FileKeeping::NoteReserved(std::string_view path) {
  if (IsRunning() && !path.empty()) reserved_.insert(CanonicalPath(path));
}

void FileKeeping::NoteTarget(std::string_view path, const std::vector<VRNUnicodeString>& referred,
                             bool named) {
  if (!IsRunning()) return;
  target_ = CanonicalPath(path);
  target_named_ = named;
  referred_by_target_.clear();
  for (const VRNUnicodeString& file : referred) referred_by_target_.insert(CanonicalPath(file));
}

bool FileKeeping::IsInput(std::string_view path) const {
  return !input_.empty() && CanonicalPath(path) == input_;
}

bool FileKeeping::MayReplace(std::string_view path) const {
  if (read_.empty()) return true;  // outside a run, and spared a look at the file system
  const VRNUnicodeString file = CanonicalPath(path);
  if (!read_.contains(file)) return true;
  // In place, the files that the input refers to are those that the replaced target referred to.
  return IsInPlace() && (file == target_ || referred_by_target_.contains(file));
}

void FileKeeping::NoteNamed(std::string_view path) {
  if (IsRunning() && !path.empty()) named_.insert(CanonicalPath(path));
}

bool FileKeeping::MayPublishOver(std::string_view path) const {
  if (!IsRunning()) return true;
  const VRNUnicodeString file = CanonicalPath(path);
  if (file == target_) return target_named_;
  return named_.contains(file) || reserved_.contains(file) || referred_by_target_.contains(file);
}

bool FileKeeping::MayTakeForSideFile(std::string_view path) const {
  const VRNUnicodeString file = CanonicalPath(path);
  if (file == target_ || file == input_ || reserved_.contains(file)) return false;
  if (!IsThere(file)) return !read_.contains(file);
  return referred_by_target_.contains(file) && MayReplace(file);
}

void FileKeeping::TellKept(std::string_view kept, std::string_view instead) const {
  if (!on_kept) return;
  const VRNUnicodeString file = CanonicalPath(kept);
  on_kept(kept, instead,
          reserved_.contains(file) ? Passed::kReserved
          : read_.contains(file)   ? Passed::kRead
                                   : Passed::kNotReferred);
}

}  // namespace pelorin
