// Shared set-up of the sound tests (see sound_fixture.h) and their entry.
#include "sound_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_menu.h"
#include "app/settings_load.h"
#include "app/startup.h"
#include "frame/dialog_stack.h"
#include "sound/driver_dialog.h"
#include "sound/param_dialog.h"
#include "sound/sound_params.h"
#include "sound/sound_test_page.h"
#include "support/file_bytes.h"

// Where the pointer waits while the tests drive keys: off every object of the sound dialogs.
enum { PARK_X = 2, PARK_Y = 22 };

void start_sound_config(const std::string &file_text) {
  ASSERT_EQ(write_bytes("allegro.cfg", file_text), 0);
  load_settings();
}

bool pump_until(const std::function<bool()> &done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Transitions are timed by the retrace counter; moving it on ends each in one frame, as
    // after a stall, so that the tests spend their time on the pages rather than the animation.
    if (dialog_depth > 0 && dialog_stack[dialog_depth - 1].state != DIALOG_RUNNING)
      retrace_count += 1000;
    update_frame();
  }
  return true;
}

DIALOG *running_dialog(void) {
  if (dialog_depth < 1) return nullptr;
  const ACTIVE_DIALOG &top = dialog_stack[dialog_depth - 1];
  return top.state == DIALOG_RUNNING ? top.dialog : nullptr;
}

static const char *dialog_name(DIALOG *dialog) {
  if (!dialog) return "no dialog (a transition)";
  if (dialog == main_dialog) return "the main menu";
  if (dialog == driver_dialog) return "the driver dialog";
  if (dialog == param_dialog) return "the parameter dialog";
  if (dialog == sound_test_dialog) return "the sound test dialog";
  return "another dialog";
}

// Closes dialogs with Esc until the main menu runs again, so that the tests after a failed one
// start where they expect to.
static void return_to_main(void) {
  pump_until(
      [] {
        DIALOG *top = running_dialog();
        if (top == main_dialog) return true;
        if (top && !keypressed()) press_key(KEY_ESC, 27);
        return false;
      },
      5);
}

bool wait_running(DIALOG *dialog) {
  // A wrong dialog that runs on with no key left to read will not give way: the wait ends early
  // rather than spending its whole bound on every later step.
  auto wrong_since = std::chrono::steady_clock::now();
  int wrong_updates = 0;
  DIALOG *top = nullptr;
  bool ok = pump_until([&] {
    top = running_dialog();
    if (top == dialog) return true;
    if (!top || keypressed()) {
      wrong_updates = 0;
      return false;
    }
    if (wrong_updates++ == 0) wrong_since = std::chrono::steady_clock::now();
    return wrong_updates > 10 &&
           std::chrono::steady_clock::now() - wrong_since > std::chrono::seconds(2);
  });
  if (ok && top == dialog) return true;
  ADD_FAILURE() << "waited for " << dialog_name(dialog) << " to run; " << dialog_name(top)
                << (ok ? " runs on instead" : " after the wait's bound");
  return_to_main();
  return false;
}

// The library gives the focus to the object under the pointer whenever the pointer comes onto
// another object, and a dialog that comes back to running starts with none under it: over a
// list, the pointer would take the focus from the object a test presses its key on. So before a
// key the pointer is parked where no object of the running dialog wants the focus.
static void park_pointer(void) {
  if (mouse_x != PARK_X || mouse_y != PARK_Y) position_mouse(PARK_X, PARK_Y);
  DIALOG *top = running_dialog();
  for (DIALOG *d = top; d && d->proc; d++) {
    bool under = PARK_X >= d->x && PARK_X < d->x + d->w && PARK_Y >= d->y && PARK_Y < d->y + d->h;
    if (under && !(d->flags & D_HIDDEN) && (object_message(d, MSG_WANTFOCUS, 0) & D_WANTFOCUS))
      ADD_FAILURE() << "the parked pointer lies on object " << d - top << " of "
                    << dialog_name(top);
  }
}

void press_on(int object, int scancode, int ascii) {
  ACTIVE_DIALOG &top = dialog_stack[dialog_depth - 1];
  park_pointer();
  offer_focus(top.dialog, object, &top.player->focus_obj, TRUE);
  press_key(scancode, ascii);
}

void press_key(int scancode, int ascii) {
  park_pointer();
  simulate_keypress((scancode << 8) | ascii);
}

std::string working_value(const char *name) {
  return get_config_string("sound", name, "<absent>");
}

std::string row_value(const char *name) {
  sound_param *row = find_param(name);
  return row ? row->value : "<no row>";
}

static const char *volatile answer_keys;
static DIALOG *volatile answered_over;

// Runs in the timer thread, as the keyboard driver's own input does.
static void type_answer(void) {
  const char *keys = answer_keys;
  if (!keys || !*keys || !active_dialog || active_dialog == answered_over) return;
  int c = *keys;
  if (c == '\r')
    simulate_keypress((KEY_ENTER << 8) | c);
  else if (c == 27)
    simulate_keypress((KEY_ESC << 8) | c);
  else
    simulate_keypress(c);
  answer_keys = keys + 1;
}
END_OF_STATIC_FUNCTION(type_answer)

dialog_answer::dialog_answer(const char *keys) {
  answered_over = dialog_depth > 0 ? dialog_stack[dialog_depth - 1].dialog : nullptr;
  answer_keys = keys;
  install_int(type_answer, 60);
}

dialog_answer::~dialog_answer() {
  remove_int(type_answer);
  answer_keys = nullptr;
  clear_keybuf();
}

bool dialog_answer::typed(void) const {
  return !*answer_keys;
}

long recording_size(void) {
  const char *path = getenv("SOUND_RAW");
  struct stat info;
  return path && stat(path, &info) == 0 ? info.st_size : 0;
}

// Frames are 16-bit unsigned stereo, interleaved; silence is 0x8000.
channel_energy measure_recording(long offset, long frames) {
  channel_energy energy = {0, 0};
  long wanted = offset + frames * 4;
  if (!pump_until([wanted] { return recording_size() >= wanted; })) return energy;
  const char *path = getenv("SOUND_RAW");
  FILE *file = path ? fopen(path, "rb") : nullptr;
  if (!file) return energy;
  fseek(file, offset, SEEK_SET);
  std::vector<unsigned short> samples(frames * 2);
  size_t got = fread(samples.data(), 4, frames, file);
  fclose(file);
  for (size_t i = 0; i < got; i++) {
    energy.left += std::fabs(samples[2 * i] - 32768.0);
    energy.right += std::fabs(samples[2 * i + 1] - 32768.0);
  }
  return energy;
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (setup_start() != 0) return 1;
  position_mouse(PARK_X, PARK_Y);
  if (!wait_running(main_dialog)) return 1;
  return RUN_ALL_TESTS();
}
