/*
 * Reads fixed-size records by number from a file opened through OpenDosFile. Open sets the record
 * size that Read turns into a byte offset, so it must succeed first.
 */
#include "platform/dos/record_file.h"

#include "platform/dos/dos_error.h"
#include "platform/dos/host_handles.h"

namespace platform {

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::Open(std::string_view dos_name, std::size_t record_size) {
  Close();
  if (int error = OpenDosFile(dos_name, FileAccess::kReadWrite, file_)) return error;
  record_size_ = record_size;
  return kNoError;
}

int RecordFile::Read(std::int64_t record_number, std::uint8_t* record) {
  if (!file_.valid()) return kFileNotOpen;
  if (record_number < 0) return kDiskReadError;
  // With 128-byte records, record 3 starts at byte 384.
  const std::int64_t offset = record_number * static_cast<std::int64_t>(record_size_);
  std::size_t done = 0;
  while (done < record_size_) {
    const std::ptrdiff_t n = ReadAt(HostFd(file_), reinterpret_cast<char*>(record) + done,
                                    record_size_ - done, offset + static_cast<std::int64_t>(done));
    // A read may give fewer bytes than asked and the loop goes on; 0 means the file ends before
    // the record is whole.
    if (n <= 0) return kDiskReadError;
    done += static_cast<std::size_t>(n);
  }
  return kNoError;
}

void RecordFile::Close() {
  file_.reset();
}

}  // namespace platform
