#include "comm/uart.h"

namespace comm {

// No port is ever open yet: nothing is sent.
void ComSendString(std::string_view) {}

}  // namespace comm
