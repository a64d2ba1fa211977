// Shared start of the frame tests: the setup started for real in a fresh folder of its own.
#include "frame_fixture.h"

#include <stdlib.h>

#include "app/startup.h"
#include "frame/dialog_stack.h"
#include "support/scratch_folder.h"

static std::string folder;

static void remove_folder(void) {
  remove_scratch_folder(folder);
}

std::string start_setup_in_temp_folder(void) {
  folder = make_scratch_folder("frame-test");
  if (enter_as_home(folder) != 0) return "";  // no allegro.cfg of the user's is read
  if (setup_start() != 0) return "";
  atexit(remove_folder);  // runs before the library's own exit hook
  return folder;
}

void finish_transition(void) {
  ACTIVE_DIALOG *top = &dialog_stack[dialog_depth - 1];
  retrace_count = top->start_time + 100000;
  update_frame();
}
