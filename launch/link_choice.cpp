/*
 * Splits a link's text into a kind and its parts by trying one prefix after another, and builds
 * the same value straight from a descriptor number or a device path, with the text put in the form
 * --com takes.
 */
#include "launch/link_choice.h"

#include "launch/decimal_option.h"

namespace launch {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::optional<LinkChoice> ParseLink(const std::string& text) {
  using Kind = LinkChoice::Kind;
  if (text == "stdio") return LinkChoice{Kind::kStdio, 0, "", text};
  if (StartsWith(text, "fd:")) {
    const std::optional<int> fd = DecimalOption(text.substr(3), 0, 65535);
    if (!fd) return std::nullopt;
    return LinkChoice{Kind::kDescriptor, *fd, "", text};
  }
  if (StartsWith(text, "listen:")) {
    const std::optional<int> port = DecimalOption(text.substr(7), 1, 65535);
    if (!port) return std::nullopt;
    return LinkChoice{Kind::kListen, *port, "", text};
  }
  if (StartsWith(text, "tty:")) {
    if (text.size() == 4) return std::nullopt;
    return LinkChoice{Kind::kTty, 0, text.substr(4), text};
  }
  if (StartsWith(text, "tcp:")) {
    // The last colon splits off the port, so the host may hold colons itself: "tcp:::1:80" has
    // port 80 and target "::1:80". Without a second colon this finds index 3, and with an empty
    // host index 4; both are refused.
    const std::size_t colon = text.rfind(':');
    if (colon <= 4 || !DecimalOption(text.substr(colon + 1), 1, 65535)) return std::nullopt;
    return LinkChoice{Kind::kConnect, 0, text.substr(4), text};
  }
  return std::nullopt;
}

LinkChoice DescriptorLink(int fd) {
  return LinkChoice{LinkChoice::Kind::kDescriptor, fd, "", "fd:" + std::to_string(fd)};
}

LinkChoice SerialDeviceLink(const std::string& path) {
  return LinkChoice{LinkChoice::Kind::kTty, 0, path, "tty:" + path};
}

}  // namespace launch
