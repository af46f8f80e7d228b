// quorvel: the door. quorvel CONFIG [/L | IRQ] [--OPTION ...]
#include <cstdio>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/door_main.h"
#include "door/host_options.h"
#include "door/journal.h"
#include "door/product.h"
#include "door/setup_check.h"
#include "platform/dos/command_line.h"
#include "platform/dos/program_end.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_console.h"
#include "platform/host/signals.h"
#include "platform/host/standard_descriptors.h"
#include "platform/pc/link_factory.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "session/door_start.h"
#include "session/drop_files.h"
#include "session/outcome.h"
#include "session/read_config.h"
#include "session/startup_error.h"

namespace {

bool LocalLogon(const std::vector<std::string>& parameters) {
  return parameters.size() >= 2 && (parameters[1] == "/L" || parameters[1] == "/l");
}

// The sysop's console before any link is made: the terminal at once only
// for a local logon, which has no caller; otherwise headless until the
// caller's link is known.
platform::HostConsole::Kind FirstConsoleKind(const door::CommandLine& command_line) {
  using Kind = platform::HostConsole::Kind;
  const door::HostOptions& options = command_line.options;
  if (options.check) return Kind::kHeadlessStdin;
  if (options.local == door::HostOptions::Local::kNone) return Kind::kHeadless;
  return LocalLogon(command_line.parameters) ? Kind::kTerminal : Kind::kHeadless;
}

// How the run ended, for the journal: what the door noted, else what the
// exit code and the signals say.
session::Outcome EndOf(int exit_code) {
  if (session::NotedOutcome() != session::Outcome::kNone) return session::NotedOutcome();
  if (exit_code == platform::kBreakExitCode) return session::Outcome::kBreak;
  if (platform::EndRequested()) return session::Outcome::kSignal;
  return session::Outcome::kError;
}

// quiet: standard error is the caller's terminal, so a failure goes unsaid.
void WriteJournal(const std::string& path, const std::string& start, double seconds, int exit_code,
                  bool quiet) {
  const session::DoorSessionRecord& s = session::DoorSession;
  door::JournalEntry entry;
  entry.start = start;
  entry.seconds = static_cast<long>(seconds);
  entry.node = s.NodeNumber;
  entry.user = s.UserName;
  entry.alias = s.UserAlias;
  entry.location = s.Location;
  entry.security = s.SecurityLevel;
  entry.rate = s.BaudRate;
  entry.bbs_type = session::ConfiguredBbsType();
  entry.outcome = std::string(session::OutcomeWord(EndOf(exit_code)));
  entry.answer = session::NotedAnswer();
  if (!door::AppendToJournal(path, entry) && !quiet)
    std::fprintf(stderr, "quorvel: the journal '%s' cannot be written.\n", path.c_str());
}

// The door's run, with the console it chooses; the exit code.
int RunDoor(const door::CommandLine& command_line) {
  platform::InstallSignalHandlers();
  platform::SetCommandLine(command_line.parameters);
  session::SetNodeSettings({command_line.options.drop, command_line.options.node});
  door::SetLogName(command_line.options.log);
  if (command_line.options.check) {
    session::SetStartMode(session::StartMode::kCheck);
    door::SetCheckOptions(command_line.options);
    session::SetCheckOfTheRest(door::CheckTheRestOfTheSetup);
  }

  platform::HostConsole console(FirstConsoleKind(command_line));
  // A caller whom --com puts on the door's own terminal hears no sysop
  // message from the start: a start-up error comes before the link is made.
  bool quiet = !command_line.options.check &&
               door::CommandLineCallerIsOnTheTerminal(command_line.options) &&
               platform::ControllingTerminalIs(platform::kStandardError);
  if (quiet) console.SilenceMessages();
  bool caller_on_terminal = false;
  platform::SetLinkFactory([&](int port, std::string* error) {
    bool on_terminal = false;
    auto link = door::MakeCallerLink(command_line.options, port, session::Door32CommHandle, error,
                                     &on_terminal);
    caller_on_terminal = caller_on_terminal || on_terminal;
    return link;
  });
  // The sysop's screen and keys never go to the caller: the console stays
  // headless when the caller's link is the terminal, and then says nothing
  // on a standard error that is that terminal too.
  platform::SetPortsReadyHook([&] {
    if (command_line.options.check) return;
    if (caller_on_terminal) {
      if (platform::ControllingTerminalIs(platform::kStandardError)) {
        console.SilenceMessages();
        quiet = true;
      }
    } else if (command_line.options.local != door::HostOptions::Local::kNone) {
      console.OpenDisplay();
    }
  });

  const std::string start = platform::LocalTimestamp();
  const std::uint64_t started = platform::HostClock().MonotonicMicros();
  const int exit_code = platform::RunProgram([&] {
    if (!command_line.error.empty()) session::StartupError(command_line.error);
    door::DoorMain();
  });
  platform::ShutDownVirtualPc();
  if (!command_line.options.journal.empty() && session::DoorStarted()) {
    const double seconds =
        static_cast<double>(platform::HostClock().MonotonicMicros() - started) / 1e6;
    WriteJournal(command_line.options.journal, start, seconds, exit_code, quiet);
  }
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  platform::OccupyStandardDescriptors();
  const door::CommandLine command_line =
      door::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command_line.options.help) {
    std::fputs(door::UsageText().c_str(), stdout);
    return 0;
  }
  if (command_line.options.version) {
    std::printf("%s\n", door::kBanner);
    return 0;
  }
  const int exit_code = RunDoor(command_line);
  if (command_line.parameters.empty() && command_line.error.empty()) {
    std::fputs("Usage: quorvel CONFIG [/L | IRQ] [--OPTION ...]; 'quorvel --help' tells more.\n",
               stderr);
  }
  return exit_code;
}
