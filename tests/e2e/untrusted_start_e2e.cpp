// What the door is handed at its start and must not take on trust: the
// descriptor named as the caller, option values, the journal it appends to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/remote_door.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RemoteDoor;
using testing_support::TempDir;

class UntrustedStartE2E : public ::testing::Test {
 protected:
  UntrustedStartE2E() {
    dir_.Write("door.cfg",
               "GAP\r\nnode1\r\nTrust BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir_.Write("DISCLAIM.TXT", "Rules.\r\n");
    dir_.Write("DISAGREE.TXT", "Bye.\r\n");
  }
  // The door with fd as its descriptor 5 (or nothing there when fd < 0),
  // standard error into a file; the exit code.
  int RunWithDescriptor(int fd, const std::vector<std::string>& more = {}) {
    const int err =
        open(dir_.Path("err.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::pair<int, int>> fds{{2, err}};
    if (fd >= 0) fds.push_back({5, fd});
    std::vector<std::string> args{"door.cfg", "--local=none", "--journal=journal.csv"};
    args.insert(args.end(), more.begin(), more.end());
    RemoteDoor door(args, dir_.path(), fds);
    close(err);
    return door.WaitExit(5000);
  }
  TempDir dir_;
};

// Each kind of descriptor that cannot be a caller is refused at the start,
// named with its number and kind, and nothing is written to it.
TEST_F(UntrustedStartE2E, OnlyASocketOrTerminalGivenToTheDoorIsACaller) {
  struct Case {
    const char* name;
    std::string com;
    std::function<int()> make;  // the descriptor put at 5, or -1
    std::string said;
  };
  const std::string file = dir_.Path("data.bin");
  const Case cases[] = {
      {"the door's own wake pipe", "--com=fd:3", [] { return -1; },
       "descriptor 3 was not given to the door"},
      {"a regular file", "--com=fd:5",
       [&] {
         dir_.Write("data.bin", "precious");
         return open(file.c_str(), O_RDWR);
       },
       "descriptor 5 is a regular file"},
      {"a folder", "--com=fd:5", [&] { return open(dir_.path().c_str(), O_RDONLY); },
       "descriptor 5 is a folder"},
      {"a device", "--com=fd:5", [] { return open("/dev/null", O_RDWR); },
       "descriptor 5 is a device that is not a terminal"},
      {"a pipe's read end", "--com=fd:5",
       [] {
         int pipe_fds[2];
         return pipe(pipe_fds) == 0 ? pipe_fds[0] : -1;
       },
       "descriptor 5 is a pipe"},
      {"a listening socket", "--com=fd:5",
       [] {
         const int s = socket(AF_INET, SOCK_STREAM, 0);
         sockaddr_in address{};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         listen(s, 1);
         return s;
       },
       "descriptor 5 is a listening socket"},
      {"an unconnected socket", "--com=fd:5", [] { return socket(AF_INET, SOCK_STREAM, 0); },
       "descriptor 5 is a socket with no caller connected"},
      {"a datagram socket", "--com=fd:5", [] { return socket(AF_INET, SOCK_DGRAM, 0); },
       "descriptor 5 is a datagram socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = c.make();
    EXPECT_EQ(RunWithDescriptor(fd, {c.com}), 1);
    if (fd >= 0) close(fd);
    const std::string err = dir_.Read("err.txt");
    EXPECT_NE(err.find("Unable to open the caller's link '" + c.com.substr(6) + "': " + c.said),
              std::string::npos)
        << err;
    if (std::string(c.name) == "a regular file") {
      EXPECT_EQ(dir_.Read("data.bin"), "precious");
    }
    EXPECT_EQ(dir_.Read("QUORVEL.LOG"), "");
  }
}

// --check says the same of a descriptor as the start does.
TEST_F(UntrustedStartE2E, TheCheckRefusesTheDescriptorAsTheStartDoes) {
  const int fd = open("/dev/null", O_RDWR);
  EXPECT_EQ(RunWithDescriptor(fd, {"--com=fd:5", "--check"}), 1);
  close(fd);
  EXPECT_NE(dir_.Read("err.txt").find("descriptor 5 is a device that is not a terminal"),
            std::string::npos);
}

// An option's value given as the next word is taken as it stands, a leading
// "-" too; a path longer than the door's file names take is refused, not cut.
TEST_F(UntrustedStartE2E, OptionValuesAreTakenAsTheyStandOrRefused) {
  const std::string long_name(300, 'x');
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out_has, err_has;
  };
  const Case cases[] = {
      {{"--log", "-1"}, 0, "LogFile=" + dir_.path() + "/-1\n", ""},
      {{"--log=" + long_name}, 1, "", "Option --log takes a file (at most 255 bytes)"},
      {{"--journal", long_name}, 1, "", "Option --journal takes a file (at most 255 bytes)"},
      {{"--drop=" + long_name}, 1, "", "Option --drop takes a folder or a drop file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{QUORVEL_BINARY, "door.cfg", "--check"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = testing_support::RunProgramWithInput(argv, dir_.path(), "");
    EXPECT_EQ(result.exit_code, c.exit_code) << c.args[0] << result.err;
    EXPECT_NE(result.out.find(c.out_has), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.err_has), std::string::npos) << result.err;
  }
}

// The journal's row goes in whole whatever the journal held: a row cut
// short gets its end (and its closing quote) first; an older door's journal
// gets rows in the columns its header names.
TEST_F(UntrustedStartE2E, TheJournalTakesItsRowWholeWhateverItHeld) {
  const std::string header =
      "start,seconds,node,user,alias,location,security,rate,bbs_type,outcome,answer";
  const std::string caller = ",0,1,Jane Caller,,Springfield,100,38400,GAP,error,";
  const std::string message =
      "\u25A0 ERROR: Unable to open the caller's link 'fd:5': descriptor 5 "
      "is not open!";
  const std::string earlier = "2027-01-01T00:00:00+00:00,3,1,";
  struct Case {
    const char* name;
    std::string before, then, row_ends;
  };
  const Case cases[] = {
      {"a whole journal", header + ",message\r\n", "", caller + "," + message + "\r\n"},
      {"a row cut short", header + ",message\r\n" + earlier + "Jane", "\r\n",
       caller + "," + message + "\r\n"},
      {"a row cut inside a quote", header + ",message\r\n" + earlier + "\"Jane, Sr", "\"\r\n",
       caller + "," + message + "\r\n"},
      {"an older door's journal", header + "\r\n" + earlier + "Jane\r\n", "", caller + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("journal.csv", c.before);
    EXPECT_EQ(RunWithDescriptor(-1, {"--com=fd:5"}), 1);
    const std::string after = dir_.Read("journal.csv");
    const std::string kept = c.before + c.then;
    ASSERT_EQ(after.substr(0, kept.size()), kept) << after;
    const std::string row = after.substr(kept.size());
    EXPECT_EQ(row.find('\n'), row.size() - 1) << row;
    ASSERT_GE(row.size(), c.row_ends.size()) << row;
    EXPECT_EQ(row.substr(row.size() - c.row_ends.size()), c.row_ends) << row;
  }
}

// An option error leaves its row in the journal that was named, with its
// message.
TEST_F(UntrustedStartE2E, AnOptionErrorLeavesARow) {
  EXPECT_EQ(RunWithDescriptor(-1, {"--bogus"}), 1);
  const std::string journal = dir_.Read("journal.csv");
  EXPECT_NE(journal.find(",error,,\u25A0 ERROR: Unknown option '--bogus'!\r\n"), std::string::npos)
      << journal;
}

// A journal named by a link to the log is the log, there yet or not.
TEST_F(UntrustedStartE2E, AJournalThatLinksToTheLogIsRefused) {
  ASSERT_EQ(symlink("QUORVEL.LOG", dir_.Path("journal.csv").c_str()), 0);
  EXPECT_EQ(RunWithDescriptor(-1, {"--com=fd:5"}), 1);
  EXPECT_NE(dir_.Read("err.txt").find("The journal 'journal.csv' is the answer log itself!"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("QUORVEL.LOG")));
}

}  // namespace
