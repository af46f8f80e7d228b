// The sysop's display module as a build with shared libraries loads it:
// found only beside the program or in the package's folder, checked before
// the caller's link is made, and named with what is wrong with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/emulator_limits.h"
#include "support/remote_door.h"
#include "support/temp_dir.h"

#ifdef DISPLAY_MODULE

namespace {

using testing_support::TempDir;

// Runs the program on a terminal of its own (so that it wants its display),
// with the caller's end at 5 when caller >= 0; what the terminal showed and
// the exit code. caller_plays runs while the program does.
struct TerminalRun {
  std::string shown;
  int exit_code = -1;
};

TerminalRun OnATerminal(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd, int caller_fd = -1,
                        const std::function<void()>& caller_plays = {}) {
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // dup2 onto itself would leave it close-on-exec.
    if (caller_fd == 5) fcntl(5, F_SETFD, 0);
    if (caller_fd >= 0 && caller_fd != 5) dup2(caller_fd, 5);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (caller_plays) caller_plays();
  TerminalRun run;
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.shown.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class DisplayModuleE2E : public ::testing::Test {
 protected:
  DisplayModuleE2E() {
    // The program copied into a folder of its own, the door's files in
    // another, which also holds a module that must never be used from there.
    std::filesystem::create_directories(dir_.Path("bin"));
    std::filesystem::copy_file(QUORVEL_BINARY, program_);
    dir_.Write("door/door.cfg",
               "GAP\r\n.\r\nModule BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("door/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir_.Write("door/DISCLAIM.TXT", "Rules.\r\n");
    dir_.Write("door/DISAGREE.TXT", "Bye.\r\n");
    std::filesystem::copy_file(WRONG_ABI_MODULE, dir_.Path("door/quorvel-display.so"));
  }
  void PutModule(const std::function<void(const std::string&)>& make) {
    make(dir_.Path("bin/quorvel-display.so"));
  }
  TempDir dir_;
  const std::string program_ = dir_.Path("bin/quorvel");
};

// The module's first 4 KB: its header and segment table whole, its code cut
// (a share of the file would not do: a build with debugging information
// can hold all its code in the first tenth of the file).
std::string CutModule() {
  std::ifstream in(DISPLAY_MODULE, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

TEST_F(DisplayModuleE2E, ACheckNamesWhatIsWrongWithTheModule) {
  const auto copy_of = [](const char* from) {
    return [from](const std::string& to) { std::filesystem::copy_file(from, to); };
  };
  const auto bytes = [](std::string content) {
    return [content](const std::string& to) { std::ofstream(to, std::ios::binary) << content; };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // nullptr: no module beside the program
    std::string module, why;                       // why "": the module works
  };
  const std::string beside = "bin/quorvel-display.so";
  const Case cases[] = {
      {"the real module", copy_of(DISPLAY_MODULE), beside, ""},
      {"none beside the program nor installed, one in the current folder", nullptr,
       "bin/../libexec/quorvel/quorvel-display.so", "it is not there"},
      {"an empty file", bytes(""), beside,
       sizeof(void*) == 8 ? "it is not a 64-bit ELF module" : "it is not a 32-bit ELF module"},
      {"a cut file", bytes(CutModule()), beside, "it is cut short"},
      {"a folder", [](const std::string& to) { std::filesystem::create_directory(to); }, beside,
       "it is not a file"},
      {"no entry point", copy_of(NO_ENTRY_MODULE), beside, "it has no display in it"},
      {"another interface", copy_of(WRONG_ABI_MODULE), beside,
       "it is of another version of the door (interface 99, not 1)"},
      {"an unreadable file",
       [](const std::string& to) {
         std::filesystem::copy_file(DISPLAY_MODULE, to);
         chmod(to.c_str(), 0);
       },
       beside, "it cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads any file: that case needs another user.
    if (std::string(c.name) == "an unreadable file" && geteuid() == 0) continue;
    std::filesystem::remove_all(dir_.Path("bin/quorvel-display.so"));
    if (c.make) PutModule(c.make);
    const TerminalRun run = OnATerminal(program_, {"door.cfg", "--check"}, dir_.Path("door"));
    if (c.why.empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.shown;
      EXPECT_EQ(run.shown.find("display module"), std::string::npos) << run.shown;
    } else {
      EXPECT_EQ(run.exit_code, 1) << run.shown;
      const std::string said =
          "The sysop's display module '" + dir_.Path(c.module) + "' cannot be used: " + c.why + "!";
      EXPECT_NE(run.shown.find(said), std::string::npos) << run.shown;
    }
  }
}

// Without /proc (a chroot that has none) the program cannot tell where it
// is: it says so and uses no module, not the one in the current folder.
TEST_F(DisplayModuleE2E, WithoutProcNoModuleIsTakenFromTheCurrentFolder) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "hiding /proc needs root and unshare";
  if (!testing_support::SelfExeComesFromProc())
    GTEST_SKIP() << "/proc/self/exe is answered without /proc here (qemu-user)";
  PutModule([](const std::string& to) { std::filesystem::copy_file(DISPLAY_MODULE, to); });
  // Where the installed module would be, if it were looked for from the
  // current folder.
  std::filesystem::create_directories(dir_.Path("libexec/quorvel"));
  std::filesystem::copy_file(WRONG_ABI_MODULE, dir_.Path("libexec/quorvel/quorvel-display.so"));
  const TerminalRun run =
      OnATerminal("/usr/bin/unshare",
                  {"--mount", "--propagation", "private", "/bin/sh", "-c",
                   "mount -t tmpfs none /proc && exec \"$0\" door.cfg --check", program_},
                  dir_.Path("door"));
  EXPECT_EQ(run.exit_code, 1) << run.shown;
  EXPECT_NE(run.shown.find("The sysop's display module cannot be found: /proc/self/exe cannot be "
                           "read!"),
            std::string::npos)
      << run.shown;
  EXPECT_EQ(run.shown.find("another version"), std::string::npos) << run.shown;
}

// A broken module ends no call: the caller is served without the sysop's
// screen, and the sysop's side says why.
TEST_F(DisplayModuleE2E, ACallGoesOnWithoutABrokenModule) {
  signal(SIGPIPE, SIG_IGN);
  PutModule([](const std::string& to) { std::ofstream(to, std::ios::binary) << CutModule(); });
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string heard;
  const TerminalRun run =
      OnATerminal(program_, {"door.cfg", "--com=fd:5"}, dir_.Path("door"), pair[1], [&] {
        close(pair[1]);
        heard = testing_support::ReadUntil(pair[0], "\x1B[22;75H", 5000);
        testing_support::Send(pair[0], "YES\r");
        heard += testing_support::ReadUntil(pair[0], "Thank you for calling!", 5000);
        close(pair[0]);
      });
  EXPECT_EQ(run.exit_code, 0) << run.shown;
  EXPECT_NE(heard.find("Rules."), std::string::npos) << heard;
  EXPECT_NE(heard.find("Thank you for calling!"), std::string::npos) << heard;
  EXPECT_NE(run.shown.find("cannot be used: it is cut short!"), std::string::npos) << run.shown;
  EXPECT_NE(dir_.Read("door/QUORVEL.LOG").find("has agreed"), std::string::npos);
}

}  // namespace

#endif  // DISPLAY_MODULE
