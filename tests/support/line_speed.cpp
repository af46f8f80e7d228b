// Its own file: the kernel's termios2 cannot share a file with <termios.h>.
#include "support/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace testing_support {

unsigned LineSpeed(int fd) {
  struct termios2 mode {};
  return ioctl(fd, TCGETS2, &mode) == 0 ? mode.c_ospeed : 0;
}

}  // namespace testing_support
