#include "door/answer_log.h"

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/text_file.h"
#include "platform/host/host_files.h"
#include "platform/host/write_all.h"

namespace door {

AnswerLog::~AnswerLog() {
  Close();
}

void AnswerLog::Open(std::string_view dos_name) {
  name_ = std::string(dos_name);
  const std::string path = platform::MapDosName(dos_name);
  if (platform::OpenHostFile(path, platform::FileAccess::kAppend, file_) != 0) {
    // A log that does not exist yet is created. Another node may create it
    // at the same moment, so an existing file is never emptied here.
    if (int error = platform::OpenHostFile(path, platform::FileAccess::kAppendOrCreate, file_))
      platform::FailUncheckedFileError(platform::DosErrorFromErrno(error, false), name_);
  }
  platform::FileLock lock(file_.borrow());
  if (platform::CutAtCtrlZ(file_.borrow()) != 0)
    platform::FailUncheckedFileError(platform::kDiskWriteError, name_);
}

void AnswerLog::WriteRecord(const std::vector<std::string>& lines) {
  if (!file_.valid()) platform::FailUncheckedFileError(platform::kFileNotOpen, name_);
  std::string record;
  for (const std::string& line : lines) {
    record += line;
    record += "\r\n";
  }
  platform::FileLock lock(file_.borrow());
  const std::int64_t start = platform::FileSize(file_.borrow());
  if (start < 0 || !platform::WriteAll(file_.get(), record)) {
    // A record is whole or absent: what went out of this one is taken back.
    if (start >= 0) platform::TruncateFile(file_.borrow(), start);
    platform::FailUncheckedFileError(platform::kDiskWriteError, name_);
  }
}

void AnswerLog::Close() {
  file_.reset();
}

}  // namespace door
