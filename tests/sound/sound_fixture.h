// Shared set-up of the sound tests: the library on a 320x200 screen, a working configuration made
// from an allegro.cfg on disk, the dialog stack driven by update_frame, and the recorded PCM.
#pragma once
#include <allegro.h>

#include <functional>
#include <string>

#include "app/main_menu.h"

// Writes allegro.cfg with the given text and loads the settings from it as the start-up does:
// table filled, driver lists built, working configuration made, present marks computed.
void start_sound_config(const std::string &file_text);

// Calls update_frame until done() holds; false when it did not within the bound.
bool pump_until(const std::function<bool()> &done, double seconds = 20);
// The dialog at the top of the stack, once it runs; null during transitions.
DIALOG *running_dialog(void);
// Pumps until the given dialog runs at the top.
bool wait_running(DIALOG *dialog);
// Gives the running top dialog's object the focus and presses a key on it.
void press_on(int object, int scancode = KEY_ENTER, int ascii = 13);
// Presses a key for the running top dialog.
void press_key(int scancode, int ascii);

// Text the working configuration holds for a key of section "sound", "<absent>" when missing.
std::string working_value(const char *name);
std::string row_value(const char *name);

// Types keys into the next blocking library dialog (alert, file selector) that opens while it is
// alive, one key per timer tick while that dialog is active; "\r" is Enter, "\x1b" Esc.
class dialog_answer {
 public:
  explicit dialog_answer(const char *keys);
  ~dialog_answer();
  // Every key has been typed.
  bool typed(void) const;
};

// Energy of each channel in the recording after a byte offset.
struct channel_energy {
  double left;
  double right;
};
long recording_size(void);
// Waits until the recording holds `frames` stereo frames after `offset` and measures them.
channel_energy measure_recording(long offset, long frames);
