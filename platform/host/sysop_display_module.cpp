// The display as a module of its own, with ncursesw, loaded by a program
// built against shared libraries only when there is a terminal to show.
#include "platform/host/ncurses_display.h"
#include "platform/host/sysop_display.h"

// The interface number, checked by the program before it opens a display.
extern "C" __attribute__((visibility("default"))) int quorvel_sysop_display_abi() {
  return platform::kSysopDisplayAbi;
}

extern "C" __attribute__((visibility("default"))) platform::SysopDisplay*
quorvel_open_sysop_display(void (*on_break)()) {
  return platform::NcursesDisplay::Open(on_break).release();
}
