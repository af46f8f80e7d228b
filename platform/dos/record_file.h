// Files of fixed-size records (128 or 400 bytes), read by record number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_file.h"

namespace platform {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens a DOS-named file for reading and writing with the given record
  // size; returns the DOS error number, 0 on success.
  int Open(std::string_view dos_name, std::size_t record_size);
  // Reads the whole record at this number (counted from 0) into record,
  // which holds record_size bytes. A short or missing record is a read error
  // (100); returns the DOS error number.
  int Read(std::int64_t record_number, std::uint8_t* record);
  void Close();

 private:
  DosFile file_;
  std::size_t record_size_ = 0;
};

}  // namespace platform
