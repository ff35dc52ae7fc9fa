#include "cart/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tarvo::cart {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a path's links
constexpr mode_t kDefaultUmask = 022;

FileResult Failure(int error) {
  return {std::strerror(error)};
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The process's umask, read without changing it (umask() itself sets it, which another thread
// creating a file at that moment would see).
mode_t CurrentUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return kDefaultUmask;
  std::array<char, 256> line{};
  mode_t mask = kDefaultUmask;
  while (std::fgets(line.data(), line.size(), status) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line.data(), "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

// Syncs the folder so that the rename in it survives a crash. Some file systems cannot sync a
// folder at all; that is no failure of the write.
FileResult SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure(errno);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) return Failure(error);
  return {};
}

}  // namespace

std::optional<RegularFile> RegularFile::Open(const std::string& path, FileResult* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (why != nullptr) *why = Failure(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    if (why != nullptr) *why = {"Not a regular file"};
    return std::nullopt;
  }
  return RegularFile(fd, static_cast<std::uint64_t>(info.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> destination) const {
  std::size_t count = 0;
  while (count < destination.size()) {
    const ssize_t got = ::pread(fd_, destination.data() + count, destination.size() - count,
                                static_cast<off_t>(offset + count));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    count += static_cast<std::size_t>(got);
  }
  return count;
}

std::size_t ReadFilePrefix(const std::string& path, std::span<std::uint8_t> destination) {
  const auto file = RegularFile::Open(path);
  return file ? file->ReadAt(0, destination) : 0;
}

FileResult WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Failure(errno);
    if (written == 0) return Failure(ENOSPC);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::array<char, 4096> link{};
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) break;
    const std::string next(link.data(), static_cast<std::size_t>(length));
    target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
  }
  return target;
}

FileResult WriteFileAtomically(const std::string& path, const FileWriter& write) {
  if (path.empty()) return Failure(ENOENT);
  const std::string target = WriteTarget(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failure(EISDIR);
  // Renaming over a FIFO or a device would replace the node itself.
  if (exists && !S_ISREG(existing.st_mode)) return {"Not a regular file"};

  std::string temporary = target + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Failure(errno);
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~CurrentUmask();
  FileResult result;
  if (::fchmod(fd, mode) != 0) result = Failure(errno);
  if (result) result = write(fd);
  if (result && ::fsync(fd) != 0) result = Failure(errno);
  if (::close(fd) != 0 && result) result = Failure(errno);
  if (result && ::rename(temporary.c_str(), target.c_str()) != 0) result = Failure(errno);
  if (!result) {
    ::unlink(temporary.c_str());
    return result;
  }
  return SyncFolder(FolderOf(target));
}

FileResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAtomically(path, [bytes](int fd) { return WriteAll(fd, bytes); });
}

FileResult WriteFileAtomically(const std::string& path, std::string_view text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  return WriteFileAtomically(path, std::span<const std::uint8_t>(data, text.size()));
}

}  // namespace tarvo::cart
