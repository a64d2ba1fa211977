// Swaps a file at the worst moment for a program that checks a file and then hands its name on:
// as soon as any process opens PATH to read it, REPLACEMENT is renamed over it, so that the one
// open reads the old file and every later open of the name finds the replacement.
// Usage: swap_on_read SECONDS PATH REPLACEMENT. Prints "watching" once the watch is set; status 0
// after the swap, 1 when PATH was not opened within SECONDS, 2 on a usage or system error.
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <string>

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: swap_on_read SECONDS PATH REPLACEMENT\n");
    return 2;
  }
  const long seconds = strtol(argv[1], nullptr, 10);
  const std::string path = argv[2];
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_OPEN) < 0) {
    perror("swap_on_read: inotify");
    return 2;
  }
  printf("watching\n");
  fflush(stdout);
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  alignas(struct inotify_event) char buffer[sizeof(struct inotify_event) + NAME_MAX + 1];
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long left_ms = seconds * 1000 - ((now.tv_sec - start.tv_sec) * 1000 +
                                           (now.tv_nsec - start.tv_nsec) / 1000000);
    if (left_ms <= 0) return 1;
    struct pollfd ready = {watch, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left_ms)) <= 0) continue;
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
      if (event->len > 0 && name == event->name) {
        if (rename(argv[3], path.c_str()) != 0) {
          perror("swap_on_read: rename");
          return 2;
        }
        return 0;
      }
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}
