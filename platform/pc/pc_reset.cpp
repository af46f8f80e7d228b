#include "platform/pc/pc_reset.h"

#include "platform/pc/clock.h"
#include "platform/pc/software_interrupts.h"
#include "platform/pc/video_adapter.h"
#include "platform/pc/virtual_pc.h"

namespace platform {

void ResetPcLayer() {
  ResetVirtualPc();
  TheVideoAdapter() = VideoAdapter{};
  UseClock(nullptr);
  SetTickHook(nullptr);
  UseInterruptEnvironment(nullptr);
  ThePc();  // the machine hooks the tick again
}

}  // namespace platform
