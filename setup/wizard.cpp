#include "setup/wizard.h"

#include "platform/console.h"

namespace setup {

void RunWizard() {
  platform::Console& console = platform::TheConsole();
  console.WriteLine("Rodaz! V1.0 For Use With Quorvel V1.0!");
  console.WriteString("Press Any Key To Continue");
  console.ReadKey();
}

}  // namespace setup
