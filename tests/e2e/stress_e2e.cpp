// Stress and faults with the built door: floods, flow control that never
// ends, callers who hang up at every step, many nodes on one log, a full
// disk, a drop directory that is gone. Every case is bounded in time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/pty_terminal.h"
#include "support/emulator_limits.h"
#include "support/remote_door.h"
#include "support/temp_dir.h"

namespace {

using testing_support::NowMs;
using testing_support::ReadUntil;
using testing_support::RemoteDoor;
using testing_support::Send;
using testing_support::SocketCall;
using testing_support::TempDir;

const std::string kBanner =
    "Quorvel V1.0 by the Quorvel developers, a disclaimer door for sysops\r\n";
const std::string kField = "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H";

std::string Lines(int count, const std::string& text) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += text + " " + std::to_string(i) + "\r\n";
  return lines;
}

class StressE2E : public ::testing::Test {
 protected:
  StressE2E() {
    signal(SIGPIPE, SIG_IGN);
    WriteUsualFiles();
  }
  void WriteUsualFiles() {
    for (const char* name : {"door.cfg", "node1/DOOR.SYS", "DISCLAIM.TXT", "DISAGREE.TXT"})
      std::filesystem::remove_all(dir_.Path(name));
    dir_.Write("door.cfg",
               "GAP\r\nnode1\r\nStress BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir_.Write("DISCLAIM.TXT", "Rules.\r\n");
    dir_.Write("DISAGREE.TXT", "Bye.\r\n");
  }
  // A headless door with its caller on a socket.
  std::unique_ptr<SocketCall> Start(void (*setup)() = nullptr) {
    return std::make_unique<SocketCall>(
        std::vector<std::string>{"door.cfg", "--com=fd:5", "--local=none"}, dir_.path(), 5,
        std::vector<std::pair<int, int>>{}, setup);
  }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }
  // A door with its caller on a socket and its console on the sysop's
  // terminal, at the answer field with the status bar shown; the caller's
  // end, or -1 when it did not get there.
  int StartWithTheSysopsTerminal(testing_support::PtyTerminal& sysop) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    sysop.Start({QUORVEL_BINARY, "door.cfg", "--com=fd:5"}, dir_.path(), {{5, pair[1]}});
    close(pair[1]);
    if (ReadUntil(pair[0], kField, 5000).find(kField) == std::string::npos ||
        !sysop.WaitForText("Jane Caller")) {
      close(pair[0]);
      return -1;
    }
    return pair[0];
  }
  TempDir dir_;
};

TEST_F(StressE2E, AFloodWhileALongFileIsShownKeepsItsOrder) {
  dir_.Write("DISCLAIM.TXT", Lines(3000, "A long disclaimer line"));
  auto call = Start();
  const int caller = call->caller();
  RemoteDoor* door = &call->door();
  // The caller types a hundred thousand x's at the paging prompt, then N,
  // then at the answer field three x's are taken and refused, then YES.
  std::string flood(100000, 'x');
  std::size_t sent = 0;
  const long deadline = NowMs() + 20000;
  while (sent < flood.size() && NowMs() < deadline) {
    ssize_t n = send(caller, flood.data() + sent, flood.size() - sent, MSG_DONTWAIT);
    if (n > 0) sent += static_cast<std::size_t>(n);
    ReadUntil(caller, "", 1);  // drain what the door sends meanwhile
  }
  Send(caller, "N\rYES\r");
  bool closed = false;
  std::string tail = ReadUntil(caller, "Thank you for calling!", 20000, &closed);
  EXPECT_NE(tail.find("A long disclaimer line 3000"), std::string::npos);
  EXPECT_EQ(door->WaitExit(5000), 0);
  EXPECT_NE(Log().find("Jane Caller calling from Springfield has agreed"), std::string::npos);
  call->HangUp();
}

TEST_F(StressE2E, AnXoffThatNeverEndsAndThenAHangUp) {
  dir_.Write("DISCLAIM.TXT", Lines(20, "line"));
  auto call = Start();
  const int caller = call->caller();
  RemoteDoor* door = &call->door();
  Send(caller, "\x13");
  ReadUntil(caller, "", 500);
  call->HangUp();
  EXPECT_EQ(door->WaitExit(5000), 0);
  EXPECT_EQ(Log(), kBanner);
}

TEST_F(StressE2E, ACallerWhoHangsUpAtAnyStepLeavesACompleteLog) {
  const std::string refusal =
      std::string(71, '-') + "\r\nJane Caller calling from Springfield has entered no! and\r\n" +
      "therefore has not agreed to disclaimer terms.\r\n" + std::string(71, '-') + "\r\n\r\n\r\n";
  struct Case {
    const char* step;
    std::string wait_for;  // hang up once this arrived (after the keys)
    std::string keys;
    std::string log;
  } cases[] = {
      {"during the file", "line 10", "", kBanner},
      {"at the prompt", kField, "", kBanner},
      {"during the disagree file", "bye 10", "no!\r", kBanner + refusal},
      {"at press any key", "Press any key...", "no!\r", kBanner + refusal},
  };
  for (const Case& c : cases) {
    dir_.Write("DISCLAIM.TXT",
               c.step == std::string("during the file") ? Lines(100000, "line") : "Rules.\r\n");
    dir_.Write("DISAGREE.TXT", c.step == std::string("during the disagree file")
                                   ? Lines(100000, "bye")
                                   : "Bye.\r\n");
    std::remove(dir_.Path("QUORVEL.LOG").c_str());
    auto call = Start();
    const int caller = call->caller();
    RemoteDoor* door = &call->door();
    if (!c.keys.empty()) {
      ReadUntil(caller, kField, 5000);
      Send(caller, c.keys);
    }
    ReadUntil(caller, c.wait_for, 5000);
    const long hung_up = NowMs();
    call->HangUp();
    EXPECT_EQ(door->WaitExit(5000), 0) << c.step;
    EXPECT_LT(NowMs() - hung_up, 2000) << c.step;
    EXPECT_EQ(Log(), c.log) << c.step;
  }
}

TEST_F(StressE2E, SixteenNodesShareOneLog) {
  constexpr int kNodes = 16;
  std::vector<std::unique_ptr<SocketCall>> calls;
  for (int i = 0; i < kNodes; ++i) calls.push_back(Start());
  for (int i = 0; i < kNodes; ++i) ReadUntil(calls[i]->caller(), kField, 10000);
  for (int i = 0; i < kNodes; ++i) Send(calls[i]->caller(), i % 2 ? "YES\r" : "no!\r ");
  for (int i = 0; i < kNodes; ++i) EXPECT_EQ(calls[i]->door().WaitExit(20000), 0) << i;
  // Every record whole: banners anywhere, but a record's lines together.
  std::istringstream log(Log());
  std::string line;
  int banners = 0, agreed = 0, refused = 0;
  while (std::getline(log, line)) {
    if (line + "\n" == kBanner.substr(0, kBanner.size() - 2) + "\r\n") {
      ++banners;
      continue;
    }
    ASSERT_EQ(line, std::string(71, '-') + "\r");
    std::string who, second, rule, empty1, empty2;
    std::getline(log, who);
    if (who.find("has entered") != std::string::npos) {
      std::getline(log, second);
      ASSERT_EQ(second, "therefore has not agreed to disclaimer terms.\r");
      ++refused;
    } else {
      ASSERT_EQ(who, "Jane Caller calling from Springfield has agreed to disclaimer terms.\r");
      ++agreed;
    }
    std::getline(log, rule);
    std::getline(log, empty1);
    std::getline(log, empty2);
    ASSERT_EQ(rule, std::string(71, '-') + "\r");
    ASSERT_EQ(empty1 + empty2, "\r\r");
  }
  EXPECT_EQ(banners, kNodes);
  EXPECT_EQ(agreed, kNodes / 2);
  EXPECT_EQ(refused, kNodes / 2);
}

// A log and a journal past 2 GiB (sparse files here) take their records at
// their ends: a 32-bit build must not see the sizes overflow.
TEST_F(StressE2E, ALogAndAJournalPast2GiBAreAppendedTo) {
  constexpr off_t kPast2GiB = off_t{1} << 31 | 4096;
  const std::string journal_header =
      "start,seconds,node,user,alias,location,security,rate,bbs_type,outcome,answer,message\r\n";
  for (const char* name : {"QUORVEL.LOG", "journal.csv"}) {
    const int fd = open(dir_.Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string start = name[0] == 'j' ? journal_header : "";
    ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // A line end just before the size, so the journal's last row is whole.
    ASSERT_EQ(pwrite(fd, "\r\n", 2, kPast2GiB - 2), 2);
    close(fd);
  }
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"}, dir_.path());
  ReadUntil(call.caller(), kField, 5000);
  Send(call.caller(), "YES\r");
  EXPECT_EQ(call.door().WaitExit(5000), 0);
  const auto tail = [&](const char* name) {
    const int fd = open(dir_.Path(name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(fd, &info);
    std::string bytes(static_cast<std::size_t>(info.st_size - kPast2GiB), '\0');
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), kPast2GiB);
    close(fd);
    return n == static_cast<ssize_t>(bytes.size()) ? bytes : "(unreadable)";
  };
  EXPECT_NE(tail("QUORVEL.LOG").find("Jane Caller calling from Springfield has agreed"),
            std::string::npos);
  const std::string row = tail("journal.csv");
  EXPECT_NE(row.find(",Jane Caller,"), std::string::npos) << row;
  EXPECT_NE(row.find(",agreed,YES,"), std::string::npos) << row;
  EXPECT_EQ(row.back(), '\n') << row;
}

// The file-size limit a test gives the door, for the log: its default
// action (SIGXFSZ kills) is left as it is, so the door must cope itself.
rlim_t file_size_limit = 0;
constexpr const char* kJournalHeaderLine =
    "start,seconds,node,user,alias,location,security,rate,bbs_type,outcome,answer,message\r\n";
void LimitFileSize() {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = file_size_limit;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// A disk that fills while a record is written: the door ends with 101 and
// the log keeps its earlier records byte for byte, with no part of the new
// one, whether nothing or some of it fitted.
TEST_F(StressE2E, AFullDiskForTheLogEndsWith101AndKeepsEarlierRecords) {
  if (!testing_support::StartsUnderAFileSizeLimit(QUORVEL_BINARY))
    GTEST_SKIP() << "the door cannot start under a file-size limit here: the emulator writes "
                    "files of its own before the door's code runs";
  const std::string earlier(200, 'e');
  for (rlim_t room : {0, 30}) {
    SCOPED_TRACE(room);
    dir_.Write("QUORVEL.LOG", earlier);
    file_size_limit = earlier.size() + room;
    auto call = Start(LimitFileSize);
    RemoteDoor* door = &call->door();
    EXPECT_EQ(door->WaitExit(5000), 101);
    EXPECT_EQ(Log(), earlier);
    call->HangUp();
  }
}

TEST_F(StressE2E, ADropDirectoryThatIsGone) {
  std::filesystem::remove_all(dir_.Path("node1"));
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none"}, dir_.path(), 5, {{2, err[1]}});
  close(err[1]);
  EXPECT_EQ(call.door().WaitExit(5000), 1);
  EXPECT_NE(ReadUntil(err[0], "", 1000).find("ERROR: node1/door.sys not found!"),
            std::string::npos);
  EXPECT_EQ(ReadUntil(call.caller(), "", 200), "");  // the caller was sent nothing
  close(err[0]);
}

// SIGTERM and SIGHUP end the door with its exit step in any state, however
// the caller stalls it: XOFF held, a caller who never reads, a disclaimer of
// gigabytes.
TEST_F(StressE2E, TerminationEndsTheDoorInAnyState) {
  struct State {
    const char* name;
    std::function<void()> disclaimer;
    std::string caller_sends;
  };
  const State states[] = {
      {"XOFF held", [&] { dir_.Write("DISCLAIM.TXT", Lines(3000, "line")); }, "\x13"},
      {"a caller who never reads",
       [&] { dir_.Write("DISCLAIM.TXT", Lines(100000, "a long line of the rules")); }, ""},
      {"a 2 GB disclaimer",
       [&] { std::filesystem::resize_file(dir_.Path("DISCLAIM.TXT"), 2ull << 30); }, ""},
  };
  for (const State& state : states) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(state.name) + ", signal " + std::to_string(signal_number));
      dir_.Write("DISCLAIM.TXT", "");
      state.disclaimer();
      std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
      auto call = Start();
      const int caller = call->caller();
      RemoteDoor* door = &call->door();
      if (!state.caller_sends.empty()) Send(caller, state.caller_sends);
      ASSERT_TRUE(door->WaitUntilItHolds(dir_.Path("DISCLAIM.TXT"), 30000));
      ReadUntil(caller, "\x01never", 300);  // the caller reads this much, then stops
      const long start = NowMs();
      door->Signal(signal_number);
      EXPECT_EQ(door->WaitExit(5000), 0);
      EXPECT_LT(NowMs() - start, 3000);
      EXPECT_EQ(Log(), kBanner);
      call->HangUp();
    }
  }
  std::filesystem::remove(dir_.Path("DISCLAIM.TXT"));
}

// Files the door reads that are no files (a FIFO nobody writes, a device
// that never ends, a directory) or that are gigabytes of nothing: a message
// or the prompt, and a hang-up ends the door, never a spin or a hang.
TEST_F(StressE2E, OddFilesForEveryInput) {
  const char* const inputs[] = {"door.cfg", "node1/DOOR.SYS", "DISCLAIM.TXT", "DISAGREE.TXT"};
  enum class Kind { kFifo, kDevZero, kDirectory, kSparse };
  for (const char* input : inputs) {
    for (Kind kind : {Kind::kFifo, Kind::kDevZero, Kind::kDirectory, Kind::kSparse}) {
      if (kind == Kind::kSparse && std::string(input).find("TXT") == std::string::npos) continue;
      SCOPED_TRACE(std::string(input) + ", kind " + std::to_string(static_cast<int>(kind)));
      WriteUsualFiles();
      TempDir& dir = dir_;
      const std::string path = dir.Path(input);
      std::filesystem::remove(path);
      switch (kind) {
        case Kind::kFifo:
          ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
          break;
        case Kind::kDevZero:
          std::filesystem::create_symlink("/dev/zero", path);
          break;
        case Kind::kDirectory:
          std::filesystem::create_directory(path);
          break;
        case Kind::kSparse:
          dir.Write(input, "");
          std::filesystem::resize_file(path, 2ull << 30);
          break;
      }
      auto call = Start();
      const int caller = call->caller();
      RemoteDoor* door = &call->door();
      ReadUntil(caller, "\x01never", 300);
      if (std::string(input) == "DISAGREE.TXT") Send(caller, "NO!\r");
      ReadUntil(caller, "\x01never", 200);
      call->HangUp();
      EXPECT_NE(door->WaitExit(5000), -1);
    }
  }
  WriteUsualFiles();
}

// Started with standard output and error closed, as some boards and service
// managers start a program: the log holds its records and nothing else.
TEST_F(StressE2E, ClosedStandardDescriptorsAtTheStart) {
  auto call = Start([] {
    close(1);
    close(2);
  });
  const int caller = call->caller();
  RemoteDoor* door = &call->door();
  ReadUntil(caller, kField, 5000);
  Send(caller, "YES\r");
  EXPECT_EQ(door->WaitExit(5000), 0);
  EXPECT_EQ(Log(), kBanner + std::string(71, '-') +
                       "\r\nJane Caller calling from Springfield has agreed to disclaimer "
                       "terms.\r\n" +
                       std::string(71, '-') + "\r\n\r\n\r\n");
  call->HangUp();
}

// One configuration for every node: each door finds its own node's drop file
// through --drop, and the answer log through --log.
TEST_F(StressE2E, OneConfigurationForEveryNode) {
  dir_.Write("door.cfg",
             "GAP\r\nnot used\r\nStress BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  std::string node2 = testing_support::kRemoteDoorSys;
  node2.replace(node2.find("Jane Caller"), 11, "Hank Hangup");
  dir_.Write("node2/DOOR.SYS", node2);
  std::filesystem::create_directory(dir_.Path("logs"));
  std::vector<std::unique_ptr<SocketCall>> calls;
  for (int node = 1; node <= 2; ++node) {
    calls.push_back(std::make_unique<SocketCall>(
        std::vector<std::string>{"door.cfg", "--com=fd:5", "--local=none",
                                 "--drop=node" + std::to_string(node),
                                 "--node=" + std::to_string(node), "--log=logs/answers.log",
                                 "--journal=logs/journal.csv"},
        dir_.path()));
  }
  for (auto& call : calls) ReadUntil(call->caller(), kField, 5000);
  Send(calls[0]->caller(), "YES\r");
  calls[1]->HangUp();  // node 2's caller hangs up
  EXPECT_EQ(calls[0]->door().WaitExit(5000), 0);
  EXPECT_EQ(calls[1]->door().WaitExit(5000), 0);
  const std::string log = dir_.Read("logs/answers.log");
  EXPECT_NE(log.find("Jane Caller calling from Springfield has agreed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Hank Hangup calling"), std::string::npos) << log;
  EXPECT_EQ(Log(), "");  // nothing in the default place
  const std::string journal = dir_.Read("logs/journal.csv");
  EXPECT_EQ(journal.rfind("start,seconds,node,user,", 0), 0u) << journal;
  EXPECT_NE(journal.find(",1,Jane Caller,"), std::string::npos) << journal;
  EXPECT_NE(journal.find(",GAP,agreed,YES,\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(",2,Hank Hangup,"), std::string::npos) << journal;
  EXPECT_NE(journal.find(",GAP,hung-up,,\r\n"), std::string::npos) << journal;
}

// The journal's line for each way a run ends.
TEST_F(StressE2E, TheJournalSaysHowEachRunEnded) {
  struct End {
    const char* outcome;
    std::function<void(int caller, RemoteDoor& door)> act;
  };
  const End ends[] = {
      {"agreed,YES,", [](int caller, RemoteDoor&) { Send(caller, "YES\r"); }},
      {"refused,NO!,",
       [](int caller, RemoteDoor&) {
         Send(caller, "NO!\r");
         ReadUntil(caller, "Press any key...", 5000);
         Send(caller, " ");
       }},
      {"hung-up,,", [](int caller, RemoteDoor&) { shutdown(caller, SHUT_RDWR); }},
      {"signal,,", [](int, RemoteDoor& door) { door.Signal(SIGTERM); }},
      {"hung-up,,", [](int, RemoteDoor& door) { door.Signal(SIGHUP); }},  // whoever sends it
      {"break,,", [](int, RemoteDoor& door) { door.Signal(SIGINT); }},    // the sysop's Ctrl-Break
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.outcome);
    std::filesystem::remove(dir_.Path("journal.csv"));
    SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"},
                    dir_.path(), 5);
    RemoteDoor& door = call.door();
    ReadUntil(call.caller(), kField, 5000);
    end.act(call.caller(), door);
    EXPECT_EQ(door.WaitExit(5000), std::string(end.outcome) == "break,," ? 255 : 0);
    call.HangUp();
    const std::string journal = dir_.Read("journal.csv");
    const std::size_t line = journal.find("\r\n") + 2;
    EXPECT_NE(
        journal.find(
            ",1,Jane Caller,,Springfield,100,38400,GAP," + std::string(end.outcome) + "\r\n", line),
        std::string::npos)
        << journal;
  }
}

// A signal at any moment of the start leaves the run's row: only one that
// comes before the program has set up its handlers (it then dies of it, as
// any program would) leaves none.
TEST_F(StressE2E, ASignalEarlyInTheStartStillLeavesARow) {
  for (int delay_us = 0; delay_us <= 30'000; delay_us += 250) {
    SCOPED_TRACE(delay_us);
    std::filesystem::remove(dir_.Path("journal.csv"));
    SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"},
                    dir_.path(), 5);
    usleep(static_cast<useconds_t>(delay_us));
    call.door().Signal(SIGTERM);
    const int exit_code = call.door().WaitExit(5000);
    if (exit_code == 128 + SIGTERM) continue;
    EXPECT_EQ(exit_code, 0);
    const std::string journal = dir_.Read("journal.csv");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 2) << journal;
    EXPECT_NE(journal.find(",signal,,"), std::string::npos) << journal;
  }
}

// Holds an advisory lock on a file, as a backup tool or a stray flock(1)
// would, for as long as it lives.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { close(fd_); }

 private:
  int fd_;
};

// Another program's lock on the log is waited for only while nothing ends
// the door: a signal or the caller's hang-up ends it at once.
TEST_F(StressE2E, ALockOnTheLogGivesWayToASignalOrAHangUp) {
  for (bool hang_up : {false, true}) {
    SCOPED_TRACE(hang_up ? "a hang-up" : "SIGTERM");
    HeldLock lock(dir_.Path("QUORVEL.LOG"));
    auto call = Start();
    ASSERT_TRUE(call->door().WaitUntilItHolds(dir_.Path("QUORVEL.LOG"), 30000));
    ReadUntil(call->caller(), "", 300);  // the door waits for the lock at its start
    const long asked = NowMs();
    if (hang_up) {
      call->HangUp();
    } else {
      call->door().Signal(SIGTERM);
    }
    EXPECT_EQ(call->door().WaitExit(5000), 0);
    EXPECT_LT(NowMs() - asked, 1000);
  }
}

// A lock that nobody lets go of: the door says what it waits for, gives up
// after its bound with the log's name, as for a log it cannot write, and
// the journal row carries that message. The log's wait and the journal's
// share the one bound: with both held the door still ends within it.
class StressLockE2E : public StressE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(StressLockE2E, ALockOnTheLogThatStaysEndsTheDoorAfterItsBound) {
  const bool journal_held_too = GetParam();
  HeldLock lock(dir_.Path("QUORVEL.LOG"));
  std::optional<HeldLock> journal_lock;
  if (journal_held_too) journal_lock.emplace(dir_.Path("journal.csv"));
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"}, dir_.path(),
                  5, {{2, err[1]}});
  close(err[1]);
  const long started = NowMs();
  EXPECT_EQ(call.door().WaitExit(20000), 33);
  EXPECT_GE(NowMs() - started, 9000);
  EXPECT_LT(NowMs() - started, 12000);
  const std::string said = ReadUntil(err[0], "", 1000);
  close(err[0]);
  const std::string message = "Runtime error 33: Lock violation (QUORVEL.LOG)";
  for (const std::string& line :
       {std::string("\u25A0 Waiting for another program to unlock QUORVEL.LOG..."), message})
    EXPECT_NE(said.find(line), std::string::npos) << said;
  if (journal_held_too) {
    EXPECT_NE(said.find("the journal 'journal.csv' cannot be written"), std::string::npos) << said;
    EXPECT_EQ(dir_.Read("journal.csv"), "");
  } else {
    const std::string journal = dir_.Read("journal.csv");
    EXPECT_NE(journal.find(",error,," + message + "\r\n"), std::string::npos) << journal;
  }
}

INSTANTIATE_TEST_SUITE_P(Bound, StressLockE2E, ::testing::Bool(), [](const auto& info) {
  return info.param ? "TheJournalHeldToo" : "TheJournalFree";
});

// The journal's lock, held by another program after the run: a signal ends
// the wait at once; otherwise the row is given up after the bound, and the
// door says so.
TEST_F(StressE2E, ALockOnTheJournalIsWaitedForOnlySoLong) {
  for (bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "the bound");
    HeldLock lock(dir_.Path("journal.csv"));
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"},
                    dir_.path(), 5, {{2, err[1]}});
    close(err[1]);
    ReadUntil(call.caller(), kField, 5000);
    Send(call.caller(), "YES\r");
    ReadUntil(call.caller(), "Thank you", 5000);
    ReadUntil(call.caller(), "", 300);  // the door waits for the journal now
    const long asked = NowMs();
    if (signal) call.door().Signal(SIGTERM);
    EXPECT_EQ(call.door().WaitExit(20000), 0);
    EXPECT_LT(NowMs() - asked, signal ? 1000 : 12000);
    EXPECT_NE(ReadUntil(err[0], "", 1000).find("the journal 'journal.csv' cannot be written"),
              std::string::npos);
    EXPECT_EQ(dir_.Read("journal.csv"), "");
    close(err[0]);
  }
}

// A journal that cannot take the row, as a FIFO nobody reads, a folder or a
// full file system: the door ends as it would, says so, and leaves no part
// of a row behind; the next run's row is whole.
TEST_F(StressE2E, AJournalThatCannotTakeTheRowNeverHoldsTheDoorOrAHalfRow) {
  const std::string earlier = std::string(kJournalHeaderLine) + std::string(4000, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool limit;
  };
  int fifo_reader = -1;
  const Case cases[] = {
      {"a FIFO whose reader never reads",
       [&] {
         mkfifo(dir_.Path("journal.csv").c_str(), 0644);
         fifo_reader = open(dir_.Path("journal.csv").c_str(), O_RDONLY | O_NONBLOCK);
       },
       false},
      {"a folder", [&] { std::filesystem::create_directory(dir_.Path("journal.csv")); }, false},
      {"a file-size limit", [&] { dir_.Write("journal.csv", earlier); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_.Path("journal.csv"));
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    c.make();
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"},
                    dir_.path(), 5, {{2, err[1]}});
    close(err[1]);
    ReadUntil(call.caller(), kField, 5000);
    if (c.limit) call.door().LimitFileSize(earlier.size() + 20);  // the log fits, the row not
    Send(call.caller(), "YES\r");
    EXPECT_EQ(call.door().WaitExit(5000), 0);
    EXPECT_NE(ReadUntil(err[0], "", 1000).find("the journal 'journal.csv' cannot be written"),
              std::string::npos);
    close(err[0]);
    if (fifo_reader >= 0) close(fifo_reader);
    fifo_reader = -1;
    if (!c.limit) continue;
    EXPECT_EQ(dir_.Read("journal.csv"), earlier);
    SocketCall again({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"},
                     dir_.path());
    ReadUntil(again.caller(), kField, 5000);
    Send(again.caller(), "YES\r");
    EXPECT_EQ(again.door().WaitExit(5000), 0);
    const std::string journal = dir_.Read("journal.csv");
    EXPECT_EQ(journal.substr(0, earlier.size()), earlier);
    EXPECT_NE(journal.find(",GAP,agreed,YES,\r\n", earlier.size()), std::string::npos) << journal;
  }
}

// A start that fails still writes its row: an error, with what the door
// knew and the message's text.
TEST_F(StressE2E, AFailedStartWritesAnErrorRow) {
  std::filesystem::remove_all(dir_.Path("node1"));
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none", "--journal=journal.csv"}, dir_.path());
  EXPECT_EQ(call.door().WaitExit(5000), 1);
  const std::string journal = dir_.Read("journal.csv");
  EXPECT_NE(journal.find(",GAP,error,,\u25A0 ERROR: node1/door.sys not found!\r\n"),
            std::string::npos)
      << journal;
}

// FNV-1a, 64 bits: a digest that stays the same on every machine.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// A caller who pastes without end does not lock the sysop out: F9 at the
// door's terminal still ends the door while the answer field is flooded.
TEST_F(StressE2E, TheSysopsKeysAreReadWhileACallerFloods) {
  testing_support::PtyTerminal sysop;
  const int caller = StartWithTheSysopsTerminal(sysop);
  ASSERT_GE(caller, 0) << sysop.ScreenText();
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> sent{0};
  std::thread flood([&] {  // as fast as the door takes it, its output drained
    const std::string block(4096, 'x');
    char drained[4096];
    while (!stop) {
      pollfd p{caller, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      if ((p.revents & POLLIN) && read(caller, drained, sizeof drained) <= 0) break;
      if (!(p.revents & POLLOUT)) continue;
      const ssize_t n = send(caller, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
  });
  EXPECT_TRUE(sysop.WaitUntil([&] { return sent > 256 * 1024; }, 10000));
  sysop.Send("\x1B[20~");  // F9
  const int exit_code = sysop.WaitExit(10000);
  stop = true;
  flood.join();
  EXPECT_EQ(exit_code, 0);
  close(caller);
}

// The sysop's screen is drawn at a frame rate while keys pour in, but never
// left behind: one key with nothing after it shows within a frame or so,
// and after a flood the screen is the one the same keys typed slowly give.
TEST_F(StressE2E, TheSysopsScreenKeepsUpWithAFloodAndWithOneKey) {
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "YE\b\b";
  flood += "NO";
  std::string screens[2];
  for (bool slowly : {false, true}) {
    SCOPED_TRACE(slowly ? "typed slowly" : "a flood");
    testing_support::PtyTerminal sysop;
    const int caller = StartWithTheSysopsTerminal(sysop);
    ASSERT_GE(caller, 0) << sysop.ScreenText();
    if (!slowly) {
      // One key, then nothing: on the sysop's screen within a frame or so.
      Send(caller, "Q");
      const long sent = NowMs();
      ASSERT_TRUE(sysop.WaitUntil([&] { return sysop.Row(22).find('Q') != std::string::npos; }));
      EXPECT_LT(NowMs() - sent, 250);
      Send(caller, "\b");
      ReadUntil(caller, "\b", 1000);
      Send(caller, flood);
    } else {
      Send(caller, "YE\b\b");
      ReadUntil(caller, "\x01never", 50);
      Send(caller, "NO");
    }
    // The last echo out, the screen is current within a frame or so.
    ASSERT_NE(ReadUntil(caller, "NO", 10000).find("NO"), std::string::npos);
    const long echoed = NowMs();
    EXPECT_TRUE(sysop.WaitUntil([&] { return sysop.Row(22).find("NO") != std::string::npos; }))
        << sysop.ScreenText();
    EXPECT_LT(NowMs() - echoed, 250);
    screens[slowly] = sysop.ScreenText();
    Send(caller, "!\r");
    ReadUntil(caller, "Press any key", 5000);
    Send(caller, " ");
    EXPECT_EQ(sysop.WaitExit(10000), 0);
    close(caller);
  }
  EXPECT_EQ(screens[0], screens[1]);
}

// What the caller receives for the bundled art and a long text, then for a
// paste whose every byte is echoed and YES, read fast and read slowly, is
// the same stream byte for byte, as stored here: a faster output or echo
// path must not change one byte of it.
TEST_F(StressE2E, TheCallersStreamIsTheSameForAFastAndASlowReader) {
  std::string disclaimer;
  for (int i = 1; i <= 6; ++i) {
    std::string art =
        dir_.Read(std::string(SOURCE_DIR) + "/tests/data/ansi/art" + std::to_string(i) + ".ans");
    disclaimer += art.substr(0, art.find('\x1A'));
  }
  disclaimer += Lines(3000, "a long line of plain text, the same every time, numbered");
  dir_.Write("DISCLAIM.TXT", disclaimer);
  std::string paste;
  for (int i = 0; i < (1 << 15); ++i) paste += "Y\b";
  paste += "YES\r";
  for (bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "a slow reader" : "a fast reader");
    auto call = Start();
    const int caller = call->caller();
    if (slow) {
      // A reader that takes a little at a time, so the door waits for it.
      int buffer = 1024;
      setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    std::string stream = ReadUntil(caller, "<N>onstop", 5000);
    Send(caller, "N");
    auto read_some = [&] {
      char piece[65536];
      const ssize_t n = read(caller, piece, slow ? 512 : sizeof piece);
      if (n > 0) stream.append(piece, static_cast<std::size_t>(n));
      if (slow) usleep(200);
      return n > 0;
    };
    while (stream.find(kField) == std::string::npos) {
      pollfd p{caller, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0 || !read_some()) break;
    }
    // The paste goes in while what the door echoes is read, to the end.
    std::size_t sent = 0;
    for (;;) {
      pollfd p{caller, static_cast<short>(POLLIN | (sent < paste.size() ? POLLOUT : 0)), 0};
      if (poll(&p, 1, 5000) <= 0) break;
      if ((p.revents & POLLIN) && !read_some()) break;
      if (p.revents & POLLOUT) {
        const ssize_t n = send(caller, paste.data() + sent,
                               std::min<std::size_t>(4096, paste.size() - sent), MSG_DONTWAIT);
        if (n > 0) sent += static_cast<std::size_t>(n);
      }
    }
    EXPECT_EQ(call->door().WaitExit(5000), 0);
    EXPECT_EQ(stream.size(), 334421u);
    EXPECT_EQ(Digest(stream), 912834836528139689ull) << Digest(stream);
  }
}

// An answer sent just before the caller hangs up still counts, every time.
TEST_F(StressE2E, AnAnswerFollowedAtOnceByAHangUpIsLogged) {
  for (const std::string answer : {"YES", "NO!"}) {
    int logged = 0;
    for (int run = 0; run < 50; ++run) {
      std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
      auto call = Start();
      const int caller = call->caller();
      RemoteDoor* door = &call->door();
      ReadUntil(caller, kField, 5000);
      Send(caller, answer + "\r");
      call->HangUp();
      EXPECT_EQ(door->WaitExit(5000), 0);
      logged += Log().find(answer == "YES" ? "has agreed" : "has entered NO!") != std::string::npos;
    }
    EXPECT_EQ(logged, 50) << answer;
  }
}

}  // namespace
