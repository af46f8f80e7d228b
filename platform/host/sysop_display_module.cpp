// The display as a module of its own, with ncursesw, loaded by a program
// built against shared libraries only when there is a terminal to show.
#include "platform/host/ncurses_display.h"

extern "C" __attribute__((visibility("default"))) platform::SysopDisplay*
quorvel_open_sysop_display(void (*on_break)()) {
  return platform::NcursesDisplay::Open(on_break).release();
}
