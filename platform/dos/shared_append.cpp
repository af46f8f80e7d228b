/*
 * Appends records to a file shared between processes, holding an advisory lock around each change.
 * Both Append forms meet in the one that takes a build function, which is given the size measured
 * under the lock. Time spent waiting adds up in waited_micros, which all SharedAppendFile objects
 * of the process share until ResetLockWaitBound.
 */
#include "platform/dos/shared_append.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_handles.h"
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
  if (kind == Kind::kRegularOnly && !IsRegularFile(file.borrow())) return kAccessDenied;
  file_ = AdoptHostFd(std::move(file));
  return kNoError;
}

namespace {
// What this run has waited for locks so far.
std::uint64_t waited_micros = 0;
}  // namespace

void ResetLockWaitBound() {
  waited_micros = 0;
}

bool SharedAppendFile::Lock() {
  if (TryLockFile(HostFd(file_))) return true;
  if (notice_) notice_();
  Clock& clock = TheClock();
  const std::uint64_t bound = kLockWaitMs * 1000ull;
  const std::uint64_t started = clock.MonotonicMicros();
  // With 4 s already waited, 6 s of the 10 s bound remain. The min keeps the unsigned subtraction
  // from wrapping; once the bound is used up, give_up equals started and the loop makes just one
  // more try.
  const std::uint64_t give_up = started + (bound - std::min(bound, waited_micros));
  bool locked = true;
  while (!TryLockFile(HostFd(file_))) {
    if (clock.MonotonicMicros() >= give_up || (keep_waiting_ && !keep_waiting_())) {
      locked = false;
      break;
    }
    clock.Sleep(10);
  }
  waited_micros += clock.MonotonicMicros() - started;
  return locked;
}

void SharedAppendFile::Unlock() {
  UnlockFile(HostFd(file_));
}

int SharedAppendFile::CutAtCtrlZ() {
  if (!file_.valid()) return kFileNotOpen;
  if (!Lock()) return kLockViolation;
  // The qualifier picks the free function; the bare name would be this method.
  const int error = platform::CutAtCtrlZ(HostFd(file_));
  Unlock();
  return error != 0 ? DosErrorFromErrno(error, true) : kNoError;
}

int SharedAppendFile::Append(std::string_view text, std::string_view header_when_empty) {
  return Append([&](const DosFile&, std::int64_t size) {
    std::string record;
    // Since the size was read under the lock, two programs that find the file empty do not both
    // write the header.
    if (size == 0) record = header_when_empty;
    record += text;
    return record;
  });
}

int SharedAppendFile::Append(
    const std::function<std::string(const DosFile& file, std::int64_t size)>& build) {
  if (!file_.valid()) return kFileNotOpen;
  if (!Lock()) return kLockViolation;
  int error = kNoError;
  const std::int64_t start = FileSize(HostFd(file_));
  if (start < 0) {
    error = DosErrorFromErrno(errno, true);
  } else {
    const std::string record = build(file_, start);
    if (!WriteAll(HostFd(file_), record)) {
      // errno is read before TruncateFile, which could overwrite it.
      error = DosErrorFromErrno(errno, true);
      TruncateFile(HostFd(file_), start);  // a record is whole or absent
    }
  }
  Unlock();
  return error;
}

}  // namespace platform
