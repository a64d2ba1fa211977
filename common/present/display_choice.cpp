// The player's choice of screen: the command line's options, and the program's own settings file
// read through the one open path and replaced atomically.
#include "display_choice.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "message_text.h"
#include "option_table.h"
#include "present_geometry.h"
#include "settings_lines.h"

// Turns command-line options and the lines of a settings file into one choice of screen. The ask_
// functions that take a value check it before storing it in the shared display_options, whose
// starting -1 and 0 entries mean not asked. present_start lays those requests over what
// read_display_choice found, so an option wins over the file. In the other direction
// display_choice_text formats a choice as lines that read_line accepts, and write_display_choice
// passes that text to the settings writer.
display_request display_options = {-1, 0, 0, 0, -1};

// A name's position is its LOOK_ value: find_look returns the index and display_choice_text looks
// the name up by it, so the order must follow the enum.
const char *const LOOK_NAMES[] = {"sharp", "integer", "smooth"};

const char HELP_WINDOWED[] = "a window of the largest whole multiple that fits the desktop";
const char HELP_FULL_SCREEN[] = "the full screen, even when a window was chosen last time";
const char HELP_SCALE[] =
    "a window N times the picture's size (such as 2 or 1.5), or the largest that fits";
const char HELP_WINDOW_SIZE[] = "a window of W x H pixels, such as 1280x960";
const char HELP_LOOK[] = "sharp (the default), integer (whole multiples only) or smooth";

namespace {

// The units differ: SCALE_MAX is a multiple of the picture, SCALE_MIN_PERCENT is in hundredths, so
// ask_scale multiplies only the first by 100.
enum { SCALE_MAX = 16, SCALE_MIN_PERCENT = 50, SIZE_MAX_PIXELS = 16384 };
// How long a change of the choice waits for another program's hold on the folder's lock.
constexpr long CHOICE_LOCK_WAIT_MS = 200;

int misuse(const char *what, const char *value) {
  std::fprintf(stderr, "%s: %s, not \"%s\"; see %s --help\n", program_invocation_short_name, what,
               escaped_name(value).c_str(), program_invocation_short_name);
  return COMMAND_LINE_MISUSE;
}

// "1280x960": both sizes from 1 to 16384, nothing else on the line.
bool read_size(const char *text, int *w, int *h) {
  char *end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so a value left from
  // an earlier call would refuse a good size.
  errno = 0;
  const long a = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X') || errno) return false;
  const char *second = end + 1;
  // strtol would skip blanks or take a sign here; demanding a digit refuses "1280x 960" and
  // "1280x+960".
  if (*second < '0' || *second > '9') return false;
  const long b = std::strtol(second, &end, 10);
  if (*end || errno || a < 1 || b < 1 || a > SIZE_MAX_PIXELS || b > SIZE_MAX_PIXELS) return false;
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
  return true;
}

int find_look(const char *name) {
  for (int i = 0; i < LOOK_COUNT; ++i)
    if (std::strcmp(name, LOOK_NAMES[i]) == 0) return i;
  return -1;
}

// Takes one setting into the display_choice behind record; null means accepted, anything else is
// the text of the complaint.
const char *read_line(const std::string &name, const std::string &value, void *record) {
  display_choice *choice = static_cast<display_choice *>(record);
  if (name == "screen") {
    if (value == "window") return choice->windowed = true, nullptr;
    if (value == "full screen") return choice->windowed = false, nullptr;
    return "screen is \"window\" or \"full screen\"";
  }
  if (name == "window") {
    return read_size(value.c_str(), &choice->window_w, &choice->window_h)
               ? nullptr
               : "window is a size such as 1280x960";
  }
  if (name == "look") {
    const int look = find_look(value.c_str());
    if (look < 0) return "look is sharp, integer or smooth";
    choice->look = look;
    return nullptr;
  }
  return "unknown setting";
}

}  // namespace

int ask_windowed(const char *) {
  display_options.windowed = 1;
  return COMMAND_LINE_GO_ON;
}

int ask_full_screen(const char *) {
  display_options.windowed = 0;
  return COMMAND_LINE_GO_ON;
}

// "N", "N.D" or "N.DD" in hundredths; false for anything else.
bool read_hundredths(const char *text, int *hundredths) {
  int whole = 0, digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Three digits at most keep the whole part under 1000, so the hundredths cannot overflow an
    // int.
    if (++digits > 3) return false;
    whole = whole * 10 + (*text - '0');
  }
  if (digits == 0) return false;
  int fraction = 0;
  if (*text == '.') {
    ++text;
    // The first decimal counts tens and the second ones: "1.5" gives 150, "1.25" gives 125. A
    // third digit is left unread and refused below.
    for (int place = 10; place >= 1; place /= 10, ++text) {
      if (*text < '0' || *text > '9') break;
      fraction += (*text - '0') * place;
    }
  }
  if (*text) return false;
  *hundredths = whole * 100 + fraction;
  return true;
}

int ask_scale(const char *value) {
  int percent = 0;
  if (!read_hundredths(value, &percent) || percent < SCALE_MIN_PERCENT || percent > SCALE_MAX * 100)
    return misuse("--scale takes a number from 0.5 to 16, such as 2 or 1.5", value);
  display_options.windowed = 1;
  display_options.scale_percent = percent;
  return COMMAND_LINE_GO_ON;
}

int ask_window_size(const char *value) {
  int w, h;
  if (!read_size(value, &w, &h))
    return misuse("--window-size takes a size such as 1280x960", value);
  display_options.windowed = 1;
  // present_start applies these after the scale, so a window size wins over --scale whichever was
  // given first.
  display_options.window_w = w;
  display_options.window_h = h;
  return COMMAND_LINE_GO_ON;
}

int ask_look(const char *value) {
  const int look = find_look(value);
  if (look < 0) return misuse("--look is sharp, integer or smooth", value);
  display_options.look = look;
  return COMMAND_LINE_GO_ON;
}

std::string display_choice_path(const char *file_name) {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative or empty value is passed over in favour of HOME.
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char *home = std::getenv("HOME");
    // present_start takes the empty path as having no settings file to read.
    if (!home || home[0] != '/') return std::string();
    folder = std::string(home) + "/.config";
  }
  return folder + "/vell/" + file_name;
}

int read_display_choice(const char *path, display_choice *choice, std::string *error) {
  // Lines go into a copy, so a bad line after good ones leaves the caller's choice whole, and
  // settings the file does not name keep their values.
  display_choice read = *choice;
  if (read_settings_lines(path, read_line, &read, error) != 0) return -1;
  *choice = read;
  return 0;
}

std::string display_choice_text(const display_choice &choice) {
  std::string text =
      "# How this program shows itself; it rewrites this file when Alt+Enter, F11, Ctrl+Plus,\n"
      "# Ctrl+Minus or a resize changes the choice.\n";
  text += std::string("screen = ") + (choice.windowed ? "window" : "full screen") + "\n";
  // A size of 0 x 0 gets no line, since read_size would refuse it on the next read; without the
  // line the reader's own default stands.
  if (choice.window_w > 0 && choice.window_h > 0)
    text += "window = " + std::to_string(choice.window_w) + "x" + std::to_string(choice.window_h) +
            "\n";
  // The look indexes the table unchecked, so it must be from 0 to LOOK_COUNT - 1.
  text += std::string("look = ") + LOOK_NAMES[choice.look] + "\n";
  return text;
}

int write_display_choice(const char *path, const display_choice &choice, std::string *error) {
  // Written when a key or a resize changes the choice, so the lock is waited for only briefly.
  return write_settings_file(path, display_choice_text(choice), CHOICE_LOCK_WAIT_MS, error);
}
