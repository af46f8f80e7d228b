/*
 * Runs three resets in turn: local ANSI, door input, door output.
 */
#include "term/term_reset.h"

#include "term/door_input.h"
#include "term/door_output.h"
#include "term/local_ansi.h"

namespace term {

void ResetTerm() {
  ResetLocalAnsi();
  ResetDoorInput();
  ResetDoorOutput();
}

}  // namespace term
