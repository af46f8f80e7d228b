/*
 * Brings a door session up in a fixed order and takes it down through an exit step. What the
 * configuration and the IRQ parameter leave in DoorSession is turned into a PortRequest, which
 * serves both the setup check and the real wiring. The port is wired before it is opened, and the
 * started flag is set only after the last step, so a failed start or a check leaves it false.
 */
#include "door/door_start.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "comm/uart.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/multitasker.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/pc/screen_rect.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "session/read_config.h"
#include "session/session_state.h"
#include "session/startup_error.h"
#include "term/door_input.h"
#include "term/door_output.h"
#include "term/status_bar.h"

namespace door {

using session::DoorSession;

namespace {

void SetFirstName() {
  const std::string& name = DoorSession.UserName;
  // A name without a blank is taken whole; one that begins with a blank gives an empty first name.
  std::size_t blank = name.find(' ');
  DoorSession.FirstName = blank == std::string::npos ? name : name.substr(0, blank);
}

void TakeIrqParameter() {
  if (platform::ParamCount() < 2) return;
  std::int32_t irq = platform::StringToInteger(platform::ParamStr(2));
  // 0 passes and leaves the port's standard line in force, since RequestedPort reads it as unset.
  if (irq < 0 || irq > 15) session::StartupError("\xFE ERROR: Invalid Nonstandard IRQ!");
  DoorSession.ComIrq = static_cast<std::int16_t>(irq);
}

// The port the drop file names, on its line, with its DOOR32.SYS handle;
// port 0 when it names none.
PortRequest RequestedPort() {
  PortRequest request;
  if (DoorSession.ComPort < 1 || DoorSession.ComPort > 4) return request;
  request.port = DoorSession.ComPort;
  // Ports count from 1 and the table from 0: port 2 with ComIrq 0 takes entry 1.
  request.irq = DoorSession.ComIrq != 0 ? DoorSession.ComIrq
                                        : platform::kComStandardIrq[DoorSession.ComPort - 1];
  request.door32_handle = session::Session.Door32CommHandle;
  request.door32_handle_given = session::Session.Door32HandleGiven;
  return request;
}

// The port the drop file names to the caller's side.
void ConnectPort(PortWiring& ports) {
  if (const PortRequest request = RequestedPort(); request.port != 0) {
    std::string error;
    if (!ports.Connect(request, &error)) session::StartupError("\xFE ERROR: " + error);
  }
  // Runs even when no port was requested, so the wiring also learns that no link will come.
  ports.Ready();
}

}  // namespace

void DoorStart(const StartOptions& options) {
  session::Session.started = false;
  platform::DetectMultitasker();
  // Installed before the configuration is read, so a start that fails there or later still runs
  // DoorExit.
  platform::InstallExitStep(DoorExit);
  if (platform::TheConsole().StartupVideoMode() == 7)
    platform::VideoSegment = platform::kMonoTextSegment;
  session::ReadConfig(options.node);
  SetFirstName();
  TakeIrqParameter();
  if (options.check) {
    // For a local session the request stays empty, with port 0. The check ends the program here,
    // before a port is wired or opened.
    PortRequest request;
    if (session::IsRemote()) request = RequestedPort();
    platform::EndProgram(options.check(request));
  }

  if (options.ports) ConnectPort(*options.ports);
  comm::ComOpen(DoorSession.ComPort);
  comm::SetOutputWaitWatch(term::WatchWhileOutputWaits);
  // A locked rate wins over the caller's: with LockedBaud 38400 and BaudRate 2400 the port is set
  // to 38400.
  comm::ComSetParams(DoorSession.LockedBaud != 0 ? DoorSession.LockedBaud : DoorSession.BaudRate, 8,
                     0, 1);

  platform::TimeOfDay now = platform::TheClock().Now();
  // A clock reading of 0 is stored as 1, so the logon mark is nonzero once set.
  DoorSession.LogonMonotonicMicros =
      std::max<std::uint64_t>(platform::TheClock().MonotonicMicros(), 1);
  DoorSession.LogonTime = {static_cast<std::uint16_t>(now.hour),
                           static_cast<std::uint16_t>(now.minute),
                           static_cast<std::uint16_t>(now.second)};

  platform::Console& console = platform::TheConsole();
  console.SetSnowCheck(false);
  console.SetAttribute(7);
  // All 25 rows are cleared first; the window then shrinks to 23, which keeps scrolling door
  // output off the status bar.
  console.SetWindow(1, 1, 80, 25);
  console.ClearWindow();
  console.SetWindow(1, 1, 80, 23);
  term::DrawStatusBar(true);
  session::Session.started = true;
}

bool DoorStarted() {
  return session::Session.started;
}

void DoorExit() {
  // Has to come before ComClose, while the color change can still reach the caller.
  term::DoorColor(7, 0);
  comm::ComClose();
  platform::Console& console = platform::TheConsole();
  console.SetAttribute(7);
  // Only the status bar's rows are cleared; the door's last output stays on the rows above.
  console.SetWindow(1, 24, 80, 25);
  console.ClearWindow();
}

}  // namespace door
