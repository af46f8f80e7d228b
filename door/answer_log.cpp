#include "door/answer_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/text_file.h"
#include "platform/host/write_all.h"

namespace door {
namespace {

// Holds the advisory lock on the log for as long as it lives.
class LogLock {
 public:
  explicit LogLock(int fd) : fd_(fd) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~LogLock() { flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Cuts the file at the first Ctrl-Z within its last 128 bytes.
bool CutAtCtrlZ(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  const off_t size = info.st_size;
  const off_t tail_start = size > 128 ? size - 128 : 0;
  char tail[128];
  ssize_t got = pread(fd, tail, static_cast<std::size_t>(size - tail_start), tail_start);
  if (got <= 0) return true;
  const void* ctrl_z = std::memchr(tail, platform::kCtrlZ, static_cast<std::size_t>(got));
  if (ctrl_z == nullptr) return true;
  return ftruncate(fd, tail_start + (static_cast<const char*>(ctrl_z) - tail)) == 0;
}

}  // namespace

AnswerLog::~AnswerLog() {
  Close();
}

void AnswerLog::Open(std::string_view dos_name) {
  name_ = std::string(dos_name);
  const std::string path = platform::MapDosName(dos_name);
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    // A log that does not exist yet is created. Another node may create it
    // at the same moment, so an existing file is never emptied here.
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) platform::FailUncheckedFileError(platform::DosErrorFromErrno(errno, false), name_);
  }
  fd_ = fd;
  LogLock lock(fd_);
  if (!CutAtCtrlZ(fd_)) platform::FailUncheckedFileError(platform::kDiskWriteError, name_);
}

void AnswerLog::WriteRecord(const std::vector<std::string>& lines) {
  if (fd_ < 0) platform::FailUncheckedFileError(platform::kFileNotOpen, name_);
  std::string record;
  for (const std::string& line : lines) {
    record += line;
    record += "\r\n";
  }
  LogLock lock(fd_);
  if (!platform::WriteAll(fd_, record))
    platform::FailUncheckedFileError(platform::kDiskWriteError, name_);
}

void AnswerLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace door
