// DOS file names on the host: "\" separates like "/", a drive letter is
// dropped, and each component is matched without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The host path for a DOS-style name. Components that match no existing entry
// are kept as written, so the path can still be created.
std::string MapDosName(std::string_view dos_name);

// True when the file a DOS-style name maps to opens for reading (without
// waiting for a FIFO's writer).
bool DosFileReadable(std::string_view dos_name);
// True when a DOS-style name maps to a regular file (not a folder).
bool DosNameIsFile(std::string_view dos_name);

}  // namespace platform
