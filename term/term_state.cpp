/*
 * Defines the shared record; a reset makes SavedCursorShape -1 again.
 */
#include "term/term_state.h"

namespace term {

TermState Term;

void ResetTerm() {
  Term = {};
}

}  // namespace term
