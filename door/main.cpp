// quorvel: the door. quorvel CONFIG [/L | IRQ] [--OPTION ...]
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/door_main.h"
#include "door/host_options.h"
#include "platform/dos/command_line.h"
#include "platform/dos/program_end.h"
#include "platform/host/host_console.h"
#include "platform/host/signals.h"
#include "platform/pc/link_factory.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_start.h"
#include "session/drop_files.h"
#include "session/startup_error.h"

namespace {

// True when the --com link is the controlling terminal itself, as when a
// board runs the door on the caller's pty.
bool LinkIsTheTerminal(const std::string& com) {
  if (com == "stdio") {
    return platform::ControllingTerminalIs(platform::kStandardInput) ||
           platform::ControllingTerminalIs(platform::kStandardOutput);
  }
  if (com.rfind("fd:", 0) == 0)
    return platform::ControllingTerminalIs(platform::BorrowedFd(std::stoi(com.substr(3))));
  if (com.rfind("tty:", 0) == 0) return platform::ControllingTerminalIsPath(com.substr(4));
  return false;
}

// The sysop's console is the controlling terminal unless told otherwise or
// unless that terminal is the caller's own link.
platform::HostConsole::Kind ConsoleKind(const door::HostOptions& options) {
  using Kind = platform::HostConsole::Kind;
  if (options.check) return Kind::kHeadlessStdin;
  if (options.local == door::HostOptions::Local::kNone) return Kind::kHeadless;
  if (options.local == door::HostOptions::Local::kDefault && LinkIsTheTerminal(options.com)) {
    return Kind::kHeadless;
  }
  return Kind::kTerminal;
}

}  // namespace

int main(int argc, char** argv) {
  door::CommandLine command_line =
      door::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  platform::InstallSignalHandlers();
  platform::SetCommandLine(command_line.parameters);
  if (command_line.options.check) session::SetStartMode(session::StartMode::kCheck);

  platform::SetLinkFactory([&](int port, std::string* error) {
    return door::MakeCallerLink(command_line.options, port, session::Door32CommHandle, error);
  });

  platform::HostConsole console(ConsoleKind(command_line.options));
  const int exit_code = platform::RunProgram([&] {
    if (!command_line.error.empty()) session::StartupError(command_line.error);
    door::DoorMain();
  });
  platform::ShutDownVirtualPc();
  return exit_code;
}
