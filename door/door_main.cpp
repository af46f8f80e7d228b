#include "door/door_main.h"

#include <string>

#include "comm/modem.h"
#include "door/answer_log.h"
#include "door/door_start.h"
#include "door/product.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/program_end.h"
#include "platform/dos/shared_append.h"
#include "platform/dos/text_file.h"
#include "session/door_session.h"
#include "session/outcome.h"
#include "term/door_input.h"
#include "term/door_output.h"
#include "term/show_file.h"

namespace door {
namespace {

constexpr char kRule[] = "-----------------------------------------------------------------------";

bool IsAgreement(const std::string& answer) {
  return answer == "YES" || answer == "yes";
}
bool IsRefusal(const std::string& answer) {
  return answer == "NO!" || answer == "no!";
}

// A drop-file field as the log holds it: a control character (a line end,
// Ctrl-Z, ESC, BEL, DEL) would forge or cut records, or act on the terminal
// of whoever prints the log, so it becomes a blank.
std::string LogField(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return text;
}

std::string CallerLine(const std::string& rest) {
  return platform::Cut255(LogField(session::DoorSession.UserName) + " calling from " +
                          LogField(session::DoorSession.Location) + rest);
}

std::string AskForAnswer() {
  for (;;) {
    term::DoorGotoXY(75, 22);
    term::DoorColor(7, 1);
    term::DoorWrite("   ");
    term::DoorGotoXY(75, 22);
    std::string answer = term::DoorReadLine(3);
    if (IsAgreement(answer) || IsRefusal(answer)) return answer;
  }
}

void WriteClosingLine() {
  term::DoorWriteLn("");
  term::DoorWriteLn(kClosingLine);
}

void ConfigurationErrorMessage(const char* missing, const char* dots) {
  term::DoorWriteLn(kErrorTitle);
  term::DoorWriteLn(std::string("You Must Specify ") + missing + " File Name In Your Config File!");
  term::DoorWriteLn(std::string("Run RODAZ!.EXE") + dots);
  term::DoorWriteLn("USER : Inform SysOp Of Error!");
  term::DoorColor(7, 0);
}

// Shows the disclaimer of configuration line 6; false when there is none
// to show. A disclaimer that cannot be shown is no disclaimer: an answer to
// it would be logged as agreement to terms never seen. The file shown is
// the one opened here, closed before the answer is asked for.
bool ShowDisclaimer(const std::string& name) {
  if (name.empty()) {
    term::DoorColor(1, 0);
    ConfigurationErrorMessage("Disclaimer", "...");
    return false;
  }
  platform::TextReader disclaimer;
  if (disclaimer.Open(name) != 0) {
    term::DoorColor(1, 0);
    term::DoorWriteLn(kErrorTitle);
    term::DoorWriteLn("The Disclaimer File In Your Config File Cannot Be Opened!");
    term::DoorWriteLn("USER : Inform SysOp Of Error!");
    term::DoorColor(7, 0);
    platform::TheConsole().WriteMessage("\xFE ERROR: Unable to open the disclaimer file '" +
                                        platform::MapDosName(name) + "'!");
    return false;
  }
  term::DoorClearScreen();
  term::DoorShowFile(disclaimer, name, true);
  return true;
}

void Agree(AnswerLog& log) {
  log.WriteRecord({kRule, CallerLine(" has agreed to disclaimer terms."), kRule, "", ""});
  session::NoteOutcome(session::Outcome::kAgreed);
  term::DoorColor(7, 0);
  WriteClosingLine();
}

// The refusal's record, the disagree file of configuration line 7, and the
// hang-up.
void Refuse(AnswerLog& log, const std::string& answer, platform::TextReader& config) {
  log.WriteRecord({kRule, CallerLine(" has entered " + answer + " and"),
                   "therefore has not agreed to disclaimer terms.", kRule, "", ""});
  session::NoteOutcome(session::Outcome::kRefused);
  const std::string line = config.ReadLine();
  if (line.empty()) {
    term::DoorColor(1, 0);
    term::DoorClearScreen();
    ConfigurationErrorMessage("Not Agreed", "....");
    comm::DoorHangUp();
    return;
  }
  term::DoorColor(7, 0);
  term::DoorClearScreen();
  term::DoorShowFile(line, true);
  term::DoorWrite("Press any key...");
  term::DoorGetKey();
  WriteClosingLine();
  comm::DoorHangUp();
}

}  // namespace

void DoorMain(const DoorOptions& options) {
  door::DoorStart(options.start);
  session::DoorSession.DoorTitle = kTitle;

  const std::string config_name = platform::ParamStr(1);
  platform::TextReader config;
  if (int error = config.Open(config_name); error != 0) {
    platform::FailUncheckedFileError(error, config_name);
  }
  AnswerLog log;  // closed on every way out of here, the program's end included
  log.Open(options.log_name.empty() ? std::string(kLogName) : options.log_name);
  log.WriteRecord({kBanner});

  std::string line;
  for (int i = 0; i < 6; ++i) line = config.ReadLine();
  if (int error = config.TakeError(); error != 0)
    platform::FailUncheckedFileError(error, config_name);
  if (!ShowDisclaimer(line)) return;
  const std::string answer = AskForAnswer();
  session::NoteAnswer(answer);
  if (IsAgreement(answer)) {
    Agree(log);
  } else {
    Refuse(log, answer, config);
  }
}

DoorResult RunDoor(const DoorOptions& options) {
  session::ResetOutcome();
  platform::ForgetRuntimeError();
  platform::ResetLockWaitBound();
  DoorResult result;
  result.exit_code = platform::RunProgram([&] { DoorMain(options); });
  result.outcome = session::NotedOutcome();
  result.answer = session::NotedAnswer();
  result.startup_error = session::NotedStartupError();
  result.runtime_error = platform::NotedRuntimeError();
  result.started = door::DoorStarted();
  result.caller = session::DoorSession;
  result.bbs_type = session::ConfiguredBbsType();
  return result;
}

}  // namespace door
