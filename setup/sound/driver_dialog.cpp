// The digital and MIDI driver lists and the dialog that chooses one of them.
#include "driver_dialog.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "param_dialog.h"
#include "sound_params.h"

// Both arrays are filled by build_driver_choices. The entry with id 0 is the only end mark:
// ending_index and mark_list walk until they meet it and check no array bound.
driver_entry digital_choices[DRIVER_CHOICES_SIZE];
driver_entry midi_choices[DRIVER_CHOICES_SIZE];
// Points at the start of a list while its dialog opens, but at one single entry once a driver is
// accepted, so code that walks a whole list uses listed_choices instead.
driver_entry *shown_choices;

// The list the open dialog draws. shown_choices moves to the accepted entry, while the dialog's
// closing picture must still show the whole list.
static driver_entry *listed_choices = digital_choices;

// Positions of records in driver_dialog; they must change together with the order of that table.
enum { DRIVER_OK = 0, DRIVER_LIST = 2 };
// Room for the library's drivers between the Autodetect and the No Sound entry.
enum { LIBRARY_DRIVERS_ROOM = DRIVER_CHOICES_SIZE - 2 };

// Layouts of the parameter dialog: a two-digit grid hint, then the rows to edit.
static const char *const DIGITAL_AUTODETECT_LAYOUT[] = {"11", "digi_volume", nullptr};
static const char *const MIDI_AUTODETECT_LAYOUT[] = {"11", "midi_volume", nullptr};
// The hint "22" shifts the grid by 100 / 2 = 50 and 38 / 2 = 19. Each text after it takes a cell,
// three to a row, so "patches" in cell 3 starts the second row at x = 50 + 16 = 66, y = 19 + 38 +
// 30 = 87.
static const char *const DIGMID_LAYOUT[] = {"22", "midi_voices", "midi_volume",
                                            "",   "patches",     nullptr};

// Exactly the size of DIGMID_LAYOUT, five texts and the null; convert_layout silently cuts a
// longer layout.
enum { LAYOUT_ROOM = 6 };
// The driver entries keep pointers to these arrays, which are read when a driver is accepted, so
// they must outlive build_driver_choices.
static const char *digital_autodetect_layout[LAYOUT_ROOM];
static const char *midi_autodetect_layout[LAYOUT_ROOM];
static const char *digmid_layout[LAYOUT_ROOM];

static const char *const *convert_layout(const char *const *layout, const char **converted) {
  int i = 0;
  for (; layout[i] && i < LAYOUT_ROOM - 1; i++) converted[i] = to_current_encoding(layout[i]);
  converted[i] = nullptr;
  return converted;
}

// clang-format off
DIALOG driver_dialog[] = {
  // proc,             x,   y,   w,   h,  fg,  bg, key, flags,  d1, d2, dp,                         dp2,     dp3
  {d_button_proc,      30,  132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"OK",               nullptr, (void *)"Use this driver"},
  {d_button_proc,      166, 132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"Cancel",           nullptr, back_text},
  {driver_list_object, 20,  36,  281, 84, 255, 16, 0,   D_EXIT, 0,  0,  (void *)driver_choice_text, nullptr, nullptr},
  {help_line_proc,     0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                    nullptr, nullptr},
  {d_yield_proc,       0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                    nullptr, nullptr},
  {nullptr,            0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                    nullptr, nullptr},
};
// clang-format on

static driver_entry make_entry(int id, const char *name, const char *const *layout,
                               const char *help) {
  // present stays FALSE until mark_present_drivers runs.
  return driver_entry{id, to_current_encoding(name), layout, to_current_encoding(help), FALSE};
}

// Autodetect, the library's drivers in its order (at most the room between the fixed entries),
// then No Sound, whose id 0 ends the list.
template <typename DRIVER>
static void fill_choices(driver_entry *choices, const driver_entry &autodetect,
                         const _DRIVER_INFO *library_list, int wavetable_id,
                         const char *const *wavetable_layout) {
  int count = 0;
  choices[count++] = autodetect;
  // Autodetect makes count start at 1, and the last driver can go to index 62, which leaves index
  // 63 for No Sound. An entry with id 0 must not be copied, since it would end the list early.
  for (const _DRIVER_INFO *info = library_list;
       info && info->driver && info->id && count <= LIBRARY_DRIVERS_ROOM; info++) {
    const char *name = static_cast<const DRIVER *>(info->driver)->ascii_name;
    // The digital list passes 0 as wavetable_id, which matches nothing because the loop stops at
    // id 0.
    if (info->id == wavetable_id)
      choices[count++] =
          make_entry(info->id, name, wavetable_layout,
                     "Software wavetable synthesis using the digital sound hardware");
    else
      choices[count++] = make_entry(info->id, name, nullptr, name);
  }
  choices[count] = make_entry(0, "No Sound", nullptr, "The Sound of Silence...");
}

// Needs an initialised library, as it reads system_driver. The detected_from pointers set here are
// what autodetect_command later copies into the table.
void build_driver_choices(void) {
  sound_params[ROW_DIGI_CARD].detected_from = &digi_card;
  sound_params[ROW_MIDI_CARD].detected_from = &midi_card;
  sound_params[ROW_QUALITY].detected_from = &_sound_hq;

  // The system driver's own list is preferred; the library's built-in one serves when it offers
  // none.
  const _DRIVER_INFO *digital_list =
      system_driver->digi_drivers ? system_driver->digi_drivers() : _digi_driver_list;
  const _DRIVER_INFO *midi_list =
      system_driver->midi_drivers ? system_driver->midi_drivers() : _midi_driver_list;

  fill_choices<DIGI_DRIVER>(
      digital_choices,
      make_entry(DIGI_AUTODETECT, "Autodetect",
                 convert_layout(DIGITAL_AUTODETECT_LAYOUT, digital_autodetect_layout),
                 "Attempt to autodetect the digital sound hardware"),
      digital_list, 0, nullptr);
  fill_choices<MIDI_DRIVER>(
      midi_choices,
      make_entry(MIDI_AUTODETECT, "Autodetect",
                 convert_layout(MIDI_AUTODETECT_LAYOUT, midi_autodetect_layout),
                 "Attempt to autodetect the MIDI hardware"),
      midi_list, MIDI_DIGMID, convert_layout(DIGMID_LAYOUT, digmid_layout));
  shown_choices = listed_choices = digital_choices;
}

// Index of the No Sound entry that ends a list.
static int ending_index(const driver_entry *choices) {
  int i = 0;
  while (choices[i].id != 0) i++;
  return i;
}

// Every entry before No Sound is marked by the library's detection; No Sound always is.
static void mark_list(driver_entry *choices, int (*detect)(int driver_id)) {
  driver_entry *entry = choices;
  for (; entry->id != 0; entry++) entry->present = detect(entry->id) ? TRUE : FALSE;
  entry->present = TRUE;
}

// Runs after build_driver_choices and before sound is installed, because the library's detection
// functions are meant to be called before install_sound.
void mark_present_drivers(void) {
  mark_list(digital_choices, detect_digi_driver);
  mark_list(midi_choices, detect_midi_driver);
}

// A negative index asks for the number of entries, No Sound included. Other indexes are not
// checked, and the returned text lasts only until the next call.
const char *driver_choice_text(int index, int *list_size) {
  static char text[256];
  static const char *present_format = to_current_encoding("- %s");
  static const char *absent_format = to_current_encoding("  %s");
  if (index < 0) {
    if (list_size) *list_size = ending_index(listed_choices) + 1;
    return nullptr;
  }
  const driver_entry &entry = listed_choices[index];
  uszprintf(text, sizeof text, entry.present ? present_format : absent_format, entry.name);
  return text;
}

// The help is set after d_list_proc has handled the message, so it follows a selection that this
// very message moved.
int driver_list_object(int msg, DIALOG *d, int c) {
  int result = d_list_proc(msg, d, c);
  if (d->d1 >= 0 && d->d1 <= ending_index(listed_choices))
    d->dp3 = const_cast<char *>(listed_choices[d->d1].help);
  return result;
}

// OK and the list itself accept the highlighted entry; Cancel or any other way out leaves the
// table alone.
static int driver_handler(int object_index) {
  if (object_index != DRIVER_OK && object_index != DRIVER_LIST) return HANDLER_CLOSE;
  shown_choices = listed_choices + driver_dialog[DRIVER_LIST].d1;
  // Works because open_driver_page sets listed_choices to the start of one of the two arrays and
  // accepting an entry moves only shown_choices.
  int row = listed_choices == digital_choices ? ROW_DIGI_CARD : ROW_MIDI_CARD;
  // Stored before the parameters are edited. Cancel in the parameter dialog refreshes only the
  // rows shown there, so the chosen driver remains.
  store_param_number(&sound_params[row], shown_choices->id);
  if (!shown_choices->layout) return HANDLER_CLOSE;
  // This opens the parameter dialog itself, hence HANDLER_STAY below.
  build_param_dialog(shown_choices->layout);
  return HANDLER_STAY;
}

int open_driver_page(int midi) {
  shown_choices = listed_choices = midi ? midi_choices : digital_choices;
  const sound_param &row = sound_params[midi ? ROW_MIDI_CARD : ROW_DIGI_CARD];
  // A missing key gives -1, the library's autodetect id, so Autodetect is highlighted.
  int current = get_config_id(sound_section(), row.key, -1);
  int ending = ending_index(listed_choices);
  // An id of 0, or one that no entry carries, keeps No Sound selected.
  int selection = ending;
  for (int i = 0; i < ending; i++) {
    if (listed_choices[i].id == current) {
      selection = i;
      break;
    }
  }
  DIALOG &list = driver_dialog[DRIVER_LIST];
  list.d1 = selection;
  // d2 is the first visible row; resetting it drops the scroll position left by the other list.
  list.d2 = 0;
  list.dp3 = const_cast<char *>(listed_choices[selection].help);
  open_dialog(driver_dialog, driver_handler, 0);
  return HANDLER_STAY;
}
