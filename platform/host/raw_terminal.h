// A terminal the caller's bytes travel over, put in raw mode for the door's
// run (no echo, no line editing, no CR/LF translation, no signals from its
// keys) and given back as it was found when this ends.
#pragma once

#include <memory>

#include "platform/host/unique_fd.h"

namespace platform {

class RawTerminal {
 public:
  // Nothing happens for a descriptor that is not a terminal.
  explicit RawTerminal(BorrowedFd fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool IsTerminal() const { return saved_ != nullptr; }
  // The settings given back keep "hang up on close" off: the device's last
  // close then leaves DTR as it is.
  void GiveBackWithoutHangUpOnClose();

 private:
  struct Saved;
  BorrowedFd fd_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace platform
