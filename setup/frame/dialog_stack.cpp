// The stack of active dialogs: one player step or one transition frame per call.
#include "frame/dialog_stack.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "data/setup_data.h"
#include "frame/backdrop.h"
#include "frame/help_line.h"
#include "frame/notice.h"

ACTIVE_DIALOG dialog_stack[DIALOG_STACK_SIZE];
int dialog_depth = 0;
BITMAP *frame_buffer = nullptr;

int transition_speed(int state, int depth) {
  if (depth == 1 && state == DIALOG_ENTERING) return 64;
  if (depth == 1 && state == DIALOG_CLOSING) return 48;
  return state == DIALOG_ENTERING ? 96 : 128;
}

int transition_ease(int elapsed, int speed) {
  if (elapsed > 4096) elapsed = 4096;  // long past the end; keeps the product in range
  int t = MID(0, 4096 - elapsed * speed, 4096);
  return 4096 - (t * t) / 4096;
}

int transition_picture(int state, int e, int w, int h, int *x, int *y, int *pw, int *ph) {
  int k = 1024 - e / 4;
  int p = e / 16;
  int q = 256 - p;
  switch (state) {
    case DIALOG_ENTERING:
      *x = 0, *y = 0, *pw = w + (k * w) / 320, *ph = h + (k * h) / 200;
      return p;
    case DIALOG_RETURNING:
      *x = 0, *y = 0, *pw = (w * p) / 256, *ph = (h * p) / 256;
      return p;
    case DIALOG_COVERING:
    case DIALOG_REPLACING:
      *x = w / 2 - (w * q) / 512, *y = h / 2 - (h * q) / 512, *pw = (w * q) / 256,
      *ph = (h * q) / 256;
      return q;
    case DIALOG_CLOSING:
      *x = w - (w * q) / 256, *y = h - (h * q) / 256, *pw = (w * q) / 256, *ph = (h * q) / 256;
      return q;
  }
  *x = *y = *pw = *ph = 0;
  return 0;
}

// Takes focus and mouse away from the dialog and draws it on its own snapshot, on colour 0,
// which the transitions leave out.
static void snapshot_dialog(ACTIVE_DIALOG *entry) {
  DIALOG_PLAYER *player = entry->player;
  if (player->focus_obj >= 0) {
    object_message(&entry->dialog[player->focus_obj], MSG_LOSTFOCUS, 0);
    entry->dialog[player->focus_obj].flags &= ~D_GOTFOCUS;
    player->focus_obj = -1;
  }
  if (player->mouse_obj >= 0) {
    object_message(&entry->dialog[player->mouse_obj], MSG_LOSTMOUSE, 0);
    entry->dialog[player->mouse_obj].flags &= ~D_GOTMOUSE;
    player->mouse_obj = -1;
  }
  player->res &= ~D_WANTFOCUS;
  clear_bitmap(entry->snapshot);
  BITMAP *real_screen = screen;
  screen = entry->snapshot;
  dialog_message(entry->dialog, MSG_DRAW, 0, nullptr);
  screen = real_screen;
}

// Centres the objects before the help line object; the help line and the yield object stay.
static void centre_before_help_line(DIALOG *dialog) {
  for (DIALOG *d = dialog; d->proc; d++) {
    if (d->proc == help_line_proc) {
      d->proc = nullptr;
      centre_dialog(dialog);
      d->proc = help_line_proc;
      return;
    }
  }
}

void open_dialog(DIALOG *dialog, dialog_handler handler, int replace) {
  // A full stack cannot take another entry: the caller's dialog simply runs on.
  if (dialog_depth >= DIALOG_STACK_SIZE) return;
  ACTIVE_DIALOG *entry = &dialog_stack[dialog_depth];
  centre_before_help_line(dialog);
  entry->dialog = dialog;
  entry->start_time = retrace_count;
  entry->state = DIALOG_ENTERING;
  entry->player = init_dialog(dialog, -1);
  entry->snapshot = create_bitmap(SCREEN_W, SCREEN_H);
  entry->handler = handler;
  if (!entry->player || !entry->snapshot) stop_for_memory("for a dialog");
  snapshot_dialog(entry);
  if (dialog_depth > 0) {
    ACTIVE_DIALOG *top = &dialog_stack[dialog_depth - 1];
    snapshot_dialog(top);
    top->state = replace ? DIALOG_REPLACING : DIALOG_COVERING;
    top->start_time = retrace_count;
  }
}

static void run_top(ACTIVE_DIALOG *top) {
  if (_mouse_screen != screen) {
    set_mouse_sprite(nullptr);
    show_mouse(screen);
  }
  if (update_dialog(top->player)) {
    int i = find_dialog_focus(top->dialog);
    if (i >= 0 && top->dialog[i].dp3) help_text = static_cast<const char *>(top->dialog[i].dp3);
    return;
  }
  int result = top->handler ? top->handler(top->player->obj) : HANDLER_CLOSE;
  if (result == HANDLER_CLOSE) {
    snapshot_dialog(top);
    top->state = DIALOG_CLOSING;
    top->start_time = retrace_count;
  } else if (result == HANDLER_REDRAW) {
    top->player->res |= D_REDRAW;
  }
}

static void release_entry(ACTIVE_DIALOG *entry) {
  shutdown_dialog(entry->player);
  destroy_bitmap(entry->snapshot);
}

// A dialog that comes back gives the focus to the object that stopped it last, the one whose
// command opened what covered it, so that keyboard users go on from where they were. Its
// transition pictures were drawn without any focus.
static void focus_opener(ACTIVE_DIALOG *entry) {
  DIALOG_PLAYER *player = entry->player;
  const int opener = player->obj;
  if (opener < 0 || player->focus_obj >= 0) return;
  for (int i = 0; i <= opener; i++)
    if (!entry->dialog[i].proc) return;  // past the end: no object of this dialog
  DIALOG *d = &entry->dialog[opener];
  if (d->flags & (D_HIDDEN | D_DISABLED)) return;
  if (!(object_message(d, MSG_WANTFOCUS, 0) & D_WANTFOCUS)) return;
  offer_focus(entry->dialog, opener, &player->focus_obj, TRUE);
}

static void finish_transition(ACTIVE_DIALOG *top) {
  switch (top->state) {
    case DIALOG_ENTERING:
    case DIALOG_RETURNING:
      if (top->state == DIALOG_RETURNING) focus_opener(top);
      top->state = DIALOG_RUNNING;
      top->player->res |= D_REDRAW;  // the objects draw themselves over the last frame
      break;
    case DIALOG_COVERING:
      top->state = DIALOG_RETURNING;  // grows back once it is the top again
      dialog_stack[dialog_depth].start_time = retrace_count;
      dialog_depth++;
      break;
    case DIALOG_CLOSING:
      release_entry(top);
      dialog_depth--;
      if (dialog_depth > 0) dialog_stack[dialog_depth - 1].start_time = retrace_count;
      break;
    case DIALOG_REPLACING:
      release_entry(top);
      *top = dialog_stack[dialog_depth];
      top->start_time = retrace_count;
      break;
  }
}

static void draw_transition_frame(ACTIVE_DIALOG *top) {
  show_mouse(nullptr);
  draw_backdrop(frame_buffer);

  // The help line fades out what it showed, inside the frame.
  help_text = empty_string;
  BITMAP *real_screen = screen;
  screen = frame_buffer;
  help_line_proc(MSG_IDLE, nullptr, 0);
  screen = real_screen;

  int e =
      transition_ease(retrace_count - top->start_time, transition_speed(top->state, dialog_depth));
  int x, y, w, h;
  int level = transition_picture(top->state, e, SCREEN_W, SCREEN_H, &x, &y, &w, &h);
  if (w > 0 && h > 0) stretch_sprite(frame_buffer, top->snapshot, x, y, w, h);

  // The first dialog fades the palette in, the last one fades it out; set_palette waits for
  // the retrace itself.
  if (dialog_depth == 1 && top->state != DIALOG_RETURNING && top->state != DIALOG_COVERING &&
      top->state != DIALOG_REPLACING) {
    PALETTE faded;
    fade_interpolate(black_palette, static_cast<RGB *>(setup_data[SETUP_PALETTE].dat), faded,
                     level / 4, 0, 255);
    set_palette(faded);
  } else {
    vsync();
  }
  blit(frame_buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);

  if (e / 16 > 255) finish_transition(top);
}

int update_frame(void) {
  if (dialog_depth < 1) return 0;
  ACTIVE_DIALOG *top = &dialog_stack[dialog_depth - 1];
  if (top->state == DIALOG_RUNNING)
    run_top(top);
  else
    draw_transition_frame(top);
  return 1;
}
