// The sysop's display on the controlling terminal, as the programs use it:
// a console device that can hand the terminal to a program for a while and
// leave the last screen readable. The ncurses display is one; a build
// against shared libraries loads it only when there is a terminal to show,
// so a door with no sysop display never maps the display library.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/console_device.h"

namespace platform {

class SysopDisplay : public ConsoleDevice {
 public:
  // The terminal's descriptor, to wait on for keys.
  virtual int Descriptor() const = 0;
  // Hands the terminal back and, on Resume, takes it again; for a program
  // run on the sysop's terminal.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Leaves the terminal, printing the text screen so it stays readable.
  virtual void Close(const ScreenMemory& screen) = 0;
};

// The interface number that the display module and the program share; a
// module of another number is not used.
inline constexpr int kSysopDisplayAbi = 1;

// Makes the display ready before anything else is opened (a build that has
// it as a module loads and checks the module here, once): "" when it is
// ready or there is no terminal to show it on, else what is wrong, naming
// the module's path.
std::string PrepareSysopDisplay();

// Opens /dev/tty as the sysop's display; nullptr when there is no usable
// terminal (or the display cannot be loaded). Ctrl-C there raises the
// break.
std::unique_ptr<SysopDisplay> OpenSysopDisplay();

}  // namespace platform
