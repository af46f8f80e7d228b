// Simulated PCs for tests: each answers the multitasker probes as one
// environment did, and a time-slice release moves the simulated clock on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/software_interrupts.h"
#include "platform/sim/simulated_clock.h"

namespace platform {

struct EnvironmentAnswers {
  const char* name;
  std::uint8_t set_date_al;       // DESQview answers anything but FFh
  std::uint8_t windows_check_al;  // interrupt 2Fh, 1600h
  std::uint8_t dos_major, dos_minor;
};

// Plain DOS 6, DESQview, Windows 3.1 and 95 in enhanced mode, Windows/386,
// OS/2 reporting 20.00 and 20.10 to 20.40, OS/2 1.x, DESQview with Windows.
extern const EnvironmentAnswers kPlainDos, kDesqviewPc, kWindows31, kWindows95, kWindows386,
    kOs2Vdm2000, kOs2Vdm2010, kOs2Vdm2030, kOs2Vdm2040, kOs2OneX, kDesqviewWithWindows;

class SimulatedEnvironment : public InterruptEnvironment {
 public:
  SimulatedEnvironment(const EnvironmentAnswers& answers, SimulatedClock* clock,
                       int release_milliseconds = 1000)
      : answers_(answers), clock_(clock), release_ms_(release_milliseconds) {}

  void Interrupt(std::uint8_t number, Registers& registers) override;
  void IdleHalt(std::uint16_t dx, std::uint16_t ax) override;
  // A millisecond of the simulated clock, then the devices' service.
  void IdleWhilePolling() override;

  // Each call as "21:2B01" (interrupt, AX) or "HLT:0000:0001" (DX, AX).
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  int releases() const { return releases_; }

 private:
  void Release();

  EnvironmentAnswers answers_;
  SimulatedClock* clock_;
  int release_ms_;
  std::vector<std::string> calls_;
  int releases_ = 0;
};

}  // namespace platform
