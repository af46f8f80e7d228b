// The line side of a virtual UART: what the caller's bytes travel over on
// the host (a serial device, a socket, standard I/O, or a test's peer).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // Takes what the host has for the door into the link's buffer, without
  // blocking; and pushes buffered output out, without blocking.
  virtual void Fetch() = 0;
  virtual void Flush() = 0;
  // Pushes buffered output out, waiting up to max_ms for the host to take it.
  virtual void Drain(int /*max_ms*/) { Flush(); }

  virtual bool InputReady() const = 0;
  virtual std::uint8_t TakeInput() = 0;

  // False while the output buffer is full and the host takes nothing now;
  // never waits.
  virtual bool CanTransmit() = 0;
  virtual void Transmit(std::uint8_t byte) = 0;
  virtual void TransmitBlock(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Transmit(bytes[i]);
  }

  virtual bool Carrier() = 0;      // DCD
  virtual bool ClearToSend() = 0;  // CTS
  virtual void SetModemControl(bool dtr, bool rts) = 0;
  // The UART's divisor and line control, for a link with a real line.
  virtual void Configure(std::uint16_t /*divisor*/, std::uint8_t /*line_control*/) {}
};

}  // namespace platform
