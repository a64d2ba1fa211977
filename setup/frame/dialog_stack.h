// The stack of active dialogs and their animated transitions.
#pragma once
#include <allegro.h>

enum { HANDLER_STAY = 2, HANDLER_CLOSE = 4, HANDLER_REDRAW = 6 };

enum {
  DIALOG_ENTERING = 0,
  DIALOG_RETURNING = 1,
  DIALOG_RUNNING = 2,
  DIALOG_COVERING = 3,
  DIALOG_CLOSING = 4,
  DIALOG_REPLACING = 5
};

typedef int (*dialog_handler)(int object_index);

struct ACTIVE_DIALOG {
  int state;
  int start_time;
  DIALOG *dialog;
  DIALOG_PLAYER *player;
  BITMAP *snapshot;
  dialog_handler handler;
};

enum { DIALOG_STACK_SIZE = 4 };
extern ACTIVE_DIALOG dialog_stack[DIALOG_STACK_SIZE];
extern int dialog_depth;
extern BITMAP *frame_buffer;

void open_dialog(DIALOG *dialog, dialog_handler handler, int replace);
int update_frame(void);
