// "name = value" settings files of the programs' own: the line reader and the whole-file writer.
#include "settings_lines.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "input_file.h"
#include "message_text.h"
#include "small_file.h"

namespace {

// Works on the half-open range from..to; a range of blanks only gives an empty string. The
// carriage return counts as a blank, so lines ending in CR LF read like the others.
std::string trimmed(const std::string &text, size_t from, size_t to) {
  while (from < to && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r')) --to;
  return text.substr(from, to - from);
}

}  // namespace

int read_settings_lines(const char *path, settings_line_reader reader, void *record,
                        std::string *error) {
  std::string text;
  const int status = read_small_file(path, &text);
  if (status == ENOENT) return 0;
  if (status != 0) {
    *error = escaped_name(path) + ": " + input_error_text(status, SMALL_FILE_CAP);
    return -1;
  }
  size_t at = 0;
  // The number goes up for skipped lines too, since continue still runs the increment; errors
  // therefore name the line as it stands in the file.
  for (int number = 1; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text, at, end);
    // Moved on before the continue below, or a blank line or comment would be read again for ever.
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // The first equals sign splits the line, so "a = b = c" gives the name "a" and the value "b =
    // c".
    const size_t equals = line.find('=');
    // Stays in force when there is no equals sign; otherwise the reader's answer replaces it,
    // nullptr meaning the line is good.
    const char *problem = "no \"name = value\"";
    if (equals != std::string::npos)
      problem = reader(trimmed(line, 0, equals), trimmed(line, equals + 1, line.size()), record);
    if (problem) {
      *error = escaped_name(path) + ": line " + std::to_string(number) + ": " + problem;
      return -1;
    }
  }
  return 0;
}

int write_settings_file(const char *path, const std::string &text, long lock_wait_ms,
                        std::string *error) {
  // One value carries both results: a descriptor that holds the lock, or an errno value negated.
  const int folder_fd = lock_small_file(path, lock_wait_ms);
  int failure = folder_fd < 0 ? -folder_fd : 0, sync_error = 0;
  if (!failure) failure = replace_small_file(path, folder_fd, text, 0666, &sync_error);
  // Closing the descriptor gives up the lock, so it waits until the replacement is finished.
  if (folder_fd >= 0) close(folder_fd);
  if (failure == EWOULDBLOCK) {
    *error = escaped_name(path) + ": another program held the lock of its folder";
    return -1;
  }
  if (failure) {
    *error = escaped_name(path) + ": " + std::strerror(failure);
    return -1;
  }
  if (sync_error) {
    *error = unsynced_text(path, sync_error);
    return 1;
  }
  return 0;
}
