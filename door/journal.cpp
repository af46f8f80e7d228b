/*
 * Turns the account of one run into a CSV line and appends it to the journal under a lock,
 * starting an empty file with the header.
 */
#include "door/journal.h"

#include "platform/host/cp437.h"
#include "platform/host/host_files.h"
#include "platform/host/write_all.h"

namespace door {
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
  // The text A "B" comes out as "A ""B""".
  return quoted + "\"";
}

// Recodes before quoting, so Field examines the text as it will be written.
std::string Text(const std::string& cp437) {
  return Field(platform::Cp437ToUtf8(cp437));
}

}  // namespace

std::string JournalLine(const JournalEntry& e) {
  return Field(e.start) + "," + std::to_string(e.seconds) + "," + std::to_string(e.node) + "," +
         Text(e.user) + "," + Text(e.alias) + "," + Text(e.location) + "," +
         std::to_string(e.security) + "," + std::to_string(e.rate) + "," + Text(e.bbs_type) + "," +
         Field(e.outcome) + "," + Text(e.answer);
}

bool AppendToJournal(const std::string& path, const JournalEntry& entry) {
  platform::UniqueFd file;
  if (platform::OpenHostFile(path, platform::FileAccess::kAppendOrCreate, file) != 0) return false;
  // The lock must precede the size test: two doors could otherwise both find the file empty and
  // both write the header.
  platform::FileLock lock(file.borrow());
  std::string text;
  if (platform::FileSize(file.borrow()) == 0) text = std::string(kJournalHeader) + "\r\n";
  text += JournalLine(entry) + "\r\n";
  return platform::WriteAll(file.get(), text);
}

}  // namespace door
