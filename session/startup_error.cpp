/*
 * Records the failure before showing it, because EndProgram does not come back and nothing could
 * be noted after it.
 */
#include "session/startup_error.h"

#include <string>

#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "session/outcome.h"

namespace session {

void StartupError(std::string_view message) {
  platform::Console& console = platform::TheConsole();
  NoteOutcome(Outcome::kError);
  NoteStartupError(std::string(message));
  console.WriteMessage("\a\a" + std::string(message));
  platform::EndProgram(kStartupErrorExitCode);
}

}  // namespace session
