#pragma once

#include <string_view>

namespace platform {
class TextReader;
}

namespace term {

// The prompt shown after every 24 lines when paging.
inline constexpr std::string_view kMorePrompt = "<S>top, <N>onstop, <ENTER> to continue";

// Shows a text file to both sides line by line, pausing after every
// screenful when paging. A file that cannot be opened shows nothing.
void DoorShowFile(std::string_view file_name, bool paging);
// The same for a file already open (file_name names it in error messages).
void DoorShowFile(platform::TextReader& file, std::string_view file_name, bool paging);

}  // namespace term
