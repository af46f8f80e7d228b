// The door's host options: words that begin with "--", taken out of the
// command line before the door sees its parameters.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launch/link_choice.h"

namespace launch {

struct HostOptions {
  std::optional<LinkChoice> com;  // --com=LINK, none for the default wiring
  bool telnet = false;            // --telnet
  bool telnet_given = false;
  enum class Local { kDefault, kTty, kNone } local = Local::kDefault;
  bool utf8 = false;     // --utf8
  bool check = false;    // --check
  std::string drop;      // --drop=DIR, in place of the configuration's line 2
  int node = 0;          // --node=N, 0: as the drop file says
  std::string log;       // --log=PATH, empty: QUORVEL.LOG in the current folder
  std::string journal;   // --journal=PATH, empty: no journal
  bool help = false;     // --help or -h
  bool version = false;  // --version
};

struct CommandLine {
  std::vector<std::string> parameters;  // the positional parameters
  HostOptions options;
  std::string error;  // a message for a host option that makes no sense
};

// The C library's long-option parser: --opt=value and --opt value, unique
// abbreviations, "--" ends the options; every other word is a parameter.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What `quorvel --help` prints.
std::string UsageText();
// --help: the text on standard output; the exit code, 1 when it could not
// be written.
int PrintUsage();

}  // namespace launch
