/*
 * Turns one local key press into either a character for the door's input or a hot-key action. An
 * extended key takes two reads, a 0 and then its scan code, and SysopKey returns 0 for it whether
 * or not the code is known.
 */
#include "console/sysop_keys.h"

#include "console/chat.h"
#include "console/console_state.h"
#include "console/dos_shell.h"
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/pc/scan_codes.h"
#include "session/door_session.h"
#include "session/outcome.h"
#include "term/status_bar.h"
#include "term/term_state.h"

namespace console {

std::uint8_t SysopKey() {
  platform::Console& local = platform::TheConsole();
  std::uint8_t key = local.ReadKey();
  if (key != 0) return key;
  session::DoorSessionRecord& s = session::DoorSession;
  switch (local.ReadKey()) {
    case platform::kScanAltD:
      DosShell();
      break;
    case platform::kScanF6:
      s.MinutesAllowed = static_cast<std::int16_t>(s.MinutesAllowed - 5);
      term::DrawStatusBar(false);
      break;
    case platform::kScanF7:
      s.MinutesAllowed = static_cast<std::int16_t>(s.MinutesAllowed + 5);
      term::DrawStatusBar(false);
      break;
    case platform::kScanF9:
      session::NoteOutcome(session::Outcome::kSysopQuit);
      // Does not come back, so no break follows and the outcome has to be noted first.
      platform::EndProgram(0);
    case platform::kScanF10:
      // F10 pressed during chat does nothing, which keeps ChatMode from starting inside itself.
      if (!Console.InChat) ChatMode();
      break;
    case platform::kScanHome:
      term::Term.HelpMode = !term::Term.HelpMode;
      term::DrawStatusBar(true);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace console
