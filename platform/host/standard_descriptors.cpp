#include "platform/host/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void OccupyStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // The lowest free number is this one: 0 to fd-1 are open by now.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

}  // namespace platform
