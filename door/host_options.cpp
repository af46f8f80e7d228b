/*
 * Sorts the command line into options, positional parameters and at most one error, and holds the
 * help text. ParseCommandLine shows nothing itself: it reads on after a mistake, so a later --help
 * is still noticed, and leaves the first message in result.error for its caller. Numbers and link
 * forms are checked before they are stored, and the code that opens the caller's link relies on
 * that when it converts the digits. UsageText is written by hand, so a change to the options needs
 * one there too.
 */
#include "door/host_options.h"

#include <cstdlib>

namespace door {
namespace {

// Nine digits at most keep the value within a 32-bit long, so strtol cannot overflow. The digit
// test comes first because strtol would also take a sign, leading blanks or trailing text. "0080"
// passes as 80.
bool IsNumber(const std::string& text, long min, long max) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  long value = std::strtol(text.c_str(), nullptr, 10);
  return value >= min && value <= max;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

// Judges the form only: whether the descriptor is open, the device exists or the host answers
// shows when the link is tested or opened.
bool IsValidComSpec(const std::string& spec) {
  if (spec == "stdio") return true;
  if (StartsWith(spec, "fd:")) return IsNumber(spec.substr(3), 0, 65535);
  if (StartsWith(spec, "listen:")) return IsNumber(spec.substr(7), 1, 65535);
  if (StartsWith(spec, "tty:")) return spec.size() > 4;
  if (StartsWith(spec, "tcp:")) {
    // The last colon is taken, so a host may hold colons itself. In "tcp:23" it is the prefix's
    // own, at index 3, and in "tcp::23" it is at 4 with no host before it; both are refused.
    // "tcp:a:23" has it at 5 and passes.
    std::size_t colon = spec.rfind(':');
    return colon > 4 && IsNumber(spec.substr(colon + 1), 1, 65535);
  }
  return false;
}

namespace {

std::string BadValue(const std::string& option, const std::string& value, const char* takes) {
  return "\xFE ERROR: Option " + option + " takes " + takes + ", not '" + value + "'!";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  HostOptions& o = result.options;
  // Only the first mistake is kept; later ones are dropped.
  auto fail = [&](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };
  for (const std::string& word : arguments) {
    // After the first parameter, -h is no longer help: it goes on to the next test and becomes a
    // parameter itself.
    if (word == "-h" && result.parameters.empty()) {
      o.help = true;
      continue;
    }
    if (!StartsWith(word, "--")) {
      result.parameters.push_back(word);
      continue;
    }
    // Only the first equals sign splits the word, so "--drop=a=b" gives the value "a=b". Without
    // one, name is the whole word and value is empty.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    if (name == "--com") {
      // A bare --com arrives here with an empty value and is refused as a bad value, whereas a
      // bare --drop or --log ends up as an unknown option.
      if (IsValidComSpec(value)) {
        o.com = value;
      } else {
        fail(BadValue(name, value,
                      "stdio, fd:N, tcp:HOST:PORT, listen:PORT (1 to 65535) or tty:PATH"));
      }
    } else if (word == "--telnet") {
      // telnet_given goes with telnet so that the link code can tell a choice from the default.
      // "--telnet=1" does not get here, as the whole word is compared.
      o.telnet = o.telnet_given = true;
    } else if (name == "--local") {
      if (value == "tty") {
        o.local = HostOptions::Local::kTty;
      } else if (value == "none") {
        o.local = HostOptions::Local::kNone;
      } else {
        fail(BadValue(name, value, "tty or none"));
      }
    } else if (word == "--utf8") {
      o.utf8 = true;
    } else if (word == "--check") {
      o.check = true;
    } else if (name == "--drop" && equals != std::string::npos) {
      if (value.empty()) fail(BadValue(name, value, "a folder"));
      o.drop = value;
    } else if (name == "--node" && equals != std::string::npos) {
      if (IsNumber(value, 1, 65535)) {
        // IsNumber has already bounded the digits, so atoi cannot overflow.
        o.node = std::atoi(value.c_str());
      } else {
        fail(BadValue(name, value, "a node number from 1 to 65535"));
      }
    } else if (name == "--log" && equals != std::string::npos) {
      if (value.empty()) fail(BadValue(name, value, "a file"));
      o.log = value;
    } else if (name == "--journal" && equals != std::string::npos) {
      if (value.empty()) fail(BadValue(name, value, "a file"));
      o.journal = value;
    } else if (word == "--help") {
      o.help = true;
    } else if (word == "--version") {
      o.version = true;
    } else {
      fail("\xFE ERROR: Unknown option '" + word + "'!");
    }
  }
  return result;
}

std::string UsageText() {
  return R"(Usage: quorvel CONFIG [/L | IRQ] [--OPTION ...]

Shows the sysop's disclaimer to the caller, asks YES or NO!, and writes the
answer to QUORVEL.LOG.

  CONFIG            the configuration file (seven lines; rodaz writes one)
  /L                a local logon: the name is asked at the keyboard
  IRQ               the serial port's interrupt line, 0 to 15

Options:
  --com=SPEC        where the caller is: stdio, fd:N (a socket or terminal the
                    board passes), tcp:HOST:PORT, listen:PORT, tty:PATH;
                    default tty:/dev/ttyS<n-1> for COMn, or DOOR32.SYS's handle
  --telnet          the link speaks telnet (on for listen:)
  --local=tty|none  the sysop's console: the terminal, or none (messages go to
                    standard error)
  --utf8            the caller's terminal is UTF-8
  --drop=DIR        the drop-file folder, in place of the configuration's line 2
  --node=N          the node number, for drop files that carry none
  --log=PATH        where the answer log goes (default QUORVEL.LOG here)
  --journal=PATH    a CSV line for every run: when, who, and how it ended
  --check           read the configuration and drop file, print what the door
                    made of them, and end
  --help, -h        this text
  --version         the name and version

Exit codes:
  0    the door ran (an answer, F9, a hang-up, a watchdog)
  1    the door could not start (an option, the configuration, the drop file,
       the IRQ, the caller's link)
  2-5, 100-106  a file error, by its DOS error number
  255  the sysop's Ctrl-Break

The sysop guide, docs/sysop-guide.md (installed in share/doc/quorvel), has
launch recipes for each board.
)";
}

}  // namespace door
