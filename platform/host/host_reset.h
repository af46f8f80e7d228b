// Back to a host with nothing wired, for tests: no keyboard in the idle
// wait, no terminal hand-over for the shell, no pending signal.
#pragma once

namespace platform {

void ResetHostLayer();

}  // namespace platform
