// Fuzzes what a caller sends while the door waits for the answer: the line
// input with its echo, backspaces, CR, LF and NUL forms, and telnet commands
// between the keys, through a whole run on the simulated PC. The answer
// noted never outgrows its three-character field, and the log ends with a
// whole record.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "door/door_main.h"
#include "door/door_start.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/program_end.h"
#include "platform/host/telnet.h"
#include "platform/pc/clock.h"
#include "platform/pc/software_interrupts.h"
#include "platform/pc/virtual_pc.h"
#include "platform/sim/simulated_clock.h"
#include "platform/sim/simulated_console.h"
#include "platform/sim/simulated_environment.h"
#include "platform/sim/test_link.h"
#include "session/outcome.h"
#include "support/reset_layers.h"

namespace {

using testing_support::ResetAllLayers;

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A caller who hangs up a little after the last byte was taken, so every
// run ends.
class DrainedCaller : public platform::TestLink {
 public:
  void Fetch() override {
    TestLink::Fetch();
    if (unread() == 0) ++idle_fetches_;
  }
  bool Carrier() override { return idle_fetches_ < 50; }

 private:
  int idle_fetches_ = 0;
};

struct Ports : door::PortWiring {
  bool Connect(const door::PortRequest& request, std::string*) override {
    platform::ConnectComPort(request.port, request.irq, std::move(link));
    return true;
  }
  std::unique_ptr<DrainedCaller> link;
};

struct Setup {
  Setup() {
    char pattern[] = "/tmp/quorvel-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
    WriteFile("door.cfg", "GAP\r\n.\r\nFuzz BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    WriteFile("DISCLAIM.TXT", "Rules.\r\n");
    WriteFile("DISAGREE.TXT", "Bye.\r\n");
  }
};

}  // namespace

// Byte 0: bit 0 the link speaks telnet, bit 1 the caller has ANSI; the rest
// is what the caller sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  if (size < 1) return 0;
  const bool telnet = (data[0] & 1) != 0;
  const bool ansi = (data[0] & 2) != 0;
  WriteFile("DOOR.SYS", std::string("COM1:\r\n38400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\n") +
                            "Jane Caller\r\nSpringfield\r\n555-1234\r\n\r\n\r\n100\r\n\r\n\r\n"
                            "\r\n60\r\n" +
                            (ansi ? "GR" : "NG") + "\r\n");
  unlink("QUORVEL.LOG");

  // What reaches the door: the bytes as they are, or what the host's telnet
  // filter leaves of them.
  std::string to_door;
  if (telnet) {
    platform::TelnetFilter filter;
    filter.Offer();
    std::string replies;
    for (std::size_t i = 1; i < size; ++i) filter.Receive(data[i], to_door, replies);
  } else {
    to_door.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }

  ResetAllLayers();
  platform::SimulatedClock clock;
  clock.SetStepPerRead(100);
  platform::SimulatedConsoleDevice keyboard{&clock};
  platform::SimulatedEnvironment environment{platform::kPlainDos, &clock};
  platform::UseClock(&clock);
  platform::UseInterruptEnvironment(&environment);
  platform::TheConsole().Reset(&keyboard);
  Ports ports;
  ports.link = std::make_unique<DrainedCaller>();
  ports.link->CallerSends(to_door);
  platform::SetCommandLine({"door.cfg"});
  door::DoorOptions options;
  options.start.ports = &ports;
  platform::RunProgram([&] { door::DoorMain(options); });
  if (session::NotedAnswer().size() > 3) __builtin_trap();

  std::ifstream log_file("QUORVEL.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(log_file)), {});
  const bool whole = log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0;
  if (!log.empty() && !whole) __builtin_trap();
  ResetAllLayers();
  return 0;
}
