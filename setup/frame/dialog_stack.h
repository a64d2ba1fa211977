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

// Transition arithmetic, shared by the frame and readable by tests.
// Speed of a transition in the given state at the given stack depth (64, 48, 96 or 128).
int transition_speed(int state, int depth);
// Eased progress e (0 to 4096) after elapsed retrace ticks; the picture's progress p is e / 16.
int transition_ease(int elapsed, int speed);
// Rectangle of the stretched picture for a state at eased progress e on a w x h screen;
// returns the fade level (0 to 256). A state without a picture gives a zero rectangle and 0.
int transition_picture(int state, int e, int w, int h, int *x, int *y, int *pw, int *ph);
