#include "launch/host_options.h"

#include <getopt.h>  // the C library's long-option parser

#include <cstdio>
#include <functional>

#include "launch/decimal_option.h"
#include "launch/printed_text.h"

namespace launch {
namespace {

// The paths go through the door's DOS file layer, whose names are strings
// of at most 255 characters: a longer one is refused, not cut.
constexpr std::size_t kLongestPath = 255;

std::string BadValue(const std::string& option, const std::string& value, const char* takes) {
  return "\xFE ERROR: Option " + option + " takes " + takes + ", not '" + value + "'!";
}

// The codes start above the char values, so ParseCommandLine can tell them from the parser's own
// 1, '?' and ':', from 'h', and from a short option's letter in optopt.
enum OptionCode {
  kCom = 256,
  kTelnet,
  kLocal,
  kUtf8,
  kCheck,
  kDrop,
  kNode,
  kLog,
  kJournal,
  kHelp,
  kVersion
};

constexpr option kLongOptions[] = {
    {"com", required_argument, nullptr, kCom},         {"telnet", no_argument, nullptr, kTelnet},
    {"local", required_argument, nullptr, kLocal},     {"utf8", no_argument, nullptr, kUtf8},
    {"check", no_argument, nullptr, kCheck},           {"drop", required_argument, nullptr, kDrop},
    {"node", required_argument, nullptr, kNode},       {"log", required_argument, nullptr, kLog},
    {"journal", required_argument, nullptr, kJournal}, {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},       {nullptr, 0, nullptr, 0},
};

// The option's full name, as the message names it.
std::string OptionName(int code) {
  for (const option& o : kLongOptions) {
    if (o.val == code) return std::string("--") + o.name;
  }
  return "";
}

// What a word that getopt refused is: an option that is not there, one
// that abbreviates several, one without its value, or one given a value
// it takes none of.
std::string RefusedOption(const std::string& word) {
  // Only the part before '=' is compared, as a prefix: "--lo=x" gives "lo", which fits local and
  // log and is ambiguous; "--he=x" gives "he", which fits help alone and ends at "takes no value".
  const std::size_t equals = word.find('=');
  const std::string name =
      word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  int matches = 0;
  const option* match = nullptr;
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && std::string(o.name).rfind(name, 0) == 0 && !name.empty()) {
      ++matches;
      match = &o;
    }
  }
  if (word.rfind("--", 0) != 0 || matches == 0) return "\xFE ERROR: Unknown option '" + word + "'!";
  if (matches > 1) return "\xFE ERROR: Option '" + word + "' is ambiguous!";
  if (match->has_arg == required_argument)
    return "\xFE ERROR: Option --" + std::string(match->name) + " takes a value!";
  return "\xFE ERROR: Option --" + std::string(match->name) + " takes no value!";
}

void TakeValue(int code, const std::string& value, HostOptions& o,
               const std::function<void(std::string)>& fail) {
  const std::string name = OptionName(code);
  switch (code) {
    case kCom:
      if (std::optional<LinkChoice> link = ParseLink(value)) {
        o.com = std::move(*link);
      } else {
        fail(BadValue(name, value,
                      "stdio, fd:N, tcp:HOST:PORT, listen:PORT (1 to 65535) or tty:PATH"));
      }
      break;
    case kLocal:
      if (value == "tty") {
        o.local = HostOptions::Local::kTty;
      } else if (value == "none") {
        o.local = HostOptions::Local::kNone;
      } else {
        fail(BadValue(name, value, "tty or none"));
      }
      break;
    case kDrop:
      if (value.empty() || value.size() > kLongestPath)
        fail(BadValue(name, value, "a folder or a drop file (at most 255 bytes)"));
      o.drop = value;
      break;
    case kNode:
      if (const std::optional<int> node = DecimalOption(value, 1, 65535)) {
        o.node = *node;
      } else {
        fail(BadValue(name, value, "a node number from 1 to 65535"));
      }
      break;
    case kLog:
      if (value.empty() || value.size() > kLongestPath)
        fail(BadValue(name, value, "a file (at most 255 bytes)"));
      o.log = value;
      break;
    case kJournal:
      if (value.empty() || value.size() > kLongestPath)
        fail(BadValue(name, value, "a file (at most 255 bytes)"));
      o.journal = value;
      break;
  }
}

// A word that getopt must not read as short options: a negative IRQ
// number ("-1") is a parameter, refused later with the IRQ message.
constexpr char kParameterMark = '\x1F';

}  // namespace

namespace {

// The words as getopt is to read them, a negative number marked.
std::vector<std::string> MarkedWords(const std::vector<std::string>& arguments) {
  // The parser skips the first word as the program's name, so one is put in front of the
  // arguments.
  std::vector<std::string> words{"quorvel"};
  for (const std::string& word : arguments) {
    // "-1" gets the mark in front and no longer begins with a dash, so the parser hands it back as
    // a plain word; "-h" has no digit and stays an option. Parameter takes the mark off again.
    const bool negative_number =
        word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
    words.push_back(negative_number ? kParameterMark + word : word);
  }
  return words;
}

std::string Parameter(const char* word) {
  std::string text = word;
  if (!text.empty() && text[0] == kParameterMark) text.erase(0, 1);
  return text;
}

// The options that take no value; false for any other code.
bool TakeFlag(int code, HostOptions& o) {
  switch (code) {
    case 'h':
    case kHelp:
      o.help = true;
      return true;
    case kVersion:
      o.version = true;
      return true;
    case kTelnet:
      o.telnet = o.telnet_given = true;
      return true;
    case kUtf8:
      o.utf8 = true;
      return true;
    case kCheck:
      o.check = true;
      return true;
    default:
      return false;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  auto fail = [&](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };
  std::vector<std::string> words = MarkedWords(arguments);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // "-": parameters come back in order, wherever they stand; ":": a missing
  // value is told apart. The C library's parser keeps its place in globals.
  optind = 0;
  opterr = 0;
  const int argc = static_cast<int>(argv.size() - 1);
  for (int code; (code = getopt_long(argc, argv.data(), "-:h", kLongOptions, nullptr)) != -1;) {
    if (code == 1) {
      result.parameters.push_back(Parameter(optarg));
    } else if (code == '?' || code == ':') {
      const char* word = argv[optind - 1];
      fail(optopt != 0 && optopt < 256 && word[1] != '-'
               ? "\xFE ERROR: Unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'!"
               : RefusedOption(word));
    } else if (!TakeFlag(code, result.options)) {
      // A value given as the next word is taken as it stands, a leading
      // "-1" too (the mark is getopt's, not the sysop's).
      TakeValue(code, optarg != nullptr ? Parameter(optarg) : "", result.options, fail);
    }
  }
  for (int i = optind; i < argc; ++i)
    result.parameters.push_back(Parameter(argv[i]));  // after "--"
  return result;
}

std::string UsageText() {
  // Nothing ties this text to kLongOptions or to the values TakeValue accepts: a new option has to
  // be added in each place.
  return R"(Usage: quorvel CONFIG [/L | IRQ] [--OPTION ...]

Shows the sysop's disclaimer to the caller, asks YES or NO!, and writes the
answer to QUORVEL.LOG.

  CONFIG            the configuration file (seven lines; rodaz writes one)
  /L                a local logon: the name is asked at the keyboard
  IRQ               the serial port's interrupt line, 0 to 15

Options:
  --com=LINK        where the caller is: stdio, fd:N (a socket or terminal the
                    board passes), tcp:HOST:PORT, listen:PORT, tty:PATH;
                    default tty:/dev/ttyS<n-1> for COMn, or DOOR32.SYS's handle
  --telnet          the link speaks telnet (on for listen:)
  --local=tty|none  the sysop's console: the terminal, or none (messages go to
                    standard error)
  --utf8            the caller's terminal is UTF-8
  --drop=DIR|FILE   the drop-file folder, in place of the configuration's line
                    2, or the drop file itself under the board's name for it
  --node=N          the node number, for drop files that carry none
  --log=PATH        where the answer log goes (default QUORVEL.LOG here)
  --journal=PATH    a CSV line for every run: when, who, and how it ended
  --check           read the configuration and drop file, print what the door
                    made of them, and end
  --help, -h        this text
  --version         the name, version and licence

Exit codes:
  0    the door ran (an answer, F9, a hang-up, a watchdog)
  1    the door could not start (an option, the configuration, the drop file,
       the IRQ, the caller's link)
  2-5, 33, 100-106  a file error, by its DOS error number (33: the log
       stayed locked by another program for ten seconds)
  255  the sysop's Ctrl-Break

The sysop guide, docs/sysop-guide.md (installed in share/doc/quorvel), has
launch recipes for each board.
)";
}

int PrintUsage() {
  return PrintText(UsageText());
}

}  // namespace launch
