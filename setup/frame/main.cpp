// Entry of the setup utility: start-up, the dialog stack's main loop, teardown.
#include <allegro.h>

#include "frame/startup.h"

int main() {
  if (setup_start() != 0) return 1;
  setup_run();
  setup_teardown();
  return 0;
}
END_OF_MAIN()
