#include "setup/wizard.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/text_file.h"
#include "setup/config.h"

namespace setup {
namespace {

constexpr int kBoxColumn = 20;
constexpr int kBoxTop = 10;
constexpr int kWhite = 15, kBlack = 0, kBlue = 1, kRed = 4;

// The maker's lines, exactly as wide as their boxes leave room for.
constexpr std::string_view kAttribution = "   by the Quorvel developers, for sysops   ";  // 43
constexpr std::string_view kThanks = " The Quorvel developers thank you kindly! ";        // 42

// Box rows in code page 437.
std::string Border(int width, char left, char right) {
  return std::string(1, left) + std::string(static_cast<std::size_t>(width - 2), '\xCD') + right;
}
std::string Top(int width) {
  return Border(width, '\xC9', '\xBB');
}
std::string Bottom(int width) {
  return Border(width, '\xC8', '\xBC');
}
std::string Row(int width, std::string_view inner) {
  std::string row = "\xBA" + std::string(inner);
  row.resize(static_cast<std::size_t>(width - 1), ' ');
  return row + "\xBA";
}

platform::Console& Screen() {
  return platform::TheConsole();
}

// A blue screen with a box at column 20 from row 10, in white on black.
void Frame(const std::vector<std::string>& rows) {
  platform::Console& console = Screen();
  console.TextBackground(kBlue);
  console.ClearWindow();
  console.TextColor(kWhite);
  console.TextBackground(kBlack);
  int row = kBoxTop;
  for (const std::string& text : rows) {
    console.GotoXY(kBoxColumn, row++);
    console.WriteString(text);
  }
}

// A question screen of the 44-column box: the rows between the borders.
void Question(const std::vector<std::string_view>& inner) {
  std::vector<std::string> rows = {Top(44)};
  for (std::string_view text : inner) rows.push_back(Row(44, text));
  rows.push_back(Bottom(44));
  Frame(rows);
}

std::string AnswerAt(int column, int row) {
  platform::Console& console = Screen();
  console.GotoXY(column, row);
  return console.ReadLine();
}

void Splash() {
  platform::Console& console = Screen();
  Frame({Top(45), Row(45, " Rodaz! V1.0 For Use With Quorvel V1.0!")});
  console.GotoXY(kBoxColumn, 12);
  console.WriteString("\xBA");
  console.TextColor(kRed);
  console.WriteString(kAttribution);
  console.TextColor(kWhite);
  console.WriteString("\xBA");
  console.GotoXY(kBoxColumn, 13);
  console.WriteString(Bottom(45));
  console.TextBackground(kBlue);
  console.GotoXY(29, 15);
  console.WriteString("Press Any Key To Continue");
  console.GotoXY(55, 15);
  console.ReadKey();
}

// Keys other than the eight of the menu are asked for again, so the file
// never gets a line 1 that the door refuses.
std::string_view AskBbsType() {
  Question({"    Please Enter Your BBS Software..", "1. TRIBBS      2. WWIV       3. PCBOARD", "",
            "4. RBBS        5. Wildcat!   6. Spitfire", "7. DOOR.SYS    8. DOOR32.SYS",
            "Please Enter Number :"});
  for (;;) {
    Screen().GotoXY(43, 16);
    const std::uint8_t key = Screen().ReadKey();
    if (key == 0) {
      Screen().ReadKey();  // an extended key is no menu choice
      continue;
    }
    for (const SetupMenuEntry& entry : kSetupMenu) {
      if (entry.key == static_cast<char>(key)) return entry.word;
    }
  }
}

// Screen 2: the file the answers go to, checked at once: a name that cannot
// be written (a folder, a folder that takes no new file) stops the wizard
// before a question more is asked. An empty name writes standard output.
std::string OpenOutput(platform::TextWriter& file) {
  Question({"What name would you like the config file", "save as?   (Example : XP.CFG)", "",
            "Please Enter The Name  :"});
  const std::string file_name = AnswerAt(46, 14);
  if (file_name.empty()) {
    file.AttachStandardOutput();
  } else if (int error = file.CreateReplacing(file_name); error != 0) {
    platform::FailUncheckedFileError(error, file_name);
  }
  return file_name;
}

// An empty answer is asked again: the Enter that follows the menu's number
// would otherwise leave the drop directory empty.
std::string DropPath() {
  std::string drop_path;
  while (drop_path.empty()) {
    Frame({Top(43), Row(43, "Please Enter Path Name To DOOR Drop File."), Row(43, "Path Name :"),
           Bottom(43)});
    drop_path = AnswerAt(33, 12);
  }
  return drop_path;
}

// Asked again until it is a number the door reads.
std::string LockedRate() {
  for (;;) {
    Question({"What is your modem's Locked Baud Rate?", "Enter 0 if your modem is not locked...",
              "Locked Baud Rate :"});
    std::string rate = AnswerAt(40, 13);
    const std::size_t first = rate.find_first_not_of(' ');
    const std::size_t last = rate.find_last_not_of(' ');
    if (first != std::string::npos &&
        platform::ParseDosNumber(std::string_view(rate).substr(first, last - first + 1)))
      return rate;
  }
}

// Screens 3 to 9, each answer a line of the file as soon as it is given.
void AskTheQuestions(platform::TextWriter& file) {
  file.WriteLine(AskBbsType());
  file.WriteLine(DropPath());
  Question({"   What is the name of your BBS System?", "", "BBS Name :"});
  file.WriteLine(AnswerAt(32, 13));
  Question({"  What is the SysOps Name? (Your Name?..)", "", "SysOp's Name :"});
  file.WriteLine(AnswerAt(36, 13));
  file.WriteLine(LockedRate());
  Question({"What is the file name of the disclaimer", "that you would like displayed?",
            "Disclaimer File  :"});
  file.WriteLine(AnswerAt(40, 13));
  Question({"What is the file name of the screen that", "will be displayed when a user disagrees?",
            "Disagree Filename :"});
  file.WriteLine(AnswerAt(41, 13));
}

// The closing screen, once the file is whole where it belongs, and where
// it went.
void Thanks(const std::string& file_name) {
  platform::Console& console = Screen();
  Question({"Thank You!  Your setup has been saved...", "with the above configuration!  Thank you",
            kThanks});
  console.NormVideo();
  console.ReadKey();
  console.ClearWindow();
  if (file_name.empty()) return;
  std::string path = platform::MapDosName(file_name);
  if (path.front() != '/') path = platform::GetCurrentDirectory() + "/" + path;
  console.WriteLine("The configuration is in " + path);
  console.WriteLine("Try it with: quorvel " + path + " --check");
}

bool saved = false;

}  // namespace

void RunWizard() {
  Splash();
  platform::TextWriter file;
  const std::string file_name = OpenOutput(file);
  AskTheQuestions(file);
  // Written and in its place before the screen says so: a hang-up or a
  // Ctrl-C at the last screen loses nothing.
  file.Close();
  saved = true;
  Thanks(file_name);
}

bool WizardSaved() {
  return saved;
}

}  // namespace setup
