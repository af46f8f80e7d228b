// DOS error numbers, and the end of the program on a file error that the
// program does not check itself.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum DosError : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kLockViolation = 33,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
};

// The DOS error number for a host errno; writing tells a failed write (101)
// from a failed read (100) where the host gives only EIO.
int DosErrorFromErrno(int host_errno, bool writing);

// Reports the error in one line on the local console and ends the program
// with the error number as exit code.
[[noreturn]] void FailUncheckedFileError(int dos_error, std::string_view file_name);
// The message of the file error that ended the program ("Runtime error
// 33: ..."), or "" when none did; forgotten by ForgetRuntimeError.
const std::string& NotedRuntimeError();
void ForgetRuntimeError();

}  // namespace platform
