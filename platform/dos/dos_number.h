// The DOS number syntax shared by number reads and string conversion: an
// optional "+" or "-", then decimal digits or "$" and hexadecimal digits,
// fitting a 32-bit signed integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value of text when all of it is a number; nullopt otherwise.
// Decimal numbers must lie in the signed 32-bit range; hexadecimal ones are
// taken as a 32-bit pattern ($FFFFFFFF is -1).
std::optional<std::int32_t> ParseDosNumber(std::string_view text);

// String to integer: leading blanks skipped, then a number up to the end of
// the text. A text that is not one gives 0 and ok false.
std::int32_t StringToInteger(std::string_view text, bool* ok = nullptr);

}  // namespace platform
