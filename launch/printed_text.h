// What the programs print on standard output for --help and --version, with
// an exit code that tells whether it got there.
#pragma once

#include <string>

namespace launch {

// Writes the text; 0, or 1 when it did not all go out (a full disk, a
// closed pipe).
int PrintText(const std::string& text);

// The GNU form: name and version, copyright, licence, no warranty.
int PrintVersion(const char* program);

}  // namespace launch
