// Placeholder definitions so that the setup links while the sound pages are being built.
// Each definition leaves the main menu running; this file goes away when the pages exist.
#include "driver_dialog.h"
#include "frame/dialog_stack.h"
#include "param_dialog.h"
#include "sound_params.h"
#include "sound_test.h"

sound_param sound_params[] = {{}};
void convert_sound_params(sound_param *) {}
void load_sound_params(void) {}
void write_sound_params(int) {}
void refresh_param(sound_param *) {}
sound_param *find_param(const char *) { return nullptr; }

driver_entry digital_choices[DRIVER_CHOICES_SIZE];
driver_entry midi_choices[DRIVER_CHOICES_SIZE];
driver_entry *shown_choices;
DIALOG driver_dialog[] = {{}};
void build_driver_choices(void) {}
void mark_present_drivers(void) {}
int open_driver_page(int) { return HANDLER_STAY; }

DIALOG param_dialog[32];
int param_ok_index;
void build_param_dialog(void) {}
const char *frequency_text(int, int *) { return nullptr; }

char test_line_digital[256];
char test_line_midi[256];
DIALOG sound_test_dialog[] = {{}};
int install_sound_or_explain(const char *) { return -1; }
void split_error_text(const char *, char *line1, char *line2) { line1[0] = line2[0] = 0; }
int autodetect_command(void) { return HANDLER_STAY; }
int test_command(void) { return HANDLER_STAY; }
