// The door's figures on a real link, from outside the process:
//   idle      processor time of a door waiting at the answer prompt, and the
//             time from a caller's key to its echo;
//   output    a 1 MB disclaimer (art as boards carry it, then plain text)
//             shown non-stop to a caller over a socket, headless and with
//             the sysop's console on a pty, beside the local emulator on the
//             same bytes;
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
#include "door_process.h"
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

using namespace bench;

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
// nine turns of each, taken in turn. The worst door pass against the
// emulator's best, and the door's median against the emulator's median.
// With memory, the door's peak resident memory and private dirty pages at
// the answer prompt after the first turn.
struct OutputGoal {
  double every_pass_percent;  // the worst pass against the emulator's best
  double median_percent;      // the door's median against the emulator's; 0: none
};

void Output(const std::string& binary, const std::string& dir, const char* name,
            const std::string& disclaimer, bool memory, bool on_terminal, OutputGoal goal) {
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

    Door door = on_terminal ? StartDoorOnTerminal(binary, dir) : StartDoor(binary, dir);
    pollfd p{door.caller, POLLIN, 0};
    poll(&p, 1, 5000);
    start = Now();
    ReadUntil(door.caller, "<S>top, <N>onstop", 30);
    if (write(door.caller, "N", 1) == 1)  // non-stop from the first prompt on
      ReadUntil(door.caller, kAnswerField, 60);
    door_rates.push_back(static_cast<double>(disclaimer.size()) / (Now() - start) / 1e6);
    if (memory && turn == 0) {
      usleep(200000);
      const long peak = ProcKilobytes(door.pid, "status", "VmHWM:");
      const long dirty = ProcKilobytes(door.pid, "smaps_rollup", "Private_Dirty:");
      std::printf(
          "memory at the prompt %8ld KB peak resident, %ld KB private dirty   (goal: at most "
          "2000 KB and 200 KB): %s\n",
          peak, dirty, peak <= 2000 && dirty <= 200 ? "met" : "not met");
    }
    if (on_terminal) kill(door.pid, SIGTERM);
    Finish(door);
  }
  const double best = *std::max_element(door_rates.begin(), door_rates.end());
  const double worst = *std::min_element(door_rates.begin(), door_rates.end());
  const double median = Median(door_rates);
  const double emulator_best = *std::max_element(emulator_rates.begin(), emulator_rates.end());
  const double emulator_median = Median(emulator_rates);
  const double every_pass = 100 * worst / emulator_best;
  const double of_median = 100 * median / emulator_median;
  const bool met = every_pass >= goal.every_pass_percent && of_median >= goal.median_percent;
  char median_goal[64] = "";
  if (goal.median_percent > 0)
    std::snprintf(median_goal, sizeof median_goal, ", the median at least %.0f %% of its median",
                  goal.median_percent);
  std::printf(
      "output, %-24s worst %5.1f, median %5.1f, best %5.1f MB/s of 9; the local emulator "
      "alone %.1f best, %.1f median; worst %.0f %% of its best, median %.0f %% of its median   "
      "(goal: at least %.0f %% in every pass%s): %s\n",
      name, worst, median, best, emulator_best, emulator_median, every_pass, of_median,
      goal.every_pass_percent, median_goal, met ? "met" : "not met");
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
  if (wanted("output")) {
    const std::string art = Art(argv[2], 1 << 20), text = PlainText(1 << 20);
    Output(binary, dir, "art", art, true, false, {40, 90});
    Output(binary, dir, "plain text", text, false, false, {40, 0});
    Output(binary, dir, "art, sysop's console", art, false, true, {60, 0});
    Output(binary, dir, "plain text, console", text, false, true, {0, 0});
  }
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
