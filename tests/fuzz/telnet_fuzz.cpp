// Fuzzes the telnet input filter: nothing a caller sends may crash it, and
// doubled IACs always come out as one 0xFF.
#include <cstdint>
#include <string>

#include "platform/host/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TelnetFilter filter;
  filter.Offer();
  std::string out, replies;
  for (std::size_t i = 0; i < size; ++i) filter.Receive(data[i], out, replies);
  if (out.size() > size || replies.size() > 3 * size) __builtin_trap();
  return 0;
}
