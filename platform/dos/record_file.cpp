#include "platform/dos/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"

namespace platform {

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::Open(std::string_view dos_name, std::size_t record_size) {
  Close();
  std::string path = MapDosName(dos_name);
  if (path.empty()) return kFileNotFound;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  fd_ = fd;
  record_size_ = record_size;
  return kNoError;
}

int RecordFile::Read(std::int64_t record_number, std::uint8_t* record) {
  if (fd_ < 0) return kFileNotOpen;
  if (record_number < 0) return kDiskReadError;
  auto offset = static_cast<off_t>(record_number * static_cast<std::int64_t>(record_size_));
  std::size_t done = 0;
  while (done < record_size_) {
    ssize_t n = ::pread(fd_, record + done, record_size_ - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kDiskReadError;
    done += static_cast<std::size_t>(n);
  }
  return kNoError;
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
