// Inside the DOS layer only: its files on the host's descriptors, and the
// host calls that open them. No header the programs include comes here.
#pragma once

#include <string_view>

#include "platform/dos/dos_file.h"
#include "platform/host/host_files.h"
#include "platform/host/unique_fd.h"

namespace platform {

inline BorrowedFd HostFd(const DosFile& file) {
  return BorrowedFd(file.handle());
}
inline DosFile AdoptHostFd(UniqueFd fd) {
  return DosFile(fd.release());
}

// Opens the file a DOS-style name maps to; the DOS error number (0 on
// success), a failed write's number when writing.
int OpenDosFile(std::string_view dos_name, FileAccess access, DosFile& file, bool writing = false);

// Cuts an open file at the first Ctrl-Z within its last 128 bytes, as an
// append does first; 0, or the errno of what failed.
int CutAtCtrlZ(BorrowedFd file);

}  // namespace platform
