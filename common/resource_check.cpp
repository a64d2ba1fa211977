// Finds, before the library starts, a language file on which its start would wait for ever.
#include "resource_check.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Reports folder/language.dat when it names something an open would wait on; 1 then. A folder
// or a damaged file there only makes the library's open or read fail. A folder searched twice (the
// program's folder may be the home folder) is reported once.
int report(const char *program, const std::string &folder, std::set<std::string> *seen) {
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real) || !seen->insert(real).second) return 0;
  const std::string path = folder + "/language.dat";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return 0;
  std::fprintf(stderr,
               "%s: %s: not a regular file; the Allegro library would wait for ever reading it; "
               "remove or rename it.\n",
               program, path.c_str());
  return 1;
}

}  // namespace

int check_startup_resources(const char *program) {
  std::set<std::string> seen;
  int bad = 0;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    if (char *slash = std::strrchr(exe, '/')) {
      *slash = 0;
      bad |= report(program, exe, &seen);
    }
  }
  for (const char *variable : {"ALLEGRO", "HOME"})
    if (const char *folder = std::getenv(variable)) bad |= report(program, folder, &seen);
  for (const char *folder : {"/etc", "/usr/share/allegro", "/usr/local/share/allegro"})
    bad |= report(program, folder, &seen);
  return bad;
}
