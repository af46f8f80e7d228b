// Fuzzes the configuration reader and every drop-file reader: the input is
// split into a configuration file, a drop file of the type line 1 names and
// PCBoard's USERS, with the drop file missing, named by --drop or in
// another folder, and --node, as its first bytes choose.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/sim/simulated_clock.h"
#include "platform/sim/simulated_console.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/read_config.h"
#include "session/session_state.h"

namespace {

// Every format's file gets the drop part; USERS (PCBoard's user records)
// gets a part of its own.
const char* const kDropNames[] = {"DOOR.SYS",     "PCBOARD.SYS", "SFDOORS.DAT", "DORINFO1.DEF",
                                  "CALLINFO.BBS", "TRIBBS.SYS",  "CHAIN.TXT",   "DOOR32.SYS"};

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The part of input before the next NUL from *from, *from moved past it.
std::string Part(const std::string& input, std::size_t* from) {
  if (*from > input.size()) return "";
  const std::size_t end = std::min(input.find('\0', *from), input.size());
  std::string part = input.substr(*from, end - *from);
  *from = end + 1;
  return part;
}

struct Setup {
  Setup() {
    char pattern[] = "/tmp/quorvel-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
    mkdir("elsewhere", 0700);
    platform::UseClock(&clock);
    platform::TheConsole().Reset(&keyboard);
  }
  platform::SimulatedClock clock;
  platform::SimulatedConsoleDevice keyboard{&clock};
};

// What the first two bytes choose: the type of line 1 (the ninth is none
// of the eight), and how the drop file is found.
enum Flags : std::uint8_t {
  kNoDropFile = 1,       // the drop file is missing
  kDropNamesFile = 2,    // --drop names the file itself, under the board's name
  kDropNamesFolder = 4,  // --drop names another folder
  kLocalLogon = 8,       // "/L" in place of the IRQ
  // the high four bits: --node
};

}  // namespace

// The input: a type byte, a flags byte, then the configuration's lines from
// line 3 on, the drop file and USERS, apart by NULs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  if (size < 2) return 0;
  static const char* const kTypes[] = {"GAP",    "PCB",  "SF",     "RBBS", "WC",
                                       "TRIBBS", "WWIV", "DOOR32", "XYZZY"};
  const char* type = kTypes[data[0] % 9];
  const std::uint8_t flags = data[1];
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::size_t from = 0;
  const std::string config_rest = Part(input, &from);
  const std::string drop = Part(input, &from);
  const std::string users = Part(input, &from);

  for (const char* folder : {".", "elsewhere"}) {
    for (const char* name : kDropNames) unlink((std::string(folder) + "/" + name).c_str());
  }
  unlink("board.drop");
  WriteFile("door.cfg", std::string(type) + "\r\n.\r\n" + config_rest);
  session::NodeSettings node;
  node.node = flags >> 4;
  const std::string folder = (flags & kDropNamesFolder) ? "elsewhere/" : "";
  if (flags & kDropNamesFolder) node.drop_folder_or_file = "elsewhere";
  if (!(flags & kNoDropFile)) {
    if (flags & kDropNamesFile) {
      WriteFile("board.drop", drop);
      node.drop_folder_or_file = "board.drop";
    } else {
      for (const char* name : kDropNames) WriteFile(folder + name, drop);
    }
  }
  WriteFile(folder + "USERS", users);
  platform::TheConsole().Reset(&setup.keyboard);
  session::ResetSession();
  platform::SetCommandLine({"door.cfg", (flags & kLocalLogon) ? "/L" : "5"});
  setup.keyboard.Type("Fuzz\r");
  platform::RunProgram([&] { session::ReadConfig(node); });
  return 0;
}
