// Shared set-up of the input page tests (see input_fixture.h).
#include "input_fixture.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/main_menu.h"
#include "frame/dialog_stack.h"
#include "frame_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

// Starts the setup in a temporary folder for the page tests, drives its dialog stack from page to
// page, and records what it shows through wrappers around the library's alert and the frame's
// notice. Each wrapper appends to its list before calling the real function, and the matching take
// function swaps that list out, so a test sees only what came since the last call. Alerts block,
// so a second thread presses Enter while one is open. Waits on keys and dialogs are bounded, so a
// stuck screen fails a test instead of hanging it.
std::string start_setup_for_input_tests(void) {
  std::string folder = start_setup_in_temp_folder();
  if (folder.empty() || !run_until_running()) return "";
  return folder;
}

std::string input_page_test::home;

static void remove_home(void) {
  remove_scratch_folder(input_page_test::home);
}

// The setup starts once per process; every suite after the first finds it running.
void input_page_test::SetUpTestSuite() {
  if (!home.empty()) return;
  home = start_setup_for_input_tests();
  ASSERT_FALSE(home.empty());
  // Registered after home was constructed, so the folder is removed before home itself is
  // destroyed.
  atexit(remove_home);
}

void translated_page_test::SetUpTestSuite() {
  input_page_test::SetUpTestSuite();
  // Each suite of this kind copies into the same home, so without overwriting the second one would
  // throw.
  std::filesystem::copy_file(DIST_DIR "/language.dat", home + "/language.dat",
                             std::filesystem::copy_options::overwrite_existing);
}

bool make_datafile(const std::string &path, const std::vector<datafile_object> &objects) {
  std::string folder = path + ".src";
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  // dat's -a adds to an existing datafile, so objects of an earlier call would stay in it.
  if (!error) std::filesystem::remove(path, error);
  if (error || !std::filesystem::create_directory(folder, error)) return false;
  // After the cd the names are bare, so objects are named without a folder; a relative path would
  // also resolve inside that folder. Neither may contain a single quote.
  std::string command = "cd '" + folder + "' && " DAT_TOOL " -a -n0 -s1 -t DATA '" + path + "'";
  for (const datafile_object &object : objects) {
    if (write_bytes(folder + "/" + object.file_name, object.text) != 0) return false;
    command += " '" + object.file_name + "'";
  }
  return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

static std::vector<std::string> alerts;
bool answer_alerts = true;

std::vector<std::string> take_alerts(void) {
  std::vector<std::string> taken;
  taken.swap(alerts);
  return taken;
}

struct key_repeater::state {
  std::atomic<bool> alive{true};
  std::thread presser;
};

key_repeater::key_repeater(const char *key_name) : running(new state) {
  std::string command = std::string("xdotool keydown ") + key_name + " sleep 0.1 keyup " + key_name;
  // Started in the body, once running is set, because the thread reads it at once. The flag is
  // tested only between presses, so a press under way always reaches its keyup.
  running->presser = std::thread([this, command] {
    for (int i = 0; i < 100 && running->alive; i++) {
      if (system(command.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
}

key_repeater::~key_repeater() {
  running->alive = false;
  running->presser.join();  // the last press is released before the keys are dropped
  // Presses may still arrive from the X server after the join, and would reach the next dialog;
  // this waits at most 200 times 5 ms.
  for (int i = 0; i < 200 && keypressed(); i++) {
    clear_keybuf();
    rest(5);
  }
  delete running;
}

// The real alert, recorded, and answered by Enter on the X server while it is open.
extern "C" int __real_alert(const char *s1, const char *s2, const char *s3, const char *b1,
                            const char *b2, int c1, int c2);
extern "C" int __wrap_alert(const char *s1, const char *s2, const char *s3, const char *b1,
                            const char *b2, int c1, int c2) {
  std::string lines;
  for (const char *s : {s1, s2, s3})
    if (s) lines += (lines.empty() ? "" : "|") + std::string(s);
  alerts.push_back(lines);
  if (!answer_alerts) return __real_alert(s1, s2, s3, b1, b2, c1, c2);
  // Lives until the real alert has returned, so surplus Enters are dropped before the caller goes
  // on.
  key_repeater enter("Return");
  return __real_alert(s1, s2, s3, b1, b2, c1, c2);
}

static std::vector<std::string> notices;
// Atomic because tests poll it from other threads, unlike the list; take_notices does not reset
// it.
static std::atomic<int> notice_count{0};

int notices_shown(void) {
  return notice_count;
}

std::vector<std::string> take_notices(void) {
  std::vector<std::string> taken;
  taken.swap(notices);
  return taken;
}

// The frame's notice overlay, recorded.
extern "C" void __real__Z11show_noticePKcS0_(const char *line1, const char *line2);
// The linker wraps symbols, hence the mangled C++ name declared as extern "C".
extern "C" void __wrap__Z11show_noticePKcS0_(const char *line1, const char *line2) {
  notices.push_back(std::string(line1 ? line1 : "-") + "|" + (line2 ? line2 : "-"));
  __real__Z11show_noticePKcS0_(line1, line2);
  // Counted after the real call, so a thread that sees the new count knows the notice was drawn.
  notice_count++;
}

std::vector<std::string> shipped_languages(const char *language_dat) {
  std::vector<std::string> codes;
  DATAFILE *datafile = load_datafile(language_dat);
  if (!datafile) return codes;
  for (DATAFILE *object = datafile; object->type != DAT_END; object++) {
    const std::string name = get_datafile_property(object, DAT_NAME);
    const std::string suffix = "TEXT_CFG";
    // "FRTEXT_CFG" has 10 characters, 8 of them suffix, which leaves "FR"; a bare "TEXT_CFG" has
    // no code and is skipped.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      codes.push_back(name.substr(0, name.size() - suffix.size()));
  }
  unload_datafile(datafile);
  return codes;
}

void use_language(const std::string &code) {
  const std::string config = "[system]\nlanguage = " + code + "\n";
  // Replaces the whole current configuration, not just the language; the reload then picks the
  // language from it.
  set_config_data(config.c_str(), static_cast<int>(config.size()));
  reload_config_texts(nullptr);
}

DIALOG *top_dialog(void) {
  return dialog_depth > 0 ? dialog_stack[dialog_depth - 1].dialog : nullptr;
}

bool run_until_running(void) {
  for (int i = 0; i < 20; i++) {
    // Checked in every round, since finishing a transition can close the last dialog.
    if (dialog_depth < 1) return false;
    if (dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING) return true;
    finish_transition();
  }
  return false;
}

bool leave_page(void) {
  if (!run_until_running() || top_dialog() == main_dialog) return false;
  // Scancode in the high byte, character 27 in the low one, as readkey returns them.
  simulate_keypress(KEY_ESC << 8 | 27);
  for (int i = 0; i < 1000 && dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING; i++)
    update_frame();
  // The loop above ends once the page stops running; its closing transition is finished here.
  return run_until_running() && top_dialog() == main_dialog;
}
