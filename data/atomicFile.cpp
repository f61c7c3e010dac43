#include "atomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

constexpr int kMaxLinkHops = 40;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd; }

 private:
  int fd;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string TemporaryName(const std::string& target) {
  std::random_device random;
  return target + ".tmp" + std::to_string(random()) + "~";
}

// Gives the written file the target's mode (and owner, where allowed) and syncs it.
bool Finish(int fd, const struct stat* old) {
  if (old != nullptr) {
    if (fchmod(fd, old->st_mode & 07777) != 0) return false;
    // Only root may give the file back to its owner; where that fails, root keeps it.
    if (geteuid() == 0) [[maybe_unused]]
      const int kept = fchown(fd, old->st_uid, old->st_gid);
  }
  return fsync(fd) == 0;
}

// An unnamed file in `folder`, named `linkName` once complete; false when the file system
// cannot make one (the caller then writes a named file).
bool WriteUnnamed(const std::string& folder, const std::string& linkName, const std::string& text,
                  const struct stat* old, bool& failed) {
  const Descriptor fd(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  if (!WriteAll(fd.get(), text) || !Finish(fd.get(), old)) {
    failed = true;
    return true;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linkName.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
      linkat(fd.get(), "", AT_FDCWD, linkName.c_str(), AT_EMPTY_PATH) != 0) {
    return false;
  }
  return true;
}

bool WriteNamed(const std::string& name, const std::string& text, const struct stat* old) {
  const Descriptor fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  if (WriteAll(fd.get(), text) && Finish(fd.get(), old)) return true;
  unlink(name.c_str());
  return false;
}

void SyncFolder(const std::string& folder) {
  const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems cannot sync a folder; the file itself is already on disk.
  if (fd.get() >= 0) fsync(fd.get());
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current(path);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current.string();
    const fs::path target = fs::read_symlink(current, error);
    if (error) return "";
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return "";
}

int WriteFileAtomically(const std::string& path, const std::string& text, TemporaryFile temporary) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return 1;
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return 1;
    // Root passes access(): a file nobody may write is refused by its mode as well.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return 1;
    if (access(target.c_str(), W_OK) != 0) return 1;
  } else if (errno != ENOENT) {
    return 1;
  }
  const std::string parent = std::filesystem::path(target).parent_path().string();
  const std::string folder = parent.empty() ? "." : parent;
  const struct stat* keep = exists ? &old : nullptr;

  const std::string name = TemporaryName(target);
  bool failed = false;
  // Unnamed until complete, so a save killed while writing leaves nothing behind.
  const bool written =
      temporary == TemporaryFile::Unnamed && WriteUnnamed(folder, name, text, keep, failed);
  if (failed) return 1;
  if (!written && !WriteNamed(name, text, keep)) return 1;
  if (rename(name.c_str(), target.c_str()) != 0) {
    unlink(name.c_str());
    return 1;
  }
  SyncFolder(folder);
  return 0;
}
