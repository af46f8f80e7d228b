#include "term/door_output.h"

#include <string>

#include "comm/uart.h"
#include "console/status_bar.h"
#include "platform/dos/console.h"
#include "session/door_session.h"
#include "term/ansi_color.h"
#include "term/local_ansi.h"

namespace term {
namespace {

bool Remote() {
  return session::DoorSession.BaudRate != 0;
}

}  // namespace

void DoorWrite(std::string_view text) {
  LocalAnsiWrite(text);
  if (Remote()) comm::ComSendString(text);
}

void DoorWriteLn(std::string_view text) {
  DoorWrite(text);
  std::uint8_t remembered = platform::TheConsole().Attribute();
  DoorColor(7, 0);
  LocalAnsiWrite("\r\n");
  if (Remote()) comm::ComSendString("\r\n");
  DoorColor(remembered & 0x0F, remembered >> 4);
}

void DoorColor(int foreground, int background) {
  if (!session::DoorSession.AnsiGraphics) return;
  LocalColor(foreground, background);
  if (Remote())
    comm::ComSendString(AnsiColorCode(static_cast<std::uint8_t>(background * 16 | foreground)));
}

// With ANSI the clear also homes the cursor: an ANSI-BBS terminal does that
// on ESC[2J itself, an xterm-family one does not.
void DoorClearScreen() {
  DoorWrite(session::DoorSession.AnsiGraphics ? kAnsiClearScreen : "\x0C");
  console::DrawStatusBar(false);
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
