// The parameter dialog built at run time from the layout of the accepted driver.
#pragma once
#include <allegro.h>

extern DIALOG param_dialog[32];
extern int param_ok_index;

void build_param_dialog(void);
const char *frequency_text(int index, int *list_size);
