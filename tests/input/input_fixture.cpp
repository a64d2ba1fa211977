// Shared set-up of the input page tests (see input_fixture.h).
#include "input_fixture.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frame/dialog_stack.h"
#include "frame/main_menu.h"
#include "setup_fixture.h"

std::string start_setup_for_input_tests(void) {
  std::string folder = start_setup_in_temp_folder();
  if (folder.empty() || !run_until_running()) return "";
  return folder;
}

void remove_folder(const std::string &folder) {
  if (folder.rfind("/tmp/", 0) == 0 && system(("rm -rf '" + folder + "'").c_str()) != 0) return;
}

bool make_datafile(const std::string &path, const std::vector<datafile_object> &objects) {
  std::string folder = path + ".src";
  if (system(("rm -rf '" + folder + "' '" + path + "' && mkdir '" + folder + "'").c_str()) != 0)
    return false;
  std::string command = "cd '" + folder + "' && " DAT_TOOL " -a -n0 -s1 -t DATA '" + path + "'";
  for (const datafile_object &object : objects) {
    write_file(folder + "/" + object.file_name, object.text);
    command += " '" + object.file_name + "'";
  }
  return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

static std::vector<std::string> alerts;

std::vector<std::string> take_alerts(void) {
  std::vector<std::string> taken;
  taken.swap(alerts);
  return taken;
}

// The real alert, recorded, and answered by Enter pressed on the X server while it is open: the
// alert takes no key typed before it opened, so Enter is held for 100 ms every 300 ms until it
// closes (at most 100 times).
extern "C" int __real_alert(const char *s1, const char *s2, const char *s3, const char *b1,
                            const char *b2, int c1, int c2);
extern "C" int __wrap_alert(const char *s1, const char *s2, const char *s3, const char *b1,
                            const char *b2, int c1, int c2) {
  std::string lines;
  for (const char *s : {s1, s2, s3})
    if (s) lines += (lines.empty() ? "" : "|") + std::string(s);
  alerts.push_back(lines);

  std::atomic<bool> open(true);
  std::thread answer([&open] {
    for (int i = 0; i < 100 && open; i++) {
      if (system("xdotool keydown Return sleep 0.1 keyup Return") != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  int result = __real_alert(s1, s2, s3, b1, b2, c1, c2);
  open = false;
  answer.join();
  for (int i = 0; i < 200 && key[KEY_ENTER]; i++) rest(5);
  clear_keybuf();
  return result;
}

DIALOG *top_dialog(void) { return dialog_depth > 0 ? dialog_stack[dialog_depth - 1].dialog : nullptr; }

bool run_until_running(void) {
  for (int i = 0; i < 20; i++) {
    if (dialog_depth < 1) return false;
    if (dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING) return true;
    finish_transition();
  }
  return false;
}

bool leave_page(void) {
  if (!run_until_running() || top_dialog() == main_dialog) return false;
  simulate_keypress(KEY_ESC << 8 | 27);
  for (int i = 0; i < 1000 && dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING; i++)
    update_frame();
  return run_until_running() && top_dialog() == main_dialog;
}
