/*
 * Sets up a simulated PC for door tests and gives them ways to start the door and look at its
 * screen. The constructor resets the global layers and then installs the fixture's own clock,
 * interrupt environment, program runner and keyboard; the destructor resets the layers again. The
 * caller's end of the serial line is made early and handed over when the port is connected.
 */
#include "support/door_fixture.h"

#include "comm/uart.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/pc/software_interrupts.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "support/reset_layers.h"

namespace testing_support {

// Hands the waiting link to the port, or makes a new one if an earlier call has used it up.
bool DoorFixture::TestPorts::Connect(const door::PortRequest& request, std::string*) {
  if (platform::ComLink(request.port) != nullptr) return true;  // a test connected it itself
  if (!fixture.next_link_) fixture.next_link_ = std::make_unique<platform::TestLink>();
  // Taken before the move below, which empties next_link_. The port then owns the link, and link_
  // is a plain pointer for the test to use.
  fixture.link_ = fixture.next_link_.get();
  platform::ConnectComPort(request.port, request.irq, std::move(fixture.next_link_));
  return true;
}

DoorFixture::DoorFixture() {
  // Comes first, so that it cannot undo the replacements installed below.
  ResetAllLayers();
  // A loop that polls without pause sees time pass, as on a real PC.
  clock_.SetStepPerRead(100);
  platform::UseClock(&clock_);
  platform::UseInterruptEnvironment(&environment_);
  platform::UseProgramRunner(&runner_);
  // The caller's side exists before the door opens the port, so a test can
  // have the caller's keys ready.
  next_link_ = std::make_unique<platform::TestLink>();
  link_ = next_link_.get();
  platform::TheConsole().Reset(&keyboard_);
}

DoorFixture::~DoorFixture() {
  // The layers hold pointers to members of this fixture, so they must let go before those members
  // are destroyed.
  ResetAllLayers();
}

void DoorFixture::OpenRemotePort(std::int32_t rate) {
  session::DoorSession.BaudRate = rate;
  std::string error;
  // A failed ASSERT leaves only this function; the calling test carries on.
  ASSERT_TRUE(ports_.Connect({1, 4}, &error));
  comm::ComOpen(1);
}

double DoorFixture::SecondsSince(std::uint64_t start) {
  return static_cast<double>(clock_.MonotonicMicros() - start) / 1e6;
}

door::StartOptions DoorFixture::StartOptions() {
  door::StartOptions options;
  // The options point into the fixture and must not outlive it.
  options.ports = &ports_;
  return options;
}

door::DoorOptions DoorFixture::DoorOptions() {
  door::DoorOptions options;
  options.start = StartOptions();
  return options;
}

void DoorFixture::WriteRemoteDropFile(std::int32_t rate, bool ansi) {
  std::string door_sys = "COM1:\r\n" + std::to_string(rate) +
                         "\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\n"
                         "Jane Caller\r\nSpringfield\r\n555-1234\r\n\r\n\r\n"
                         "100\r\n\r\n\r\n\r\n60\r\n" +
                         std::string(ansi ? "GR" : "NG") + "\r\n";
  dir_.Write("DOOR.SYS", door_sys);
}

void DoorFixture::SetCommandLine(std::vector<std::string> parameters) {
  platform::SetCommandLine(std::move(parameters));
}

int DoorFixture::Run(const std::function<void()>& body) {
  return platform::RunProgram(body);
}

std::string DoorFixture::ScreenRow(int row) const {
  const platform::ScreenMemory& screen = platform::TheConsole().Screen();
  std::string text;
  for (int x = 1; x <= platform::kScreenColumns; ++x)
    text += static_cast<char>(screen.Char(x, row));
  // On a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int DoorFixture::AttrAt(int column, int row) const {
  return platform::TheConsole().Screen().Attr(column, row);
}

// Leaves out blank rows, so a line's place in the result need not be its row on the screen.
std::string DoorFixture::ScreenText() const {
  std::string text;
  for (int y = 1; y <= platform::kScreenRows; ++y) {
    std::string row = ScreenRow(y);
    if (row.empty()) continue;
    if (!text.empty()) text += '\n';
    text += row;
  }
  return text;
}

}  // namespace testing_support
