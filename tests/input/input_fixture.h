// Shared set-up of the input page tests: the setup started for real in a temporary folder that is
// also HOME (where the library's resource search finds the tests' datafiles), alerts recorded and
// answered with real key presses, and datafiles packed by the library's dat tool.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The setup's start-up in a fresh temporary folder, the main menu run through to running.
// Returns the folder, empty on failure.
std::string start_setup_for_input_tests(void);

// Base of the page tests: the setup started once per process in its own folder, which is removed
// at exit.
class input_page_test : public ::testing::Test {
 public:
  static std::string home;

 protected:
  static void SetUpTestSuite();
};

// Base of the page tests that show the library's texts in other languages: the built language.dat
// lies in home, where the library's resource search finds it.
class translated_page_test : public input_page_test {
 protected:
  static void SetUpTestSuite();
};

// Files for a datafile: object name, taken from the file name by dat, and the file's text.
struct datafile_object {
  std::string file_name;  // "us.cfg" becomes US_CFG
  std::string text;
};
// Packs the objects in order into a datafile with dat (-n0 -s1 -t DATA); false when dat failed.
bool make_datafile(const std::string &path, const std::vector<datafile_object> &objects);

// Holds a key on the X server for 100 ms every 300 ms while it lives (at most 100 times), for a
// blocking screen that ignores keys typed before it opened.
class key_repeater {
 public:
  explicit key_repeater(const char *key_name);
  ~key_repeater();
  // It owns its presser thread: a copy would join and free it twice.
  key_repeater(const key_repeater &) = delete;
  key_repeater &operator=(const key_repeater &) = delete;

 private:
  struct state;
  state *running;
};

// Every alert shown since the last call, each as its non-null lines joined by "|".
std::vector<std::string> take_alerts(void);
// While false, recorded alerts are left for the test to answer (true at start).
extern bool answer_alerts;

// Every notice shown since the last call, its lines as with take_alerts ("-" for a null line).
std::vector<std::string> take_notices(void);
// How many notices were shown in the whole run; safe to read from any thread.
int notices_shown(void);

// The codes of the languages in a language.dat ("FR" of FRTEXT_CFG), in the datafile's order.
std::vector<std::string> shipped_languages(const char *language_dat);
// Makes the library's texts those of a language, as the Locale page makes it read them.
void use_language(const std::string &code);

// Runs update_frame until the top dialog runs (true) or a bound passes.
bool run_until_running(void);
// With a page running over the main menu: presses Esc on it and runs the frame until the main
// menu runs again.
bool leave_page(void);
// The top dialog, or null.
DIALOG *top_dialog(void);
