#include "launch/journal.h"

#include <algorithm>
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

// The entry's field for a column of the header; "" for a column the door
// does not know.
std::string ColumnField(const JournalEntry& e, std::string_view column) {
  if (column == "start") return Field(e.start);
  if (column == "seconds") return std::to_string(e.seconds);
  if (column == "node") return std::to_string(e.node);
  if (column == "user") return Text(e.user);
  if (column == "alias") return Text(e.alias);
  if (column == "location") return Text(e.location);
  if (column == "security") return std::to_string(e.security);
  if (column == "rate") return std::to_string(e.rate);
  if (column == "bbs_type") return Text(e.bbs_type);
  if (column == "outcome") return Field(e.outcome);
  if (column == "answer") return Text(e.answer);
  if (column == "message") return Text(e.message);
  return "";
}

// The entry in the columns of a header line.
std::string LineFor(const JournalEntry& e, std::string_view header) {
  std::string line;
  for (std::size_t from = 0;;) {
    const std::size_t comma = header.find(',', from);
    line += ColumnField(e, header.substr(from, comma - from));
    if (comma == std::string_view::npos) return line;
    line += ',';
    from = comma + 1;
  }
}

// What the journal holds already: its header, and how its last row ends.
struct JournalEnd {
  std::string header;
  bool ends_with_line_end = true;
  bool in_open_quote = false;  // the last row was cut inside a quoted field
};

JournalEnd ReadJournalEnd(platform::BorrowedFd file, std::int64_t size) {
  JournalEnd end;
  char head[1024];
  const std::ptrdiff_t got = platform::ReadAt(file, head, sizeof head, 0);
  if (got > 0) {
    const std::string_view text(head, static_cast<std::size_t>(got));
    end.header = std::string(text.substr(0, text.find_first_of("\r\n")));
  }
  char tail[4096];
  const std::int64_t from = std::max<std::int64_t>(0, size - std::int64_t{sizeof tail});
  const std::ptrdiff_t n = platform::ReadAt(file, tail, sizeof tail, from);
  if (n > 0) {
    const std::string_view text(tail, static_cast<std::size_t>(n));
    end.ends_with_line_end = text.back() == '\n';
    if (!end.ends_with_line_end) {
      const std::size_t row = text.rfind('\n');
      const std::string_view last = text.substr(row == std::string_view::npos ? 0 : row + 1);
      end.in_open_quote = std::count(last.begin(), last.end(), '"') % 2 == 1;
    }
  }
  return end;
}

}  // namespace

std::string JournalLine(const JournalEntry& e) {
  return LineFor(e, kJournalHeader);
}

std::string JournalConflict(const HostOptions& options) {
  if (options.journal.empty()) return "";
  const std::string log = platform::MapDosName(options.log.empty() ? door::kLogName : options.log);
  if (!platform::SameFile(options.journal, log)) return "";
  return "\xFE ERROR: The journal '" + options.journal + "' is the answer log itself!";
}

bool AppendToJournal(const std::string& path, const JournalEntry& entry,
                     std::function<void()> on_wait) {
  platform::SharedAppendFile file;
  if (file.Open(path, platform::SharedAppendFile::Kind::kRegularOnly) != 0) return false;
  // The door has ended; a new signal still ends the wait for the lock.
  file.SetLockWaitNotice(std::move(on_wait));
  file.SetLockWaitCheck(
      [] { return platform::TakePendingSignal() == platform::PendingSignal::kNone; });
  // A new journal gets the header; an existing one gets rows in the columns
  // its header names (an older door's journal has fewer), after a line end
  // (and a closing quote) when its last row was cut.
  return file.Append([&](const platform::DosFile& held, std::int64_t size) {
    if (size == 0) return std::string(kJournalHeader) + "\r\n" + JournalLine(entry) + "\r\n";
    const JournalEnd end = ReadJournalEnd(platform::BorrowedFd(held.handle()), size);
    std::string record;
    if (end.in_open_quote) record += '"';
    if (!end.ends_with_line_end) record += "\r\n";
    const std::string_view header =
        end.header.find("start") == 0 ? std::string_view(end.header) : kJournalHeader;
    return record + LineFor(entry, header) + "\r\n";
  }) == 0;
}

}  // namespace launch
