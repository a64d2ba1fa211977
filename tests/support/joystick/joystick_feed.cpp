// Writes js_event records into the FIFO of an emulated joystick (see device_shim.cpp).
#include "joystick_feed.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Turns a batch of axis and button changes into joystick records for whichever program reads the
// FIFO, and keeps the resulting state as text beside it. feed_joystick builds the records, waits
// in open_when_held for a reader, merges the batch into the held state through hold_joystick, then
// writes it and, if asked, stays in wait_until_read until the pipe is drained. hold_joystick can
// also run alone, and then the FIFO itself is not touched.
enum { MAX_INPUTS = 256 };  // 256 records of 8 bytes stay within one atomic pipe write

double seconds_now(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Opens the FIFO for writing once a reader holds it: the program's open device.
int open_when_held(const char *fifo, int wait_seconds) {
  const double deadline = seconds_now() + wait_seconds;
  for (;;) {
    // With O_NONBLOCK, a write-only open of a FIFO fails with ENXIO while no process has it open
    // for reading. Only that error is worth retrying; another, such as a missing path, ends the
    // wait at once.
    const int fd = open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO) {
      std::fprintf(stderr, "joystick_feed: cannot open %s: %s\n", fifo, std::strerror(errno));
      return -1;
    }
    // Checked after the attempt, so a wait of 0 seconds still tries once.
    if (seconds_now() >= deadline) {
      std::fprintf(stderr, "joystick_feed: no program opened the joystick of %s within %d s\n",
                   fifo, wait_seconds);
      return -1;
    }
    const timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// Waits until the FIFO is empty: the program has read every event in it.
int wait_until_read(int fd, const char *fifo, int wait_seconds) {
  const double deadline = seconds_now() + wait_seconds;
  for (;;) {
    int unread = 0;
    // FIONREAD counts all bytes still in the pipe, so records queued by earlier calls must be read
    // too before this returns 0.
    if (ioctl(fd, FIONREAD, &unread) != 0) {
      std::fprintf(stderr, "joystick_feed: %s: %s\n", fifo, std::strerror(errno));
      return -1;
    }
    if (unread == 0) return 0;
    if (seconds_now() >= deadline) {
      std::fprintf(stderr,
                   "joystick_feed: the program did not read the joystick of %s within %d s\n", fifo,
                   wait_seconds);
      return -1;
    }
    const timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

int hold_joystick(const char *fifo, const joystick_input *inputs, int count) {
  // The state so far, by axis and button; INT_MIN marks what was never set.
  int axes[256], buttons[256];
  for (int i = 0; i < 256; ++i) axes[i] = buttons[i] = INT_MIN;
  char path[1024], temporary[1040];
  std::snprintf(path, sizeof path, "%s.held", fifo);
  std::snprintf(temporary, sizeof temporary, "%s.new", path);
  // A file that cannot be opened is no error: the state then starts with nothing set.
  if (FILE *in = std::fopen(path, "r")) {
    char kind[8];
    int number, value;
    while (std::fscanf(in, "%7s %d %d", kind, &number, &value) == 3)
      if (number >= 0 && number < 256) (kind[0] == 'a' ? axes : buttons)[number] = value;
    std::fclose(in);
  }
  // Merges over the saved state, later inputs winning: with "axis 0 500" and "button 1 1" saved,
  // feeding axis 0 the value 0 leaves "axis 0 0" and "button 1 1".
  for (int i = 0; i < count; ++i)
    if (inputs[i].number >= 0 && inputs[i].number < 256)
      (inputs[i].is_button ? buttons : axes)[inputs[i].number] = inputs[i].value;
  FILE *out = std::fopen(temporary, "w");
  if (!out) {
    std::fprintf(stderr, "joystick_feed: cannot write %s: %s\n", temporary, std::strerror(errno));
    return -1;
  }
  for (int i = 0; i < 256; ++i)
    if (axes[i] != INT_MIN) std::fprintf(out, "axis %d %d\n", i, axes[i]);
  for (int i = 0; i < 256; ++i)
    if (buttons[i] != INT_MIN) std::fprintf(out, "button %d %d\n", i, buttons[i]);
  // fclose flushes the buffered text, so a full disk may show only here, and the rename is then
  // skipped. Renaming within one folder replaces the old state in one step, so a reader never
  // meets a half-written file.
  if (std::fclose(out) != 0 || std::rename(temporary, path) != 0) {
    std::fprintf(stderr, "joystick_feed: cannot write %s: %s\n", path, std::strerror(errno));
    return -1;
  }
  return 0;
}

int feed_joystick(const char *fifo, const joystick_input *inputs, int count, int wait_seconds,
                  int until) {
  if (count < 0 || count > MAX_INPUTS) {
    std::fprintf(stderr, "joystick_feed: %d inputs, at most %d in one write\n", count, MAX_INPUTS);
    return -1;
  }
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Milliseconds, shared by the whole batch: 12 s and 345678901 ns give 12000 + 345 = 12345.
  const unsigned time = static_cast<unsigned>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
  js_event events[MAX_INPUTS];
  for (int i = 0; i < count; ++i) {
    const joystick_input &in = inputs[i];
    events[i] = {time, static_cast<__s16>(in.value),
                 static_cast<__u8>(in.is_button ? JS_EVENT_BUTTON : JS_EVENT_AXIS),
                 static_cast<__u8>(in.number)};
  }
  const int fd = open_when_held(fifo, wait_seconds);
  if (fd < 0) return -1;
  // Saved only once a reader is there, so a timeout leaves the held state as it was.
  if (hold_joystick(fifo, inputs, count) != 0) {
    close(fd);
    return -1;
  }
  // A program that closes the device between the open and the write must not kill the feeder.
  std::signal(SIGPIPE, SIG_IGN);
  const ssize_t size = static_cast<ssize_t>(count * sizeof(js_event));
  // The descriptor is still non-blocking: a batch this small goes in whole, or fails with EAGAIN
  // when the pipe lacks room.
  const ssize_t written = write(fd, events, static_cast<size_t>(size));
  if (written != size) {
    std::fprintf(stderr, "joystick_feed: writing %s: %s\n", fifo,
                 written < 0 ? std::strerror(errno) : "short write");
    close(fd);
    return -1;
  }
  const int status = until == FEED_UNTIL_READ ? wait_until_read(fd, fifo, wait_seconds) : 0;
  close(fd);
  return status;
}
