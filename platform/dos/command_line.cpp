/*
 * Holds the parameters in a function-local static, built on first use, so setting or reading them
 * does not depend on the order of static initialisation.
 */
#include "platform/dos/command_line.h"

namespace platform {
namespace {

std::vector<std::string>& Parameters() {
  static std::vector<std::string> parameters;
  return parameters;
}

}  // namespace

void SetCommandLine(std::vector<std::string> parameters) {
  Parameters() = std::move(parameters);
}

int ParamCount() {
  return static_cast<int>(Parameters().size());
}

std::string ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return {};
  return Parameters()[static_cast<std::size_t>(index - 1)];
}

}  // namespace platform
