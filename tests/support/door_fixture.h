// Runs door code in-process against the simulated console and clock, in a
// fresh current directory, with DoorSession at its initial values.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/door_main.h"
#include "door/door_start.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_services.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"
#include "platform/sim/simulated_clock.h"
#include "platform/sim/simulated_console.h"
#include "platform/sim/simulated_environment.h"
#include "platform/sim/test_link.h"
#include "support/temp_dir.h"

namespace testing_support {

class DoorFixture : public ::testing::Test {
 protected:
  DoorFixture();
  ~DoorFixture() override;

  void SetCommandLine(std::vector<std::string> parameters);
  // Runs body as a program run; returns the exit code.
  int Run(const std::function<void()>& body);
  // What a start gets in tests: the ports wired to the test's caller.
  door::StartOptions StartOptions();
  door::DoorOptions DoorOptions();

  // A screen row as text (code page 437 bytes), trailing blanks trimmed.
  std::string ScreenRow(int row) const;
  // The attribute of a cell.
  int AttrAt(int column, int row) const;
  // The non-blank screen rows, each trimmed, joined with "\n".
  std::string ScreenText() const;

  // The caller's side of the serial port the door opens.
  platform::TestLink* link() { return link_; }
  // A DOOR.SYS in the test's folder for a remote caller on COM1 at this
  // rate, with ANSI graphics or without.
  void WriteRemoteDropFile(std::int32_t rate = 38400, bool ansi = true);
  // A remote session at this rate, COM1 open on the test's caller.
  void OpenRemotePort(std::int32_t rate = 38400);
  // Seconds on the simulated clock since a MonotonicMicros reading.
  double SecondsSince(std::uint64_t start);

  // Programs "run" by the DOS shell.
  struct RecordingRunner : platform::ProgramRunner {
    std::vector<std::string> runs;
    std::function<void()> while_running;
    void Run(const std::string& program) override {
      runs.push_back(program);
      if (while_running) while_running();
    }
  };

  // Wires each COM port to the next test link (a port a test connected
  // itself stays as it is).
  struct TestPorts : door::PortWiring {
    explicit TestPorts(DoorFixture& f) : fixture(f) {}
    bool Connect(const door::PortRequest& request, std::string* error) override;
    DoorFixture& fixture;
  };

  platform::SimulatedClock clock_;
  platform::SimulatedConsoleDevice keyboard_{&clock_};
  platform::SimulatedEnvironment environment_{platform::kPlainDos, &clock_};
  RecordingRunner runner_;
  TempDir dir_;
  std::unique_ptr<platform::TestLink> next_link_;
  platform::TestLink* link_ = nullptr;
  TestPorts ports_{*this};
};

}  // namespace testing_support
