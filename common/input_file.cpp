// Opens files read from disk without blocking on FIFOs or devices and without reading past a cap.
#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

int open_input_file(const char *path, long long cap, int options) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (options & INPUT_NO_LINK) flags |= O_NOFOLLOW;
  const int fd = open(path, flags);
  if (fd < 0) return -errno;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return -error;
  }
  int error = 0;
  if (S_ISCHR(info.st_mode) && (options & INPUT_EMPTY_NULL)) {
    // Only a device that reads as empty at once (/dev/null) counts as an empty file.
    char byte;
    if (read(fd, &byte, 1) != 0) error = INPUT_NOT_REGULAR;
  } else if (!S_ISREG(info.st_mode)) {
    error = INPUT_NOT_REGULAR;
  } else if (info.st_size > cap) {
    error = INPUT_TOO_LARGE;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error) {
    close(fd);
    return -error;
  }
  return fd;
}

int read_input_file(const char *path, long long cap, int options, std::string *bytes) {
  bytes->clear();
  const int fd = open_input_file(path, cap, options);
  if (fd < 0) return -fd;
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    // The file may grow while it is read; the cap holds for what is read, not only for its size.
    if (static_cast<long long>(bytes->size()) + n > cap) {
      error = INPUT_TOO_LARGE;
      break;
    }
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (error) bytes->clear();
  return error;
}

descriptor_name name_of_descriptor(int fd) {
  descriptor_name name;
  std::snprintf(name.text, sizeof name.text, "/proc/self/fd/%d", fd);
  return name;
}

const char *input_error_text(int error, long long cap) {
  static char text[64];
  if (error == INPUT_NOT_REGULAR) return "not a regular file";
  if (error == INPUT_TOO_LARGE) {
    std::snprintf(text, sizeof text, "larger than %lld MB", cap >> 20);
    return text;
  }
  return strerror(error);
}
