/*
 * Answers interrupts from a chosen set of canned replies, so a test can pose as plain DOS,
 * DESQview, Windows or OS/2. Interrupt and IdleHalt log their calls as text before acting. Calls
 * that give up the time slice meet in Release, which counts them, passes time and then services
 * the devices.
 */
#include "platform/sim/simulated_environment.h"

#include <cstdio>

#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"

namespace platform {

const EnvironmentAnswers kPlainDos{"MS-DOS 6", 0xFF, 0x00, 6, 22};
const EnvironmentAnswers kDesqviewPc{"DESQview", 0x02, 0x00, 6, 22};
const EnvironmentAnswers kWindows31{"Windows 3.1", 0xFF, 0x03, 6, 22};
const EnvironmentAnswers kWindows95{"Windows 95", 0xFF, 0x04, 7, 0};
const EnvironmentAnswers kWindows386{"Windows/386", 0xFF, 0xFF, 6, 22};
const EnvironmentAnswers kOs2Vdm2000{"OS/2 20.00", 0xFF, 0x00, 20, 0};
const EnvironmentAnswers kOs2Vdm2010{"OS/2 20.10", 0xFF, 0x00, 20, 10};
const EnvironmentAnswers kOs2Vdm2030{"OS/2 20.30", 0xFF, 0x00, 20, 30};
const EnvironmentAnswers kOs2Vdm2040{"OS/2 20.40", 0xFF, 0x00, 20, 40};
const EnvironmentAnswers kOs2OneX{"OS/2 1.x", 0xFF, 0x00, 10, 0};
const EnvironmentAnswers kDesqviewWithWindows{"DESQview and Windows", 0x02, 0x03, 6, 22};

namespace {

std::string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

void SimulatedEnvironment::Interrupt(std::uint8_t number, Registers& r) {
  // Logged before AX is overwritten, so the entry shows the request: INT 21h with AX 2B01h gives
  // "21:2B01". Unanswered calls are logged too, their registers unchanged.
  calls_.push_back(Hex4(number).substr(2) + ":" + Hex4(r.ax));
  if (number == 0x21 && r.ax == 0x2B01) {
    r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | answers_.set_date_al);
  } else if (number == 0x21 && r.ah() == 0x30) {
    // Major version in AL, minor in AH: 6.22 gives 1606h.
    r.ax = static_cast<std::uint16_t>(answers_.dos_minor << 8 | answers_.dos_major);
  } else if (number == 0x2F && r.ax == 0x1600) {
    r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | answers_.windows_check_al);
  } else if ((number == 0x2F && r.ax == 0x1680) || (number == 0x15 && r.ax == 0x1000)) {
    Release();
  }
}

void SimulatedEnvironment::IdleHalt(std::uint16_t dx, std::uint16_t ax) {
  calls_.push_back("HLT:" + Hex4(dx) + ":" + Hex4(ax));
  Release();
}

// Not logged or counted as a release.
void SimulatedEnvironment::IdleWhilePolling() {
  TakeWakeDeadline();
  TheClock().Sleep(1);
  ServiceDevices(ServicePoint::kWait);
}

void SimulatedEnvironment::Release() {
  ++releases_;
  // Without a clock no time passes, but the devices are still serviced.
  if (clock_ != nullptr) clock_->Sleep(release_ms_);
  ServiceDevices(ServicePoint::kWait);
}

}  // namespace platform
