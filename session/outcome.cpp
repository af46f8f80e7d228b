/*
 * Keeps the run's end, the typed answer and the start-up error in Session.noted, and turns an end
 * into its journal word. The outcome holds at the first value noted, while a later answer or error
 * replaces the earlier one.
 */
#include "session/outcome.h"

#include <utility>

#include "session/session_state.h"

namespace session {

void NoteOutcome(Outcome outcome) {
  // kNone doubles as "nothing noted yet": after kHungUp, a later kError leaves kHungUp standing.
  if (Session.noted.outcome == Outcome::kNone) Session.noted.outcome = outcome;
}

Outcome NotedOutcome() {
  return Session.noted.outcome;
}

void NoteAnswer(std::string text) {
  Session.noted.answer = std::move(text);
}

const std::string& NotedAnswer() {
  return Session.noted.answer;
}

void NoteStartupError(std::string message) {
  Session.noted.startup_error = std::move(message);
}

const std::string& NotedStartupError() {
  return Session.noted.startup_error;
}

std::string_view OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNone:
      return "";
    case Outcome::kAgreed:
      return "agreed";
    case Outcome::kRefused:
      return "refused";
    case Outcome::kHungUp:
      return "hung-up";
    case Outcome::kInactive:
      return "inactive";
    case Outcome::kTimeUp:
      return "time-up";
    case Outcome::kSysopQuit:
      return "sysop-quit";
    case Outcome::kBreak:
      return "break";
    case Outcome::kSignal:
      return "signal";
    case Outcome::kError:
      return "error";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

void ResetOutcome() {
  Session.noted = {};
}

}  // namespace session
