// The exact speed a terminal is set to, as the kernel holds it.
#pragma once

namespace testing_support {

// The output speed in bits a second, or 0 when it cannot be read.
unsigned LineSpeed(int fd);

}  // namespace testing_support
