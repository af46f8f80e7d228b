// The PC layer back to its start (for tests): the machine at power-on, the
// video adapter as found, and no clock or interrupt environment installed.
#pragma once

namespace platform {

void ResetPcLayer();

}  // namespace platform
