// The door's figures on a real link, from outside the process:
//   idle      processor time of a door waiting at the answer prompt, and the
//             time from a caller's key to its echo;
//   output    a 1 MB disclaimer (art, then plain text) shown non-stop to a
//             caller over a socket, beside the local emulator on the same
//             bytes;
//   memory    the door's peak resident memory and its private dirty pages at
//             the answer prompt after the 1 MB disclaimer of art;
//   paste     1 MiB pasted by the caller into the answer field, then YES,
//             with the door headless and with its console on a terminal:
//             "Y", Backspace pairs (every byte echoed), and one letter (the
//             field takes three; nothing more is echoed);
//   input     1 MB from the caller over a socket, taken byte by byte by the
//             door's key wait (in-process), none lost or out of order;
//   start     the time from the door's start to the caller's first byte.
// Usage: door_bench QUORVEL_BINARY ANSI_ART_DIR [SECTION ...]; the sections
// are start, idle, output, paste, input and nodes (all when none is named).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/uart.h"
#include "platform/dos/console.h"
#include "platform/host/fd_link.h"
#include "platform/host/headless_console.h"
#include "platform/host/host_clock.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "term/door_input.h"
#include "term/local_ansi.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The processor time a process has used, in seconds (nanosecond counts
// from the scheduler, not 10 ms ticks).
double CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e9;
}

// A "Key:   N kB" figure of one of the process's /proc files.
long ProcKilobytes(pid_t pid, const std::string& file, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// A binary just linked sits in the page cache unwritten, and its pages then
// count as private dirty in every process that maps them: write it out, as
// an installed door would be.
void WriteOut(const std::string& binary) {
  const int fd = open(binary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

struct Door {
  pid_t pid = -1;
  int caller = -1;
  int terminal = -1;  // the sysop's side of its pty, when it has one
  std::thread drain;  // reads and drops what the door shows the sysop
};

// Starts the door in dir with its caller on a socket.
Door StartDoor(const std::string& binary, const std::string& dir) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  Door door;
  door.pid = fork();
  if (door.pid == 0) {
    if (pair[1] == 5) {
      fcntl(5, F_SETFD, 0);  // dup2 onto itself would leave it close-on-exec
    } else {
      dup2(pair[1], 5);
    }
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(binary.c_str(), binary.c_str(), "door.cfg", "--com=fd:5", "--local=none",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[1]);
  door.caller = pair[0];
  return door;
}

// Starts the door in dir with its caller on a socket and its console on a
// pty of 80 x 25 as TERM=xterm.
Door StartDoorOnTerminal(const std::string& binary, const std::string& dir) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  Door door;
  winsize size{25, 80, 0, 0};
  door.pid = forkpty(&door.terminal, nullptr, nullptr, &size);
  if (door.pid == 0) {
    if (pair[1] == 5) {
      fcntl(5, F_SETFD, 0);  // dup2 onto itself would leave it close-on-exec
    } else {
      dup2(pair[1], 5);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    execl(binary.c_str(), binary.c_str(), "door.cfg", "--com=fd:5", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[1]);
  door.caller = pair[0];
  door.drain = std::thread([terminal = door.terminal] {
    char buffer[4096];
    while (read(terminal, buffer, sizeof buffer) > 0) {
    }
  });
  return door;
}

// Reads until the text arrives; returns the byte count read.
std::size_t ReadUntil(int fd, const std::string& text, double timeout) {
  std::string window;
  std::size_t total = 0;
  const double end = Now() + timeout;
  std::vector<char> buffer(1 << 16);
  while (Now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
    window.append(buffer.data(), static_cast<std::size_t>(n));
    if (window.find(text) != std::string::npos) break;
    if (window.size() > 4096) window.erase(0, window.size() - 4096);
  }
  return total;
}

void Finish(Door& door) {
  close(door.caller);
  if (door.pid > 0) {
    int status = 0;
    const double end = Now() + 5;
    while (Now() < end && waitpid(door.pid, &status, WNOHANG) == 0) usleep(10000);
    kill(door.pid, SIGKILL);
    waitpid(door.pid, nullptr, 0);
  }
  if (door.terminal >= 0) {
    close(door.terminal);
    door.drain.join();
  }
}

const char kAnswerField[] = "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H";

void WriteSetup(const std::string& dir, const std::string& disclaimer) {
  std::ofstream(dir + "/door.cfg")
      << "GAP\r\n.\r\nBench BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n";
  std::ofstream(dir + "/DOOR.SYS")
      << "COM1:\r\n38400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nBench Caller\r\n"
         "Here\r\n\r\n\r\n\r\n100\r\n\r\n\r\n\r\n60\r\nGR\r\n";
  std::ofstream(dir + "/DISCLAIM.TXT", std::ios::binary) << disclaimer;
}

std::string Art(const std::string& art_dir, std::size_t bytes) {
  std::string one;
  for (const auto& entry : std::filesystem::directory_iterator(art_dir)) {
    if (entry.path().extension() != ".ans") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    one += text.substr(0, text.find('\x1A')) + "\r\n";
  }
  std::string all;
  while (!one.empty() && all.size() < bytes) all += one;
  return all.substr(0, bytes);
}

// Plain text of that size: prose in lines of at most 72 characters ended by
// CR LF, the same bytes every run.
std::string PlainText(std::size_t bytes) {
  static const char* const kWords[] = {
      "the",     "caller", "agrees", "that",   "messages", "and",     "files", "on",    "this",
      "board",   "may",    "be",     "read",   "by",       "sysop",   "at",    "any",   "time;",
      "uploads", "must",   "be",     "yours",  "to",       "share,",  "and",   "every", "call",
      "ends",    "when",   "the",    "rules,", "as",       "written", "here,", "are",   "broken."};
  constexpr std::size_t kCount = sizeof kWords / sizeof kWords[0];
  std::string text, line;
  for (std::size_t i = 0; text.size() < bytes; i = (i * 7 + 3) % kCount) {
    const std::string word = kWords[i];
    if (line.size() + 1 + word.size() > 72) {
      text += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return text.substr(0, bytes);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time from fork to the caller's first byte beside /bin/true spawned
// and reaped, in turns and after the same pause, so that neither meets a
// machine the other left busier or idler; the medians of 21 of each.
struct StartTimes {
  double door_ms = 0, true_ms = 0;
};

double TrueSpawnMs() {
  const double started = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  return (Now() - started) * 1000;
}

double StartToFirstByteMs(const std::string& binary, const std::string& dir) {
  const double started = Now();
  Door door = StartDoor(binary, dir);
  pollfd p{door.caller, POLLIN, 0};
  poll(&p, 1, 5000);
  const double ms = (Now() - started) * 1000;
  Finish(door);
  return ms;
}

StartTimes StartBesideTrue(const std::string& binary, const std::string& dir) {
  std::vector<double> door_times, true_times;
  for (int i = 0; i < 21; ++i) {
    usleep(10000);
    door_times.push_back(StartToFirstByteMs(binary, dir));
    usleep(10000);
    true_times.push_back(TrueSpawnMs());
  }
  return {Median(door_times), Median(true_times)};
}

void IdleAndLatency(const std::string& binary, const std::string& dir) {
  WriteSetup(dir, "Rules.\r\n");
  const double started = Now();
  Door door = StartDoor(binary, dir);
  char first;
  pollfd p{door.caller, POLLIN, 0};
  poll(&p, 1, 5000);
  const double first_byte = Now() - started;
  recv(door.caller, &first, 1, MSG_PEEK);
  ReadUntil(door.caller, kAnswerField, 5);
  usleep(200000);
  const double cpu_before = CpuSeconds(door.pid), wall_before = Now();
  sleep(10);
  const double idle = (CpuSeconds(door.pid) - cpu_before) / (Now() - wall_before) * 100.0;
  double worst = 0, sum = 0;
  const int keys = 20;
  for (int i = 0; i < keys; ++i) {
    const char* key = i % 2 == 0 ? "Y" : "\b";
    const double sent = Now();
    if (write(door.caller, key, 1) != 1) break;
    ReadUntil(door.caller, key, 2);
    const double latency = (Now() - sent) * 1000;
    sum += latency;
    worst = std::max(worst, latency);
  }
  std::printf("idle at the prompt   %8.3f %% of one core over 10 s   (goal: at most 0.02 %%)\n",
              idle);
  std::printf("key to echo          %8.2f ms mean, %.2f ms worst of 20   (goal: under 1 ms)\n",
              sum / keys, worst);
  const StartTimes start = StartBesideTrue(binary, dir);
  std::printf(
      "start to first byte  %8.2f ms median (first run %.2f ms); /bin/true spawn and reap "
      "%.2f ms in turn with it; ratio %.2fx   (goal: at most 1.3x)\n",
      start.door_ms, first_byte * 1000, start.true_ms, start.door_ms / start.true_ms);
  Finish(door);
}

// A key typed by the sysop at the door's terminal, to its echo at the caller.
void SysopKeyLatency(const std::string& binary, const std::string& dir) {
  WriteSetup(dir, "Rules.\r\n");
  Door door = StartDoorOnTerminal(binary, dir);
  ReadUntil(door.caller, kAnswerField, 5);
  usleep(300000);
  double sum = 0, worst = 0;
  const int keys = 20;
  for (int i = 0; i < keys; ++i) {
    const char* key = i % 2 == 0 ? "Y" : "\x7F";  // the Backspace key sends DEL
    const char* echo = i % 2 == 0 ? "Y" : "\b";
    const double sent = Now();
    if (write(door.terminal, key, 1) != 1) break;
    ReadUntil(door.caller, echo, 2);
    const double latency = (Now() - sent) * 1000;
    sum += latency;
    worst = std::max(worst, latency);
  }
  std::printf("sysop key to echo    %8.2f ms mean, %.2f ms worst of 20   (goal: under 1 ms)\n",
              sum / keys, worst);
  kill(door.pid, SIGTERM);
  Finish(door);
}

// A 1 MB disclaimer shown non-stop, in bytes of the disclaimer a second from
// the caller's first byte (what is sent holds colour resets too), beside the
// door's local emulator alone on the same bytes in this process (80 x 23):
// nine turns of each, taken in turn, and the best of each, the turn the
// machine's other work disturbed least. With memory, the door's peak
// resident memory and private dirty pages at the answer prompt after the
// first turn.
void Output(const std::string& binary, const std::string& dir, const char* name,
            const std::string& disclaimer, bool memory) {
  WriteSetup(dir, disclaimer);
  platform::TheConsole().SetWindow(1, 1, 80, 23);
  std::vector<double> door_rates, emulator_rates;
  for (int turn = 0; turn < 9; ++turn) {
    double start = 0;
    for (int pass = 0; pass < 3; ++pass) {  // the door's run before leaves the caches cold
      start = Now();
      term::LocalAnsiWrite(disclaimer);
      emulator_rates.push_back(static_cast<double>(disclaimer.size()) / (Now() - start) / 1e6);
    }

    Door door = StartDoor(binary, dir);
    pollfd p{door.caller, POLLIN, 0};
    poll(&p, 1, 5000);
    start = Now();
    ReadUntil(door.caller, "<S>top, <N>onstop", 30);
    if (write(door.caller, "N", 1) == 1)  // non-stop from the first prompt on
      ReadUntil(door.caller, kAnswerField, 60);
    door_rates.push_back(static_cast<double>(disclaimer.size()) / (Now() - start) / 1e6);
    if (memory && turn == 0) {
      usleep(200000);
      std::printf(
          "memory at the prompt %8ld KB peak resident, %ld KB private dirty   (goal: at most "
          "2000 KB and 200 KB)\n",
          ProcKilobytes(door.pid, "status", "VmHWM:"),
          ProcKilobytes(door.pid, "smaps_rollup", "Private_Dirty:"));
    }
    Finish(door);
  }
  // Each pass beside the emulator's best: the worst pass holds the goal too.
  const double best = *std::max_element(door_rates.begin(), door_rates.end());
  const double worst = *std::min_element(door_rates.begin(), door_rates.end());
  const double emulator_rate = *std::max_element(emulator_rates.begin(), emulator_rates.end());
  std::printf(
      "output, %-12s worst %5.1f, best %5.1f MB/s of 9; the local emulator alone %.1f MB/s; "
      "worst %.0f %%, best %.0f %%   (goal: at least 40 %% in every pass)\n",
      name, worst, best, emulator_rate, 100 * worst / emulator_rate, 100 * best / emulator_rate);
}

// What the caller pastes into the answer field.
enum class PasteKind {
  kIgnored,  // 1 MiB of one letter: the field takes three, the rest is not echoed
  kEchoed,   // 1 MiB of "Y", Backspace pairs: every byte is echoed
};

// A paste into the answer field, then YES and Enter: from the first byte
// to the door's end, which must be an agreement. The rate in MB/s, or 0.
double PasteOnce(const std::string& binary, const std::string& dir, bool on_terminal,
                 PasteKind kind) {
  WriteSetup(dir, "Rules.\r\n");
  std::filesystem::remove(dir + "/QUORVEL.LOG");
  Door door = on_terminal ? StartDoorOnTerminal(binary, dir) : StartDoor(binary, dir);
  ReadUntil(door.caller, kAnswerField, 5);
  std::string paste;
  if (kind == PasteKind::kEchoed) {
    for (std::size_t i = 0; i < (1u << 19); ++i) paste += "Y\b";
  } else {
    paste.assign(1 << 20, 'x');
    paste += "\b\b\b";
  }
  const std::size_t pasted = paste.size();
  paste += "YES\r";
  fcntl(door.caller, F_SETFL, fcntl(door.caller, F_GETFL) | O_NONBLOCK);
  const double start = Now(), give_up = start + 60;
  std::size_t sent = 0;
  int status = -1;
  std::vector<char> buffer(1 << 16);
  while (Now() < give_up) {
    pollfd p{door.caller, static_cast<short>(POLLIN | (sent < paste.size() ? POLLOUT : 0)), 0};
    poll(&p, 1, 10);
    if (p.revents & POLLIN) {
      if (read(door.caller, buffer.data(), buffer.size()) == 0) p.revents |= POLLHUP;
    }
    if ((p.revents & POLLOUT) && sent < paste.size()) {
      const ssize_t n = write(door.caller, paste.data() + sent, paste.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    if (waitpid(door.pid, &status, WNOHANG) == door.pid) break;
  }
  const double seconds = Now() - start;
  std::ifstream log_file(dir + "/QUORVEL.LOG");
  const std::string log((std::istreambuf_iterator<char>(log_file)),
                        std::istreambuf_iterator<char>());
  const bool agreed =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && log.find("has agreed") != std::string::npos;
  if (status != -1) door.pid = -1;  // reaped already
  Finish(door);
  return agreed ? static_cast<double>(pasted) / seconds / 1e6 : 0;
}

void Paste(const std::string& binary, const std::string& dir, bool on_terminal, PasteKind kind) {
  std::vector<double> rates;
  for (int pass = 0; pass < 3; ++pass) rates.push_back(PasteOnce(binary, dir, on_terminal, kind));
  std::printf(
      "paste, %-36s %-13s worst %6.2f, best %6.2f MB/s%s   (goal: at least 1.15 MB/s in every "
      "pass, 100 times a 115200-bps line)\n",
      kind == PasteKind::kEchoed ? "1 MiB of Y, Backspace (all echoed)"
                                 : "1 MiB of one letter (not echoed)",
      on_terminal ? "on a terminal" : "headless", *std::min_element(rates.begin(), rates.end()),
      *std::max_element(rates.begin(), rates.end()),
      *std::min_element(rates.begin(), rates.end()) == 0 ? " (a pass did NOT agree)" : "");
}

// Many nodes: doors headless at the prompt, each caller on its own socket;
// the processor time of all of them together over 10 s.
void ManyNodes(const std::string& binary, const std::string& dir, int nodes) {
  WriteSetup(dir, "Rules.\r\n");
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  std::vector<Door> doors(static_cast<std::size_t>(nodes));
  int started = 0;
  for (Door& door : doors) {
    door = StartDoor(binary, dir);
    if (door.pid > 0 && door.caller >= 0) ++started;
  }
  int at_prompt = 0;
  for (Door& door : doors) at_prompt += ReadUntil(door.caller, kAnswerField, 30) > 0;
  usleep(500000);
  double cpu_before = 0;
  for (Door& door : doors) cpu_before += CpuSeconds(door.pid);
  const double wall_before = Now();
  sleep(10);
  double cpu_after = 0;
  for (Door& door : doors) cpu_after += CpuSeconds(door.pid);
  const double share = (cpu_after - cpu_before) / (Now() - wall_before) * 100.0;
  std::printf(
      "%d doors at the prompt %6.3f %% of one core in all over 10 s (%d of %d at the prompt)   "
      "(goal: under 1 %%)\n",
      nodes, share, at_prompt, started);
  for (Door& door : doors) Finish(door);
}

void Input() {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  platform::HeadlessConsoleDevice no_keys;
  platform::TheConsole().Reset(&no_keys);
  platform::TheConsole().SetStreaming(false);
  session::DoorSession.BaudRate = 38400;
  session::DoorSession.LogonTime = {0, 0, 0};
  session::DoorSession.MinutesAllowed = 32000;
  platform::ConnectComPort(1, 4,
                           std::make_unique<platform::FdLink>(platform::UniqueFd(pair[1]), false));
  comm::ComOpen(1);
  constexpr std::size_t kBytes = 1 << 20;
  std::thread caller([fd = pair[0]] {
    std::string data(kBytes, 0);
    for (std::size_t i = 0; i < kBytes; ++i)
      data[i] = static_cast<char>(0x20 + i % 90);  // no XON/XOFF
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(fd, data.data() + done, std::min<std::size_t>(4096, data.size() - done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  });
  const double start = Now();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kBytes; ++i) {
    if (term::DoorGetKey() != static_cast<std::uint8_t>(0x20 + i % 90)) ++wrong;
  }
  const double seconds = Now() - start;
  caller.join();
  std::printf(
      "input from a caller  %8.2f MB/s (1 MB through the key wait, %zu bytes lost or out of "
      "order)\n",
      static_cast<double>(kBytes) / seconds / 1e6, wrong);
  comm::ComClose();
  platform::ShutDownVirtualPc();
  close(pair[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: door_bench QUORVEL_BINARY ANSI_ART_DIR\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  platform::UseClock(&platform::HostClock());  // the in-process key wait's clock
  char pattern[] = "/tmp/quorvel-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string binary =
      std::filesystem::absolute(argv[1]).string();  // the door runs elsewhere
  // The sections named after the two paths, or all of them.
  const std::vector<std::string> only(argv + 3, argv + argc);
  auto wanted = [&](const char* section) {
    return only.empty() || std::find(only.begin(), only.end(), section) != only.end();
  };
  WriteOut(binary);  // before any section that measures memory
  if (wanted("idle")) IdleAndLatency(binary, dir);
  if (wanted("idle")) SysopKeyLatency(binary, dir);
  if (wanted("output")) Output(binary, dir, "art", Art(argv[2], 1 << 20), true);
  if (wanted("output")) Output(binary, dir, "plain text", PlainText(1 << 20), false);
  if (wanted("paste")) {
    Paste(binary, dir, false, PasteKind::kEchoed);
    Paste(binary, dir, true, PasteKind::kEchoed);
    Paste(binary, dir, false, PasteKind::kIgnored);
    Paste(binary, dir, true, PasteKind::kIgnored);
  }
  if (wanted("input")) Input();
  if (wanted("nodes")) ManyNodes(binary, dir, 1000);
  std::filesystem::remove_all(dir);
  return 0;
}
