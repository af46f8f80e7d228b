/*
 * Closes a DosFile's handle at most once, since handle_ becomes -1 before the close.
 */
#include "platform/dos/dos_file.h"

#include "platform/host/host_files.h"
#include "platform/host/unique_fd.h"

namespace platform {

int DosFile::reset() {
  if (handle_ < 0) return 0;
  UniqueFd file(std::exchange(handle_, -1));
  return CloseFile(file);
}

}  // namespace platform
