/*
 * Finds which multitasker is running by asking through software interrupts, then gives up time
 * slices in the way that one expects. DetectMultitasker stores the kind in MultitaskerKind, and
 * ReleaseTimeSlice uses it as an index into the release table, so until detection has run a
 * release only refreshes the console. Both tables are indexed by kind and must keep the order of
 * the enum.
 */
#include "platform/dos/multitasker.h"

#include <array>

#include "platform/dos/console.h"
#include "platform/pc/software_interrupts.h"

namespace platform {

std::int16_t MultitaskerKind = kNoMultitasker;

namespace {

using Test = bool (*)();
using Release = void (*)();

bool DesqviewPresent() {
  Registers r;
  r.ax = 0x2B01;
  r.cx = 0x4445;  // "DE"
  r.dx = 0x5351;  // "SQ"
  CallInterrupt(0x21, r);
  return r.al() != 0xFF;
}

bool WindowsEnhancedPresent() {
  Registers r;
  r.ax = 0x1600;
  CallInterrupt(0x2F, r);
  const std::uint8_t al = r.al();
  return al != 0x00 && al != 0x01 && al != 0x02 && al != 0x80 && al != 0xFF;
}

Registers DosVersion() {
  Registers r;
  r.ax = 0x3000;
  CallInterrupt(0x21, r);
  return r;
}

bool Os2Dos20Present() {
  Registers r = DosVersion();
  return r.al() >= 20 && r.ah() < 10;
}

// The major version is in AL and the minor in AH: 20.30 gives 20 and 30, which passes here and
// fails Os2Dos20Present.
bool Os2Dos2010Present() {
  Registers r = DosVersion();
  return r.al() >= 20 && r.ah() >= 10;
}

void ReleaseNothing() {}

void ReleaseDesqview() {
  for (std::uint16_t function : {0x101A, 0x1000, 0x1025}) {
    Registers r;
    r.ax = function;
    CallInterrupt(0x15, r);
  }
}

void ReleaseVirtualMachine() {
  Registers r;
  r.ax = 0x1680;
  CallInterrupt(0x2F, r);
}

void ReleaseOs2Idle() {
  TheInterruptEnvironment().IdleHalt(0, 1);
}

// Slot 0 is null, so DetectMultitasker has to start at kind 1.
constexpr std::array<Test, 5> kTests = {nullptr, DesqviewPresent, WindowsEnhancedPresent,
                                        Os2Dos20Present, Os2Dos2010Present};
constexpr std::array<Release, 5> kReleases = {
    ReleaseNothing, ReleaseDesqview, ReleaseVirtualMachine, ReleaseVirtualMachine, ReleaseOs2Idle};

}  // namespace

std::int16_t DetectMultitasker() {
  for (std::int16_t kind = 1; kind <= 4; ++kind) {
    if (kTests[static_cast<std::size_t>(kind)]()) {
      MultitaskerKind = kind;
      return kind;
    }
  }
  return kNoMultitasker;
}

void ReleaseTimeSlice() {
  TheConsole().Refresh();  // what the sysop sees is current before the door sleeps
  if (MultitaskerKind >= 0 && MultitaskerKind <= 4)
    kReleases[static_cast<std::size_t>(MultitaskerKind)]();
}

}  // namespace platform
