// Back to what the programs find at their start, for tests: the host's
// clock, interrupt environment and program runner, no multitasker, no
// parameters, no exit step, and the console without a device.
#pragma once

namespace platform {

void ResetDosLayer();

}  // namespace platform
