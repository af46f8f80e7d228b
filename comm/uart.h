// The serial port driver: an interrupt-driven receive ring and polled send
// with flow control on an 8250-family UART.
#pragma once

#include <cstdint>
#include <string_view>

namespace comm {

void ComSendString(std::string_view text);

}  // namespace comm
