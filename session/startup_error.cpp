#include "session/startup_error.h"

#include "platform/dos/console.h"
#include "platform/dos/program_end.h"

namespace session {

void StartupError(std::string_view message) {
  platform::Console& console = platform::TheConsole();
  console.WriteString("\a\a");
  console.WriteLine(message);
  platform::EndProgram(0);
}

}  // namespace session
