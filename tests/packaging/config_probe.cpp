// Stands in for the installed game and setup: reports where the library found its settings and
// files.
//
// Installed under the name of either program, it starts the library the way both programs do and
// prints, one "key=value" per line: the executable path the library sees, the working directory,
// the value of [probe] seen in the settings the library loaded at start, where the library finds
// keyboard.dat and language.dat, and where vellres/ leads. Under the name "setup" it then sets
// PROBE_WRITE in ./allegro.cfg the way the setup saves, leaving the writing to the library at exit;
// under "vell" it rewrites ./log.txt the way the game does. It exits with PROBE_STATUS (default 0).
#include <allegro.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void print_resource(const char *name) {
  char path[PATH_MAX];
  if (find_allegro_resource(path, name, nullptr, nullptr, nullptr, nullptr, nullptr, sizeof path) ==
      0)
    std::printf("%s=%s\n", name, path);
  else
    std::printf("%s=\n", name);
}

}  // namespace

int main() {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
    std::printf("install=failed\n");
    return 3;
  }
  char exe[PATH_MAX], cwd[PATH_MAX], vellres[PATH_MAX];
  get_executable_name(exe, sizeof exe);
  std::printf("exe=%s\n", exe);
  std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "");
  std::printf("seen=%s\n", get_config_string("probe", "value", ""));
  print_resource("keyboard.dat");
  print_resource("language.dat");
  std::printf("vellres=%s\n", realpath("vellres", vellres) ? vellres : "");

  if (std::strcmp(get_filename(exe), "setup") == 0) {
    const char *value = getenv("PROBE_WRITE");
    set_config_file("allegro.cfg");
    set_config_string("probe", "value", value ? value : "");
  } else {
    std::remove("log.txt");
    FILE *log = std::fopen("log.txt", "ab");
    bool logged = log && std::fputs("probe\r\n", log) >= 0;
    if (log && std::fclose(log) != 0) logged = false;
    std::printf("log=%s\n", logged ? "yes" : "no");
  }
  std::fflush(stdout);
  const char *status = getenv("PROBE_STATUS");
  return status ? atoi(status) : 0;
}
