// Entry of the setup utility: command line, start-up, the dialog stack's main loop, teardown.
#include <allegro.h>

#include "app/command_line.h"
#include "app/startup.h"
#include "close_request.h"
#include "option_table.h"
#include "settings/save_exit.h"

int main(int argc, char **argv) {
  const int status = read_setup_command_line(argc, argv);
  if (status != COMMAND_LINE_GO_ON) return status;
  if (setup_start() != 0) return 1;
  setup_run();
  setup_teardown();
  return final_status(save_exit_status());
}
END_OF_MAIN()
