// What the local console needs of the machine it runs on: keys, a place to
// show the screen memory, a beep. The ncurses display, the headless console
// and the simulated console of the tests each provide one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc/screen_memory.h"

namespace platform {

// A key without a character (function, cursor and Alt keys) comes from a
// device as kExtendedKey plus its PC scan code.
inline constexpr int kExtendedKey = 0x100;

enum class KeySupply {
  kAvailable,  // keys may come
  kExhausted,  // no key will ever come (no keyboard, or its input ended)
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // A waiting key: a character 0 to 255, or kExtendedKey plus a scan code.
  virtual std::optional<int> PollKey() = 0;
  // Returns when a key may be waiting, or after timeout_ms.
  virtual void WaitForKey(int timeout_ms) = 0;
  virtual KeySupply Supply() const { return KeySupply::kAvailable; }

  // Shows the screen memory and the cursor (column and row on the screen).
  virtual void Show(const ScreenMemory& /*screen*/, int /*column*/, int /*row*/,
                    bool /*cursor_visible*/) {}
  virtual void Beep() {}
  // Every byte the console writes, for a device that shows text as a stream.
  virtual void Stream(std::uint8_t /*byte*/) {}
  // Whether Stream wants the bytes at all (asked when the device is set).
  virtual bool TakesStream() const { return false; }
  // A message line for the sysop (a start-up or error message), for a device
  // that shows no screen.
  virtual void Message(std::string_view /*line*/) {}
  // Whether anybody ever sees the screen memory (a display, a line console,
  // a test); a headless door's local screen is seen by no one.
  virtual bool ShowsScreen() const { return true; }
  // The text video mode in force at start-up (7 is monochrome).
  virtual int StartupVideoMode() const { return 3; }
};

}  // namespace platform
