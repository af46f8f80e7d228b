// The host's way of giving up the processor while the door waits: blocks
// until the sysop's keyboard or a caller's link has news (input, room for
// output it holds, the end of the connection), a signal comes, or the
// program's next deadline.
#pragma once

#include <poll.h>

#include <vector>

#include "platform/host/unique_fd.h"

namespace platform {

// A host part the idle wait looks at: what it waits on now.
class IdleWaitSource {
 public:
  // Adds the descriptors and events that would be news, and lowers
  // timeout_ms to the latest moment the part must be looked at again.
  virtual void AddToWait(std::vector<pollfd>& fds, int& timeout_ms) = 0;

 protected:
  ~IdleWaitSource() = default;
};

// Sources come and go with the links that are them.
void AddIdleWaitSource(IdleWaitSource* source);
void RemoveIdleWaitSource(IdleWaitSource* source);

// The sysop's keyboard, when there is one (an invalid descriptor: none).
void SetKeyboardWakeDescriptor(BorrowedFd fd);

// How long a wait for which the program named no deadline lasts.
enum class IdleBound {
  kIdle,      // the key wait: half a second
  kNextTick,  // a loop that counts ticks: until the next one
};
void HostIdle(IdleBound bound = IdleBound::kIdle);

// Back to no keyboard (for tests).
void ResetIdleWait();

}  // namespace platform
