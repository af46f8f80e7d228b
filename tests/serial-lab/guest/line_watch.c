/* line_watch: holds a serial port open, as a board that keeps its modem's
 * port does, and watches the driver while the door runs.
 *   line_watch DEVICE
 * Every millisecond it reads the output queue (TIOCOUTQ) and the rate the
 * driver runs the line at (TCGETS2); on SIGTERM it prints
 * "most_queued=<bytes> rates=<each rate seen, in order>" and ends. It never
 * reads the port nor changes its settings. */
#include <asm/termbits.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t ending = 0;

static void on_term(int signal_number) {
  (void)signal_number;
  ending = 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: line_watch DEVICE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  struct sigaction action = {0};
  action.sa_handler = on_term;
  sigaction(SIGTERM, &action, NULL);
  /* The port is held from here: the caller's script may start the door. */
  printf("holding\n");
  fflush(stdout);
  int most = 0;
  unsigned rates[16];
  int rate_count = 0;
  const struct timespec step = {0, 1000000};
  while (!ending) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > most) most = queued;
    struct termios2 mode;
    if (ioctl(fd, TCGETS2, &mode) == 0 && rate_count < 16 &&
        (rate_count == 0 || rates[rate_count - 1] != mode.c_ospeed))
      rates[rate_count++] = mode.c_ospeed;
    nanosleep(&step, NULL);
  }
  printf("most_queued=%d rates=", most);
  for (int i = 0; i < rate_count; ++i) printf("%s%u", i ? "," : "", rates[i]);
  printf("\n");
  return 0;
}
