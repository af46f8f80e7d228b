// Every mutable global of the door's library is put back by its folder's
// reset, so no state of one in-process run reaches the next. The linker's
// list of the library's writable data is held against the resets' list
// below: a new global fails here until its reset and its row are added.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// The global, as nm names it, and the reset that covers it.
const std::map<std::string, std::string> kCoveredBy = {
    {"comm::(anonymous namespace)::driver", "comm::ResetComm"},
    {"comm::(anonymous namespace)::output_wait_watch", "comm::ResetComm"},
    {"console::ChatRowBuffer", "console::ResetConsole"},
    {"console::ChatScreen", "console::ResetConsole"},
    {"console::InChat", "console::ResetConsole"},
    {"console::(anonymous namespace)::caller_side", "console::ResetConsole"},
    {"console::(anonymous namespace)::sysop_side", "console::ResetConsole"},
    {"console::ShellScreen", "console::ResetConsole"},
    {"console::(anonymous namespace)::drawn", "console::ResetConsole"},
    {"console::HelpMode", "console::ResetConsole"},
    {"console::SavedCursorShape", "console::ResetConsole"},
    {"session::DoorSession", "session::ResetSession"},
    {"session::(anonymous namespace)::started", "session::ResetSession"},
    {"session::Door32CommHandle", "session::ResetSession"},
    {"session::Door32HandleGiven", "session::ResetSession"},
    {"session::DropFileName[abi:cxx11]", "session::ResetSession"},
    {"session::DropFileRead[abi:cxx11]", "session::ResetSession"},
    {"session::(anonymous namespace)::noted", "session::ResetSession"},
    {"session::(anonymous namespace)::answer", "session::ResetSession"},
    {"session::(anonymous namespace)::startup_error", "session::ResetSession"},
    {"session::(anonymous namespace)::configured_bbs_type", "session::ResetSession"},
    {"term::(anonymous namespace)::emulator", "term::ResetTerm"},
    {"term::(anonymous namespace)::last_key_from_sysop", "term::ResetTerm"},
    {"term::(anonymous namespace)::line_to_send", "term::ResetTerm"},
};

// The library's writable globals: symbols in .data or .bss (not the
// read-only-after-relocation .data.rel.ro) of the door's namespaces.
std::set<std::string> WritableGlobals(const std::string& archive) {
  std::set<std::string> names;
  const std::string command = "nm -C --defined-only -f sysv '" + archive + "' 2>/dev/null";
  FILE* nm = popen(command.c_str(), "r");
  if (nm == nullptr) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    const std::string text = line;
    const std::size_t bar = text.find('|');
    const std::size_t section = text.rfind('|');
    if (bar == std::string::npos || section == bar) continue;
    std::string name = text.substr(0, bar);
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string where = text.substr(section + 1);
    const bool writable = (where.rfind(".bss", 0) == 0 || where.rfind(".data", 0) == 0) &&
                          where.rfind(".data.rel.ro", 0) != 0;
    const bool ours = name.rfind("comm::", 0) == 0 || name.rfind("console::", 0) == 0 ||
                      name.rfind("door::", 0) == 0 || name.rfind("session::", 0) == 0 ||
                      name.rfind("term::", 0) == 0;
    if (writable && ours) names.insert(name);
  }
  pclose(nm);
  return names;
}

TEST(ResetsTest, EveryGlobalOfTheDoorHasAReset) {
  const std::set<std::string> globals = WritableGlobals(DOOR_LIBRARY);
  ASSERT_FALSE(globals.empty()) << "nm listed nothing in " << DOOR_LIBRARY;
  for (const std::string& name : globals) {
    EXPECT_TRUE(kCoveredBy.count(name) == 1)
        << name << " has no reset: put it back in its folder's reset and add its row here";
  }
  for (const auto& [name, reset] : kCoveredBy) {
    EXPECT_TRUE(globals.count(name) == 1) << name << " (" << reset << ") is gone: drop its row";
  }
}

}  // namespace
