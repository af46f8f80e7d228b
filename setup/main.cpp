// rodaz: the setup wizard. Takes no parameters.
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/host/host_console.h"
#include "platform/host/signals.h"
#include "platform/host/standard_descriptors.h"
#include "setup/wizard.h"

int main() {
  platform::OccupyStandardDescriptors();
  platform::InstallSignalHandlers();
  // The wizard gets no console argument and draws through TheConsole(), so this object has to
  // exist before RunWizard starts and outlive it.
  platform::HostConsole console(platform::HostConsole::Kind::kTerminal);
  return platform::RunProgram([] { setup::RunWizard(); });
}
