// A built program run on a pseudo-terminal whose other side is a real
// terminal emulator (libvterm): what a person at that terminal would see.
// Like a real terminal it reads the pty all the time, also while the test
// is busy elsewhere, so that the program never waits on a full pty.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

class PtyTerminal {
 public:
  PtyTerminal(int rows = 25, int columns = 80);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts argv[0] with the pty as its controlling terminal, in directory cwd.
  // child_fds: descriptors placed in the child (its number, the test's
  // descriptor) instead of the pty, such as a caller's socket on 0 and 1.
  void Start(const std::vector<std::string>& argv, const std::string& cwd,
             const std::vector<std::pair<int, int>>& child_fds = {});
  // The pty's master side, whose settings are the terminal's.
  int master() const { return master_; }
  void Send(std::string_view bytes);

  // Feeds the terminal until the predicate holds or the time runs out.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);
  bool WaitForText(std::string_view utf8, int timeout_ms = 5000);

  // The terminal type the program is told it runs on (TERM).
  void SetTerm(std::string term) { term_ = std::move(term); }

  // A cell's colours as ANSI palette indexes (-1: the terminal's default)
  // and whether it shows in reverse video.
  struct Colors {
    int foreground, background;
    bool reverse;
  };
  Colors CellColors(int column, int row) const;

  // A screen row (1-based) as UTF-8, trailing blanks trimmed.
  std::string Row(int row) const;
  std::string ScreenText() const;  // every row, joined with "\n", trailing empty rows dropped

  // Waits for the program to end; its exit code, or -1 when it did not end.
  int WaitExit(int timeout_ms = 5000);
  void Signal(int number);
  // Every byte the program sent to the terminal so far.
  const std::string& Received() const { return received_; }

 private:
  void ReadAllTheTime();
  // Shows what arrived, waiting up to timeout_ms for something to arrive;
  // false when nothing did.
  bool Pump(int timeout_ms);

  int rows_, columns_;
  int master_ = -1;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  std::string received_;
  std::string term_ = "xterm-256color";
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  // What the reader took from the pty and the terminal has not shown yet.
  std::mutex arrived_lock_;
  std::condition_variable arrival_;
  std::string arrived_;
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace testing_support
