// Fuzzes the local ANSI emulator and the console under it with arbitrary
// caller bytes, in every window the door uses.
#include <cstdint>
#include <string_view>

#include "platform/dos/console.h"
#include "platform/sim/simulated_console.h"
#include "term/local_ansi.h"
#include "term/term_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SimulatedConsoleDevice device;
  platform::Console& console = platform::TheConsole();
  console.Reset(&device);
  term::ResetTerm();
  if (size > 0 && data[0] & 1) {
    console.SetWindow(1, 24, 80, 25);
  } else {
    console.SetWindow(1, 1, 80, 23);
  }
  term::LocalAnsiWrite(std::string_view(reinterpret_cast<const char*>(data), size));
  if (console.WhereX() < 1 || console.WhereX() > 80 || console.WhereY() < 1 ||
      console.WhereY() > 23) {
    __builtin_trap();  // the cursor left its window
  }
  return 0;
}
