// quorvel: the door. quorvel CONFIG [/L | IRQ] [--OPTION ...]
#include <cstdio>
#include <string>
#include <vector>

#include "door/door_main.h"
#include "door/product.h"
#include "launch/caller_link.h"
#include "launch/host_console.h"
#include "launch/host_options.h"
#include "launch/host_parts.h"
#include "launch/journal.h"
#include "launch/printed_text.h"
#include "launch/setup_check.h"
#include "platform/dos/break_check.h"
#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/host/host_clock.h"
#include "platform/host/signals.h"
#include "platform/host/standard_descriptors.h"
#include "platform/host/sysop_display.h"
#include "platform/host/terminal_identity.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "session/drop_files.h"
#include "session/read_config.h"
#include "session/session_state.h"
#include "session/startup_error.h"

namespace {

using launch::HostConsole;
using launch::HostOptions;

bool LocalLogon(const std::vector<std::string>& parameters) {
  return parameters.size() >= 2 && (parameters[1] == "/L" || parameters[1] == "/l");
}

// The sysop's console before any link is made: the terminal at once only
// for a local logon, which has no caller; otherwise headless until the
// caller's link is known.
HostConsole::Kind FirstConsoleKind(const launch::CommandLine& command_line) {
  using Kind = HostConsole::Kind;
  const HostOptions& options = command_line.options;
  if (options.check) return Kind::kHeadlessStdin;
  if (options.local == HostOptions::Local::kNone) return Kind::kHeadless;
  return LocalLogon(command_line.parameters) ? Kind::kTerminal : Kind::kHeadless;
}

// The machine's COM port wired to the caller's host link from --com, and
// then the sysop's console chosen: the sysop's screen and keys never go to
// the caller, so the console stays headless when the caller's link is the
// terminal, and then says nothing on a standard error that is that
// terminal too.
class HostPortWiring : public door::PortWiring {
 public:
  HostPortWiring(const HostOptions& options, HostConsole& console, bool& quiet)
      : options_(options), console_(console), quiet_(quiet) {}

  bool Connect(const door::PortRequest& request, std::string* error) override {
    launch::LinkPlace place;
    auto link = launch::MakeCallerLink(options_, request, error, &place);
    if (place.on_standard_error) {  // inetd style: what the door would say, a stranger would read
      console_.SilenceMessages();
      quiet_ = true;
    }
    if (!link) return false;
    caller_on_terminal_ = caller_on_terminal_ || place.on_terminal;
    platform::ConnectComPort(request.port, request.irq, std::move(link));
    return true;
  }

  void Ready() override {
    if (caller_on_terminal_) {
      if (platform::ControllingTerminalIs(platform::kStandardError)) {
        console_.SilenceMessages();
        quiet_ = true;
      }
    } else if (options_.local != HostOptions::Local::kNone) {
      console_.OpenDisplay();
    }
  }

 private:
  const HostOptions& options_;
  HostConsole& console_;
  bool& quiet_;
  bool caller_on_terminal_ = false;
};

// How the run ended, for the journal: what the door noted, else what the
// exit code and the signals say. A SIGHUP is the caller's hang-up, from
// whoever sent it.
session::Outcome EndOf(const door::DoorResult& result) {
  if (result.outcome != session::Outcome::kNone) return result.outcome;
  if (result.exit_code == platform::kBreakExitCode) return session::Outcome::kBreak;
  if (platform::HangUpSignalled()) return session::Outcome::kHungUp;
  if (platform::EndSignalled()) return session::Outcome::kSignal;
  return session::Outcome::kError;
}

// quiet: standard error is the caller's terminal, so a failure goes unsaid.
void WriteJournal(const std::string& path, const std::string& start, double seconds,
                  const door::DoorResult& result, bool quiet) {
  const session::DoorSessionRecord& s = result.caller;
  launch::JournalEntry entry;
  entry.start = start;
  entry.seconds = static_cast<long>(seconds);
  entry.node = s.NodeNumber;
  entry.user = s.UserName;
  entry.alias = s.UserAlias;
  entry.location = s.Location;
  entry.security = s.SecurityLevel;
  entry.rate = s.BaudRate;
  entry.bbs_type = result.bbs_type;
  entry.outcome = std::string(session::OutcomeWord(EndOf(result)));
  entry.answer = result.answer;
  entry.message = result.startup_error.empty() ? result.runtime_error : result.startup_error;
  const auto say_wait = [&] {
    if (!quiet)
      std::fprintf(stderr, "quorvel: waiting for another program to unlock the journal '%s'...\n",
                   path.c_str());
  };
  if (!launch::AppendToJournal(path, entry, say_wait) && !quiet)
    std::fprintf(stderr, "quorvel: the journal '%s' cannot be written.\n", path.c_str());
}

// The door's run, with the console it chooses; the exit code.
int RunDoor(const launch::CommandLine& command_line) {
  const HostOptions& options = command_line.options;
  launch::InstallHostParts();
  platform::SetCommandLine(command_line.parameters);

  // The sysop's display is loaded and checked before the console and the
  // caller's link: nothing wrong with it can end a call, and it is said.
  const bool display_wanted = options.local != HostOptions::Local::kNone &&
                              !launch::CommandLineCallerIsOnTheTerminal(options);
  const std::string display_problem = display_wanted ? platform::PrepareSysopDisplay() : "";
  HostConsole console(FirstConsoleKind(command_line));
  // A caller whom --com puts on the door's own terminal, or on its standard
  // error (inetd), hears no sysop message from the start: a start-up error
  // comes before the link is made.
  bool quiet = !options.check && ((launch::CommandLineCallerIsOnTheTerminal(options) &&
                                   platform::ControllingTerminalIs(platform::kStandardError)) ||
                                  launch::CommandLineCallerIsOnStandardError(options));
  if (quiet) console.SilenceMessages();
  const std::string start = platform::LocalTimestamp();
  if (const std::string conflict = launch::JournalConflict(options); !conflict.empty())
    return platform::RunProgram([&] { session::StartupError(conflict); });
  if (!command_line.error.empty()) {
    // An option error leaves its row too, in a journal that was named.
    door::DoorResult result;
    result.startup_error = command_line.error;
    result.exit_code = platform::RunProgram([&] { session::StartupError(result.startup_error); });
    if (!quiet) std::fputs("Try 'quorvel --help' for more information.\n", stderr);
    if (!options.journal.empty() && !options.check)
      WriteJournal(options.journal, start, 0, result, quiet);
    return result.exit_code;
  }

  if (!display_problem.empty() && !options.check)  // --check lists it with the rest
    platform::TheConsole().WriteMessage("\xFE ERROR: " + display_problem);

  HostPortWiring wiring(options, console, quiet);
  door::DoorOptions door_options;
  door_options.start.node = {options.drop, options.node};
  door_options.start.ports = &wiring;
  door_options.log_name = options.log;
  if (options.check) {
    door_options.start.check = [&options](const door::PortRequest& request) {
      return launch::CheckTheSetup(options, request);
    };
  }

  const std::uint64_t started = platform::HostClock().MonotonicMicros();
  const door::DoorResult result = door::RunDoor(door_options);
  platform::ShutDownVirtualPc();
  if (options.check && !result.startup_error.empty())
    return launch::CheckAfterAFailedStart(options);
  if (!options.journal.empty() && !options.check &&
      (result.started || !result.startup_error.empty() || platform::EndSignalled())) {
    const double seconds =
        static_cast<double>(platform::HostClock().MonotonicMicros() - started) / 1e6;
    WriteJournal(options.journal, start, seconds, result, quiet);
  }
  return result.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  // A signal from here on ends the door through its own way out, with its
  // journal row; one before this point has the system's default effect.
  platform::InstallSignalHandlers();
  platform::OccupyStandardDescriptors();
  const launch::CommandLine command_line =
      launch::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command_line.options.help) return launch::PrintUsage();
  if (command_line.options.version) return launch::PrintVersion("quorvel");
  const int exit_code = RunDoor(command_line);
  if (command_line.parameters.empty() && command_line.error.empty()) {
    std::fputs("Usage: quorvel CONFIG [/L | IRQ] [--OPTION ...]; 'quorvel --help' tells more.\n",
               stderr);
  }
  return exit_code;
}
