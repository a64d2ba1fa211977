// The game's own settings file: read with the one checked open path, written with the small-file
// writer (temporary, sync, rename), told in one line when damaged.
#include "game_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "present/display_choice.h"
#include "settings_lines.h"

// The key of each pad action in the file.
static const char *const PAD_ACTION_KEYS[PAD_ACTIONS] = {"pad_start", "pad_pause", "pad_end",
                                                         "pad_back"};

namespace {

const char FILE_NAME[] = "game.cfg";
// Written when a key changes the sound, in play too, so the lock is waited for only briefly.
constexpr long SETTINGS_LOCK_WAIT_MS = 200;

game_settings_record run_settings = default_game_settings();
std::string run_path;
bool file_damaged;
bool write_reported;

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
const char *read_line(const std::string &name, const std::string &value, void *record) {
  game_settings_record *read = static_cast<game_settings_record *>(record);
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

// The file's path, or empty without a home folder.
static std::string game_settings_path(void) {
  return display_choice_path(FILE_NAME);
}

int read_game_settings(const char *path, game_settings_record *settings, std::string *error) {
  game_settings_record read = *settings;
  if (read_settings_lines(path, read_line, &read, error) != 0) return -1;
  *settings = read;
  return 0;
}

// The file's text for these settings.
static std::string game_settings_text(const game_settings_record &settings) {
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

// Replaces the file with these settings under its folder's lock (temporary, sync, rename, folder
// sync). 0; 1 when in place but the folder was not synced, -1 when not written; both with one line
// in error.
static int write_game_settings(const char *path, const game_settings_record &settings,
                               std::string *error) {
  return write_settings_file(path, game_settings_text(settings), SETTINGS_LOCK_WAIT_MS, error);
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
