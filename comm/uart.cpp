#include "comm/uart.h"

namespace comm {

// No port can be opened yet: the driver behaves as a closed port does.
void ComOpen(std::int16_t) {}
void ComClose() {}
void ComSetParams(std::int32_t, std::int16_t, std::int16_t, std::int16_t) {}
bool ComCharReady() {
  return false;
}
std::uint8_t ComGetChar() {
  return 255;
}
// No port, no carrier: a remote session without a port ends at once rather
// than waiting for a caller who cannot be there.
bool ComCarrier() {
  return false;
}
void ComSetDtr(bool) {}
void ComPutChar(std::uint8_t) {}
void ComSendString(std::string_view) {}

}  // namespace comm
