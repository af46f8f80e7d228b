#include "session/drop_files.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/record_file.h"
#include "platform/dos/text_file.h"
#include "session/door_session.h"
#include "session/session_state.h"
#include "session/startup_error.h"
#include "session/upper_case.h"

namespace session {

namespace {

// How one format names its file and words its three failures.
struct DropFileNames {
  const char* test_name;     // given to FileExists
  const char* open_name;     // opened
  const char* message_name;  // in the messages
  const char* read_prefix;   // "■ ERROR reading from file: " or DOOR.SYS's own
  const char* read_suffix;   // after the path: the name, with or without "!"
};

constexpr const char* kReadingFrom = "\xFE ERROR reading from file: ";

// The messages name the file as the host path the door tried (on DOS:
// the drop path upper-cased with the file's name), so the sysop can find it.
[[noreturn]] void Fail(const std::string& prefix, const char* tried, const std::string& tail) {
  StartupError(prefix + platform::MapDosName(DoorSession.DropPath + tried) + tail);
}

[[noreturn]] void NotFound(const char* tried) {
  Fail("\xFE ERROR: ", tried, " not found!");
}
[[noreturn]] void OpenFailure(const char* tried) {
  Fail("\xFE ERROR opening file:  ", tried, "!");
}

std::int16_t Low16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The port character: the fourth character of the line, a digit's value or 0.
std::int16_t PortCharacter(const std::string& line) {
  if (line.size() < 4 || line[3] < '0' || line[3] > '9') return 0;
  return static_cast<std::int16_t>(line[3] - '0');
}

// A text drop file read line by line: text lines, number lines, skipped
// lines, with the checks made once, after the close.
class DropFile {
 public:
  // A name the board gave the file stands for the format's own, in the
  // messages too.
  explicit DropFile(const DropFileNames& names)
      : names_(names),
        test_name_(Session.DropFileName.empty() ? names.test_name : Session.DropFileName.c_str()),
        open_name_(Session.DropFileName.empty() ? names.open_name : Session.DropFileName.c_str()) {
    if (!FileExists(DoorSession.DropPath + test_name_)) NotFound(test_name_);
    if (file_.Open(DoorSession.DropPath + open_name_) != 0) OpenFailure(open_name_);
    Session.DropFileRead = platform::MapDosName(DoorSession.DropPath + open_name_);
  }

  std::string Text() { return file_.ReadLine(); }
  std::int32_t Number() { return file_.ReadNumberLine(); }
  void Skip(int lines = 1) {
    for (int i = 0; i < lines; ++i) file_.SkipLine();
  }
  platform::TextReader& reader() { return file_; }

  // Closes the file, then reports a failed read.
  void Finish() {
    const int error = file_.TakeError();
    file_.Close();
    // The suffix is the name and what follows it.
    const std::string tail =
        std::string(names_.read_suffix).substr(std::strlen(names_.message_name));
    if (error != 0) Fail(names_.read_prefix, open_name_, tail);
  }

 private:
  const DropFileNames& names_;
  const char* test_name_;
  const char* open_name_;
  platform::TextReader file_;
};

}  // namespace

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  // On DOS the test opened the file for writing too, so a file the board
  // was still writing was not yet there; on Linux a file the door may not
  // write is a permission of the board's, and reading is all the door does.
  return platform::DosFileReadable(name);
}

void TrimSpaces(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
}

void ReadDoorSys() {
  static const DropFileNames kNames{"door.sys", "door.sys", "DOOR.SYS",
                                    "\xFE ERROR: Could not read from file: ", "DOOR.SYS"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  s.ComPort = PortCharacter(file.Text());
  if (s.ComPort != 0) {
    s.BaudRate = file.Number();
  } else {
    file.Skip();
    s.BaudRate = 0;
  }
  file.Skip();
  s.NodeNumber = Low16(file.Number());
  file.Skip(5);
  s.UserName = file.Text();
  s.Location = file.Text();
  s.PhoneNumber = file.Text();
  file.Skip(2);
  s.SecurityLevel = Low16(file.Number());
  file.Skip(3);
  s.MinutesAllowed = Low16(file.Number());
  s.AnsiGraphics = file.Text() == "GR";
  file.Skip(15);
  s.UserAlias = file.Text();
  file.Skip();
  if (file.Text() == "Y") s.ErrorCorrected = true;
  file.Finish();
}

void ReadDorinfoDef() {
  static const DropFileNames kNames{"dorinfo1.def", "dorinfo1.def", "DORINFO1.DEF", kReadingFrom,
                                    "DORINFO1.DEF"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  file.Skip(3);
  s.ComPort = PortCharacter(file.Text());
  s.BaudRate = file.Number();
  file.Skip();
  const std::string first = file.Text();
  const std::string last = file.Text();
  s.UserName = platform::Cut255(first + " " + last);
  s.UserAlias = s.UserName;
  s.Location = file.Text();
  s.AnsiGraphics = file.Text() == "1";
  s.SecurityLevel = Low16(file.Number());
  s.MinutesAllowed = Low16(file.Number());
  file.Finish();
}

void ReadCallinfoBbs() {
  static const DropFileNames kNames{"callinfo.bbs", "callinfo.bbs", "CALLINFO.BBS", kReadingFrom,
                                    "CALLINFO.BBS!"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  s.UserName = file.Text();
  s.UserAlias = s.UserName;
  switch (platform::StringToInteger(file.Text())) {
    case 0:
      s.BaudRate = 2400;
      break;
    case 1:
      s.BaudRate = 300;
      break;
    case 2:
      s.BaudRate = 1200;
      break;
    case 3:
      s.BaudRate = 9600;
      break;
    case 4:
      s.BaudRate = 19200;
      break;
    case 5:
      s.BaudRate = 0;
      break;
    case 6:
      s.BaudRate = 38400;
      break;  // the code later boards added
    default:
      break;
  }
  s.Location = file.Text();
  s.SecurityLevel = Low16(file.Number());
  s.MinutesAllowed = Low16(file.Number());
  s.AnsiGraphics = file.Text() == "COLOR";
  file.Skip(10);
  s.PhoneNumber = file.Text();
  file.Skip(11);
  s.ComPort = PortCharacter(file.Text());
  file.Skip(3);
  if (file.Text() != "Normal Connection") s.ErrorCorrected = true;
  file.Skip();
  s.NodeNumber = Low16(file.Number());
  file.Finish();
}

void ReadSfdoorsDat() {
  static const DropFileNames kNames{"sfdoors.dat", "sfdoors.dat", "SFDOORS.DAT", kReadingFrom,
                                    "SFDOORS.DAT!"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  file.Skip();
  s.UserName = file.Text();
  s.UserAlias = s.UserName;
  file.Skip(2);
  s.BaudRate = file.Number();
  s.ComPort = Low16(file.Number());
  s.MinutesAllowed = Low16(file.Number());
  file.Skip(2);
  s.AnsiGraphics = file.Text() == "TRUE";
  s.SecurityLevel = Low16(file.Number());
  file.Skip(9);
  if (file.Text() == "TRUE") s.ErrorCorrected = true;
  file.Skip(2);
  s.NodeNumber = Low16(file.Number());
  file.Finish();
}

namespace {

// A number line that boards write in their own way: the text is made a
// DOS number first.
std::int32_t NumberAs(platform::TextReader& file, std::string (*to_dos_number)(std::string)) {
  const std::string text = to_dos_number(file.ReadNumberText());
  file.SkipLine();
  if (text.empty()) return 0;
  std::optional<std::int32_t> value = platform::ParseDosNumber(text);
  if (!value) file.SetReadError(platform::kInvalidNumericFormat);
  return value.value_or(0);
}

// CHAIN.TXT's seconds left come with a fraction ("3600.00"): the whole
// seconds count.
std::string WholeSeconds(std::string text) {
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos && dot > 0 &&
      text.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
    text.erase(dot);
  }
  return text;
}

// CHAIN.TXT's rate is "KB" for a caller at the board's own keyboard.
std::string KeyboardIsLocal(std::string text) {
  return text == "KB" ? "0" : text;
}

}  // namespace

void ReadChainTxt() {
  static const DropFileNames kNames{"CHAIN.TXT", "CHAIN.TXT", "CHAIN.TXT", kReadingFrom,
                                    "CHAIN.TXT!"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  file.Skip();
  s.UserAlias = file.Text();
  s.UserName = file.Text();
  file.Skip(7);
  s.SecurityLevel = Low16(file.Number());
  file.Skip(2);
  s.AnsiGraphics = file.Text() == "1";
  file.Skip();
  s.MinutesAllowed = Low16(NumberAs(file.reader(), WholeSeconds));
  s.MinutesAllowed = static_cast<std::int16_t>(s.MinutesAllowed / 60);
  file.Skip(3);
  s.BaudRate = NumberAs(file.reader(), KeyboardIsLocal);
  s.ComPort = Low16(file.Number());
  file.Finish();
}

void ReadTribbsSys() {
  static const DropFileNames kNames{"tribbs.sys", "TRIBBS.SYS", "TRIBBS.SYS", kReadingFrom,
                                    "TRIBBS.SYS!"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  file.Skip();
  s.UserName = file.Text();
  file.Skip();
  s.SecurityLevel = Low16(file.Number());
  file.Skip();
  s.AnsiGraphics = file.Text() == "Y";
  s.MinutesAllowed = Low16(file.Number());
  file.Skip(3);
  s.NodeNumber = Low16(file.Number());
  s.ComPort = Low16(file.Number());
  s.BaudRate = file.Number();
  file.Skip(2);
  if (file.Text() == "Y") s.ErrorCorrected = true;
  file.Skip(2);
  s.UserAlias = file.Text();
  file.Finish();
}

void ReadDoor32Sys() {
  static const DropFileNames kNames{"door32.sys", "door32.sys", "DOOR32.SYS", kReadingFrom,
                                    "DOOR32.SYS!"};
  DoorSessionRecord& s = DoorSession;
  DropFile file(kNames);
  const std::int32_t comm_type = file.Number();
  const std::int32_t handle = file.Number();
  const std::int32_t rate = file.Number();
  file.Skip(2);
  s.UserName = file.Text();
  s.UserAlias = file.Text();
  s.SecurityLevel = Low16(file.Number());
  s.MinutesAllowed = Low16(file.Number());
  const std::int32_t emulation = file.Number();
  if (emulation == 0) s.AnsiGraphics = false;
  if (emulation >= 1 && emulation <= 4) s.AnsiGraphics = true;
  s.NodeNumber = Low16(file.Number());
  file.Finish();
  if (comm_type == 1 || comm_type == 2) {
    s.ComPort = 1;
    s.BaudRate = rate;
    Session.Door32CommHandle = handle;
    Session.Door32HandleGiven = true;
  } else {
    s.ComPort = 0;
    s.BaudRate = 0;
  }
}

void ReadPcboardSys() {
  const std::string& path = DoorSession.DropPath;
  const char* pcboard_sys =
      Session.DropFileName.empty() ? "pcboard.sys" : Session.DropFileName.c_str();
  if (!FileExists(path + pcboard_sys)) NotFound(pcboard_sys);
  if (!FileExists(path + "USERS")) NotFound("USERS");

  std::uint8_t call[128];
  {
    platform::RecordFile file;
    if (file.Open(path + pcboard_sys, sizeof call) != 0) OpenFailure(pcboard_sys);
    Session.DropFileRead = platform::MapDosName(path + pcboard_sys);
    if (file.Read(0, call) != 0) Fail(kReadingFrom, pcboard_sys, "!");
  }
  const auto record_number = static_cast<std::int16_t>(call[23] | (call[24] << 8));
  std::uint8_t user[400];
  {
    platform::RecordFile file;
    if (file.Open(path + "users", sizeof user) != 0) OpenFailure("users");
    if (file.Read(static_cast<std::int64_t>(record_number) - 1, user) != 0)
      Fail(kReadingFrom, "users", "!");
  }

  auto field = [](const std::uint8_t* record, int offset, int width) {
    std::string text(reinterpret_cast<const char*>(record + offset),
                     static_cast<std::size_t>(width));
    TrimSpaces(text);
    return text;
  };
  DoorSessionRecord& s = DoorSession;
  s.ComPort = static_cast<std::int16_t>(call[125] - 48);
  s.ErrorCorrected = call[10] == '1';
  s.NodeNumber = call[111];
  s.BaudRate = platform::StringToInteger(field(call, 18, 5));
  s.UserName = field(call, 84, 25);
  s.UserAlias = s.UserName;
  s.Location = field(user, 25, 24);
  s.AnsiGraphics = call[11] == 'Y';
  s.SecurityLevel = user[107];
  s.MinutesAllowed = static_cast<std::int16_t>(call[109] | (call[110] << 8));
  s.PhoneNumber = field(user, 61, 13);
}

}  // namespace session
