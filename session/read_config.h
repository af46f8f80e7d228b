#pragma once

namespace session {

// Reads the configuration file named by the first parameter, then takes a
// local logon ("/L") or reads the drop file that line 1 chooses. Returns only
// on success; every error ends the program.
void ReadConfig();

}  // namespace session
