// Fuzzes the UTF-8 decoder of a caller's keys: nothing may crash it, and
// every ASCII byte sent comes out, in order (a broken sequence never eats
// the Enter after it).
#include <cstdint>
#include <string>

#include "platform/pc/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Utf8Decoder decoder;
  std::string ascii_in, ascii_out;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80) ascii_in += static_cast<char>(data[i]);
    for (char32_t c : decoder.Feed(data[i])) {
      if (c < 0x80) ascii_out += static_cast<char>(c);
    }
  }
  if (ascii_in != ascii_out) __builtin_trap();
  return 0;
}
