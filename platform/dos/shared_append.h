// A file that the programs of several nodes append to at once (the answer
// log, the journal): each record goes out whole, in one write, while an
// advisory lock is held, and a record that fails part way is taken back.
// A lock that another program holds is waited for a bounded time only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"

namespace platform {

// How long locks held by other programs are waited for, in all: the waits
// of one run (the log's, then the journal's) share the bound.
inline constexpr int kLockWaitMs = 10'000;
// A new run: the whole bound again.
void ResetLockWaitBound();

class SharedAppendFile {
 public:
  enum class Kind {
    kAny,          // whatever opens for writing (a device such as /dev/null too)
    kRegularOnly,  // a FIFO, device or directory is refused
  };

  // Opens the host file for appending, creating it when missing; an
  // existing file is never emptied (another node may have just made it).
  // 0 or the DOS error number.
  int Open(const std::string& path, Kind kind);
  bool IsOpen() const { return file_.valid(); }
  void Close() { file_.reset(); }

  // Asked between tries while another program holds the lock; false ends
  // the wait. It may also end the program (a signal, a lost carrier).
  void SetLockWaitCheck(std::function<bool()> keep_waiting) {
    keep_waiting_ = std::move(keep_waiting);
  }
  // Called once when a wait for the lock begins, to say what is waited for.
  void SetLockWaitNotice(std::function<void()> notice) { notice_ = std::move(notice); }

  // Cuts the file at the first Ctrl-Z in its last 128 bytes, under the lock,
  // as a DOS append does first. 0 or the DOS error number.
  int CutAtCtrlZ();
  // Appends text whole, with header_when_empty first when the file is
  // empty. 0; kLockViolation when the lock was not had; else the DOS error
  // of the write, whose part that went out is taken back.
  int Append(std::string_view text, std::string_view header_when_empty = {});
  // Appends what build makes of the file as it stands under the lock (its
  // size; the file, to read what it holds); the same results.
  int Append(const std::function<std::string(const DosFile& file, std::int64_t size)>& build);

 private:
  bool Lock();
  void Unlock();

  DosFile file_;
  std::function<bool()> keep_waiting_;
  std::function<void()> notice_;
};

}  // namespace platform
