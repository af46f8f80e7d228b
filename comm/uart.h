// The serial port driver: an interrupt-driven receive ring and polled send
// with CTS and XON/XOFF flow control on an 8250-family UART.
#pragma once

#include <cstdint>
#include <string_view>

namespace comm {

inline constexpr std::size_t kRingSize = 1024;
inline constexpr int kSendTickBudget = 2160;

void ComOpen(std::int16_t port);
void ComClose();
void ComSetParams(std::int32_t rate, std::int16_t data_bits, std::int16_t parity,
                  std::int16_t stop_bits);
void ComSetRate(std::int32_t rate);
void ComSetFormat(std::int16_t data_bits, std::int16_t parity, std::int16_t stop_bits);
void ComSetFifo(std::uint16_t trigger_level);
bool ComCharReady();
std::uint8_t ComGetChar();  // 255 when the ring is empty
bool ComCarrier();
void ComSetDtr(bool on);
void ComPutChar(std::uint8_t byte);
void ComSendString(std::string_view text);
void ComReceiveInterrupt();

bool ComPortOpen();

// From now on output waits at most this many ticks in all (XOFF, CTS, a
// full transmitter); then the rest of the run's output is dropped. For the
// door's last words, which a caller's XOFF must not hold back.
void ComLimitOutputWait(int ticks);

// Runs at every pass of a wait for the caller (XOFF, CTS, a full
// transmitter), so what ends the door ends it there too; it names its own
// deadline (WakeBy) for the wait's sleep.
void SetOutputWaitWatch(void (*watch)());

}  // namespace comm
