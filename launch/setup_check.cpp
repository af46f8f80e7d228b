#include "launch/setup_check.h"

#include <string>
#include <vector>

#include "door/answer_log.h"
#include "launch/caller_link.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/text_file.h"
#include "platform/host/host_files.h"
#include "platform/host/unique_fd.h"
#include "platform/host/write_all.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/session_report.h"

namespace launch {
namespace {

std::string HostPath(const std::string& dos_name) {
  std::string path = platform::MapDosName(dos_name);
  if (!path.empty() && path.front() != '/') path = platform::GetCurrentDirectory() + "/" + path;
  return path;
}

}  // namespace

int CheckTheSetup(const HostOptions& check_options) {
  std::vector<std::string> problems;
  std::string lines[7];
  {
    platform::TextReader config;
    if (config.Open(platform::ParamStr(1)) == 0) {
      for (std::string& line : lines) line = config.ReadLine();
    }
  }
  struct Shown {
    const char* field;
    const char* what;
    const std::string& name;
    int line;
  };
  std::string report = session::SessionReport();
  for (const Shown& file : {Shown{"DisclaimerFile", "disclaimer", lines[5], 6},
                            Shown{"DisagreeFile", "disagree", lines[6], 7}}) {
    const std::string path = file.name.empty() ? "" : HostPath(file.name);
    report += std::string(file.field) + "=" + path + "\n";
    platform::TextReader probe;
    if (file.name.empty()) {
      problems.push_back("\xFE ERROR: The configuration names no " + std::string(file.what) +
                         " file (line " + std::to_string(file.line) + ")!");
    } else if (probe.Open(file.name) != 0) {
      problems.push_back("\xFE ERROR: Unable to open the " + std::string(file.what) + " file '" +
                         path + "'!");
    }
  }
  const std::string log = HostPath(check_options.log.empty() ? door::kLogName : check_options.log);
  report += "LogFile=" + log + "\n";
  if (!platform::CanAppendOrCreate(log)) {
    problems.push_back("\xFE ERROR: Unable to append to the log '" + log + "'!");
  }
  const session::DoorSessionRecord& s = session::DoorSession;
  if (session::IsRemote() && s.ComPort >= 1 && s.ComPort <= 4) {
    const std::string error = CheckCallerLink(check_options, s.ComPort, session::Door32CommHandle);
    if (!error.empty()) problems.push_back("\xFE ERROR: " + error);
  }
  platform::WriteAll(platform::kStandardOutput.get(), report);
  for (const std::string& problem : problems) platform::TheConsole().WriteMessage(problem);
  return problems.empty() ? 0 : 1;
}

}  // namespace launch
