// The setup wizard run by a sysop in a terminal, screen by screen, and the
// file it writes read back by the door.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "e2e/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PtyTerminal;
using testing_support::TempDir;

std::string Rows(PtyTerminal& t, int from, int to) {
  std::string text;
  for (int row = from; row <= to; ++row) text += t.Row(row) + "\n";
  return text;
}

const std::string kBox44Top = "                   ╔══════════════════════════════════════════╗\n";
const std::string kBox44Bottom =
    "                   ╚══════════════════════════════════════════╝\n";
std::string Box44(const std::vector<std::string>& rows) {
  std::string text = kBox44Top;
  for (const std::string& r : rows) text += "                   ║" + r + "║\n";
  return text + kBox44Bottom;
}

// Starts the wizard, passes the splash and answers the file name; true at
// the BBS-type menu (or at a run-time error the name caused).
bool StartToTheMenu(PtyTerminal& terminal, const std::string& cwd,
                    const std::vector<std::string>& argv, const std::string& name) {
  terminal.Start(argv, cwd);
  if (!terminal.WaitForText("Press Any Key")) return false;
  terminal.Send(" ");
  if (!terminal.WaitForText("Please Enter The Name")) return false;
  terminal.Send(name + "\r");
  return terminal.WaitUntil([&] {
    return terminal.ScreenText().find("Please Enter Number") != std::string::npos ||
           terminal.ScreenText().find("Runtime error") != std::string::npos;
  });
}

// Runs the wizard with these keys after the splash; returns its exit code.
int RunWith(PtyTerminal& terminal, const std::string& cwd, const std::vector<std::string>& argv,
            const std::string& name, const std::string& type_key,
            const std::vector<std::string>& answers) {
  if (!StartToTheMenu(terminal, cwd, argv, name)) return -2;
  terminal.Send(type_key);
  for (const std::string& a : answers) terminal.Send(a + "\r");
  terminal.Send(" ");
  return terminal.WaitExit();
}

class RodazE2E : public ::testing::Test {
 protected:
  // Waits for a screen whose box row 11 holds this text.
  bool At(const std::string& text) {
    return terminal_.WaitUntil([&] { return terminal_.Row(11).find(text) != std::string::npos; });
  }
  void Answer(const std::string& text) { terminal_.Send(text + "\r"); }
  // The rows from..to once they show this (the screen arrives in pieces).
  std::string Settled(int from, int to, const std::string& expected) {
    terminal_.WaitUntil([&] { return Rows(terminal_, from, to) == expected; });
    return Rows(terminal_, from, to);
  }
  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_F(RodazE2E, AWholeRunScreenByScreen) {
  dir_.Write("door.cfg", "an old file that is replaced");
  terminal_.Start({RODAZ_BINARY}, dir_.path());
  ASSERT_TRUE(At("Rodaz! V1.0 For Use With Quorvel V1.0!"));
  {
    const std::string expected =
        "                   ╔═══════════════════════════════════════════╗\n"
        "                   ║ Rodaz! V1.0 For Use With Quorvel V1.0!    ║\n"
        "                   ║   by the Quorvel developers, for sysops   ║\n"
        "                   ╚═══════════════════════════════════════════╝\n"
        "\n"
        "                            Press Any Key To Continue\n";
    EXPECT_EQ(Settled(10, 15, expected), expected);
  }
  terminal_.Send(" ");
  ASSERT_TRUE(At("What name would you like the config file"));
  {
    const std::string expected = Box44({"What name would you like the config file  ",
                                        "save as?   (Example : XP.CFG)             ",
                                        "                                          ",
                                        "Please Enter The Name  :                  "});
    EXPECT_EQ(Settled(10, 15, expected), expected);
  }
  Answer("DOOR.CFG");
  ASSERT_TRUE(At("Please Enter Your BBS Software.."));
  {
    const std::string expected = Box44(
        {"    Please Enter Your BBS Software..      ", "1. TRIBBS      2. WWIV       3. PCBOARD   ",
         "                                          ", "4. RBBS        5. Wildcat!   6. Spitfire  ",
         "7. DOOR.SYS    8. DOOR32.SYS              ",
         "Please Enter Number :                     "});
    EXPECT_EQ(Settled(10, 17, expected), expected);
  }
  terminal_.Send("x9");  // not on the menu: asked again
  terminal_.Send("5");
  ASSERT_TRUE(At("Please Enter Path Name To DOOR Drop File."));
  {
    const std::string expected =
        "                   ╔═════════════════════════════════════════╗\n"
        "                   ║Please Enter Path Name To DOOR Drop File.║\n"
        "                   ║Path Name :                              ║\n"
        "                   ╚═════════════════════════════════════════╝\n";
    EXPECT_EQ(Settled(10, 13, expected), expected);
  }
  terminal_.Send("C:\\WC\\NODE1");  // echoed where it is typed, before Enter
  EXPECT_TRUE(terminal_.WaitUntil([&] {
    return terminal_.Row(12) == "                   ║Path Name : C:\\WC\\NODE1                  ║";
  })) << terminal_.Row(12);
  terminal_.Send("\r");
  ASSERT_TRUE(At("What is the name of your BBS System?"));
  Answer("The Wizard BBS");
  ASSERT_TRUE(At("What is the SysOps Name? (Your Name?..)"));
  Answer("Merlin");
  ASSERT_TRUE(At("What is your modem's Locked Baud Rate?"));
  EXPECT_TRUE(terminal_.WaitUntil([&] {
    return terminal_.Row(12) == "                   ║Enter 0 if your modem is not locked...    ║";
  }));
  // Asked again until it is a number the door reads.
  Answer("");
  ASSERT_TRUE(At("What is your modem's Locked Baud Rate?"));
  Answer("abc");
  ASSERT_TRUE(At("What is your modem's Locked Baud Rate?"));
  Answer("$4B00");
  ASSERT_TRUE(At("What is the file name of the disclaimer"));
  Answer("RULES.ANS");
  ASSERT_TRUE(At("What is the file name of the screen that"));
  Answer("BYE.ANS");
  ASSERT_TRUE(At("Thank You!  Your setup has been saved..."));
  EXPECT_TRUE(terminal_.WaitUntil([&] {
    return terminal_.Row(13) == "                   ║ The Quorvel developers thank you kindly! ║";
  }));
  // Saved when the screen says so, not a key later.
  const std::string written =
      "WC\r\nC:\\WC\\NODE1\r\nThe Wizard BBS\r\nMerlin\r\n$4B00\r\nRULES.ANS\r\nBYE.ANS\r\n";
  EXPECT_EQ(dir_.Read("door.cfg"), written);
  terminal_.Send(" ");
  EXPECT_EQ(terminal_.WaitExit(), 0);
  EXPECT_EQ(dir_.Read("door.cfg"), written);
  // Where the file went, and what to try next.
  EXPECT_NE(terminal_.ScreenText().find("The configuration is in " + dir_.path() + "/door.cfg"),
            std::string::npos)
      << terminal_.ScreenText();
  EXPECT_NE(
      terminal_.ScreenText().find("Try it with: quorvel " + dir_.path() + "/door.cfg --check"),
      std::string::npos);
}

// A wizard stopped at any screen (SIGTERM, a hang-up, Ctrl-C) leaves the old
// configuration as it was and no file of its own; stopped at the closing
// screen, it has already saved the new one.
TEST_F(RodazE2E, AnInterruptedRunLeavesTheOldFileOrTheNewOneWhole) {
  const char* const answers[] = {"PATH\r", "BBS\r", "SYSOP\r", "0\r", "A.ANS\r", "B.ANS\r"};
  const std::string new_file = "RBBS\r\nPATH\r\nBBS\r\nSYSOP\r\n0\r\nA.ANS\r\nB.ANS\r\n";
  const char* const screens[] = {"Path Name",        "BBS Name",        "SysOp's Name",
                                 "Locked Baud Rate", "Disclaimer File", "Disagree Filename",
                                 "has been saved"};
  for (int answered = 0; answered <= 6; ++answered) {
    for (int signal_number : {SIGTERM, SIGHUP, 0}) {  // 0: Ctrl-C at the terminal
      SCOPED_TRACE(std::string(screens[answered]) + ", signal " + std::to_string(signal_number));
      dir_.Write("door.cfg", "an old file that is kept");
      PtyTerminal terminal;
      ASSERT_TRUE(StartToTheMenu(terminal, dir_.path(), {RODAZ_BINARY}, "door.cfg"));
      terminal.Send("4");
      for (int i = 0; i < answered; ++i) {
        ASSERT_TRUE(terminal.WaitForText(screens[i]));
        terminal.Send(answers[i]);
      }
      ASSERT_TRUE(terminal.WaitForText(screens[answered]));
      if (signal_number != 0) {
        terminal.Signal(signal_number);
      } else {
        terminal.Send("\x03");
      }
      // Ctrl-C is Ctrl-Break; a signal before the file is saved says so.
      const int exit_code = signal_number == 0 ? 255 : answered == 6 ? 0 : 128 + signal_number;
      EXPECT_EQ(terminal.WaitExit(), exit_code);
      EXPECT_EQ(dir_.Read("door.cfg"), answered == 6 ? new_file : "an old file that is kept");
      std::size_t files = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        ++files;
      EXPECT_EQ(files, 1u);
    }
  }
}

// A folder as the name stops the wizard before its first question, with
// the error number; a link as the name keeps the link, and the file it
// names gets the new setup.
TEST_F(RodazE2E, AFolderIsRefusedAtOnceAndALinkIsKept) {
  std::filesystem::create_directory(dir_.Path("folder.cfg"));
  {
    PtyTerminal terminal;
    ASSERT_TRUE(StartToTheMenu(terminal, dir_.path(), {RODAZ_BINARY}, "folder.cfg"));
    EXPECT_EQ(terminal.WaitExit(), 5);
    EXPECT_NE(terminal.ScreenText().find("Runtime error 5"), std::string::npos);
    EXPECT_EQ(terminal.ScreenText().find("Please Enter Number"), std::string::npos);
  }
  dir_.Write("configs/real.cfg", "the old setup");
  std::filesystem::create_symlink("configs/real.cfg", dir_.Path("door.cfg"));
  PtyTerminal terminal;
  ASSERT_EQ(RunWith(terminal, dir_.path(), {RODAZ_BINARY}, "door.cfg", "7",
                    {"p", "b", "s", "0", "d", "n"}),
            0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path("door.cfg")));
  EXPECT_EQ(dir_.Read("configs/real.cfg"), "GAP\r\np\r\nb\r\ns\r\n0\r\nd\r\nn\r\n");
}

// Only a regular file that the sysop may write is replaced: anything else
// named as the output, directly or through a link, stops the wizard with
// error 5 and stays as it was. A link that another user left in a shared
// sticky folder is not followed, as the kernel would not follow it either.
TEST_F(RodazE2E, OnlyAWritableRegularFileIsReplaced) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    bool needs_root;
    std::function<void()> plant;  // makes dir_/out.cfg
    std::function<bool()> kept;   // true when what was there is unchanged
  };
  const std::string out = dir_.Path("out.cfg");
  const auto is_fifo = [this] { return std::filesystem::is_fifo(dir_.Path("fifo")); };
  const Case cases[] = {
      {"a FIFO", false, [&] { mkfifo(out.c_str(), 0644); },
       [&] { return std::filesystem::is_fifo(out); }},
      {"a link to a FIFO", false,
       [&] {
         mkfifo(dir_.Path("fifo").c_str(), 0644);
         symlink("fifo", out.c_str());
       },
       is_fifo},
      {"a socket", false,
       [&] {
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", out.c_str());
         bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         close(s);
       },
       [&] { return std::filesystem::is_socket(out); }},
      {"a device", true, [&] { mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
       [&] { return std::filesystem::is_character_file(out); }},
      {"a read-only file", false,
       [&] {
         dir_.Write("out.cfg", "kept");
         chmod(out.c_str(), 0444);
       },
       [&] { return dir_.Read("out.cfg") == "kept"; }},
      {"another user's link in a shared folder", true,
       [&] {
         std::filesystem::create_directory(dir_.Path("shared"));
         chmod(dir_.Path("shared").c_str(), 01777);
         dir_.Write("precious", "kept");
         const std::string link = dir_.Path("shared/out.cfg");
         symlink(dir_.Path("precious").c_str(), link.c_str());
         lchown(link.c_str(), 65534, 65534);
         symlink("shared/out.cfg", out.c_str());
       },
       [&] { return dir_.Read("precious") == "kept"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove_all(entry.path());
    c.plant();
    PtyTerminal terminal;
    ASSERT_TRUE(StartToTheMenu(terminal, dir_.path(), {RODAZ_BINARY}, "out.cfg"));
    EXPECT_EQ(terminal.WaitExit(), 5);
    EXPECT_NE(terminal.ScreenText().find("Runtime error 5"), std::string::npos);
    EXPECT_TRUE(c.kept());
  }
}

// A replaced file keeps its mode, and its owner where the runner may set
// it; a link in a shared folder that the runner owns is followed.
TEST_F(RodazE2E, AReplacedFileKeepsItsModeAndOwner) {
  const bool root = geteuid() == 0;
  std::filesystem::create_directory(dir_.Path("shared"));
  chmod(dir_.Path("shared").c_str(), 01777);
  dir_.Write("real.cfg", "the old setup");
  chmod(dir_.Path("real.cfg").c_str(), 0640);
  if (root) chown(dir_.Path("real.cfg").c_str(), 65534, 65534);
  symlink(dir_.Path("real.cfg").c_str(), dir_.Path("shared/door.cfg").c_str());
  PtyTerminal terminal;
  ASSERT_EQ(RunWith(terminal, dir_.path(), {RODAZ_BINARY}, "shared/door.cfg", "7",
                    {"p", "b", "s", "0", "d", "n"}),
            0);
  EXPECT_EQ(dir_.Read("real.cfg"), "GAP\r\np\r\nb\r\ns\r\n0\r\nd\r\nn\r\n");
  struct stat info {};
  ASSERT_EQ(stat(dir_.Path("real.cfg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

TEST(RodazKeysE2E, EachMenuKeyWritesItsWord) {
  const char* words[] = {"TRIBBS", "WWIV", "PCB", "RBBS", "WC", "SF", "GAP", "DOOR32"};
  for (int key = 1; key <= 8; ++key) {
    TempDir dir;
    PtyTerminal terminal;
    ASSERT_EQ(RunWith(terminal, dir.path(), {RODAZ_BINARY}, "x.cfg", std::to_string(key),
                      {"p", "b", "s", "0", "d", "n"}),
              0);
    EXPECT_EQ(dir.Read("x.cfg"),
              std::string(words[key - 1]) + "\r\np\r\nb\r\ns\r\n0\r\nd\r\nn\r\n");
  }
}

// "8" then Enter, as the prompt invites: the Enter does not answer the next
// question with an empty drop directory.
TEST(RodazKeysE2E, ANumberAndEnterLeaveNoEmptyDropDirectory) {
  TempDir dir;
  PtyTerminal terminal;
  ASSERT_EQ(RunWith(terminal, dir.path(), {RODAZ_BINARY}, "x.cfg", "8\r",
                    {"/bbs/node1", "b", "s", "0", "d", "n"}),
            0);
  EXPECT_EQ(dir.Read("x.cfg"), "DOOR32\r\n/bbs/node1\r\nb\r\ns\r\n0\r\nd\r\nn\r\n");
}

TEST(RodazKeysE2E, AnEmptyNameWritesToStandardOutput) {
  TempDir dir;
  PtyTerminal terminal;
  ASSERT_EQ(
      RunWith(terminal, dir.path(), {"/bin/sh", "-c", std::string(RODAZ_BINARY) + " > piped.cfg"},
              "", "2", {"/bbs/node1", "Pipe BBS", "Sysop", "19200", "d.txt", "n.txt"}),
      0);
  EXPECT_EQ(dir.Read("piped.cfg"),
            "WWIV\r\n/bbs/node1\r\nPipe BBS\r\nSysop\r\n19200\r\nd.txt\r\nn.txt\r\n");

  // The door reads what the wizard wrote.
  std::string chain = "1\nalias\nReal Name\n";
  for (int line = 4; line <= 21; ++line) chain += line == 16 ? "3600.00\n" : "0\n";
  dir.Write("bbs/node1/chain.txt", chain);
  dir.Write("d.txt", "Rules.\r\n");
  dir.Write("n.txt", "Bye.\r\n");
  std::string config = dir.Read("piped.cfg");
  config.replace(config.find("/bbs/node1"), 10, dir.path() + "/bbs/node1");
  dir.Write("piped.cfg", config);
  testing_support::ProgramResult check = testing_support::RunProgramWithInput(
      {QUORVEL_BINARY, "piped.cfg", "--check"}, dir.path(), "");
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_NE(check.out.find("UserName=Real Name\n"), std::string::npos) << check.out << check.err;
  EXPECT_NE(check.out.find("BbsName=Pipe BBS\n"), std::string::npos);
  EXPECT_NE(check.out.find("LockedBaud=19200\n"), std::string::npos);
}

TEST(RodazKeysE2E, AFolderThatDoesNotExistStopsWithTheErrorNumber) {
  TempDir dir;
  PtyTerminal terminal;
  terminal.Start({RODAZ_BINARY}, dir.path());
  ASSERT_TRUE(terminal.WaitForText("Press Any Key"));
  terminal.Send(" ");
  ASSERT_TRUE(terminal.WaitForText("Please Enter The Name"));
  terminal.Send("no\\such\\folder\\x.cfg\r");
  EXPECT_EQ(terminal.WaitExit(), 2);
  EXPECT_NE(terminal.ScreenText().find("Runtime error 2"), std::string::npos)
      << terminal.ScreenText();
}

}  // namespace
