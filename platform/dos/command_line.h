// The program's positional parameters, as DOS gives them: numbered from 1,
// a missing one reads as empty.
#pragma once

#include <string>
#include <vector>

namespace platform {

void SetCommandLine(std::vector<std::string> parameters);
int ParamCount();
std::string ParamStr(int index);

}  // namespace platform
