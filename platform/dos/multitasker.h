// Which multitasker the door shares the processor with, and giving it the
// rest of the time slice while the door waits.
#pragma once

#include <cstdint>

namespace platform {

enum MultitaskerKindNumber : std::int16_t {
  kNoMultitasker = 0,
  kDesqview = 1,
  kWindowsEnhanced = 2,
  kOs2Dos20 = 3,    // OS/2 virtual DOS machine reporting 20.00 to 20.09
  kOs2Dos2010 = 4,  // OS/2 virtual DOS machine reporting 20.10 or later
};

extern std::int16_t MultitaskerKind;

// Runs the tests of kinds 1 to 4 in order; records and returns the first
// kind found, 0 when none is.
std::int16_t DetectMultitasker();
// Runs the release routine of MultitaskerKind (nothing for 0).
void ReleaseTimeSlice();

}  // namespace platform
