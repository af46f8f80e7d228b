// Linux as the PCs' multitasker: it rejects the DESQview date, reports DOS 7
// and answers the Windows enhanced-mode check as Windows 95 does; a
// time-slice release is the host's idle wait.
#pragma once

#include "platform/pc/interrupt_environment.h"

namespace platform {

InterruptEnvironment& HostInterruptEnvironment();

}  // namespace platform
