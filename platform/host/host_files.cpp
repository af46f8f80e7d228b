#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace platform {

int OpenHostFile(const std::string& path, FileAccess access, UniqueFd& file) {
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::kRead:
      // Without blocking: a FIFO with no writer must not hold the door.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case FileAccess::kReadWrite:
      flags |= O_RDWR;
      break;
    case FileAccess::kCreate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileAccess::kAppend:
      flags |= O_RDWR | O_APPEND;
      break;
    case FileAccess::kAppendOrCreate:
      flags |= O_RDWR | O_APPEND | O_CREAT;
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno;
  // The descriptor is handed over before the checks below, so when they refuse the path, file
  // still owns it and the caller gets the error as well.
  file.reset(fd);
  if (access == FileAccess::kRead) {
    // A file to read is a file: /dev/zero or a FIFO never ends.
    struct stat info {};
    if (fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EACCES;
    // A regular file: O_NONBLOCK changes nothing on it, so it stays set.
  }
  return 0;
}

bool OpensForReading(const std::string& path) {
  // The temporary closes the descriptor again at once. A directory passes this test too, unlike in
  // OpenHostFile.
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)).valid();
}

bool CanAppendOrCreate(const std::string& path) {
  // PathExists counts a dangling link, and this open has no O_CREAT, so such a link gives false.
  if (PathExists(path))
    return UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)).valid();
  const std::size_t slash = path.rfind('/');
  // The slash stays in the folder: "/a.log" gives "/", where cutting before it would leave an
  // empty path.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

// The device and inode of path, or of its folder with its last name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // set when the file is not there yet
  bool known = false;
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    id = {info.st_dev, info.st_ino, "", true};
    return id;
  }
  // A file not there yet is the name it would get, through the links on
  // the way (a dangling link names its target).
  const std::string target = FollowLinks(path);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  if (::stat(folder.c_str(), &info) != 0) return id;
  return {info.st_dev, info.st_ino, target.substr(slash == std::string::npos ? 0 : slash + 1),
          true};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  const FileIdentity x = IdentityOf(a), y = IdentityOf(b);
  return x.known && y.known && x.device == y.device && x.inode == y.inode && x.name == y.name;
}

bool SameOpenFile(BorrowedFd a, BorrowedFd b) {
  struct stat x {
  }, y{};
  return a.valid() && b.valid() && fstat(a.get(), &x) == 0 && fstat(b.get(), &y) == 0 &&
         x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string FindEntryIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(dir)) {
    // The first match in directory order wins, which matters when two entries differ only in case.
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::ptrdiff_t ReadSome(BorrowedFd fd, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    // One successful read ends the loop, so the count may be less than size.
    got = ::read(fd.get(), buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

std::ptrdiff_t ReadAt(BorrowedFd fd, char* buffer, std::size_t size, std::int64_t offset) {
  ssize_t got;
  do {
    // pread leaves the descriptor's file position where it was.
    got = ::pread(fd.get(), buffer, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

std::int64_t FileSize(BorrowedFd fd) {
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return -1;
  return info.st_size;
}

int TruncateFile(BorrowedFd fd, std::int64_t size) {
  // A size beyond the present end extends the file with zero bytes.
  return ::ftruncate(fd.get(), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int CloseFile(UniqueFd& file) {
  return file.reset();
}

ReplacedFile LookAtFileToReplace(const std::string& path) {
  ReplacedFile file;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return file;
  file.exists = true;
  file.regular = S_ISREG(info.st_mode);
  file.writable = (info.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
  file.mode = info.st_mode & 07777;
  file.owner = info.st_uid;
  file.group = info.st_gid;
  return file;
}

int CreateFileBeside(const std::string& path, const ReplacedFile& replaced, std::string& temp_path,
                     UniqueFd& file) {
  std::string name = path + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  file.reset(fd);
  temp_path = name;
  if (replaced.exists) {
    // The owner first (changing it clears the set-id bits), then the mode.
    if (fchown(fd, replaced.owner, replaced.group) != 0) {
      [[maybe_unused]] const int group_only = fchown(fd, static_cast<uid_t>(-1), replaced.group);
    }
    fchmod(fd, replaced.mode);
  } else {
    // The permissions a file created in place would have had.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return 0;
}

namespace {

// The folder part of path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True when the kernel's rule for links in shared folders lets this user
// follow the link: outside a sticky folder that anyone may write, or owned
// by the user or by the folder's owner.
bool MayFollowLink(const std::string& link, const struct stat& link_info) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

}  // namespace

std::string FollowLinks(const std::string& path, bool* refused) {
  if (refused) *refused = false;
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {  // as the kernel's own limit on a loop of links
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    if (refused && !MayFollowLink(current, info)) {
      *refused = true;
      return current;
    }
    char target[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return current;
    const std::string next(target, static_cast<std::size_t>(n));
    const std::size_t slash = current.rfind('/');
    current = next.front() == '/' || slash == std::string::npos
                  ? next
                  : current.substr(0, slash + 1) + next;
  }
  return current;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFileAt(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int ReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SyncFile(BorrowedFd fd) {
  return ::fsync(fd.get()) == 0 ? 0 : errno;
}

int SyncFolderOf(const std::string& path) {
  const UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return errno;
  return ::fsync(folder.get()) == 0 ? 0 : errno;
}

void RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
}

bool TryLockFile(BorrowedFd fd) {
  int result;
  // Only a signal repeats the attempt; a lock held elsewhere fails at once. flock ties the lock to
  // the open file, so a second open of the same file in this process is refused too.
  while ((result = flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

void UnlockFile(BorrowedFd fd) {
  flock(fd.get(), LOCK_UN);
}

bool IsRegularFile(BorrowedFd fd) {
  struct stat info {};
  return fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string HostCurrentDirectory() {
  char path[PATH_MAX];
  // getcwd fails, for example, when the directory has been removed; the root then stands in.
  if (getcwd(path, sizeof path) == nullptr) return "/";
  return path;
}

int ChangeHostDirectory(const std::string& path) {
  // This moves the whole process, so relative paths given to the other calls resolve from the new
  // directory.
  return chdir(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
