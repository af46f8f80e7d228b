/*
 * Suspends the door while a command interpreter runs, then rebuilds the screen on both sides.
 * DosShell notes the prompt's cursor and colors and copies the local screen before it prints
 * anything, since its own messages overwrite all of them. Afterwards it puts back drive, directory
 * and local screen, and ReturnToPrompt repaints the caller's side through ResendScreen.
 */
#include "console/dos_shell.h"

#include <string>

#include "console/console_state.h"
#include "platform/dos/break_check.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_services.h"
#include "platform/pc/screen_rect.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "term/ansi_color.h"
#include "term/door_output.h"

namespace console {

PromptPlace RememberPrompt() {
  platform::Console& local = platform::TheConsole();
  return PromptPlace{local.WhereX(), local.WhereY(), term::CurrentForeground(),
                     term::CurrentBackground()};
}

void ReturnToPrompt(const ScreenImage& image, const PromptPlace& prompt) {
  term::DoorColor(prompt.foreground, prompt.background);
  term::DoorClearScreen();
  ResendScreen(image);
  // ResendScreen leaves the color of the last changed cell in force, so the prompt's colors are
  // set a second time.
  term::DoorColor(prompt.foreground, prompt.background);
  term::DoorWrite(" \b");
  term::DoorGotoXY(prompt.column, prompt.row);
}

void DosShell() {
  platform::Console& local = platform::TheConsole();
  const PromptPlace prompt = RememberPrompt();
  platform::SaveScreenRect(1, 1, 80, 25, Console.ShellScreen.data());

  term::DoorColor(14, 0);
  term::DoorWriteLn("");
  term::DoorWriteLn("Your sysop has dropped to DOS.....");

  // The shell can leave another drive or directory current, so both are noted for the return.
  const int drive = platform::GetCurrentDrive();
  const std::string directory = platform::GetCurrentDirectory();

  local.SetAttribute(7);
  local.ClearWindow();
  local.WriteLine("Type EXIT to return to the door.....");
  local.Refresh();

  platform::DrainComLinks(2000);  // the caller reads the message while the shell runs
  platform::TheProgramRunner().Run(platform::MapDosName(platform::CommandInterpreter()));
  platform::CheckPendingSignals();  // a board that ended the shell wants the node back

  platform::SelectDrive(drive);
  if (int error = platform::ChangeDirectory(directory); error != 0) {
    platform::FailUncheckedFileError(error, directory);
  }
  // Brings back rows 24 and 25 as well, which ResendScreen leaves out.
  platform::RestoreScreenRect(1, 1, 80, 25, Console.ShellScreen.data());
  local.GotoXY(prompt.column, prompt.row);
  ReturnToPrompt(Console.ShellScreen, prompt);
}

void ResendScreen(const ScreenImage& image) {
  std::uint8_t last_attribute = 0;
  // Without ANSI neither cursor moves nor color codes go out; the cells follow one another as
  // plain characters with no line ends.
  const bool ansi = session::DoorSession.AnsiGraphics;
  for (int row = 1; row <= 23; ++row) {
    // Each row from its own start: a terminal wider than 80 columns does not
    // wrap after the 80th.
    if (ansi) term::DoorGotoXY(1, row);
    const int last_column = row == 23 ? 78 : 80;
    for (int column = 1; column <= last_column; ++column) {
      // A cell is two bytes, the character first, so its attribute sits at offset + 1.
      const int offset = platform::ScreenMemory::Offset(column, row);
      const std::uint8_t attribute = image[static_cast<std::size_t>(offset) + 1];
      if (ansi && attribute != last_attribute) {
        last_attribute = attribute;
        term::DoorWrite(term::AnsiColorCode(attribute));
      }
      term::DoorWrite(std::string_view(
          reinterpret_cast<const char*>(&image[static_cast<std::size_t>(offset)]), 1));
    }
  }
}

}  // namespace console
