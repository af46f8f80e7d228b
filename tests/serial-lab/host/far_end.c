/* far_end.so, loaded into QEMU with LD_PRELOAD: the modem at the far end of
 * the guest's second serial port, whose QEMU back end is a pty.
 *
 * A pty has no modem lines: TIOCMGET fails and QEMU then shows the guest
 * DCD, CTS and DSR low. For the pty named by FAR_END_PTY this library
 *   - answers TIOCMGET with the lines the test asks for in FAR_END_LINES,
 *   - notes every change QEMU makes to DTR and RTS (the guest's MCR) in
 *     FAR_END_TRACE as "<CLOCK_MONOTONIC ns> DTR=<0|1> RTS=<0|1>",
 *   - as a modem set to hang up on DTR, drops DCD once DTR has stayed low
 *     for a while, until the test starts a new call,
 *   - paces what QEMU sends at the line's rate: QEMU's UART model has no
 *     line timing and would hand the pty every byte at once.
 *
 * FAR_END_LINES holds words "name=value", read again every few
 * milliseconds:
 *   dcd, cts, dsr, ri   the lines the modem asserts (1 or 0; default 1, ri 0)
 *   modem               1: hang up when DTR stays low for dtr_ms (default 50)
 *   call                a number; a new one is a new call (the modem's
 *                       hang-up is forgotten)
 *   pace                bytes a second the line carries (0: no pacing)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static pthread_mutex_t guard = PTHREAD_MUTEX_INITIALIZER;

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* ---- which descriptor is the port ---- */

static int port_fd = -1;

static int is_port(int fd) {
  static int looked = 0;
  static dev_t device;
  static int have_device = 0;
  if (fd < 0) return 0;
  if (fd == port_fd) return 1;
  if (!looked) {
    looked = 1;
    const char* path = getenv("FAR_END_PTY");
    struct stat s;
    if (path && stat(path, &s) == 0) {
      device = s.st_rdev;
      have_device = 1;
    }
  }
  struct stat s;
  if (have_device && fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == device) {
    port_fd = fd;
    return 1;
  }
  return 0;
}

/* ---- what the test asks for ---- */

static long long dtr_low_at = -1; /* when DTR went low in this call, -1 while high */

struct wanted {
  int dcd, cts, dsr, ri, modem, dtr_ms, call, pace;
};
static struct wanted want = {1, 1, 1, 0, 0, 50, 0, 0};
/* The control file's words, each the name of a field. */
static const struct {
  const char* name;
  size_t offset;
} fields[] = {
    {"dcd", offsetof(struct wanted, dcd)},     {"cts", offsetof(struct wanted, cts)},
    {"dsr", offsetof(struct wanted, dsr)},     {"ri", offsetof(struct wanted, ri)},
    {"modem", offsetof(struct wanted, modem)}, {"dtr_ms", offsetof(struct wanted, dtr_ms)},
    {"call", offsetof(struct wanted, call)},   {"pace", offsetof(struct wanted, pace)}};
static long long read_at = 0;

static void read_wanted(void) {
  long long now = now_ns();
  if (now - read_at < 2000000LL) return;
  read_at = now;
  const char* path = getenv("FAR_END_LINES");
  if (!path) return;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[256];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return;
  text[n] = 0;
  struct wanted w = {1, 1, 1, 0, 0, 50, want.call, 0};
  char* save = NULL;
  for (char* word = strtok_r(text, " \t\r\n", &save); word;
       word = strtok_r(NULL, " \t\r\n", &save)) {
    char* eq = strchr(word, '=');
    if (!eq) continue;
    *eq = 0;
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
      if (!strcmp(word, fields[i].name)) *(int*)((char*)&w + fields[i].offset) = atoi(eq + 1);
    }
  }
  /* A new call: only DTR dropped during it hangs it up. */
  if (w.call != want.call) dtr_low_at = -1;
  want = w;
}

/* ---- the modem lines ---- */

static int outputs = -1;      /* DTR and RTS as QEMU last set them, -1 before */
static int hung_up_call = -1; /* the call the modem hung up, -1 for none */

static void trace(void) {
  const char* path = getenv("FAR_END_TRACE");
  if (!path) return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[96];
  int n = snprintf(line, sizeof line, "%lld DTR=%d RTS=%d\n", now_ns(), !!(outputs & TIOCM_DTR),
                   !!(outputs & TIOCM_RTS));
  if (write(fd, line, (size_t)n) < 0) { /* a lost trace line shows as a failed case */
  }
  close(fd);
}

static void set_outputs(int lines) {
  lines &= TIOCM_DTR | TIOCM_RTS;
  if (lines == outputs) return;
  int had_dtr = outputs > 0 && (outputs & TIOCM_DTR);
  outputs = lines;
  if (had_dtr && !(lines & TIOCM_DTR)) dtr_low_at = now_ns();
  if (lines & TIOCM_DTR) dtr_low_at = -1;
  trace();
}

static int inputs(void) {
  read_wanted();
  if (want.modem && dtr_low_at >= 0 && now_ns() - dtr_low_at >= want.dtr_ms * 1000000LL)
    hung_up_call = want.call;
  int carrier = want.dcd && hung_up_call != want.call;
  return (carrier ? TIOCM_CAR : 0) | (want.cts ? TIOCM_CTS : 0) | (want.dsr ? TIOCM_DSR : 0) |
         (want.ri ? TIOCM_RNG : 0);
}

int ioctl(int fd, unsigned long request, ...) {
  static int (*real)(int, unsigned long, ...);
  if (!real) real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  int modem_request =
      request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (!modem_request || !is_port(fd)) return real(fd, request, arg);
  pthread_mutex_lock(&guard);
  int* lines = (int*)arg;
  int now = outputs < 0 ? 0 : outputs;
  if (request == TIOCMGET)
    *lines = inputs() | now;
  else if (request == TIOCMSET)
    set_outputs(*lines);
  else if (request == TIOCMBIS)
    set_outputs(now | *lines);
  else
    set_outputs(now & ~*lines);
  pthread_mutex_unlock(&guard);
  return 0;
}

/* ---- the line's pace: one byte a character time ---- */

static long long next_byte_at = 0;

/* Nanoseconds until the line takes its next byte; 0 when it can now. */
static long long busy_for(void) {
  read_wanted();
  if (want.pace <= 0) return 0;
  long long left = next_byte_at - now_ns();
  return left > 0 ? left : 0;
}

static void took(ssize_t bytes) {
  if (want.pace <= 0 || bytes <= 0) return;
  long long per_byte = 1000000000LL / want.pace, now = now_ns();
  /* A line idle for a while starts from now, not from its old schedule. */
  if (next_byte_at < now - per_byte) next_byte_at = now - per_byte;
  next_byte_at += per_byte * bytes;
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fd != port_fd || port_fd < 0) return real(fd, data, size);
  pthread_mutex_lock(&guard);
  ssize_t done;
  if (size > 0 && busy_for() > 0) {
    errno = EAGAIN;
    done = -1;
  } else {
    done = real(fd, data, want.pace > 0 && size > 1 ? 1 : size);
    took(done);
  }
  pthread_mutex_unlock(&guard);
  return done;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static ssize_t (*real)(int, const struct iovec*, int);
  if (!real) real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
  if (fd != port_fd || port_fd < 0) return real(fd, parts, count);
  pthread_mutex_lock(&guard);
  ssize_t done;
  read_wanted();
  if (want.pace <= 0) {
    done = real(fd, parts, count);
  } else if (busy_for() > 0) {
    errno = EAGAIN;
    done = -1;
  } else {
    int i = 0;
    while (i < count && parts[i].iov_len == 0) ++i;
    if (i == count) {
      done = 0;
    } else {
      struct iovec one = {parts[i].iov_base, 1};
      done = real(fd, &one, 1);
      took(done);
    }
  }
  pthread_mutex_unlock(&guard);
  return done;
}

/* While the line is busy the port is not reported writable, and a wait for
 * it ends when the next byte is due. */
static int held_entry(struct pollfd* fds, nfds_t count, long long* due_ns) {
  if (port_fd < 0) return -1;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].fd != port_fd || !(fds[i].events & POLLOUT)) continue;
    pthread_mutex_lock(&guard);
    *due_ns = busy_for();
    pthread_mutex_unlock(&guard);
    return *due_ns > 0 ? (int)i : -1;
  }
  return -1;
}

static int after_held_wait(struct pollfd* fds, nfds_t count, int entry, short events, int result) {
  fds[entry].events = events;
  if (result < 0) return result;
  pthread_mutex_lock(&guard);
  long long due = busy_for();
  pthread_mutex_unlock(&guard);
  if (due == 0 && !(fds[entry].revents & POLLOUT)) {
    static int (*real_poll)(struct pollfd*, nfds_t, int);
    if (!real_poll) real_poll = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    struct pollfd probe = {port_fd, POLLOUT, 0};
    if (real_poll(&probe, 1, 0) > 0) fds[entry].revents |= (short)(probe.revents & POLLOUT);
  }
  int ready = 0;
  for (nfds_t i = 0; i < count; ++i) ready += fds[i].revents != 0;
  return ready;
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
  static int (*real)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
  if (!real)
    real = (int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*))dlsym(
        RTLD_NEXT, "ppoll");
  long long due = 0;
  int entry = held_entry(fds, count, &due);
  if (entry < 0) return real(fds, count, timeout, mask);
  short events = fds[entry].events;
  fds[entry].events &= (short)~POLLOUT;
  struct timespec wait = {due / 1000000000LL, due % 1000000000LL};
  if (timeout && timeout->tv_sec * 1000000000LL + timeout->tv_nsec < due) wait = *timeout;
  return after_held_wait(fds, count, entry, events, real(fds, count, &wait, mask));
}

int poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
  static int (*real)(struct pollfd*, nfds_t, int);
  if (!real) real = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
  long long due = 0;
  int entry = held_entry(fds, count, &due);
  if (entry < 0) return real(fds, count, timeout_ms);
  short events = fds[entry].events;
  fds[entry].events &= (short)~POLLOUT;
  int wait_ms = (int)((due + 999999) / 1000000);
  if (timeout_ms >= 0 && timeout_ms < wait_ms) wait_ms = timeout_ms;
  return after_held_wait(fds, count, entry, events, real(fds, count, wait_ms));
}
