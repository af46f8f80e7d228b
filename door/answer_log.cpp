#include "door/answer_log.h"

#include "comm/uart.h"
#include "platform/dos/break_check.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "term/door_input.h"

namespace door {
namespace {

// While another program holds the log's lock, a signal still ends the door,
// and so does a caller who hangs up, as at every other wait.
bool KeepWaitingForTheLock() {
  platform::CheckPendingSignals();
  platform::ServiceDevices(platform::ServicePoint::kBusy);  // the link's news: a carrier lost
  if (session::IsRemote() && comm::ComPortOpen() && !comm::ComCarrier()) term::EndForLostCarrier();
  return true;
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
  file_.SetLockWaitNotice([this] {
    platform::TheConsole().WriteMessage("\xFE Waiting for another program to unlock " + name_ +
                                        "...");
  });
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
