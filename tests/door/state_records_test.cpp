// Each door folder keeps its mutable state in one record, and its reset
// puts a fresh record in place, so no state of one in-process run reaches
// the next. The linker's list of the door library's writable data must be
// exactly those records; a session changes every one of them and the resets
// give them back as at program load.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "comm/comm_state.h"
#include "console/console_state.h"
#include "platform/pc/scan_codes.h"
#include "session/door_session.h"
#include "session/session_state.h"
#include "support/door_fixture.h"
#include "support/reset_layers.h"
#include "term/term_state.h"

namespace {

// The library's writable globals in the door's namespaces: symbols in .data
// or .bss (not the read-only-after-relocation .data.rel.ro). A link-time
// optimized archive lists no sections and no internal symbols, only the
// type letters of its external ones.
std::set<std::string> WritableGlobals(const std::string& archive) {
  std::set<std::string> names;
  const std::string command = "nm -C --defined-only -f sysv '" + archive + "' 2>/dev/null";
  FILE* nm = popen(command.c_str(), "r");
  if (nm == nullptr) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    const std::string text = line;
    const std::size_t name_end = text.find('|');
    const std::size_t class_start = text.find('|', name_end + 1);
    const std::size_t section = text.rfind('|');
    if (name_end == std::string::npos || class_start == std::string::npos || section == name_end)
      continue;
    std::string name = text.substr(0, name_end);
    name.erase(name.find_last_not_of(' ') + 1);
    const char letter = text[text.find_first_not_of(' ', class_start + 1)];
    std::string where = text.substr(section + 1);
    where.erase(where.find_last_not_of(" \n") + 1);
    const bool writable = where.empty()
                              ? letter == 'B' || letter == 'D'
                              : (where.rfind(".bss", 0) == 0 || where.rfind(".data", 0) == 0) &&
                                    where.rfind(".data.rel.ro", 0) != 0;
    const bool ours = name.rfind("comm::", 0) == 0 || name.rfind("console::", 0) == 0 ||
                      name.rfind("door::", 0) == 0 || name.rfind("session::", 0) == 0 ||
                      name.rfind("term::", 0) == 0;
    if (writable && ours) names.insert(name);
  }
  pclose(nm);
  return names;
}

TEST(StateRecordsTest, TheDoorsOnlyWritableGlobalsAreItsFoldersRecords) {
  const std::set<std::string> expected = {"comm::ComDriver", "console::Console",
                                          "session::DoorSession", "session::Session", "term::Term"};
  EXPECT_EQ(WritableGlobals(DOOR_LIBRARY), expected)
      << "a mutable global of the door belongs in its folder's record";
}

class StateResetTest : public testing_support::DoorFixture {};

// A remote call with ANSI, the sysop's Home key and shell at the prompt, a
// YES: every record changes, and the resets put each back as a fresh one.
TEST_F(StateResetTest, ASessionChangesEveryRecordAndTheResetsPutThemBack) {
  dir_.Write("DISCLAIM.TXT", "\x1B[s\x1B[1;31mBe nice.\x1B[u\r\n");
  dir_.Write("DISAGREE.TXT", "Goodbye.\r\n");
  dir_.Write("door.cfg", "GAP\r\n.\r\nMy BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  WriteRemoteDropFile();
  keyboard_.PressExtended(platform::kScanHome);  // the help layout
  keyboard_.PressExtended(platform::kScanAltD);  // the shell
  link()->CallerSends("YES\r");
  SetCommandLine({"door.cfg"});
  const door::DoorResult result = door::RunDoor(DoorOptions());
  ASSERT_EQ(result.exit_code, 0);

  EXPECT_FALSE(comm::ComDriver == comm::ComDriverState{});
  EXPECT_FALSE(console::Console == console::ConsoleState{});
  EXPECT_TRUE(term::Term.HelpMode);
  EXPECT_FALSE(session::DoorSession == session::DoorSessionRecord{});
  EXPECT_FALSE(session::Session == session::SessionState{});
  EXPECT_FALSE(term::Term == term::TermState{});

  testing_support::ResetAllLayers();
  EXPECT_TRUE(comm::ComDriver == comm::ComDriverState{});
  EXPECT_TRUE(console::Console == console::ConsoleState{});
  EXPECT_TRUE(session::DoorSession == session::DoorSessionRecord{});
  EXPECT_TRUE(session::Session == session::SessionState{});
  EXPECT_TRUE(term::Term == term::TermState{});
}

}  // namespace
