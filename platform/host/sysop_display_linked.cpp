// The display linked into the program (a static build).
#include "platform/host/ncurses_display.h"
#include "platform/host/signals.h"
#include "platform/host/sysop_display.h"

namespace platform {

std::string PrepareSysopDisplay() {
  return "";  // linked in: always there
}

std::unique_ptr<SysopDisplay> OpenSysopDisplay() {
  return NcursesDisplay::Open(RaiseBreak);
}

}  // namespace platform
