#pragma once

#include <string>

namespace session {

// What the sysop gave on the command line for every node's one
// configuration: the drop-file folder in place of line 2, or the drop file
// itself (empty: line 2), and the node number for drop files that carry
// none (0: the drop file's).
struct NodeSettings {
  std::string drop_folder_or_file;  // --drop: a folder, or the drop file itself
  int node = 0;
};

// The BBS type of the configuration's line 1, in capitals, once read.
const std::string& ConfiguredBbsType();

// Reads the configuration file named by the first parameter, then takes a
// local logon ("/L") or reads the drop file that line 1 chooses. Returns only
// on success; every error ends the program.
void ReadConfig(const NodeSettings& node_settings = {});

}  // namespace session
