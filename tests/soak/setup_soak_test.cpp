// The setup started for real on an X server, every page opened and closed a few hundred times
// through the main menu with keys pushed into the library: the heap ends where it was after a
// warm-up.
#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/main_menu.h"
#include "app/startup.h"
#include "frame/dialog_stack.h"
#include "heap_in_use.h"
#include "sound/driver_dialog.h"
#include "sound/param_dialog.h"
#include "sound/sound_params.h"

namespace {

enum { WARM_UP_ROUNDS = 10, SOAK_ROUNDS = 200 };
// glibc's count moves by a few bytes when a free block is split or merged once, and the library's
// threads (its input thread's event queue, the present's X requests) may hold a block of a few
// hundred bytes at one reading and not at the next (measured: 304 bytes once over a loaded
// two-core run, under AddressSanitizer, which counts exactly). A block lost at every opening
// would be at least 16 bytes per opening, 3200 over the soak: four bytes per opening tell the two
// apart.
enum { BOOKKEEPING = 4 * SOAK_ROUNDS };
enum {
  MENU_TEST = 1,
  MENU_DIGITAL = 2,
  MENU_MIDI = 3,
  MENU_LOCALE = 4,
  MENU_JOYSTICK = 5,
  MENU_MOUSE = 6
};

// One frame; a transition is fast-forwarded to its end by moving the retrace count past it.
void frame(void) {
  ACTIVE_DIALOG *top = &dialog_stack[dialog_depth - 1];
  if (top->state != DIALOG_RUNNING) retrace_count = top->start_time + 100000;
  update_frame();
}

DIALOG *running(void) {
  const ACTIVE_DIALOG &top = dialog_stack[dialog_depth - 1];
  return top.state == DIALOG_RUNNING ? top.dialog : nullptr;
}

// Runs frames until the given dialog runs at the top of a stack of the given depth.
bool run_until(DIALOG *dialog, int depth) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(dialog_depth == depth && running() == dialog)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    frame();
  }
  return true;
}

// Runs frames until the top dialog at the depth runs, whichever dialog it is.
DIALOG *run_until_depth(int depth) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(dialog_depth == depth && running())) {
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    frame();
  }
  return running();
}

void press(int object, int scancode, int ascii) {
  ACTIVE_DIALOG &top = dialog_stack[dialog_depth - 1];
  if (object >= 0) offer_focus(top.dialog, object, &top.player->focus_obj, TRUE);
  simulate_keypress((scancode << 8) | ascii);
}

// Opens a page from the main menu and leaves it with Esc.
bool open_and_escape(int button) {
  press(button, KEY_ENTER, 13);
  if (!run_until_depth(2)) return false;
  press(-1, KEY_ESC, 27);
  return run_until(main_dialog, 1);
}

// Digital Driver, Enter on the list's Autodetect entry, which has a layout: the parameter
// dialog takes the driver dialog's place; Esc leaves it.
bool open_parameter_dialog(void) {
  press(MENU_DIGITAL, KEY_ENTER, 13);
  if (!run_until(driver_dialog, 2)) return false;
  int list = 0;
  while (driver_dialog[list].proc && driver_dialog[list].proc != driver_list_object) ++list;
  driver_dialog[list].d1 = 0;
  press(list, KEY_ENTER, 13);
  if (!run_until(param_dialog, 2)) return false;
  press(-1, KEY_ESC, 27);
  return run_until(main_dialog, 1);
}

// The library's own driver cycle that a page runs each time it opens: its drivers keep some memory
// per installation (the ALSA driver, for one, never closes the log output it attaches), which the
// page cannot give back. The page may grow the heap by that much and no more.
void sound_cycle(void) {
  mark_present_drivers();
  install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
  remove_sound();
}
void joystick_cycle(void) {
  install_joystick(JOY_TYPE_AUTODETECT);
  remove_joystick();
}

struct page {
  const char *name;
  int button;
  void (*library_cycle)(void);  // or null: the page installs no driver
};
const page PAGES[] = {
    {"Test",           MENU_TEST,     sound_cycle   },
    {"Digital Driver", MENU_DIGITAL,  nullptr       },
    {"Midi Driver",    MENU_MIDI,     nullptr       },
    {"Locale",         MENU_LOCALE,   nullptr       },
    {"Joystick",       MENU_JOYSTICK, joystick_cycle},
    {"Mouse",          MENU_MOUSE,    nullptr       },
};

enum { PAGE_COUNT = sizeof PAGES / sizeof PAGES[0] };
// Heap growth over each page's openings (the parameter dialog last), to tell where it comes from.
long long growth[PAGE_COUNT + 1];

bool one_round(std::string *failed) {
  for (int i = 0; i < PAGE_COUNT; ++i) {
    const size_t before = heap_in_use();
    if (!open_and_escape(PAGES[i].button)) return *failed = PAGES[i].name, false;
    growth[i] += static_cast<long long>(heap_in_use()) - static_cast<long long>(before);
  }
  const size_t before = heap_in_use();
  if (!open_parameter_dialog()) return *failed = "the parameter dialog", false;
  growth[PAGE_COUNT] += static_cast<long long>(heap_in_use()) - static_cast<long long>(before);
  return true;
}

// Heap growth of the library's own cycle alone, over as many cycles as the soak has rounds.
long long library_growth(void (*cycle)(void)) {
  for (int i = 0; i < WARM_UP_ROUNDS; ++i) cycle();
  const size_t before = heap_in_use();
  for (int i = 0; i < SOAK_ROUNDS; ++i) cycle();
  return static_cast<long long>(heap_in_use()) - static_cast<long long>(before);
}

TEST(SetupSoak, EveryPageOpenedAndClosedWithoutHeapGrowth) {
  // The library's datafiles beside the working folder, where its resource search finds them.
  const std::filesystem::path dist = getenv("DIST_DIR");
  for (const char *name : {"keyboard.dat", "language.dat"})
    std::filesystem::copy_file(dist / name, name,
                               std::filesystem::copy_options::overwrite_existing);
  char *folder = getcwd(nullptr, 0);
  setenv("HOME", folder, 1);
  free(folder);
  ASSERT_EQ(setup_start(), 0);
  ASSERT_TRUE(run_until(main_dialog, 1));

  std::string failed;
  for (int round = 0; round < WARM_UP_ROUNDS; ++round)
    ASSERT_TRUE(one_round(&failed)) << "warm-up: " << failed << " did not open and close";
  for (long long &g : growth) g = 0;
  for (int round = 0; round < SOAK_ROUNDS; ++round)
    ASSERT_TRUE(one_round(&failed))
        << "round " << round << ": " << failed << " did not open and close";

  for (int i = 0; i < PAGE_COUNT; ++i) {
    const long long allowed = PAGES[i].library_cycle ? library_growth(PAGES[i].library_cycle) : 0;
    // A quarter more than the library's own, for the heap's bookkeeping of its blocks.
    EXPECT_LE(growth[i], allowed + allowed / 4 + BOOKKEEPING)
        << PAGES[i].name << " grew the heap by " << growth[i] << " bytes over " << SOAK_ROUNDS
        << " openings; the library's own cycle by " << allowed;
  }
  EXPECT_LE(growth[PAGE_COUNT], BOOKKEEPING)
      << "the parameter dialog grew the heap by " << growth[PAGE_COUNT] << " bytes over "
      << SOAK_ROUNDS << " openings";
}

}  // namespace
