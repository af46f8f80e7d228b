// rodaz: the setup wizard. Takes no parameters.
#include "platform/console.h"
#include "platform/host_console.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "setup/wizard.h"

int main() {
  platform::InstallSignalHandlers();
  platform::HostConsole console(platform::HostConsole::Kind::kTerminal);
  return platform::RunProgram([] { setup::RunWizard(); });
}
