// The configuration file's format, shared by the door and the setup wizard:
// seven lines in a fixed order, and the BBS-type words of line 1.
#pragma once

#include <array>
#include <string_view>

namespace setup {

enum ConfigLine : int {
  kConfigBbsType = 1,
  kConfigDropPath = 2,
  kConfigBbsName = 3,
  kConfigSysopName = 4,
  kConfigLockedBaud = 5,
  kConfigDisclaimerFile = 6,
  kConfigDisagreeFile = 7,
};
inline constexpr int kConfigLineCount = 7;

enum class BbsType { kGap, kPcb, kSf, kRbbs, kWc, kTribbs, kWwiv, kDoor32 };

struct BbsTypeWord {
  std::string_view word;  // as written on line 1, in capitals
  BbsType type;
};

// In the order the door compares them.
inline constexpr std::array<BbsTypeWord, 8> kBbsTypeWords = {{
    {"GAP", BbsType::kGap},
    {"PCB", BbsType::kPcb},
    {"SF", BbsType::kSf},
    {"RBBS", BbsType::kRbbs},
    {"WC", BbsType::kWc},
    {"TRIBBS", BbsType::kTribbs},
    {"WWIV", BbsType::kWwiv},
    {"DOOR32", BbsType::kDoor32},
}};

// The setup wizard's menu: the key the sysop presses and the word it
// writes on line 1; 7 and 8 are the drop files today's boards write.
struct SetupMenuEntry {
  char key;
  std::string_view word;
};
inline constexpr std::array<SetupMenuEntry, 8> kSetupMenu = {{
    {'1', "TRIBBS"},
    {'2', "WWIV"},
    {'3', "PCB"},
    {'4', "RBBS"},
    {'5', "WC"},
    {'6', "SF"},
    {'7', "GAP"},
    {'8', "DOOR32"},
}};

}  // namespace setup
