/*
 * Turns host errno values into DOS error numbers and ends the program on a file error that its
 * caller did not handle. The failure path builds one line of text, keeps it in runtime_error for
 * NotedRuntimeError, writes it to the console and leaves through EndProgram, which carries the
 * number out as the exit code.
 */
#include "platform/dos/dos_error.h"

#include <cerrno>
#include <string>

#include "platform/dos/console.h"
#include "platform/dos/program_end.h"

namespace platform {
namespace {

const char* Describe(int dos_error) {
  switch (dos_error) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kLockViolation:
      return "Lock violation";
    case kDiskReadError:
      return "Disk read error";
    case kDiskWriteError:
      return "Disk write error";
    case kFileNotOpen:
      return "File not open";
    case kInvalidNumericFormat:
      return "Invalid numeric format";
    default:
      return "I/O error";
  }
}

}  // namespace

int DosErrorFromErrno(int host_errno, bool writing) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    // No room, an exceeded quota and a file grown too large give 101 even when writing is false.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    default:
      return writing ? kDiskWriteError : kDiskReadError;
  }
}

namespace {
std::string runtime_error;
}  // namespace

void FailUncheckedFileError(int dos_error, std::string_view file_name) {
  std::string line = "Runtime error " + std::to_string(dos_error) + ": " + Describe(dos_error);
  if (!file_name.empty()) line += " (" + std::string(file_name) + ")";
  // Stored before EndProgram, which throws: a statement after that call would not run.
  runtime_error = line;
  TheConsole().WriteMessage(line);
  EndProgram(dos_error);
}

const std::string& NotedRuntimeError() {
  return runtime_error;
}

void ForgetRuntimeError() {
  runtime_error.clear();
}

}  // namespace platform
