#include "session/read_config.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/text_file.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/session_state.h"
#include "session/startup_error.h"
#include "session/upper_case.h"
#include "setup/config.h"

namespace session {
namespace {

void ReadDropFile(setup::BbsType type) {
  switch (type) {
    case setup::BbsType::kGap:
      return ReadDoorSys();
    case setup::BbsType::kPcb:
      return ReadPcboardSys();
    case setup::BbsType::kSf:
      return ReadSfdoorsDat();
    case setup::BbsType::kRbbs:
      return ReadDorinfoDef();
    case setup::BbsType::kWc:
      return ReadCallinfoBbs();
    case setup::BbsType::kTribbs:
      return ReadTribbsSys();
    case setup::BbsType::kWwiv:
      return ReadChainTxt();
    case setup::BbsType::kDoor32:
      return ReadDoor32Sys();
  }
}

void TakeLocalLogon() {
  platform::Console& console = platform::TheConsole();
  console.WriteLine("\xFE Local Logon");
  // An empty name is asked for again. BaudRate is not touched, so at its default of 0 the session
  // counts as local.
  do {
    console.WriteString("\xFE Please enter your name: ");
    DoorSession.UserName = console.ReadLine();
  } while (DoorSession.UserName.empty());
}

// --drop: a folder takes line 2's place; a file is the drop file itself,
// under whatever name the board gave it, in its folder.
void TakeDropSetting(const std::string& drop) {
  if (drop.empty()) return;
  DoorSession.DropPath = drop;
  if (!platform::DosNameIsFile(drop)) return;
  const std::size_t slash = drop.find_last_of("/\\");
  // "/bbs/n2/my.sys" gives the name "my.sys" and the path "/bbs/n2"; a bare "my.sys" gives the
  // path "."; "/my.sys" leaves an empty path, which becomes "/".
  Session.DropFileName = slash == std::string::npos ? drop : drop.substr(slash + 1);
  DoorSession.DropPath = slash == std::string::npos ? "." : drop.substr(0, slash);
  if (DoorSession.DropPath.empty()) DoorSession.DropPath = "/";
}

// A board that numbers its DORINFO files by node (DORINFO2.DEF on node 2)
// is read on the node --node names, when the folder holds no DORINFO1.DEF.
void TakeNodesDorinfo(setup::BbsType type, int node) {
  // A file name already taken from --drop wins over the numbered one.
  if (type != setup::BbsType::kRbbs || node == 0 || !Session.DropFileName.empty()) return;
  if (FileExists(DoorSession.DropPath + "dorinfo1.def")) return;
  Session.DropFileName = "DORINFO" + std::to_string(node) + ".DEF";
}

}  // namespace

const std::string& ConfiguredBbsType() {
  return Session.configured_bbs_type;
}

void ReadConfig(const NodeSettings& node_settings) {
  if (platform::ParamCount() < 1) {
    StartupError("\xFE ERROR: Config file name not specified on command line!");
  }
  const std::string config_name = platform::ParamStr(1);
  platform::TextReader config;
  if (config.Open(config_name) != 0) {
    StartupError("\xFE ERROR: Unable to open file '" + config_name + "'!");
  }
  std::string bbs_type = config.ReadLine();
  DoorSession.DropPath = config.ReadLine();
  TakeDropSetting(node_settings.drop_folder_or_file);
  DoorSession.BbsName = config.ReadLine();
  DoorSession.SysopName = config.ReadLine();
  DoorSession.LockedBaud = config.ReadNumberLine();
  // One check stands for all five reads, before their values steer the start.
  if (config.TakeError() != 0) {
    StartupError("\xFE Error in configuration file '" + config_name + "'!");
  }
  config.Close();

  // The switch is matched in either case. This path returns early, so the BBS type is neither
  // checked nor noted and --node is not applied.
  if (platform::ParamCount() >= 2 && UpperCase(platform::ParamStr(2)) == "/L") {
    TakeLocalLogon();
    return;
  }

  // The readers append the file name directly to DropPath, so "C:\BBS" must become "C:\BBS\"
  // first.
  if (DoorSession.DropPath.empty() || DoorSession.DropPath.back() != '\\') {
    DoorSession.DropPath = platform::Cut255(DoorSession.DropPath + "\\");
  }
  const std::string type_word = UpperCase(bbs_type);
  Session.configured_bbs_type = type_word;
  bool found = false;
  for (const setup::BbsTypeWord& entry : setup::kBbsTypeWords) {
    if (entry.word == type_word) {
      // Must come before the read, since the reader takes its file name from Session.DropFileName.
      TakeNodesDorinfo(entry.type, node_settings.node);
      ReadDropFile(entry.type);
      found = true;
      break;
    }
  }
  if (!found) {
    StartupError("\xFE Error in configuration--invalid BBS type '" + type_word + "'!");
  }
  // Set after the read, so that --node overrides a node number from the drop file; 0 keeps what is
  // there.
  if (node_settings.node != 0)
    DoorSession.NodeNumber = static_cast<std::int16_t>(node_settings.node);
  if (DoorSession.LockedBaud != 0) {
    platform::TheConsole().WriteLine("\xFE Serial port locked at: " +
                                     std::to_string(DoorSession.LockedBaud));
  }
}

}  // namespace session
