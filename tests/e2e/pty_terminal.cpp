/*
 * Forks a program onto a pseudo-terminal and feeds its output to libvterm, so that a test can type
 * keys and look at the resulting screen. A reader thread moves bytes from the master side into
 * arrived_ under arrived_lock_, and Pump, on the test's thread, passes them on to received_ and
 * the emulator. The emulator therefore needs no lock, but the screen changes only while WaitUntil,
 * WaitForText or WaitExit runs: a Row read straight after Send still shows the old picture. Start
 * has to come before any of these.
 */
#include "e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/pc/cp437.h"
#include "support/run_program.h"

namespace testing_support {
namespace {

// Carries the emulator's own replies, such as a cursor position report, back to the program as if
// typed. The user pointer is the address of master_.
extern "C" void WriteBackToPty(const char* bytes, size_t len, void* user) {
  int fd = *static_cast<int*>(user);
  while (len > 0) {
    ssize_t n = ::write(fd, bytes, len);
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The order matters: the reader is joined before master_ is closed, or it could poll a closed or
// reused descriptor. It sees stopping_ within about 50 ms, its poll timeout.
PtyTerminal::~PtyTerminal() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  {
    std::lock_guard<std::mutex> hold(arrived_lock_);
    stopping_ = true;
  }
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
  vterm_free(vterm_);
}

void PtyTerminal::Start(const std::vector<std::string>& argv, const std::string& cwd,
                        const std::vector<std::pair<int, int>>& child_fds) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  std::vector<std::pair<int, int>> moved = child_fds;  // no allocation after the fork
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // Every source is moved out of the way first: a source already at its
    // number (dup2 would keep its close-on-exec) or at another's number.
    for (auto& [number, fd] : moved) fd = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    // With 0 taken from 7 and 1 taken from 0, a direct dup2(7, 0) would destroy the source of 1.
    // The copies at 100 and above close on exec, while the dup2 results stay open.
    for (const auto& [number, fd] : moved) {
      if (fd < 0 || dup2(fd, number) < 0) _exit(126);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("TERM", term_.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, and a relative argv[0] is resolved in cwd, since chdir has
    // already run.
    execv(args[0], args.data());
    _exit(127);
  }
  vterm_output_set_callback(vterm_, WriteBackToPty, &master_);
  // Started last, because the thread uses master_, which forkpty has just set.
  reader_ = std::thread([this] { ReadAllTheTime(); });
}

void PtyTerminal::ReadAllTheTime() {
  char buffer[4096];
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(arrived_lock_);
      if (stopping_) return;
    }
    pollfd p{master_, POLLIN, 0};
    // A timeout and an interrupted poll both lead back to the stopping_ check. The lock is not
    // held while waiting here, so Pump can always get in.
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program and its children have closed the pty
    std::lock_guard<std::mutex> hold(arrived_lock_);
    arrived_.append(buffer, static_cast<std::size_t>(n));
    arrival_.notify_one();
  }
}

void PtyTerminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtyTerminal::Pump(int timeout_ms) {
  std::string bytes;
  {
    std::unique_lock<std::mutex> hold(arrived_lock_);
    arrival_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                      [this] { return !arrived_.empty(); });
    // Swapping keeps the lock short: the emulator works on the bytes while the reader goes on
    // collecting.
    bytes.swap(arrived_);
  }
  if (bytes.empty()) return false;
  received_ += bytes;
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  return true;
}

void PtyTerminal::Signal(int number) {
  // The guard matters after WaitExit has set pid_ to -1: kill with -1 would signal every process
  // this user may signal.
  if (pid_ > 0) ::kill(pid_, number);
}

// The predicate is tested before the clock, so a condition that already holds succeeds even with
// no time left. Waits are cut to 50 ms (120 ms becomes 50, 50 and 20) so that conditions outside
// the screen, such as a file appearing, are noticed without new output.
bool PtyTerminal::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const long deadline = NowMs() + timeout_ms;
  while (!done()) {
    long left = deadline - NowMs();
    if (left <= 0) return false;
    Pump(static_cast<int>(std::min(left, 50L)));
  }
  return true;
}

bool PtyTerminal::WaitForText(std::string_view utf8, int timeout_ms) {
  return WaitUntil([&] { return ScreenText().find(utf8) != std::string::npos; }, timeout_ms);
}

PtyTerminal::Colors PtyTerminal::CellColors(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  auto index = [](const VTermColor& c, bool is_default) {
    // A direct RGB colour gives -1 as well, like the default.
    return !is_default && VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
  };
  return Colors{index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
                index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)), cell.attrs.reverse != 0};
}

std::string PtyTerminal::Row(int row) const {
  std::string text;
  for (int col = 0; col < columns_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
    char32_t c = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    platform::AppendUtf8(text, c);
  }
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Line ends and empty rows wait in pending until a later row has text: "A", "", "B", "" gives
// "A\n\nB". Text that wraps onto the next row has a newline inside it, so WaitForText cannot find
// it as one piece.
std::string PtyTerminal::ScreenText() const {
  std::string text;
  std::string pending;
  for (int row = 1; row <= rows_; ++row) {
    pending += Row(row);
    if (!Row(row).empty()) {
      text += pending;
      pending.clear();
    }
    pending += '\n';
  }
  return text;
}

// Once the program has ended, further calls return the stored code. After a timeout it still runs,
// so a later call may wait again.
int PtyTerminal::WaitExit(int timeout_ms) {
  if (pid_ <= 0) return exit_code_;
  const long deadline = NowMs() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // The process is reaped, so its number may be reused; clearing pid_ keeps Signal and the
      // destructor away from it.
      pid_ = -1;
      // The last output: all of it once the pty has been quiet a moment.
      Pump(50);
      while (Pump(20)) {
      }
      // Death by a signal is reported as a shell does: SIGTERM, 15, gives 143.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    if (NowMs() >= deadline) return -1;
    // Pumping between the polls also sends the emulator's replies, which the program may be
    // waiting for before it can end.
    Pump(20);
  }
}

}  // namespace testing_support
