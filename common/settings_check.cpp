// Finds, before the library reads them, settings files on which its reader would hang.
#include "settings_check.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings_text.h"

int check_settings_file(const char *path, int *line) {
  *line = 0;
  // Non-blocking, so that a FIFO never holds the check up.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return 0;
  }
  if (!S_ISREG(info.st_mode)) {
    // A FIFO blocks the library's open; a device other than an empty one such as /dev/null
    // blocks its read or never ends.
    char byte;
    const bool empty_device = S_ISCHR(info.st_mode) && read(fd, &byte, 1) == 0;
    close(fd);
    return empty_device ? 0 : 1;
  }
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;  // what cannot be read, the library cannot read either
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
  int lines = 1;
  size_t counted = 0;
  for (size_t at = 0; at < text.size();) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    if (settings_char_hangs(c)) {
      for (; counted < at; ++counted)
        if (bytes[counted] == '\n') ++lines;
      *line = lines;
      return 1;
    }
    at += c.width;
  }
  return 0;
}

namespace {

// Reports one file when it is bad; 1 then.
int report(const char *program, const std::string &path) {
  int line = 0;
  if (!check_settings_file(path.c_str(), &line)) return 0;
  if (line)
    std::fprintf(stderr,
                 "%s: %s: line %d: a byte sequence on which the Allegro settings reader never "
                 "returns (a broken UTF-8 character); correct or remove that line.\n",
                 program, path.c_str(), line);
  else
    std::fprintf(stderr,
                 "%s: %s: not a regular file; the Allegro library would wait for ever reading "
                 "it; remove or rename it.\n",
                 program, path.c_str());
  return 1;
}

}  // namespace

int check_startup_settings(const char *program, const char *extra_path) {
  int bad = 0;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    if (char *slash = std::strrchr(exe, '/')) {
      slash[1] = 0;
      bad |= report(program, std::string(exe) + "allegro.cfg");
    }
  }
  if (const char *folder = std::getenv("ALLEGRO"))
    bad |= report(program, std::string(folder) + "/allegro.cfg");
  if (const char *home = std::getenv("HOME")) {
    bad |= report(program, std::string(home) + "/allegro.cfg");
    bad |= report(program, std::string(home) + "/.allegrorc");
  }
  bad |= report(program, "/etc/allegro.cfg");
  bad |= report(program, "/etc/allegrorc");
  if (extra_path) bad |= report(program, extra_path);
  return bad;
}
