// A plain-text disclaimer of a given size for the benchmarks: prose in
// lines of at most 72 characters ended by CR LF, the same bytes every run.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

inline std::string PlainText(std::size_t bytes) {
  static const char* const kWords[] = {
      "the",     "caller", "agrees", "that",   "messages", "and",     "files", "on",    "this",
      "board",   "may",    "be",     "read",   "by",       "sysop",   "at",    "any",   "time;",
      "uploads", "must",   "be",     "yours",  "to",       "share,",  "and",   "every", "call",
      "ends",    "when",   "the",    "rules,", "as",       "written", "here,", "are",   "broken."};
  constexpr std::size_t kCount = sizeof kWords / sizeof kWords[0];
  std::string text, line;
  for (std::size_t i = 0; text.size() < bytes; i = (i * 7 + 3) % kCount) {
    const std::string word = kWords[i];
    if (line.size() + 1 + word.size() > 72) {
      text += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return text.substr(0, bytes);
}

}  // namespace bench
