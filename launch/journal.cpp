#include "launch/journal.h"

#include <string_view>

#include "door/answer_log.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/shared_append.h"
#include "platform/host/host_files.h"
#include "platform/host/signals.h"
#include "platform/pc/cp437.h"

namespace launch {
namespace {

// A field quoted when it holds a comma, a quote or a line end, its quotes
// doubled.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

bool RunsInASpreadsheet(const std::string& text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Text from the drop file or the caller, which a spreadsheet must show, not run.
std::string Text(const std::string& cp437) {
  const std::string text = platform::Cp437ToUtf8(cp437);
  if (!RunsInASpreadsheet(text)) return Field(text);
  std::string quoted = "\"'";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string JournalLine(const JournalEntry& e) {
  return Field(e.start) + "," + std::to_string(e.seconds) + "," + std::to_string(e.node) + "," +
         Text(e.user) + "," + Text(e.alias) + "," + Text(e.location) + "," +
         std::to_string(e.security) + "," + std::to_string(e.rate) + "," + Text(e.bbs_type) + "," +
         Field(e.outcome) + "," + Text(e.answer) + "," + Text(e.message);
}

std::string JournalConflict(const HostOptions& options) {
  if (options.journal.empty()) return "";
  const std::string log = platform::MapDosName(options.log.empty() ? door::kLogName : options.log);
  if (!platform::SameFile(options.journal, log)) return "";
  return "\xFE ERROR: The journal '" + options.journal + "' is the answer log itself!";
}

bool AppendToJournal(const std::string& path, const JournalEntry& entry) {
  platform::SharedAppendFile file;
  if (file.Open(path, platform::SharedAppendFile::Kind::kRegularOnly) != 0) return false;
  // The door has ended; a new signal still ends the wait for the lock.
  file.SetLockWaitCheck(
      [] { return platform::TakePendingSignal() == platform::PendingSignal::kNone; });
  return file.Append(JournalLine(entry) + "\r\n", std::string(kJournalHeader) + "\r\n") == 0;
}

}  // namespace launch
