// The built door run as a board runs it, for the benchmarks: its caller on
// a socket or a pty, its console on a pty or none, and what the kernel says
// of the process (processor time, memory, context switches).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline constexpr char kAnswerField[] = "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H";

// Seconds on the monotonic clock.
double Now();
// The processor time a process has used, in seconds.
double CpuSeconds(pid_t pid);
// A "Key:   N kB" figure of one of the process's /proc files.
long ProcKilobytes(pid_t pid, const std::string& file, const std::string& key);
// A "Key:   N" count of /proc/PID/status (voluntary_ctxt_switches:, ...).
long ProcCount(pid_t pid, const std::string& key);
// Writes a binary just linked out of the page cache, as an installed one is.
void WriteOut(const std::string& binary);

struct Door {
  pid_t pid = -1;
  int caller = -1;
  int terminal = -1;  // the sysop's side of its pty, when it has one
  std::thread drain;  // reads and drops what the door shows the sysop
};

// The door in dir, headless, its caller on a socket.
Door StartDoor(const std::string& binary, const std::string& dir);
// The door in dir with its caller on a socket and its console on a pty of
// 80 x 25 as TERM=xterm.
Door StartDoorOnTerminal(const std::string& binary, const std::string& dir);
// The door in dir, headless, its caller on a raw pty: as standard I/O
// (link "stdio") or as the device it opens (link "tty").
Door StartDoorOnPty(const std::string& binary, const std::string& dir, const std::string& link);
// Reads until the text arrives; the byte count read.
std::size_t ReadUntil(int fd, const std::string& text, double timeout);
// Hangs up the caller and reaps the door (killed after 5 s).
void Finish(Door& door);

// A configuration, a DOOR.SYS for a caller at this rate and the disclaimer.
void WriteSetup(const std::string& dir, const std::string& disclaimer, int rate = 38400);
// The .ans screens of art_dir (each cut at its Ctrl-Z), repeated to bytes.
std::string Art(const std::string& art_dir, std::size_t bytes);
// Prose in lines of at most 72 characters ended by CR LF, the same each run.
std::string PlainText(std::size_t bytes);
double Median(std::vector<double> values);

}  // namespace bench
