// "Save and Exit": makes allegro.cfg current again and writes every edited setting into it.
#include "frame/save_exit.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/dialog_stack.h"
#include "frame/startup.h"
#include "sound/sound_params.h"

int save_and_exit(void) {
  // uconvert_ascii returns its argument itself when no conversion is needed.
  char file[64], system_buf[32], keyboard_buf[32], language_buf[32], mouse_buf[32];
  // The working configuration has no file name, so it is dropped unwritten; the file is read
  // afresh, so what other programs changed meanwhile is kept.
  set_config_file(uconvert_ascii("allegro.cfg", file));
  const char *system_name = uconvert_ascii("system", system_buf);
  const char *mouse_name = uconvert_ascii("mouse", mouse_buf);
  set_config_string(system_name, uconvert_ascii("keyboard", keyboard_buf), keyboard_setting);
  set_config_string(system_name, uconvert_ascii("language", language_buf), language_setting);
  set_config_id(mouse_name, mouse_name, _mouse_type);
  write_sound_params(1);
  save_joystick_data(nullptr);
  // The library writes the file when it shuts down at exit.
  return HANDLER_CLOSE;
}
