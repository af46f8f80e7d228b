#include "term/show_file.h"

#include <string>

#include "comm/uart.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/text_file.h"
#include "session/door_session.h"
#include "term/door_input.h"
#include "term/door_output.h"

namespace term {
namespace {

constexpr int kLinesPerPage = 24;

void CheckRead(platform::TextReader& file, std::string_view name) {
  if (int error = file.TakeError(); error != 0) platform::FailUncheckedFileError(error, name);
}

// A caller who hangs up in the middle of a file, however long, ends the
// door now.
void CheckCarrier() {
  if (session::IsRemote() && !comm::ComCarrier()) EndForLostCarrier();
}

// Writes one line of the file. A line longer than 255 characters (rows of
// ANSI art carry no line end) goes out whole, in pieces of at most 255.
// piece: storage reused from line to line.
void ShowLine(platform::TextReader& file, std::string_view name, std::string& piece) {
  file.ReadString(piece);
  CheckRead(file, name);
  while (!file.AtLineEnd()) {
    CheckCarrier();
    DoorWrite(piece);
    file.ReadString(piece);
    CheckRead(file, name);
  }
  DoorWriteLn(piece);
  file.SkipLine();
}

enum class PromptAnswer { kStop, kNonstop, kContinue };

PromptAnswer AskToContinue() {
  const int foreground = CurrentForeground();
  const int background = CurrentBackground();
  DoorColor(15, 0);
  DoorWrite(kMorePrompt);
  DoorColor(foreground, background);
  for (;;) {
    std::uint8_t key = DoorGetKey();
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (key == 'S') return PromptAnswer::kStop;
    if (key == 'N') return PromptAnswer::kNonstop;
    if (key == '\r') return PromptAnswer::kContinue;
  }
}

void ErasePrompt() {
  std::string erase;
  for (std::size_t i = 0; i < kMorePrompt.size(); ++i) erase += "\b \b";
  DoorWrite(erase);
}

}  // namespace

void DoorShowFile(std::string_view file_name, bool paging) {
  platform::TextReader file;
  if (file.Open(file_name) == 0) DoorShowFile(file, file_name, paging);
}

void DoorShowFile(platform::TextReader& file, std::string_view file_name, bool paging) {
  std::string piece;
  int lines = 0;
  bool nonstop = false;
  do {
    CheckCarrier();
    ShowLine(file, file_name, piece);
    ++lines;
    if (paging && lines >= kLinesPerPage && !nonstop) {
      lines = 0;
      PromptAnswer answer = AskToContinue();
      if (answer == PromptAnswer::kStop) return;
      if (answer == PromptAnswer::kNonstop) nonstop = true;
      ErasePrompt();
    }
  } while (!file.AtEof());
}

}  // namespace term
