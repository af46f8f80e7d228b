/*
 * Writes text to standard output and turns the result into an exit code, for --help and --version.
 */
#include "launch/printed_text.h"

#include <cstdio>

namespace launch {

int PrintText(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands first in the condition so that it runs even after a short write. fwrite may
  // only fill a buffer, and a full disk then shows up here.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

int PrintVersion(const char* program) {
  return PrintText(std::string(program) +
                   " " QUORVEL_VERSION
                   "\n"
                   "Copyright (C) 2026 The Quorvel developers\n"
                   "License MIT: <https://opensource.org/license/mit>\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace launch
