// rodaz: the setup wizard. Takes no parameters, but for --help and
// --version.
#include <csignal>
#include <cstdio>
#include <string>

#include "launch/host_console.h"
#include "launch/host_parts.h"
#include "launch/printed_text.h"
#include "platform/dos/program_end.h"
#include "platform/host/signals.h"
#include "platform/host/standard_descriptors.h"
#include "setup/wizard.h"

namespace {

constexpr const char* kUsage =
    "Usage: rodaz\n"
    "\n"
    "Asks eight questions at the terminal and writes the door's seven-line\n"
    "configuration file (or standard output, when no file name is given).\n"
    "\n"
    "  --help, -h   this text\n"
    "  --version    the name, version and licence\n"
    "\n"
    "Exit codes: 0 the file was written; 1 no terminal or a bad option; 2-5 and\n"
    "100-106 a file error, by its DOS error number (5: a folder, device, FIFO,\n"
    "read-only file or another user's link in a shared folder as the name);\n"
    "129 SIGHUP and 143 SIGTERM before the file was written; 255 Ctrl-Break.\n";

}  // namespace

int main(int argc, char** argv) {
  platform::OccupyStandardDescriptors();
  // Words are judged from left to right and the first option decides: "--help --x" prints the
  // usage, "--x --help" stops with 1. A word without a leading dash is passed over.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") return launch::PrintText(kUsage);
    if (word == "--version") return launch::PrintVersion("rodaz");
    if (word.rfind("-", 0) == 0) {
      std::fprintf(stderr, "rodaz: unknown option '%s'; 'rodaz --help' tells more.\n", argv[i]);
      return 1;
    }
  }
  // The options are dealt with before the console is made, so --help and --version work without a
  // terminal.
  launch::InstallHostParts();
  launch::HostConsole console(launch::HostConsole::Kind::kTerminal);
  if (!console.HasDisplay()) {
    std::fputs("rodaz: the wizard needs a terminal to ask its questions.\n", stderr);
    return 1;
  }
  // A termination can end the run with 0, just as a normal end does, so a 0 is looked at again
  // below: with nothing saved, SIGHUP becomes 128 + 1 = 129 and SIGTERM 128 + 15 = 143.
  const int exit_code = platform::RunProgram([] { setup::RunWizard(); });
  // SIGTERM or SIGHUP before the file was written: nothing was saved, and
  // the exit code says so as a shell's would.
  if (exit_code == 0 && !setup::WizardSaved() && platform::EndSignalled())
    return 128 + (platform::HangUpSignalled() ? SIGHUP : SIGTERM);
  return exit_code;
}
