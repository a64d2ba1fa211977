// Finds, before the library reads them, settings files on which its reader would hang.
#include "settings_check.h"

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "input_file.h"
#include "settings_text.h"
#include "message_text.h"

// Walks the text by the widths read_settings_char gives, so that it lands on the same bytes as the
// library's reader, and stops at the first character that hangs.
int settings_hang_line(const std::string &text) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t at = 0; at < text.size();) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    if (settings_char_hangs(c)) {
      int line = 1;
      for (size_t i = 0; i < at; ++i)
        if (bytes[i] == '\n') ++line;
      return line;
    }
    // The width is at least 1, so the walk ends; a character cut off by the end of the text
    // carries at past size, which ends it too.
    at += c.width;
  }
  return 0;
}

int check_settings_file(const char *path, int *line) {
  *line = 0;
  std::string text;
  const int error = read_input_file(path, SETTINGS_FILE_CAP, INPUT_EMPTY_NULL, &text);
  if (error == INPUT_TOO_LARGE) return SETTINGS_FILE_TOO_LARGE;
  if (error == INPUT_NOT_REGULAR) {
    // A folder is no settings file to the library either: it reads nothing from it.
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder here.
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return SETTINGS_FILE_GOOD;
    return SETTINGS_FILE_NOT_REGULAR;
  }
  // Must come after the two tests above, which pick out the errors that are findings of their own.
  if (error) return SETTINGS_FILE_GOOD;  // what cannot be read, the library cannot read either
  *line = settings_hang_line(text);
  // Lines count from 1, so 0 can stand for no hang.
  return *line ? SETTINGS_FILE_HANGS : SETTINGS_FILE_GOOD;
}

std::string settings_problem_text(int problem, int line) {
  char text[256];
  switch (problem) {
    case SETTINGS_FILE_HANGS:
      // The return makes a std::string from the buffer, so nothing points into it afterwards.
      std::snprintf(text, sizeof text,
                    "line %d: a byte sequence on which the Allegro settings reader never returns "
                    "(a broken UTF-8 character); correct or remove that line.",
                    line);
      return text;
    case SETTINGS_FILE_NOT_REGULAR:
      return "not a regular file; the Allegro library would wait for ever reading it; remove or "
             "rename it.";
    case SETTINGS_FILE_TOO_LARGE:
      std::snprintf(text, sizeof text,
                    "%s, too large for a settings file (the Allegro library would read it whole "
                    "into memory); shorten or remove it.",
                    input_error_text(INPUT_TOO_LARGE, SETTINGS_FILE_CAP));
      return text;
    default:
      return "";
  }
}

namespace {

// Reports one file when it is bad; 1 then. A file already checked under another name (the
// executable's folder is often the working folder too) is not checked again.
int report(const char *program, const std::string &path,
           std::set<std::pair<dev_t, ino_t>> *checked) {
  struct stat info;
  // Device and inode identify the file whatever path or link led to it. When stat fails there is
  // no identity to compare, and the check below decides.
  if (stat(path.c_str(), &info) == 0 && !checked->insert({info.st_dev, info.st_ino}).second)
    return 0;
  int line = 0;
  const int problem = check_settings_file(path.c_str(), &line);
  if (problem == SETTINGS_FILE_GOOD) return 0;
  std::fprintf(stderr, "%s: %s: %s\n", program, escaped_name(path).c_str(),
               settings_problem_text(problem, line).c_str());
  return 1;
}

}  // namespace

int check_startup_settings(const char *program, const char *extra_path) {
  int bad = 0;
  std::set<std::pair<dev_t, ino_t>> checked;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    // readlink writes no terminating zero; the size passed to it kept one byte free for this one.
    exe[n] = 0;
    if (char *slash = std::strrchr(exe, '/')) {
      // Cuts after the slash, not at it, so the file name can be appended directly:
      // "/opt/bin/game" becomes "/opt/bin/".
      slash[1] = 0;
      // The results are joined with |= so that a bad file does not keep the later ones from being
      // checked and reported.
      bad |= report(program, std::string(exe) + "allegro.cfg", &checked);
    }
  }
  if (const char *folder = std::getenv("ALLEGRO"))
    bad |= report(program, std::string(folder) + "/allegro.cfg", &checked);
  if (const char *home = std::getenv("HOME")) {
    bad |= report(program, std::string(home) + "/allegro.cfg", &checked);
    bad |= report(program, std::string(home) + "/.allegrorc", &checked);
  }
  bad |= report(program, "/etc/allegro.cfg", &checked);
  bad |= report(program, "/etc/allegrorc", &checked);
  if (extra_path) bad |= report(program, extra_path, &checked);
  return bad;
}
