#include "door/door_main.h"

#include <string>
#include <utility>

#include "comm/modem.h"
#include "door/answer_log.h"
#include "door/product.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/text_file.h"
#include "session/door_session.h"
#include "session/door_start.h"
#include "session/outcome.h"
#include "term/door_input.h"
#include "term/door_output.h"
#include "term/show_file.h"

namespace door {
namespace {

const std::string kRule(71, '-');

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

std::string log_name;

}  // namespace

void SetLogName(std::string name) {
  log_name = std::move(name);
}

void DoorMain() {
  session::DoorStart();
  session::DoorSession.DoorTitle = kTitle;

  const std::string config_name = platform::ParamStr(1);
  platform::TextReader config;
  if (int error = config.Open(config_name); error != 0) {
    platform::FailUncheckedFileError(error, config_name);
  }
  AnswerLog log;  // closed on every way out of here, the program's end included
  log.Open(log_name.empty() ? std::string(kLogName) : log_name);
  log.WriteRecord({kBanner});

  std::string line;
  for (int i = 0; i < 6; ++i) line = config.ReadLine();
  if (int error = config.TakeError(); error != 0)
    platform::FailUncheckedFileError(error, config_name);
  if (line.empty()) {
    term::DoorColor(1, 0);
    ConfigurationErrorMessage("Disclaimer", "...");
    return;
  }
  {
    // A disclaimer that cannot be shown is no disclaimer: an answer to it
    // would be logged as agreement to terms never seen. The file shown is
    // the one opened here.
    platform::TextReader disclaimer;
    if (disclaimer.Open(line) != 0) {
      term::DoorColor(1, 0);
      term::DoorWriteLn(kErrorTitle);
      term::DoorWriteLn("The Disclaimer File In Your Config File Cannot Be Opened!");
      term::DoorWriteLn("USER : Inform SysOp Of Error!");
      term::DoorColor(7, 0);
      platform::TheConsole().WriteMessage("\xFE ERROR: Unable to open the disclaimer file '" +
                                          platform::MapDosName(line) + "'!");
      return;
    }
    term::DoorClearScreen();
    term::DoorShowFile(disclaimer, line, true);
  }  // closed before the answer is asked for, its buffer given back
  const std::string answer = AskForAnswer();
  session::NoteAnswer(answer);

  if (IsAgreement(answer)) {
    log.WriteRecord({kRule, CallerLine(" has agreed to disclaimer terms."), kRule, "", ""});
    session::NoteOutcome(session::Outcome::kAgreed);
    term::DoorColor(7, 0);
    WriteClosingLine();
    return;
  }

  log.WriteRecord({kRule, CallerLine(" has entered " + answer + " and"),
                   "therefore has not agreed to disclaimer terms.", kRule, "", ""});
  session::NoteOutcome(session::Outcome::kRefused);
  line = config.ReadLine();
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

}  // namespace door
