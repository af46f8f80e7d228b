// The caller's link as --com names it, or as the drop file implies it, read
// once into its kind and its parts.
#pragma once

#include <optional>
#include <string>

namespace launch {

struct LinkChoice {
  enum class Kind { kStdio, kDescriptor, kConnect, kListen, kTty };
  Kind kind = Kind::kStdio;
  int number = 0;      // kDescriptor: the descriptor; kListen: the port
  std::string target;  // kConnect: HOST:PORT; kTty: the device's path
  std::string text;    // as written, for messages: "fd:5"
  bool operator==(const LinkChoice&) const = default;
};

// One of the forms --com takes: stdio, fd:N (0 to 65535), tcp:HOST:PORT,
// listen:PORT and tcp's PORT 1 to 65535, tty:PATH; nothing for any other.
std::optional<LinkChoice> ParseLink(const std::string& text);

// A descriptor the board handed over (DOOR32.SYS's line 2).
LinkChoice DescriptorLink(int fd);
// A serial device.
LinkChoice SerialDeviceLink(const std::string& path);

}  // namespace launch
