// Fuzzes the configuration reader and every drop-file reader: the input is
// split into a configuration file and a drop file of the type line 1 names.
#include <unistd.h>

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

namespace {

const char* const kDropNames[] = {"DOOR.SYS",     "PCBOARD.SYS",  "SFDOORS.DAT",
                                  "DORINFO1.DEF", "CALLINFO.BBS", "TRIBBS.SYS",
                                  "CHAIN.TXT",    "DOOR32.SYS",   "USERS"};

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Setup {
  Setup() {
    char pattern[] = "/tmp/quorvel-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
    platform::UseClock(&clock);
    platform::TheConsole().Reset(&keyboard);
  }
  platform::SimulatedClock clock;
  platform::SimulatedConsoleDevice keyboard{&clock};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Byte 0 picks the format; the configuration is the text up to the first
  // NUL, the drop file everything after it.
  static const char* const kTypes[] = {"GAP", "PCB",    "SF",   "RBBS",
                                       "WC",  "TRIBBS", "WWIV", "DOOR32"};
  const std::size_t type = size > 0 ? data[0] % 8 : 0;
  const std::size_t split = input.find('\0', 1);
  const std::string config_rest =
      input.substr(size > 0 ? 1 : 0, split == std::string::npos ? std::string::npos : split - 1);
  const std::string drop = split == std::string::npos ? "" : input.substr(split + 1);

  WriteFile("door.cfg", std::string(kTypes[type]) + "\r\n.\r\n" + config_rest);
  for (const char* name : kDropNames) WriteFile(name, drop);
  platform::TheConsole().Reset(&setup.keyboard);
  session::ResetDoorSession();
  platform::SetCommandLine({"door.cfg", (data[0] & 0x80) ? "/L" : "5"});
  setup.keyboard.Type("Fuzz\r");
  platform::RunProgram([] { session::ReadConfig(); });
  return 0;
}
