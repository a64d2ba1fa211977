// The game's own settings file: read with the one checked open path, written with the small-file
// writer (temporary, sync, rename), told in one line when damaged.
#include "game_settings.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "present/display_choice.h"
#include "input_file.h"
#include "small_file.h"

const char *const PAD_ACTION_KEYS[PAD_ACTIONS] = {"pad_start", "pad_pause", "pad_end", "pad_back"};

namespace {

const char FILE_NAME[] = "game.cfg";

game_settings_record run_settings = default_game_settings();
std::string run_path;
bool file_damaged;
bool write_reported;

std::string trimmed(const std::string &text, size_t from, size_t to) {
  while (from < to && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r')) --to;
  return text.substr(from, to - from);
}

// A whole number from low to high, written in decimal digits only.
bool read_number(const std::string &value, int low, int high, int *number) {
  if (value.empty() || value.size() > 9) return false;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  *number = n;
  return true;
}

// One "name = value" line into *read: nullptr, or what is wrong with it.
const char *read_line(const std::string &name, const std::string &value,
                      game_settings_record *read) {
  if (name == "volume")
    return read_number(value, 0, VOLUME_FULL, &read->volume) ? nullptr
                                                             : "volume is a percent, 0 to 100";
  if (name == "muted") {
    if (value != "yes" && value != "no") return "muted is yes or no";
    read->muted = value == "yes";
    return nullptr;
  }
  for (int action = 0; action < PAD_ACTIONS; ++action)
    if (name == PAD_ACTION_KEYS[action])
      return read_number(value, 1, PAD_BUTTONS, &read->pad[action])
                 ? nullptr
                 : "a pad button is a number from 1 to 32";
  return "unknown name";
}

}  // namespace

game_settings_record default_game_settings(void) {
  game_settings_record settings = {};
  settings.volume = VOLUME_FULL;
  settings.muted = false;
  settings.pad[PAD_START] = 1;
  settings.pad[PAD_PAUSE] = 2;
  settings.pad[PAD_END] = 7;
  settings.pad[PAD_BACK] = 2;
  return settings;
}

std::string game_settings_path(void) {
  return display_choice_path(FILE_NAME);
}

int read_game_settings(const char *path, game_settings_record *settings, std::string *error) {
  std::string text;
  const int status = read_input_file(path, SMALL_FILE_CAP, 0, &text);
  if (status == ENOENT) return 0;
  if (status != 0) {
    *error = std::string(path) + ": " + input_error_text(status, SMALL_FILE_CAP);
    return -1;
  }
  game_settings_record read = *settings;
  size_t at = 0;
  for (int number = 1; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text, at, end);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    const char *problem = "no \"name = value\"";
    if (line.find('\0') != std::string::npos)
      problem = "a NUL byte";
    else if (equals != std::string::npos)
      problem = read_line(trimmed(line, 0, equals), trimmed(line, equals + 1, line.size()), &read);
    if (problem) {
      *error = std::string(path) + ": line " + std::to_string(number) + ": " + problem;
      return -1;
    }
  }
  *settings = read;
  return 0;
}

std::string game_settings_text(const game_settings_record &settings) {
  std::string text =
      "# The game's own settings; it rewrites this file when M, 9 or 0 changes the sound.\n"
      "# volume: percent; muted: yes or no; pad_*: the pad button of each action, 1 the first.\n";
  text += "volume = " + std::to_string(settings.volume) + "\n";
  text += std::string("muted = ") + (settings.muted ? "yes" : "no") + "\n";
  for (int action = 0; action < PAD_ACTIONS; ++action)
    text +=
        std::string(PAD_ACTION_KEYS[action]) + " = " + std::to_string(settings.pad[action]) + "\n";
  return text;
}

int write_game_settings(const char *path, const game_settings_record &settings,
                        std::string *error) {
  // The folder is opened before anything changes, so that a folder that cannot be synced fails
  // with the file as it was.
  int failure = make_private_folders(path);
  const int folder_fd = failure ? -1 : open_parent_folder(path);
  if (!failure && folder_fd < 0) failure = errno;
  if (!failure) failure = replace_small_file(path, folder_fd, game_settings_text(settings), 0666);
  if (folder_fd >= 0) close(folder_fd);
  if (failure == 0) return 0;
  *error = std::string(path) + ": " + std::strerror(failure);
  return -1;
}

void load_game_settings(void) {
  run_settings = default_game_settings();
  run_path = game_settings_path();
  file_damaged = false;
  write_reported = false;
  if (run_path.empty()) return;
  std::string error;
  if (read_game_settings(run_path.c_str(), &run_settings, &error) != 0) {
    file_damaged = true;
    std::fprintf(stderr, "vell: %s; the defaults are used\n", error.c_str());
  }
}

game_settings_record &current_game_settings(void) {
  return run_settings;
}

void save_game_settings(void) {
  if (run_path.empty()) return;
  std::string error;
  if (file_damaged) {
    error = run_path + ": left as it is, since it could not be read";
  } else if (write_game_settings(run_path.c_str(), run_settings, &error) == 0) {
    return;
  }
  if (write_reported) return;
  write_reported = true;
  std::fprintf(stderr, "vell: %s; the change holds for this run only\n", error.c_str());
}
