// An emulated Linux joystick for tests, preloaded into a program: /dev/input/jsN opens a FIFO.
//
// VELL_JOYSTICK_DEVICES lists the devices, blank-separated, entry N for /dev/input/jsN:
//   FIFO:AXES:BUTTONS   e.g. "/tmp/t/js0:2:4"
// The test makes each FIFO (mkfifo) and writes struct js_event records into it (joystick_feed).
// Opening a device opens its FIFO for reading and writing, so the program never reads an end of
// file and select() and poll() answer as for a real device; the shim then queues one initial event
// per axis and button, as the kernel's driver does: the state the feeder last left in FIFO.held
// (lines "axis N VALUE", "button N 0|1"), else centred and released. The joystick ioctls are
// answered for these descriptors; everything else goes to the C library untouched. A test's writer
// can only open the FIFO while the program holds the device open, and what was not read when the
// program closes it is dropped with the pipe, as a real device forgets its queue.
//
// VELL_JOYSTICK_LOG, when set, names a file that gets one line per open and close of a device
// ("open /dev/input/js0", "close /dev/input/js0"), so that a test can wait until the program holds
// the device.
#undef _FORTIFY_SOURCE  // the shim defines open() itself, which the fortified header wraps
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char DEVICE_PREFIX[] = "/dev/input/js";
const char DEVICE_NAME[] = "Vell test joystick";
const unsigned DRIVER_VERSION = 0x020100;  // the kernel's joystick interface 2.1.0
enum { MAX_DESCRIPTORS = 256, PATH_SIZE = 512 };

struct device {
  char fifo[PATH_SIZE];
  int axes;
  int buttons;
};

// Each of our open descriptors: its device (set before open_number) and which /dev/input/jsN it
// is, N + 1 (0 for a descriptor that is not ours).
struct open_device_record {
  device shape;
  std::atomic<int> open_number;
};
open_device_record descriptors[MAX_DESCRIPTORS];

template <class F>
F next_symbol(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using open_fn = int (*)(const char *, int, ...);
using open_2_fn = int (*)(const char *, int);
using openat_fn = int (*)(int, const char *, int, ...);
using close_fn = int (*)(int);
using ioctl_fn = int (*)(int, unsigned long, ...);

// One entry "FIFO:AXES:BUTTONS"; false when it is not of that form.
bool parse_device(const char *entry, size_t length, device *d) {
  if (length >= PATH_SIZE) return false;
  char text[PATH_SIZE];
  std::memcpy(text, entry, length);
  text[length] = '\0';
  char *buttons_colon = std::strrchr(text, ':');
  if (!buttons_colon || buttons_colon == text) return false;
  *buttons_colon = '\0';
  char *axes_colon = std::strrchr(text, ':');
  if (!axes_colon || axes_colon == text) return false;
  *axes_colon = '\0';
  char *end;
  const long axes = std::strtol(axes_colon + 1, &end, 10);
  if (*end || end == axes_colon + 1 || axes < 0 || axes > 255) return false;
  const long buttons = std::strtol(buttons_colon + 1, &end, 10);
  if (*end || end == buttons_colon + 1 || buttons < 0 || buttons > 255) return false;
  std::snprintf(d->fifo, sizeof d->fifo, "%s", text);
  d->axes = static_cast<int>(axes);
  d->buttons = static_cast<int>(buttons);
  return true;
}

// Entry index of VELL_JOYSTICK_DEVICES into d; false when the list has no such entry. The list is
// read at every open, so a test program may change it between two installs of a joystick. A
// malformed entry is said on stderr and serves no device, so that a typing error in a test fails
// it instead of testing a program without a joystick.
bool find_device(int index, device *d) {
  const char *list = std::getenv("VELL_JOYSTICK_DEVICES");
  for (int i = 0; list && *list; ++i) {
    while (*list == ' ') ++list;
    const size_t length = std::strcspn(list, " ");
    if (!length) break;
    if (!parse_device(list, length, d)) {
      std::fprintf(stderr,
                   "joystick shim: VELL_JOYSTICK_DEVICES entry '%.*s' is not FIFO:AXES:BUTTONS\n",
                   static_cast<int>(length), list);
      return false;
    }
    if (i == index) return true;
    list += length;
  }
  return false;
}

// The number N of a path /dev/input/jsN, or -1 for any other path.
int device_number(const char *path) {
  if (!path || std::strncmp(path, DEVICE_PREFIX, sizeof DEVICE_PREFIX - 1) != 0) return -1;
  const char *number = path + sizeof DEVICE_PREFIX - 1;
  if (number[0] < '0' || number[0] > '9' || number[1]) return -1;
  return number[0] - '0';
}

// The record of one of our open descriptors, or null.
open_device_record *record_of(int fd) {
  if (fd < 0 || fd >= MAX_DESCRIPTORS || !descriptors[fd].open_number.load()) return nullptr;
  return &descriptors[fd];
}

void log_event(const char *what, int index) {
  const char *log_path = std::getenv("VELL_JOYSTICK_LOG");
  if (!log_path || !*log_path) return;
  const int fd =
      next_symbol<open_fn>("open")(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%s %s%d\n", what, DEVICE_PREFIX, index);
  if (write(fd, line, static_cast<size_t>(length)) != length) {
    // A log that cannot be written only leaves a waiting test to its bound.
  }
  next_symbol<close_fn>("close")(fd);
}

unsigned now_ms(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<unsigned>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The state a freshly opened device reports, as the kernel's driver does: every axis and button
// as the test last left it (FIFO.held, written by the feeder), else centred and released.
void queue_initial_state(int fd, const device &d) {
  short axes[256] = {};
  unsigned char buttons[256] = {};
  char held_path[PATH_SIZE + 8];
  std::snprintf(held_path, sizeof held_path, "%s.held", d.fifo);
  const int held = next_symbol<open_fn>("open")(held_path, O_RDONLY | O_CLOEXEC);
  if (held >= 0) {
    static char text[64 * 1024];
    size_t length = 0;
    ssize_t got;
    while (length < sizeof text - 1 &&
           (got = read(held, text + length, sizeof text - 1 - length)) > 0)
      length += static_cast<size_t>(got);
    next_symbol<close_fn>("close")(held);
    text[length] = '\0';
    for (char *line = text; *line;) {
      char kind[8];
      int number, value;
      if (std::sscanf(line, "%7s %d %d", kind, &number, &value) == 3 && number >= 0 &&
          number < 256) {
        if (std::strcmp(kind, "axis") == 0) axes[number] = static_cast<short>(value);
        if (std::strcmp(kind, "button") == 0) buttons[number] = value != 0;
      }
      char *next = std::strchr(line, '\n');
      if (!next) break;
      line = next + 1;
    }
  }
  js_event events[2 * 255];
  int n = 0;
  const unsigned time = now_ms();
  for (int a = 0; a < d.axes; ++a)
    events[n++] = {time, axes[a], JS_EVENT_INIT | JS_EVENT_AXIS, static_cast<__u8>(a)};
  for (int b = 0; b < d.buttons; ++b)
    events[n++] = {time, buttons[b], JS_EVENT_INIT | JS_EVENT_BUTTON, static_cast<__u8>(b)};
  const ssize_t size = static_cast<ssize_t>(n * sizeof(js_event));
  if (n && write(fd, events, static_cast<size_t>(size)) != size)
    std::fprintf(stderr, "joystick shim: the initial state did not fit in the FIFO\n");
}

// Opens the FIFO of /dev/input/js<index> in place of the device, with the caller's blocking mode
// and close-on-exec. -2 when that device is not emulated: the C library then opens the path.
int open_device(int index, int flags) {
  device d;
  if (index < 0 || !find_device(index, &d)) return -2;
  const int fd = next_symbol<open_fn>("open")(d.fifo, O_RDWR | (flags & (O_NONBLOCK | O_CLOEXEC)));
  if (fd < 0) return -1;
  if (fd >= MAX_DESCRIPTORS) {
    next_symbol<close_fn>("close")(fd);
    errno = EMFILE;
    return -1;
  }
  queue_initial_state(fd, d);
  descriptors[fd].shape = d;
  descriptors[fd].open_number.store(index + 1);
  log_event("open", index);
  return fd;
}

int mode_argument(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

// What every open entry point does: the emulated device where path names one, else the C
// library's own function `name`, called with the caller's arguments.
template <class F, class... Args>
int open_device_or_next(const char *name, const char *path, int flags, Args... next_arguments) {
  const int fd = open_device(device_number(path), flags);
  if (fd != -2) return fd;
  return next_symbol<F>(name)(next_arguments...);
}

// The joystick ioctls for one of our descriptors; -2 when the request is not one of them.
int answer_ioctl(const device &d, unsigned long request, void *argument) {
  if (request == JSIOCGVERSION) {
    *static_cast<__u32 *>(argument) = DRIVER_VERSION;
    return 0;
  }
  if (request == JSIOCGAXES) {
    *static_cast<__u8 *>(argument) = static_cast<__u8>(d.axes);
    return 0;
  }
  if (request == JSIOCGBUTTONS) {
    *static_cast<__u8 *>(argument) = static_cast<__u8>(d.buttons);
    return 0;
  }
  if ((request & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT)) == JSIOCGNAME(0)) {
    const size_t room = _IOC_SIZE(request);
    if (!room) return 0;
    std::snprintf(static_cast<char *>(argument), room, "%s", DEVICE_NAME);
    return static_cast<int>(std::strlen(static_cast<char *>(argument)));
  }
  return -2;
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  return open_device_or_next<open_fn>("open", path, flags, path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  return open_device_or_next<open_fn>("open64", path, flags, path, flags, mode);
}

int __open_2(const char *path, int flags) {
  return open_device_or_next<open_2_fn>("__open_2", path, flags, path, flags);
}

int __open64_2(const char *path, int flags) {
  return open_device_or_next<open_2_fn>("__open64_2", path, flags, path, flags);
}

int openat(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  return open_device_or_next<openat_fn>("openat", path, flags, dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  return open_device_or_next<openat_fn>("openat64", path, flags, dir, path, flags, mode);
}

int close(int fd) {
  open_device_record *record = record_of(fd);
  if (record) log_event("close", record->open_number.exchange(0) - 1);
  return next_symbol<close_fn>("close")(fd);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void *argument = va_arg(args, void *);
  va_end(args);
  const open_device_record *record = record_of(fd);
  if (record) {
    const int answer = answer_ioctl(record->shape, request, argument);
    if (answer != -2) return answer;
  }
  return next_symbol<ioctl_fn>("ioctl")(fd, request, argument);
}

}  // extern "C"
