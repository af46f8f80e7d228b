// The session record and everything start-up noted, back to their state
// at program load (for tests that run several sessions).
#pragma once

namespace session {

void ResetSession();

}  // namespace session
