// The journal of who agreed when: one CSV line (RFC 4180) for every run that
// got past start-up, whatever ended it. QUORVEL.LOG stays as it is; the
// journal is for a sysop's own tools.
#pragma once

#include <functional>
#include <string>

#include "launch/host_options.h"

namespace launch {

struct JournalEntry {
  std::string start;  // ISO 8601 local time with its offset
  long seconds = 0;   // in the door
  int node = 0;
  std::string user, alias, location;  // code page 437, as the drop file gave them
  int security = 0;
  long rate = 0;
  std::string bbs_type;
  std::string
      outcome;  // agreed, refused, hung-up, inactive, time-up, sysop-quit, break, signal, error
  std::string answer;   // as typed
  std::string message;  // the start-up error that ended the run, if one did
};

inline constexpr const char* kJournalHeader =
    "start,seconds,node,user,alias,location,security,rate,bbs_type,outcome,answer,message";

// The entry as one CSV line, without its line end; text as UTF-8. A text
// field that a spreadsheet would run as a formula (it begins with =, +, -,
// @, a tab or a CR) is quoted with a ' in front.
std::string JournalLine(const JournalEntry& entry);

// The start-up message when --journal names the answer log itself (rows of
// CSV in QUORVEL.LOG), else "".
std::string JournalConflict(const HostOptions& options);

// Appends the line (and the header first, when the file is new or empty)
// as the log is written: whole or not at all, under its lock, to a regular
// file only; false when the journal cannot be written. on_wait is called
// when another program holds the lock, as the wait begins.
bool AppendToJournal(const std::string& path, const JournalEntry& entry,
                     std::function<void()> on_wait = {});

}  // namespace launch
