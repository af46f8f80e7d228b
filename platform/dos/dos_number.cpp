/*
 * Reads a sign, an optional "$" and digits into a 64-bit magnitude, then applies the sign to a
 * 32-bit pattern.
 */
#include "platform/dos/dos_number.h"

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseDosNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hex = !text.empty() && text[0] == '$';
  if (hex) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;

  std::uint64_t magnitude = 0;
  // The negative limit is one higher so that -2147483648 fits.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  for (char c : text) {
    int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checking after each digit keeps the magnitude within 32 bits, so the next multiplication
    // cannot overflow 64.
    if (magnitude > limit) return std::nullopt;
  }
  auto pattern = static_cast<std::uint32_t>(magnitude);
  // Unsigned subtraction wraps by definition: "-$1" gives 0xFFFFFFFF, which is -1.
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

// Only leading spaces are skipped; "12 " fails on its trailing one and gives 0.
std::int32_t StringToInteger(std::string_view text, bool* ok) {
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  std::optional<std::int32_t> value = ParseDosNumber(text);
  if (ok != nullptr) *ok = value.has_value();
  return value.value_or(0);
}

}  // namespace platform
