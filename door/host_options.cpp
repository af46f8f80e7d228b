#include "door/host_options.h"

#include <cstdlib>

namespace door {
namespace {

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

bool IsValidComSpec(const std::string& spec) {
  if (spec == "stdio") return true;
  if (StartsWith(spec, "fd:")) return IsNumber(spec.substr(3), 0, 65535);
  if (StartsWith(spec, "listen:")) return IsNumber(spec.substr(7), 1, 65535);
  if (StartsWith(spec, "tty:")) return spec.size() > 4;
  if (StartsWith(spec, "tcp:")) {
    std::size_t colon = spec.rfind(':');
    return colon > 4 && IsNumber(spec.substr(colon + 1), 1, 65535);
  }
  return false;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (const std::string& word : arguments) {
    if (!StartsWith(word, "--")) {
      result.parameters.push_back(word);
      continue;
    }
    HostOptions& o = result.options;
    if (StartsWith(word, "--com=") && IsValidComSpec(word.substr(6))) {
      o.com = word.substr(6);
    } else if (word == "--telnet") {
      o.telnet = o.telnet_given = true;
    } else if (word == "--local=tty") {
      o.local = HostOptions::Local::kTty;
    } else if (word == "--local=none") {
      o.local = HostOptions::Local::kNone;
    } else if (word == "--utf8") {
      o.utf8 = true;
    } else if (word == "--check") {
      o.check = true;
    } else if (result.error.empty()) {
      result.error = "\xFE ERROR: Unknown option '" + word + "'!";
    }
  }
  return result;
}

}  // namespace door
