#pragma once

#include <string>

namespace session {

// DoorSession as "Name=value" lines, UTF-8, for a sysop checking a setup.
std::string SessionReport();

}  // namespace session
