#include "door/answer_log.h"

#include "comm/uart.h"
#include "platform/dos/break_check.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "session/door_session.h"

namespace door {
namespace {

// While another program holds the log's lock, a signal still ends the door,
// and a caller who hangs up does not wait for it.
bool KeepWaitingForTheLock() {
  platform::CheckPendingSignals();
  return !session::IsRemote() || !comm::ComPortOpen() || comm::ComCarrier();
}

}  // namespace

AnswerLog::~AnswerLog() {
  Close();
}

void AnswerLog::Open(std::string_view dos_name) {
  name_ = std::string(dos_name);
  const std::string path = platform::MapDosName(dos_name);
  if (int error = file_.Open(path, platform::SharedAppendFile::Kind::kAny))
    platform::FailUncheckedFileError(error, name_);
  file_.SetLockWaitCheck(KeepWaitingForTheLock);
  if (int error = file_.CutAtCtrlZ()) platform::FailUncheckedFileError(error, name_);
}

void AnswerLog::WriteRecord(const std::vector<std::string>& lines) {
  if (!file_.IsOpen()) platform::FailUncheckedFileError(platform::kFileNotOpen, name_);
  std::string record;
  for (const std::string& line : lines) {
    record += line;
    record += "\r\n";
  }
  if (int error = file_.Append(record)) platform::FailUncheckedFileError(error, name_);
}

void AnswerLog::Close() {
  file_.Close();
}

}  // namespace door
