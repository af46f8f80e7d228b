/*
 * Holds how a run ended in three variables private to the file: the outcome, the typed answer and
 * the start-up error text. The answer and the error text are replaced by each later note. Their
 * getters return references to the live strings, so ResetOutcome also empties what a caller still
 * refers to.
 */
#include "session/outcome.h"

#include <utility>

namespace session {
namespace {

Outcome noted = Outcome::kNone;
std::string answer;
std::string startup_error;

}  // namespace

void NoteOutcome(Outcome outcome) {
  // kNone doubles as the mark for "nothing noted yet": after kTimeUp, a later kHungUp is dropped.
  if (noted == Outcome::kNone) noted = outcome;
}

Outcome NotedOutcome() {
  return noted;
}

void NoteAnswer(std::string text) {
  answer = std::move(text);
}

const std::string& NotedAnswer() {
  return answer;
}

void NoteStartupError(std::string message) {
  startup_error = std::move(message);
}

const std::string& NotedStartupError() {
  return startup_error;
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
  return "";
}

void ResetOutcome() {
  noted = Outcome::kNone;
  answer.clear();
  startup_error.clear();
}

}  // namespace session
