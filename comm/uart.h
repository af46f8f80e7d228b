// The serial port driver: an interrupt-driven receive ring and polled send
// with flow control on an 8250-family UART.
#pragma once

#include <cstdint>
#include <string_view>

namespace comm {

void ComOpen(std::int16_t port);
void ComClose();
void ComSetParams(std::int32_t rate, std::int16_t data_bits, std::int16_t parity,
                  std::int16_t stop_bits);
bool ComCharReady();
std::uint8_t ComGetChar();  // 255 when the ring is empty
bool ComCarrier();
void ComSetDtr(bool on);
void ComPutChar(std::uint8_t byte);
void ComSendString(std::string_view text);

}  // namespace comm
