// What a program prints for an exception nobody caught, before it aborts:
// the exception's type and what it says, as the C++ library's own handler
// does. That handler writes the type's name unmangled, which links the
// library's whole demangler into each program and the display module
// (37 KB of code, resident in every node); this one writes the name as the
// compiler gives it ("St9bad_alloc"). Defining the handler here takes the
// place of the library's at link time.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
  try {
    throw;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "  what():  %s\n", error.what());
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx
