// How a door run ended, as the journal records it. The first end noted is
// the one that counts: what happens on the way out does not change it.
#pragma once

#include <string>
#include <string_view>

namespace session {

enum class Outcome {
  kNone,
  kAgreed,
  kRefused,
  kHungUp,
  kInactive,
  kTimeUp,
  kSysopQuit,
  kBreak,
  kSignal,
  kError,
};

void NoteOutcome(Outcome outcome);
Outcome NotedOutcome();
// The answer as the caller typed it.
void NoteAnswer(std::string answer);
const std::string& NotedAnswer();
// The message of the start-up error that ended the run, if one did.
void NoteStartupError(std::string message);
const std::string& NotedStartupError();
// The word the journal writes: "agreed", "hung-up" and so on; "" for none.
std::string_view OutcomeWord(Outcome outcome);
// Forgets the run (for tests that run several).
void ResetOutcome();

}  // namespace session
