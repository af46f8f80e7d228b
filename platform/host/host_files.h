// The host's file calls, by host path, for the DOS file layer and the log.
// Errors are errno values; 0 is success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/unique_fd.h"

namespace platform {

enum class FileAccess {
  kRead,  // a regular file only: a FIFO, device or directory does not open
  kReadWrite,
  kCreate,          // write only, created or emptied
  kAppend,          // read and write at the end of an existing file
  kAppendOrCreate,  // the same, created when missing (never emptied)
};

// Opens path; 0 with file set, or the errno.
int OpenHostFile(const std::string& path, FileAccess access, UniqueFd& file);
// True when path names something that opens for reading (without waiting
// for a FIFO's writer).
bool OpensForReading(const std::string& path);
// True when a file there could be appended to: it exists and opens for
// writing, or it does not and its folder takes new files. Nothing is made.
bool CanAppendOrCreate(const std::string& path);
// True when the entry exists (a dangling link counts).
bool PathExists(const std::string& path);
// True when the two paths name one file (the same device and inode; for a
// file not there yet, the same name in the same folder, links followed).
bool SameFile(const std::string& a, const std::string& b);
// True when two open descriptors are one file (a socket, a terminal, a
// pipe): the same device and inode.
bool SameOpenFile(BorrowedFd a, BorrowedFd b);
// The entry of directory ("" is the current one) whose name equals name
// without regard to case, or "" when there is none.
std::string FindEntryIgnoringCase(const std::string& directory, const std::string& name);

// Bytes read (0 at the end), or -1 with errno set; goes on after signals.
std::ptrdiff_t ReadSome(BorrowedFd fd, char* buffer, std::size_t size);
std::ptrdiff_t ReadAt(BorrowedFd fd, char* buffer, std::size_t size, std::int64_t offset);
// The size, or -1 with errno set.
std::int64_t FileSize(BorrowedFd fd);
int TruncateFile(BorrowedFd fd, std::int64_t size);
// Closes the file; the errno of a close that failed (data not written).
int CloseFile(UniqueFd& file);

// What a file about to be replaced is, through links.
struct ReplacedFile {
  bool exists = false;
  bool regular = false;   // a regular file (not a folder, device, FIFO, socket)
  bool writable = false;  // the runner may write it, and its owner's write bit is set
  unsigned mode = 0;      // its permission bits
  unsigned owner = 0, group = 0;
};
ReplacedFile LookAtFileToReplace(const std::string& path);

// A new, empty file in the folder of path, under a name of its own (set in
// temp_path), for a file that replaces path only once it is whole. It gets
// the mode of the file it replaces and, where the runner may set them, its
// owner and group; a file that replaces none gets what a new file would.
int CreateFileBeside(const std::string& path, const ReplacedFile& replaced, std::string& temp_path,
                     UniqueFd& file);
// The file that path names through every symbolic link on the way (also
// when the last one dangles), or path itself when it is no link. With
// refused set, a link that the kernel's rule for shared folders would not
// follow for this user (in a sticky folder that anyone may write, owned by
// neither the user nor the folder's owner) is not followed: *refused is
// then true and the link itself is returned.
std::string FollowLinks(const std::string& path, bool* refused = nullptr);
// True when path is a directory, or a regular file (through links).
bool IsDirectory(const std::string& path);
bool IsRegularFileAt(const std::string& path);
// Puts from in the place of to, at once; 0 or the errno.
int ReplaceFile(const std::string& from, const std::string& to);
// Makes what was written to the file, or the names in path's folder,
// last through a crash; 0 or the errno.
int SyncFile(BorrowedFd fd);
int SyncFolderOf(const std::string& path);
void RemoveFile(const std::string& path);

// An advisory lock on the whole file, so the programs of several nodes take
// turns: taken at once or not at all (another program holds it).
bool TryLockFile(BorrowedFd fd);
void UnlockFile(BorrowedFd fd);
// True when fd is a regular file (not a FIFO, device or directory).
bool IsRegularFile(BorrowedFd fd);

std::string HostCurrentDirectory();
int ChangeHostDirectory(const std::string& path);

}  // namespace platform
