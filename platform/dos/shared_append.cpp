/*
 * Appends whole records to a file that several processes share. Open keeps the descriptor, and
 * CutAtCtrlZ and Append each take the lock, do their work and release it before returning.
 * Failures come back as DOS error numbers.
 */
#include "platform/dos/shared_append.h"

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/text_file.h"
#include "platform/host/host_files.h"
#include "platform/host/write_all.h"
#include "platform/pc/clock.h"

namespace platform {

int SharedAppendFile::Open(const std::string& path, Kind kind) {
  file_.reset();
  UniqueFd file;
  if (OpenHostFile(path, FileAccess::kAppend, file) != 0) {
    if (int error = OpenHostFile(path, FileAccess::kAppendOrCreate, file))
      return DosErrorFromErrno(error, false);
  }
  // A refused file closes with the local descriptor, and file_ stays empty.
  if (kind == Kind::kRegularOnly && !IsRegularFile(file.borrow())) return kAccessDenied;
  file_ = std::move(file);
  return kNoError;
}

bool SharedAppendFile::Lock() {
  if (TryLockFile(file_.borrow())) return true;
  Clock& clock = TheClock();
  const std::uint64_t give_up = clock.MonotonicMicros() + kLockWaitMs * 1000ull;
  while (!TryLockFile(file_.borrow())) {
    if (clock.MonotonicMicros() >= give_up) return false;
    // The check may end the program by throwing; the lock is not held here, so nothing is left to
    // release.
    if (keep_waiting_ && !keep_waiting_()) return false;
    clock.Sleep(10);
  }
  return true;
}

void SharedAppendFile::Unlock() {
  UnlockFile(file_.borrow());
}

int SharedAppendFile::CutAtCtrlZ() {
  if (!file_.valid()) return kFileNotOpen;
  if (!Lock()) return kLockViolation;
  const int error = platform::CutAtCtrlZ(file_.borrow());
  Unlock();
  return error != 0 ? DosErrorFromErrno(error, true) : kNoError;
}

int SharedAppendFile::Append(std::string_view text, std::string_view header_when_empty) {
  if (!file_.valid()) return kFileNotOpen;
  if (!Lock()) return kLockViolation;
  int error = kNoError;
  // Measured under the lock, since this size decides on the header and is where a failed write is
  // cut back to.
  const std::int64_t start = FileSize(file_.borrow());
  if (start < 0) {
    error = DosErrorFromErrno(errno, true);
  } else {
    std::string record;
    if (start == 0) record = header_when_empty;
    record += text;
    if (!WriteAll(file_.get(), record)) {
      // errno is read before TruncateFile can change it.
      error = DosErrorFromErrno(errno, true);
      TruncateFile(file_.borrow(), start);  // a record is whole or absent
    }
  }
  Unlock();
  return error;
}

}  // namespace platform
