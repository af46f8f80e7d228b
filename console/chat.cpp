#include "console/chat.h"

namespace console {

bool InChat = false;

// Chat is not built yet: F10 does nothing.
void ChatMode() {}

}  // namespace console
