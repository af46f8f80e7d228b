/*
 * Collects what is wrong with a door's setup in one Findings, then prints it and turns it into an
 * exit code. The check steps append to the same Findings one after another, so a mistake in one
 * does not stop the next, and the order of the calls is the order of the report. The check after a
 * failed start leaves out the session, the caller and the link. The configuration's name and the
 * IRQ come from the program's parameters, which must be set beforehand.
 */
#include "launch/setup_check.h"

#include <string>
#include <vector>

#include "door/answer_log.h"
#include "launch/caller_link.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/text_file.h"
#include "platform/host/host_files.h"
#include "platform/host/sysop_display.h"
#include "platform/host/write_all.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/session_report.h"
#include "session/session_state.h"
#include "session/upper_case.h"

namespace launch {
namespace {

// Maps a DOS name to a host path and puts the current directory before a relative result; an empty
// result stays empty. In /bbs, a name mapped to "text/a.txt" gives "/bbs/text/a.txt".
std::string HostPath(const std::string& dos_name) {
  std::string path = platform::MapDosName(dos_name);
  if (!path.empty() && path.front() != '/') path = platform::GetCurrentDirectory() + "/" + path;
  return path;
}

// What a check found: the report's lines, the mistakes, the notes.
struct Findings {
  std::string report;
  std::vector<std::string> problems;
  // Remarks that leave the exit code as it is, unlike the problems.
  std::vector<std::string> notes;
};

// A session that would leave the caller with nothing: nobody to greet, or
// no minute to answer in. A rate of 0 is a local session, as the drop
// files mean it.
void CheckTheCaller(Findings& found) {
  const session::DoorSessionRecord& s = session::DoorSession;
  if (s.UserName.empty()) {
    const std::string file =
        session::Session.DropFileRead.empty() ? "" : " '" + session::Session.DropFileRead + "'";
    found.problems.push_back("\xFE ERROR: The drop file" + file + " names no caller!");
  }
  if (s.MinutesAllowed < 1) {  // the session has not begun: all its minutes are left
    found.problems.push_back("\xFE ERROR: The caller has no minutes left (MinutesAllowed=" +
                             std::to_string(s.MinutesAllowed) + ")!");
  }
}

// The disclaimer and disagree files of configuration lines 6 and 7.
void CheckTheShownFiles(Findings& found) {
  std::string lines[7];
  bool config_read = false;  // a configuration that is not there names nothing
  {
    platform::TextReader config;
    if (config.Open(platform::ParamStr(1)) == 0) {
      config_read = true;
      for (std::string& line : lines) line = config.ReadLine();
    }
  }
  struct Shown {
    const char* field;
    const char* what;
    const std::string& name;
    int line;
  };
  for (const Shown& file : {Shown{"DisclaimerFile", "disclaimer", lines[5], 6},
                            Shown{"DisagreeFile", "disagree", lines[6], 7}}) {
    const std::string path = file.name.empty() ? "" : HostPath(file.name);
    found.report += std::string(file.field) + "=" + path + "\n";
    platform::TextReader probe;
    // A configuration that could not be opened still gets its two Name= lines, with empty values,
    // but no complaint that it names no file.
    if (!config_read) {
      continue;
    } else if (file.name.empty()) {
      found.problems.push_back("\xFE ERROR: The configuration names no " + std::string(file.what) +
                               " file (line " + std::to_string(file.line) + ")!");
    } else if (probe.Open(file.name) != 0) {
      found.problems.push_back("\xFE ERROR: Unable to open the " + std::string(file.what) +
                               " file '" + path + "'!");
    }
  }
}

// The log, the journal, and the IRQ parameter as the door will take them.
void CheckTheRest(const HostOptions& options, Findings& found) {
  // The log's name is mapped as a DOS name, with a default when none is given; the journal's name
  // below is used as it stands.
  const std::string log = HostPath(options.log.empty() ? door::kLogName : options.log);
  found.report += "LogFile=" + log + "\n";
  if (!platform::CanAppendOrCreate(log))
    found.problems.push_back("\xFE ERROR: Unable to append to the log '" + log + "'!");
  if (!options.journal.empty()) {
    const std::string& journal = options.journal;
    found.report += "JournalFile=" + journal + "\n";
    // A journal that exists must also be a regular file, so a folder or a device is refused; one
    // that does not exist yet has only the append-or-create test to pass.
    const bool usable = platform::PathExists(journal) ? platform::IsRegularFileAt(journal) &&
                                                            platform::CanAppendOrCreate(journal)
                                                      : platform::CanAppendOrCreate(journal);
    if (!usable)
      found.problems.push_back("\xFE ERROR: Unable to append to the journal '" + journal + "'!");
  }
  if (options.local != HostOptions::Local::kNone) {
    if (const std::string problem = platform::PrepareSysopDisplay(); !problem.empty())
      found.problems.push_back("\xFE ERROR: " + problem);
  }
  if (platform::ParamCount() >= 2) {
    const std::string second = platform::ParamStr(2);
    // "/L" in either case and a number pass without remark. Something like "abc" earns a note and
    // no problem, because the door still runs, on the port's standard IRQ.
    if (session::UpperCase(second) != "/L" && !platform::ParseDosNumber(second)) {
      found.notes.push_back("\xFE NOTE: The second parameter '" + second +
                            "' is no number: the port's standard IRQ line is used.");
    }
  }
}

// The Name=value lines go to standard output and the messages through the console, problems before
// notes. Only problems count: two notes alone still give 0.
int Report(const Findings& found) {
  platform::WriteAll(platform::kStandardOutput, found.report);
  for (const std::string& problem : found.problems) platform::TheConsole().WriteMessage(problem);
  for (const std::string& note : found.notes) platform::TheConsole().WriteMessage(note);
  return found.problems.empty() ? 0 : 1;
}

}  // namespace

int CheckTheSetup(const HostOptions& options, const door::PortRequest& request) {
  Findings found;
  // This assigns the report instead of adding to it, so it has to come before the checks that
  // append their lines.
  found.report = session::SessionReport();
  CheckTheCaller(found);
  CheckTheShownFiles(found);
  CheckTheRest(options, found);
  // With port 0 there is no COM port to wire, so there is no caller's link to check.
  if (request.port != 0) {
    const std::string error = CheckCallerLink(options, request);
    if (!error.empty()) found.problems.push_back("\xFE ERROR: " + error);
  }
  return Report(found);
}

int CheckAfterAFailedStart(const HostOptions& options) {
  Findings found;
  CheckTheShownFiles(found);
  CheckTheRest(options, found);
  // The code Report gives is dropped: the start has already failed, so the result is 1 even when
  // nothing more is found.
  Report(found);
  return 1;
}

}  // namespace launch
