#include "platform/host/raw_terminal.h"

#include <termios.h>

namespace platform {

struct RawTerminal::Saved {
  termios mode{};
};

RawTerminal::RawTerminal(BorrowedFd fd) : fd_(fd) {
  auto saved = std::make_unique<Saved>();
  if (!fd.valid() || tcgetattr(fd.get(), &saved->mode) != 0) return;
  termios raw = saved->mode;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd.get(), TCSANOW, &raw) != 0) return;
  saved_ = std::move(saved);
}

void RawTerminal::GiveBackWithoutHangUpOnClose() {
  if (saved_) saved_->mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
}

RawTerminal::~RawTerminal() {
  // What the door sent is written out first, as the terminal had it.
  if (saved_) tcsetattr(fd_.get(), TCSADRAIN, &saved_->mode);
}

}  // namespace platform
