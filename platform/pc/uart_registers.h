// The 8250/16550 UART's registers, as offsets from its base port, and their
// bits: shared by the driver and the chip's model so both speak of the same
// register by one name.
#pragma once

#include <cstdint>

namespace platform::uart {

// Offsets. With DLAB set, +0 and +1 are the divisor latch's low and high byte.
inline constexpr std::uint16_t kData = 0;             // receive buffer / transmit holding
inline constexpr std::uint16_t kInterruptEnable = 1;  // IER
inline constexpr std::uint16_t kDivisorLow = 0, kDivisorHigh = 1;
inline constexpr std::uint16_t kInterruptId = 2;   // IIR, read
inline constexpr std::uint16_t kFifoControl = 2;   // FCR, write
inline constexpr std::uint16_t kLineControl = 3;   // LCR
inline constexpr std::uint16_t kModemControl = 4;  // MCR
inline constexpr std::uint16_t kLineStatus = 5;    // LSR
inline constexpr std::uint16_t kModemStatus = 6;   // MSR
inline constexpr std::uint16_t kScratch = 7;

// IER
inline constexpr std::uint8_t kIerReceive = 0x01, kIerTransmit = 0x02;
inline constexpr std::uint8_t kIerLineStatus = 0x04, kIerModemStatus = 0x08;
// IIR: bit 0 clear when an interrupt is pending; bits 1-3 say which.
inline constexpr std::uint8_t kIirNone = 0x01;
inline constexpr std::uint8_t kIirCauseMask = 0x07, kIirIdMask = 0x0F;
inline constexpr std::uint8_t kIirTransmitEmpty = 0x02, kIirReceiveData = 0x04;
inline constexpr std::uint8_t kIirCharacterTimeout = 0x0C, kIirFifosOn = 0xC0;
// FCR
inline constexpr std::uint8_t kFcrEnable = 0x01, kFcrClearReceive = 0x02;
inline constexpr std::uint8_t kFcrTrigger1 = 0x00, kFcrTrigger4 = 0x40;
inline constexpr std::uint8_t kFcrTrigger8 = 0x80, kFcrTrigger14 = 0xC0;
// LCR: bits 0-1 the word length less five
inline constexpr std::uint8_t kLcrTwoStopBits = 0x04, kLcrParity = 0x08, kLcrEvenParity = 0x10;
inline constexpr std::uint8_t kLcrDlab = 0x80;
// MCR
inline constexpr std::uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08;
inline constexpr std::uint8_t kMcrLoop = 0x10;
// LSR
inline constexpr std::uint8_t kLsrDataReady = 0x01, kLsrThrEmpty = 0x20;
inline constexpr std::uint8_t kLsrTransmitterEmpty = 0x40;
// MSR: the deltas in bits 0-3, the lines in bits 4-7
inline constexpr std::uint8_t kMsrDeltaCts = 0x01, kMsrDeltaDsr = 0x02, kMsrDeltaDcd = 0x08;
inline constexpr std::uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRing = 0x40, kMsrDcd = 0x80;

}  // namespace platform::uart
