// Its own file: the kernel's termios2 cannot share a file with <termios.h>.
#include "platform/host/serial_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool SetExactSpeed(BorrowedFd fd, unsigned rate) {
  struct termios2 mode {};
  if (ioctl(fd.get(), TCGETS2, &mode) != 0) return false;
  mode.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  mode.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  mode.c_ispeed = rate;
  mode.c_ospeed = rate;
  return ioctl(fd.get(), TCSETS2, &mode) == 0;
}

}  // namespace platform
