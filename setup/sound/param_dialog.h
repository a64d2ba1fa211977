// The parameter dialog built at run time from the layout of the accepted driver.
#pragma once
#include <allegro.h>

extern DIALOG param_dialog[32];
extern int param_ok_index;

// Builds the dialog from a driver's layout (its null-terminated texts) and opens it in place of
// the driver dialog.
void build_param_dialog(const char *const *layout);
// OK and Cancel: buttons that Enter and Space press while they have the focus, ahead of OK's
// Enter shortcut.
int param_button_object(int msg, DIALOG *d, int c);
// Check box of a switch row; Enter and Space toggle it while it has the focus.
int param_switch_object(int msg, DIALOG *d, int c);
// Check box of a file path row; opens the file selector (Enter and Space too, when focused).
int param_file_object(int msg, DIALOG *d, int c);
// The file selector's title of a file row: its help in at most size bytes, cut before the first
// "(" after its first character and one character shorter; the whole help when it has none.
void file_title(const char *help, char *title, int size);
const char *frequency_text(int index, int *list_size);
