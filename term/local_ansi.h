// The door's own ANSI emulator for the local screen: it interprets the bytes
// the caller is sent, so the sysop sees what the caller sees.
#pragma once

#include <cstdint>
#include <string_view>

namespace term {

enum class AnsiState { kIdle, kEscape, kBracket, kParameters };

void LocalAnsiChar(std::uint8_t ch);
void LocalAnsiWrite(std::string_view text);
// Sets the local attribute through the same sequence the caller receives.
void LocalColor(int foreground, int background);

AnsiState LocalAnsiState();

}  // namespace term
