#include "door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace bench {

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

void WriteSetup(const std::string& dir, const std::string& disclaimer, int rate) {
  std::ofstream(dir + "/door.cfg")
      << "GAP\r\n.\r\nBench BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n";
  std::ofstream(dir + "/DOOR.SYS") << "COM1:\r\n"
                                   << rate
                                   << "\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nBench Caller\r\n"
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

long ProcCount(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

Door StartDoorOnPty(const std::string& binary, const std::string& dir, const std::string& link) {
  int master = -1, slave = -1;
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  termios raw{};
  tcgetattr(master, &raw);
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  Door door;
  door.pid = fork();
  if (door.pid == 0) {
    setsid();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(link == "stdio" ? slave : null_fd, 0);
    dup2(link == "stdio" ? slave : null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const std::string com =
        link == "stdio" ? "--com=stdio" : "--com=tty:" + std::string(ptsname(master));
    execl(binary.c_str(), binary.c_str(), "door.cfg", com.c_str(), "--local=none",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  door.caller = master;
  return door;
}

}  // namespace bench
