// QUORVEL.LOG, the record of the callers' answers. It is shared by the
// doors of every node: each record is appended whole, in one write, under an
// advisory lock, so records never interleave and each is on disk at once.
// A lock that another program keeps is waited for only so long.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/shared_append.h"

namespace door {

inline constexpr const char* kLogName = "QUORVEL.LOG";

class AnswerLog {
 public:
  AnswerLog() = default;
  ~AnswerLog();
  AnswerLog(const AnswerLog&) = delete;
  AnswerLog& operator=(const AnswerLog&) = delete;

  // Opens the log for appending (cutting it at a Ctrl-Z in its last 128
  // bytes), creating it when that fails. A log that can be neither ends the
  // program with the error number.
  void Open(std::string_view dos_name = kLogName);
  // Appends the lines, each ended by CR LF; a failed write ends the program
  // with its error number (101 for a full disk, 33 for a lock not had).
  void WriteRecord(const std::vector<std::string>& lines);
  void Close();

 private:
  platform::SharedAppendFile file_;
  std::string name_;
};

}  // namespace door
