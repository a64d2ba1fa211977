// "Test": installs sound from the working configuration and plays the test tune and sound.
#include "sound_test_page.h"

#include <allegro.h>

#include "data/setup_data.h"
#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "sound_install.h"

// Runs a sound test from installation to removal. test_command installs sound, writes the chosen
// drivers into these two lines and opens the dialog, whose dp3 fields hold the lines' addresses;
// sound_test_handler then answers a button by its index. Sound stays installed while the buttons
// play, until the handler's last case removes it.
char test_line_digital[256];
char test_line_midi[256];

static int sound_test_handler(int object_index);

// clang-format off
DIALOG sound_test_dialog[] = {
  // proc,         x,   y,   w,   h,  fg, bg, key, flags,  d1, d2, dp,               dp2,     dp3
  {d_button_proc,  100, 50,  121, 25, -1, 16, 0,   D_EXIT, 0,  0,  (void *)"MIDI",   nullptr, test_line_midi},
  {d_button_proc,  30,  87,  81,  25, -1, 16, 0,   D_EXIT, 0,  0,  (void *)"Left",   nullptr, test_line_digital},
  {d_button_proc,  120, 87,  81,  25, -1, 16, 0,   D_EXIT, 0,  0,  (void *)"Centre", nullptr, test_line_digital},
  {d_button_proc,  210, 87,  81,  25, -1, 16, 0,   D_EXIT, 0,  0,  (void *)"Right",  nullptr, test_line_digital},
  {d_button_proc,  100, 124, 121, 25, -1, 16, 0,   D_EXIT, 0,  0,  (void *)"Exit",   nullptr, back_text},
  {help_line_proc, 0,   0,   0,   0,  0,  0,  0,   0,      0,  0,  nullptr,          nullptr, nullptr},
  {d_yield_proc,   0,   0,   0,   0,  0,  0,  0,   0,      0,  0,  nullptr,          nullptr, nullptr},
  {nullptr,        0,   0,   0,   0,  0,  0,  0,   0,      0,  0,  nullptr,          nullptr, nullptr},
};
// clang-format on

enum { TEST_MIDI = 0, TEST_LEFT = 1, TEST_CENTRE = 2, TEST_RIGHT = 3 };

// Both callers pass a line of 256 bytes, the bound used here, so a longer description is cut.
static void describe_driver(char *line, const char *name, const char *desc) {
  static const char *format = to_current_encoding("Driver: %s        Description: %s");
  uszprintf(line, 256, format, name, desc);
}

int test_command(void) {
  static const char *failed = to_current_encoding("Sound initialization failed!");
  help_line_proc(MSG_RADIO, nullptr, 0);
  // On failure the installer has already shown its alert and restored the patch set, so nothing is
  // left to remove.
  if (install_sound_or_explain(failed)) return HANDLER_REDRAW;
  describe_driver(test_line_digital, digi_driver->ascii_name, digi_driver->desc);
  describe_driver(test_line_midi, midi_driver->ascii_name, midi_driver->desc);
  open_dialog(sound_test_dialog, sound_test_handler, 0);
  return HANDLER_STAY;
}

// Plays and stays, so the buttons can be pressed again; any other way out removes sound.
static int sound_test_handler(int object_index) {
  SAMPLE *sample = static_cast<SAMPLE *>(setup_data[SETUP_TEST_SAMPLE].dat);
  // The cases are positions in sound_test_dialog, so a moved button needs its number changed too.
  switch (object_index) {
    case TEST_MIDI:
      play_midi(static_cast<MIDI *>(setup_data[SETUP_TEST_MIDI].dat), FALSE);
      return HANDLER_REDRAW;
    case TEST_LEFT:
      // Pan runs from 0 (left) to 255 (right), with 128 as the middle; 1000 keeps the recorded
      // pitch.
      play_sample(sample, 255, 0, 1000, FALSE);
      return HANDLER_REDRAW;
    case TEST_CENTRE:
      play_sample(sample, 255, 128, 1000, FALSE);
      return HANDLER_REDRAW;
    case TEST_RIGHT:
      play_sample(sample, 255, 255, 1000, FALSE);
      return HANDLER_REDRAW;
    default:
      // Exit, at index 4, has no case of its own and ends here. The call also gives the working
      // configuration back the patch set that the install handed over.
      remove_installed_sound();
      return HANDLER_CLOSE;
  }
}
