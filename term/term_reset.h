// Output and input back to their state at program load (for tests).
#pragma once

namespace term {

void ResetTerm();

}  // namespace term
