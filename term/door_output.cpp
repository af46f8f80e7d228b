#include "term/door_output.h"

#include <string>

#include "comm/uart.h"
#include "platform/dos/console.h"
#include "session/door_session.h"
#include "term/ansi_color.h"
#include "term/local_ansi.h"
#include "term/status_bar.h"
#include "term/term_state.h"

namespace term {

void DoorWrite(std::string_view text) {
  LocalAnsiWrite(text);
  if (session::IsRemote()) comm::ComSendString(text);
}

// The text, the line end on black, then the text's colour again: step by
// step on the local screen, in one send to the caller, so that a line takes
// the fewest FIFO loads.
void DoorWriteLn(std::string_view text) {
  LocalAnsiWrite(text);
  const std::uint8_t remembered = platform::TheConsole().Attribute();
  const bool colors = session::DoorSession.AnsiGraphics;
  if (colors) LocalColor(7, 0);
  LocalAnsiWrite("\r\n");
  if (colors) LocalColor(remembered & 0x0F, remembered >> 4);
  if (!session::IsRemote()) return;
  std::string& line = Term.line_to_send;
  line.assign(text);
  if (colors) AppendAnsiColorCode(line, 0x07);
  line += "\r\n";
  if (colors) AppendAnsiColorCode(line, remembered);
  comm::ComSendString(line);
}

void DoorColor(int foreground, int background) {
  if (!session::DoorSession.AnsiGraphics) return;
  LocalColor(foreground, background);
  if (session::IsRemote())
    comm::ComSendString(AnsiColorCode(static_cast<std::uint8_t>(background * 16 | foreground)));
}

// With ANSI the clear also homes the cursor: an ANSI-BBS terminal does that
// on ESC[2J itself, an xterm-family one does not.
void DoorClearScreen() {
  DoorWrite(session::DoorSession.AnsiGraphics ? kAnsiClearScreen : "\x0C");
  term::DrawStatusBar(false);
}

void DoorGotoXY(int column, int row) {
  if (!session::DoorSession.AnsiGraphics) return;
  DoorWrite("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

int CurrentForeground() {
  return platform::TheConsole().Attribute() & 0x0F;
}

int CurrentBackground() {
  return platform::TheConsole().Attribute() >> 4;
}

}  // namespace term
