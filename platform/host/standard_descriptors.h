// Descriptors 0 to 2 as a program expects them: a board or service manager
// may start the door with some closed, and then the next file opened (the
// log) would take the place of standard error.
#pragma once

namespace platform {

// Puts /dev/null on each of 0, 1 and 2 that is closed; call it first.
void OccupyStandardDescriptors();

}  // namespace platform
