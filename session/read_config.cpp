#include "session/read_config.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/text_file.h"
#include "session/config.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/startup_error.h"
#include "session/upper_case.h"

namespace session {
namespace {

void ReadDropFile(BbsType type) {
  switch (type) {
    case BbsType::kGap:
      return ReadDoorSys();
    case BbsType::kPcb:
      return ReadPcboardSys();
    case BbsType::kSf:
      return ReadSfdoorsDat();
    case BbsType::kRbbs:
      return ReadDorinfoDef();
    case BbsType::kWc:
      return ReadCallinfoBbs();
    case BbsType::kTribbs:
      return ReadTribbsSys();
    case BbsType::kWwiv:
      return ReadChainTxt();
    case BbsType::kDoor32:
      return ReadDoor32Sys();
  }
}

void TakeLocalLogon() {
  platform::Console& console = platform::TheConsole();
  console.WriteLine("\xFE Local Logon");
  do {
    console.WriteString("\xFE Please enter your name: ");
    DoorSession.UserName = console.ReadLine();
  } while (DoorSession.UserName.empty());
}

std::string configured_bbs_type;

}  // namespace

const std::string& ConfiguredBbsType() {
  return configured_bbs_type;
}

void ResetConfiguredBbsType() {
  configured_bbs_type.clear();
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
  if (!node_settings.drop_folder.empty()) DoorSession.DropPath = node_settings.drop_folder;
  DoorSession.BbsName = config.ReadLine();
  DoorSession.SysopName = config.ReadLine();
  DoorSession.LockedBaud = config.ReadNumberLine();
  if (config.TakeError() != 0) {
    StartupError("\xFE Error in configuration file '" + config_name + "'!");
  }
  config.Close();

  if (platform::ParamCount() >= 2 && UpperCase(platform::ParamStr(2)) == "/L") {
    TakeLocalLogon();
    return;
  }

  if (DoorSession.DropPath.empty() || DoorSession.DropPath.back() != '\\') {
    DoorSession.DropPath = platform::Cut255(DoorSession.DropPath + "\\");
  }
  const std::string type_word = UpperCase(bbs_type);
  configured_bbs_type = type_word;
  bool found = false;
  for (const BbsTypeWord& entry : kBbsTypeWords) {
    if (entry.word == type_word) {
      ReadDropFile(entry.type);
      found = true;
      break;
    }
  }
  if (!found) {
    StartupError("\xFE Error in configuration--invalid BBS type '" + type_word + "'!");
  }
  if (node_settings.node != 0)
    DoorSession.NodeNumber = static_cast<std::int16_t>(node_settings.node);
  if (DoorSession.LockedBaud != 0) {
    platform::TheConsole().WriteLine("\xFE Serial port locked at: " +
                                     std::to_string(DoorSession.LockedBaud));
  }
}

}  // namespace session
