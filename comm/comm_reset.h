// The serial subsystem back to its state at program load (for tests).
#pragma once

namespace comm {

void ResetComm();

}  // namespace comm
