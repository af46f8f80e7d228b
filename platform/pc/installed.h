// The parts whoever starts a program installs (a clock, what answers the
// software interrupts, the program runner): a program or test that forgot
// one is told so at once, not left to crash later.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace platform {

template <typename Part>
Part& Installed(Part* part, const char* what) {
  if (part == nullptr) {
    std::fprintf(stderr, "no %s installed\n", what);
    std::abort();
  }
  return *part;
}

}  // namespace platform
