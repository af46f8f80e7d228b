// The door with callers who do not read at its pace, from outside the
// process:
//   slow-socket  1 MiB of plain text to a caller reading about 1 MB/s over a
//                socket: the time to the answer field, and the longest time
//                the ready reader waited for bytes;
//   slow-pty     64 KB of art to a caller reading 10 KB/s on a pty as the
//                door's standard I/O: the same figures;
//   burst        200 KB of art to 256 callers at once, then to 1000, each
//                reading as fast as it can: how many got to the answer
//                field, the median and the slowest caller's time;
//   waiting      the door's processor time and wakeups (voluntary context
//                switches) over 10 s while its output waits: on a caller
//                reading 50 KB/s, on a pty it paces at 2400 bps, and while
//                the caller's XOFF holds it (socket and pty at 2400).
// Usage: slow_caller_bench QUORVEL_BINARY ART_DIR [SECTION ...]; all
// sections when none is named.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "door_process.h"

namespace {

using namespace bench;

constexpr char kMore[] = "<S>top, <N>onstop";

// What a reader at a set rate saw, from the first byte on.
struct Reading {
  bool reached = false;     // the answer field came
  double seconds = 0;       // to the answer field
  double line_seconds = 0;  // what the reader's own rate needs for the bytes
  double longest_wait = 0;  // the longest time the ready reader waited, seconds
  std::size_t bytes = 0;
};

// Processor time and wakeups of a process over a stretch of time.
struct Load {
  double cpu = 0, wall = 0;
  long switches = 0;
  double Percent() const { return wall > 0 ? cpu / wall * 100 : 0; }
  double PerSecond() const { return wall > 0 ? static_cast<double>(switches) / wall : 0; }
};

struct LoadMark {
  double cpu = 0, wall = 0;
  long switches = 0;
};

LoadMark Mark(pid_t pid) {
  return {CpuSeconds(pid), Now(), ProcCount(pid, "voluntary_ctxt_switches:")};
}

Load Between(const LoadMark& a, const LoadMark& b) {
  return {b.cpu - a.cpu, b.wall - a.wall, b.switches - a.switches};
}

// Reads at most `rate` bytes a second in pieces of `piece`, answering the
// first "more" prompt with N, until the answer field or give_up seconds.
// When measure is given, the door's load between 3 s and 13 s after the
// first byte goes there.
Reading ReadAtRate(Door& door, double rate, std::size_t piece, double give_up,
                   Load* measure = nullptr) {
  Reading reading;
  std::string window;
  std::vector<char> buffer(piece);
  bool answered_more = false;
  double first = 0;
  LoadMark from{};
  bool measuring = false;
  const double end = Now() + give_up;
  while (Now() < end) {
    if (first > 0) {
      // The reader's own pace: the next piece is due when the bytes so far
      // have taken their time at the rate.
      const double due = first + static_cast<double>(reading.bytes) / rate;
      if (Now() < due) usleep(static_cast<useconds_t>((due - Now()) * 1e6));
      if (measure && !measuring && Now() - first >= 3) {
        from = Mark(door.pid);
        measuring = true;
      }
      if (measure && measuring && Now() - first >= 13) {
        *measure = Between(from, Mark(door.pid));
        return reading;
      }
    }
    const double asked = Now();
    pollfd p{door.caller, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      if (first > 0) reading.longest_wait = std::max(reading.longest_wait, Now() - asked);
      continue;
    }
    const ssize_t n = read(door.caller, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (first > 0) {
      reading.longest_wait = std::max(reading.longest_wait, Now() - asked);
    } else {
      first = Now();
    }
    reading.bytes += static_cast<std::size_t>(n);
    window.append(buffer.data(), static_cast<std::size_t>(n));
    if (!answered_more && window.find(kMore) != std::string::npos) {
      answered_more = write(door.caller, "N", 1) == 1;
    }
    if (window.find(kAnswerField) != std::string::npos) {
      reading.reached = true;
      break;
    }
    if (window.size() > 4096) window.erase(0, window.size() - 4096);
  }
  reading.seconds = Now() - first;
  reading.line_seconds = static_cast<double>(reading.bytes) / rate;
  return reading;
}

void PrintReading(const char* name, const Reading& r) {
  const double silence_ms = r.longest_wait * 1000;
  std::printf(
      "%-34s %s after %.2f s for %zu bytes (the reader's own pace: %.2f s); longest wait "
      "%.0f ms   (goal: no wait over 100 ms): %s\n",
      name, r.reached ? "answer field" : "NO answer field", r.seconds, r.bytes, r.line_seconds,
      silence_ms, r.reached && silence_ms <= 100 ? "met" : "not met");
}

void SlowSocket(const std::string& binary, const std::string& dir) {
  WriteSetup(dir, PlainText(1 << 20));
  for (int pass = 0; pass < 3; ++pass) {
    Door door = StartDoor(binary, dir);
    const Reading r = ReadAtRate(door, 1e6, 16384, 90);
    PrintReading("slow socket reader, 1 MiB at 1 MB/s", r);
    Finish(door);
  }
}

void SlowPty(const std::string& binary, const std::string& dir, const std::string& art_dir) {
  WriteSetup(dir, Art(art_dir, 64 * 1024));
  for (int pass = 0; pass < 3; ++pass) {
    Door door = StartDoorOnPty(binary, dir, "stdio");
    const Reading r = ReadAtRate(door, 10'000, 1024, 90);
    PrintReading("slow pty reader, 64 KB at 10 KB/s", r);
    Finish(door);
  }
}

// Many callers at once, each reading as fast as it can, in one poll loop.
void Burst(const std::string& binary, const std::string& dir, const std::string& art_dir,
           int callers) {
  WriteSetup(dir, Art(art_dir, 200 * 1024));
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  struct Caller {
    Door door;
    double started = 0, done = 0;
    bool answered_more = false;
    std::string window;
  };
  std::vector<Caller> all(static_cast<std::size_t>(callers));
  for (Caller& c : all) {
    c.started = Now();
    c.door = StartDoor(binary, dir);
    fcntl(c.door.caller, F_SETFL, fcntl(c.door.caller, F_GETFL) | O_NONBLOCK);
  }
  std::vector<char> buffer(1 << 16);
  const double give_up = Now() + 120;
  int left = callers;
  while (left > 0 && Now() < give_up) {
    std::vector<pollfd> fds;
    std::vector<Caller*> owners;
    for (Caller& c : all) {
      if (c.done > 0 || c.door.caller < 0) continue;
      fds.push_back(pollfd{c.door.caller, POLLIN, 0});
      owners.push_back(&c);
    }
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      Caller& c = *owners[i];
      const ssize_t n = read(c.door.caller, buffer.data(), buffer.size());
      if (n <= 0) {
        c.done = -1;  // gone without the field
        --left;
        continue;
      }
      c.window.append(buffer.data(), static_cast<std::size_t>(n));
      if (!c.answered_more && c.window.find(kMore) != std::string::npos)
        c.answered_more = write(c.door.caller, "N", 1) == 1;
      if (c.window.find(kAnswerField) != std::string::npos) {
        c.done = Now();
        --left;
      }
      if (c.window.size() > 4096) c.window.erase(0, c.window.size() - 4096);
    }
  }
  std::vector<double> times;
  for (Caller& c : all) {
    if (c.done > 0) times.push_back(c.done - c.started);
  }
  for (Caller& c : all) Finish(c.door);
  const double median = times.empty() ? 0 : Median(times);
  const double slowest = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
  const bool met =
      static_cast<int>(times.size()) == callers && slowest <= 2 * median && slowest <= 5.1;
  std::printf(
      "burst of 200 KB to %4d callers      %d at the answer field; median %.2f s, slowest "
      "%.2f s   (goal: all, the slowest within 2x the median and 5.1 s): %s\n",
      callers, static_cast<int>(times.size()), median, slowest, met ? "met" : "not met");
}

void PrintLoad(const char* name, const Load& load, double cpu_goal, double wakeup_goal) {
  const bool met = load.Percent() <= cpu_goal && load.PerSecond() <= wakeup_goal;
  std::printf(
      "%-46s %6.3f %% of a core, %5.1f wakeups/s over %.1f s   (goal: at most %.2f %% and %.0f "
      "wakeups/s): %s\n",
      name, load.Percent(), load.PerSecond(), load.wall, cpu_goal, wakeup_goal,
      met ? "met" : "not met");
}

// The load over 10 s, a second or two after what makes the door wait.
Load LoadOver10s(pid_t pid) {
  sleep(2);
  const LoadMark from = Mark(pid);
  sleep(10);
  return Between(from, Mark(pid));
}

void Waiting(const std::string& binary, const std::string& dir, const std::string& art_dir) {
  {
    WriteSetup(dir, Art(art_dir, 1 << 20));
    Door door = StartDoor(binary, dir);
    Load load;
    ReadAtRate(door, 50'000, 5000, 60, &load);
    PrintLoad("output waiting on a caller reading 50 KB/s", load, 0.5, 60);
    Finish(door);
  }
  {
    WriteSetup(dir, Art(art_dir, 200 * 1024), 2400);
    Door door = StartDoorOnPty(binary, dir, "tty");
    std::thread reader([fd = door.caller] {
      char buffer[4096];
      pollfd p{fd, POLLIN, 0};
      while (poll(&p, 1, 1000) > 0 && read(fd, buffer, sizeof buffer) > 0) {
      }
    });
    PrintLoad("pacing a pty at 2400 bps", LoadOver10s(door.pid), 0.3, 60);
    Finish(door);
    reader.join();
  }
  for (const bool tty : {false, true}) {
    WriteSetup(dir, Art(art_dir, 200 * 1024), tty ? 2400 : 38400);
    Door door = tty ? StartDoorOnPty(binary, dir, "tty") : StartDoor(binary, dir);
    pollfd p{door.caller, POLLIN, 0};
    poll(&p, 1, 5000);
    if (write(door.caller, "\x13", 1) != 1) continue;  // XOFF
    std::atomic<std::size_t> received{0};
    std::thread reader([fd = door.caller, &received] {
      char buffer[4096];
      pollfd q{fd, POLLIN, 0};
      for (ssize_t n; poll(&q, 1, 1000) >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
        received += static_cast<std::size_t>(n);
    });
    const Load load = LoadOver10s(door.pid);
    const std::size_t held = received;
    const bool alive = kill(door.pid, 0) == 0;
    if (write(door.caller, "\x11", 1) == 1) usleep(500'000);  // XON: output goes on
    PrintLoad(tty ? "XOFF held, pty at 2400 bps" : "XOFF held, socket", load, 0.05, 5);
    std::printf("  (%zu bytes came in all while held, %zu more within 0.5 s of XON; the door %s)\n",
                held, received - held, alive ? "waited" : "had ENDED");
    Finish(door);
    reader.join();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: slow_caller_bench QUORVEL_BINARY ART_DIR [SECTION ...]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/quorvel-slow-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string binary = std::filesystem::absolute(argv[1]).string();
  const std::string art_dir = argv[2];
  const std::vector<std::string> only(argv + 3, argv + argc);
  auto wanted = [&](const char* section) {
    return only.empty() || std::find(only.begin(), only.end(), section) != only.end();
  };
  WriteOut(binary);
  if (wanted("slow-socket")) SlowSocket(binary, dir);
  if (wanted("slow-pty")) SlowPty(binary, dir, art_dir);
  if (wanted("burst")) {
    Burst(binary, dir, art_dir, 256);
    Burst(binary, dir, art_dir, 1000);
  }
  if (wanted("waiting")) Waiting(binary, dir, art_dir);
  std::filesystem::remove_all(dir);
  return 0;
}
