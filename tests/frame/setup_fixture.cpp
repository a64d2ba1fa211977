// Shared start of the frame tests: the setup started for real in a fresh folder of its own.
#include "setup_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/dialog_stack.h"
#include "frame/startup.h"

static char folder[] = "/tmp/frame-test-XXXXXX";

static void remove_folder(void) {
  std::filesystem::remove_all(folder);
}

std::string start_setup_in_temp_folder(void) {
  if (!mkdtemp(folder)) return "";
  if (chdir(folder) != 0) return "";
  setenv("HOME", folder, 1);  // no allegro.cfg of the user's is read
  if (setup_start() != 0) return "";
  atexit(remove_folder);  // runs before the library's own exit hook
  return folder;
}

void finish_transition(void) {
  ACTIVE_DIALOG *top = &dialog_stack[dialog_depth - 1];
  retrace_count = top->start_time + 100000;
  update_frame();
}

void write_file(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
