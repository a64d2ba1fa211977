// "Save and Exit": makes allegro.cfg current again with every edited setting, or says why not.
#include "settings/save_exit.h"

#include <allegro.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/dialog_stack.h"
#include "frame/page_alert.h"
#include "settings/settings_edit.h"
#include "settings/settings_table.h"
#include "settings/settings_write.h"
#include "settings_check.h"
#include "message_text.h"
#include "small_file.h"

static bool last_save_failed;

// The value as the library returns it from a line: without the blanks and '=' signs that part
// it from the key, and without blanks at its end.
static std::string as_read(const std::string &value) {
  const char *blank = " \t\v\f";
  const size_t first = value.find_first_not_of(" \t\v\f=");
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(blank) + 1 - first);
}

// Whether the library, reading the new text, finds every value the setup wrote. Bytes that the
// library reads in ways no rule foretells (characters it decodes to negative codes) could make
// it see another section; such a text is not written.
static bool reads_back(const std::string &text, const std::vector<owned_setting> &owned) {
  push_config_state();
  set_config_data(text.data(), static_cast<int>(text.size()));
  bool same = true;
  for (const owned_setting &setting : owned)
    same &= get_config_string(setting.section, setting.key, "") ==
            as_read(written_value(setting.value));
  pop_config_state();
  return same;
}

// The setup's keys with their values, fixed for the save before the file is read.
static std::vector<owned_setting> owned;
static int hang_line;
static int sync_error;
static std::string saved_path;

// The editor the writer runs on every read of the file. Neither text reaches the library's reader
// before the hang check: the file may have changed in any way since the start-up check.
static int edit_owned(const std::string &old_text, std::string *new_text) {
  if ((hang_line = settings_hang_line(old_text)) != 0) return SETTINGS_HANGS;
  *new_text = edit_settings(old_text, owned.data(), static_cast<int>(owned.size()));
  if ((hang_line = settings_hang_line(*new_text)) != 0) return SETTINGS_HANGS;
  return reads_back(*new_text, owned) ? 0 : SETTINGS_NOT_READ_BACK;
}

int save_settings(const char *name, const char **failed_path) {
  owned = owned_settings();
  const int error = save_settings_file(name, edit_owned, &saved_path, &sync_error);
  *failed_path = saved_path.c_str();
  return error;
}

const char *save_error_text(int error) {
  static char text[512];
  if (error == SETTINGS_UNSYNCED) {
    snprintf(text, sizeof text, "%s", unsynced_text(saved_path.c_str(), sync_error).c_str());
    return text;
  }
  if (error != SETTINGS_HANGS) return settings_error_text(error);
  snprintf(text, sizeof text, "Line %d holds bytes on which the settings reader never returns",
           hang_line);
  return text;
}

int save_and_exit(void) {
  const char *path = nullptr;
  const int error = save_settings("allegro.cfg", &path);
  // A folder that could not be synced after the rename leaves the new file in place: saved, with
  // a warning.
  last_save_failed = error != 0 && error != SETTINGS_UNSYNCED;
  if (error == SETTINGS_UNSYNCED) std::fprintf(stderr, "setup: %s\n", save_error_text(error));
  if (!last_save_failed) return HANDLER_CLOSE;
  const char *reason = save_error_text(error);
  std::fprintf(stderr, "setup: the settings were not saved to %s: %s\n",
               escaped_name(path).c_str(), reason);
  char line1[64];
  page_alert(uconvert_ascii("The settings were not saved to", line1), path, reason);
  return HANDLER_REDRAW;
}

int save_exit_status(void) {
  return last_save_failed ? 1 : 0;
}
