// The parameter dialog, built at run time from the layout of the accepted driver.
#include "param_dialog.h"

#include <allegro.h>

#include <cstdlib>

#include "frame/backdrop.h"
#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "settings/settings_table.h"
#include "sound_params.h"

DIALOG param_dialog[32];
int param_ok_index;

static int param_handler(int object_index);
static int param_list_object(int msg, DIALOG *d, int c);

// OK, Cancel, the help line, the yield object and the terminator follow the editors.
enum { PARAM_CLOSING_RECORDS = 5 };
enum { PARAM_EDITOR_ROOM = 32 - PARAM_CLOSING_RECORDS };

static const int FREQUENCY_RATES[] = {11025, 22050, 44100, 48000};
enum { FREQUENCY_COUNT = 4, FREQUENCY_DEFAULT = 2 };
static char *frequency_texts[FREQUENCY_COUNT];

static DIALOG make_record(DIALOG_PROC proc, int x, int y, int w, int h, int fg, int shortcut,
                          int flags, int d1, const void *dp, sound_param *row, const void *help) {
  DIALOG record = {proc, x, y, w, h, fg, 16, shortcut, flags, d1, 0, nullptr, row, nullptr};
  record.dp = const_cast<void *>(dp);
  record.dp3 = const_cast<void *>(help);
  return record;
}

// The library offers a key to the focused object, then to the object whose shortcut it is, and
// only then presses the focused object with Enter or Space. OK's shortcut is Enter, so a focused
// button would never see its Enter: it takes Enter and Space first, as the character offered to
// it, and answers as pressed. Returns -1 for every other message or key.
static int press_when_focused(DIALOG_PROC proc, int msg, DIALOG *d, int c) {
  if (msg != MSG_CHAR || !(d->flags & D_GOTFOCUS)) return -1;
  const int ascii = c & 0xFF;
  if (ascii != '\r' && ascii != '\n' && ascii != ' ') return -1;
  return proc(MSG_KEY, d, c) | D_USED_CHAR;
}

int param_button_object(int msg, DIALOG *d, int c) {
  const int pressed = press_when_focused(d_button_proc, msg, d, c);
  return pressed >= 0 ? pressed : d_button_proc(msg, d, c);
}

int param_switch_object(int msg, DIALOG *d, int c) {
  const int pressed = press_when_focused(d_check_proc, msg, d, c);
  return pressed >= 0 ? pressed : d_check_proc(msg, d, c);
}

static int is_layout_hint(const char *text) {
  return uisdigit(ugetat(text, 0)) && uisdigit(ugetat(text, 1));
}

static int grid_offset(int digit, int span) {
  return digit ? span / digit : 0;
}

// A rate of 0 or less means the library's default; a rate above every entry selects past the
// end, which the list object brings back to the last entry when the dialog starts.
static int frequency_selection(const char *value) {
  int rate = ustrtol(value, nullptr, 0);
  if (rate <= 0) return FREQUENCY_DEFAULT;
  int i = 0;
  while (i < FREQUENCY_COUNT && FREQUENCY_RATES[i] < rate) i++;
  return i;
}

static int records_for_kind(int kind) {
  switch (kind) {
    case PARAM_NUMBER:
    case PARAM_HEX_NUMBER:
    case PARAM_SWITCH:
    case PARAM_FILE_PATH:
    case PARAM_WIDE_NUMBER:
    case PARAM_TEXT:
      return 3;
    case PARAM_FREQUENCY:
      return 1;
    default:
      return 0;
  }
}

// Appends the frame, caption and editor of a row at the cell corner (x, y); returns the new count.
static int append_param(int count, sound_param *row, int x, int y) {
  static const char *switch_text = to_current_encoding(" ");
  static const char *all_bits_hex = to_current_encoding("FFFFFFFF");
  static const char *minus_one = to_current_encoding("-1");
  int needed = records_for_kind(row->kind);
  if (needed == 0 || count + needed > PARAM_EDITOR_ROOM) return count;

  DIALOG *out = param_dialog + count;
  if (row->kind == PARAM_FREQUENCY) {
    *out =
        make_record(param_list_object, x, y - 8, 89, 68, 255, 0, 0, frequency_selection(row->value),
                    (const void *)frequency_text, row, row->help);
    return count + 1;
  }

  *out++ = make_record(d_box_proc, x, y, 89, 22, 255, 0, 0, 0, nullptr, nullptr, nullptr);
  *out++ = make_record(d_text_proc, x + 4, y + 3, 0, 0, 255, 0, 0, 0, row->label, nullptr, nullptr);
  switch (row->kind) {
    case PARAM_HEX_NUMBER:
      if (ustricmp(row->value, all_bits_hex) == 0)
        ustrzcpy(row->value, SOUND_VALUE_SIZE, minus_one);
      [[fallthrough]];
    case PARAM_NUMBER:
      *out =
          make_record(d_edit_proc, x + 54, y + 3, 32, 16, 255, 0, 0, 3, row->value, row, row->help);
      break;
    case PARAM_SWITCH:
      *out = make_record(param_switch_object, x + 54, y + 3, 32, 16, 255, 0,
                         ustrtol(row->value, nullptr, 0) ? D_SELECTED : 0, 0, switch_text, row,
                         row->help);
      break;
    case PARAM_FILE_PATH:
      // As wide as its blank label and its box: it ends where the number fields end, inside
      // the frame.
      *out = make_record(param_file_object, x + 62, y + 3, 24, 16, 255, 0,
                         D_EXIT | (ugetc(row->value) ? D_SELECTED : 0), 0, empty_string, row,
                         row->help);
      break;
    case PARAM_WIDE_NUMBER:
      *out =
          make_record(d_edit_proc, x + 40, y + 3, 46, 16, 255, 0, 0, 6, row->value, row, row->help);
      break;
    case PARAM_TEXT:
      *out = make_record(d_edit_proc, x + 40, y + 3, 46, 16, 255, 0, 0, 20, row->value, row,
                         row->help);
      break;
  }
  return count + 3;
}

void build_param_dialog(const char *const *layout) {
  static const char *ok_text = to_current_encoding("OK");
  static const char *ok_help = to_current_encoding("Use these parameters");
  static const char *cancel_text = to_current_encoding("Cancel");
  int count = 0;
  int cell = 0;
  int hx = 0;
  int hy = 0;
  for (const char *const *text = layout; text && *text; text++) {
    if (is_layout_hint(*text)) {
      hx = grid_offset(ugetat(*text, 0) - '0', 100);
      hy = grid_offset(ugetat(*text, 1) - '0', 38);
      continue;
    }
    int x = hx + (cell % 3) * 100 + 16;
    int y = hy + (cell / 3) * 38 + 30;
    cell++;
    sound_param *row = find_param(*text);
    if (row) count = append_param(count, row, x, y);
  }

  param_ok_index = count;
  param_dialog[count++] = make_record(param_button_object, 30, 142, 125, 25, -1, 13, D_EXIT, 0,
                                      ok_text, nullptr, ok_help);
  param_dialog[count++] = make_record(param_button_object, 166, 142, 125, 25, -1, 0, D_EXIT, 0,
                                      cancel_text, nullptr, back_text);
  param_dialog[count++] =
      DIALOG{help_line_proc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
  param_dialog[count++] =
      DIALOG{d_yield_proc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
  param_dialog[count] = DIALOG{nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};

  open_dialog(param_dialog, param_handler, 1);
}

static void store_edited(const DIALOG &d, sound_param *row) {
  const char *value = row->value;
  switch (row->kind) {
    case PARAM_NUMBER:
    case PARAM_WIDE_NUMBER:
      store_param_number(row, ugetc(value) ? ustrtol(value, nullptr, 0) : -1);
      break;
    case PARAM_HEX_NUMBER:
      store_param_number(row, ugetc(value) ? ustrtol(value, nullptr, 16) : -1);
      break;
    case PARAM_SWITCH:
      store_param_number(row, (d.flags & D_SELECTED) ? 1 : 0);
      break;
    case PARAM_FILE_PATH:
    case PARAM_TEXT:
      store_param_text(row, value);
      break;
    case PARAM_FREQUENCY:
      if (d.d1 >= 0 && d.d1 < FREQUENCY_COUNT) store_param_number(row, FREQUENCY_RATES[d.d1]);
      break;
  }
}

// OK stores every edited row by its kind; any other way out puts back what the working
// configuration holds, which discards the edits. HANDLER_CLOSE.
static int param_handler(int object_index) {
  for (DIALOG *d = param_dialog; d->proc; d++) {
    sound_param *row = static_cast<sound_param *>(d->dp2);
    if (!row) continue;
    if (object_index == param_ok_index)
      store_edited(*d, row);
    else
      refresh_param(row);
  }
  return HANDLER_CLOSE;
}

// The file selector's title: the help up to the space before its first bracket.
void file_title(const char *help, char *title, int size) {
  ustrzcpy(title, size, help);
  if (!ugetc(title)) return;
  char *bracket = ustrchr(title + uoffset(title, 1), '(');
  if (!bracket) return;
  usetc(bracket, 0);
  int length = ustrlen(title);
  if (length > 0) usetc(title + uoffset(title, length - 1), 0);
}

// A check box for a file path: a click on a set path empties it and remembers it; a click on an
// empty path opens the file selector at the remembered one. It never closes the dialog.
int param_file_object(int msg, DIALOG *d, int c) {
  sound_param *row = static_cast<sound_param *>(d->dp2);
  if (msg == MSG_START) {
    if (!row->previous_file) row->previous_file = static_cast<char *>(malloc(512));
    if (row->previous_file) ustrzcpy(row->previous_file, 512, row->value);
    return d_check_proc(msg, d, c);
  }
  if (msg == MSG_END) {
    free(row->previous_file);
    row->previous_file = nullptr;
    return d_check_proc(msg, d, c);
  }

  int result = press_when_focused(d_check_proc, msg, d, c);
  if (result < 0) result = d_check_proc(msg, d, c);
  if (!(result & D_CLOSE)) return result;

  if (ugetc(row->value)) {
    if (row->previous_file) ustrzcpy(row->previous_file, 512, row->value);
    usetc(row->value, 0);
  } else {
    help_line_proc(MSG_RADIO, nullptr, 0);
    char title[256];
    file_title(row->help, title, sizeof title);
    char path[512];
    ustrzcpy(path, sizeof path, row->previous_file ? row->previous_file : empty_string);
    if (file_select_ex(title, path, row->file_types, sizeof path, 0, 0)) {
      ustrzcpy(row->value, SOUND_VALUE_SIZE, path);
      if (row->previous_file) ustrzcpy(row->previous_file, 512, path);
    }
    scare_mouse();
    draw_backdrop(screen);
    unscare_mouse();
  }
  if (ugetc(row->value))
    d->flags |= D_SELECTED;
  else
    d->flags &= ~D_SELECTED;
  return (result & ~D_CLOSE) | D_REDRAW;
}

// d_list_proc reads a non-null dp2 as its multiple-selection flags; this record keeps its row
// there.
static int param_list_object(int msg, DIALOG *d, int c) {
  void *row = d->dp2;
  d->dp2 = nullptr;
  int result = d_list_proc(msg, d, c);
  d->dp2 = row;
  return result;
}

const char *frequency_text(int index, int *list_size) {
  if (index < 0) {
    if (list_size) {
      *list_size = FREQUENCY_COUNT;
    } else {
      for (char *&text : frequency_texts) {
        free(text);
        text = nullptr;
      }
    }
    return nullptr;
  }
  if (index >= FREQUENCY_COUNT) return nullptr;
  if (!frequency_texts[0]) {
    static const char *format = to_current_encoding("%d hz");
    for (int i = 0; i < FREQUENCY_COUNT; i++) {
      frequency_texts[i] = static_cast<char *>(malloc(64));
      if (frequency_texts[i]) uszprintf(frequency_texts[i], 64, format, FREQUENCY_RATES[i]);
    }
  }
  return frequency_texts[index];
}
