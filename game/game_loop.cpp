// The game loop: one state branch per pass, the frame composed in back_buffer and shown at retrace.
#include "game_loop.h"

#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "best_games.h"
#include "best_result.h"
#include "bitmap_font.h"
#include "catcher_aim.h"
#include "close_request.h"
#include "game_settings.h"
#include "joystick_play.h"
#include "loop_wait.h"
#include "play_rules.h"
#include "play_sounds.h"
#include "present/present.h"
#include "screen_note.h"
#include "sound_controls.h"
#include "startup.h"
#include "window_focus.h"

namespace {

player_actions frame_actions;
bool paused_by_key;  // P or Pause in play, until pressed again or the game ends
// The pad's back button was pressed once on the title: a second press quits.
bool pad_quit_asked;
// The ten best games over the title (T), until T, Esc or the pad's back button hides them.
bool showing_table;
catcher_aim aim;
// Keys held when the intro ended (the press that ended it), until released.
struct held_over_keys {
  bool p;
  bool q;
  bool esc;
};
held_over_keys held_over;

// What the frame composed last shows: a pass composes the screen again only when something on
// it changed, and otherwise sleeps until the next tick or key.
struct composed_screen {
  int state;  // the state whose screen it is, -1 for none
  bool paused, pad, pad_quit_asked, table;
  best_result best;
  char note[64];    // the screen note drawn over it
  play_state play;  // in play, the play state it shows
};
composed_screen composed = {
    -1, false, false, false, false, {0,              0},
         "", {              }
};
bool compose_asked;
bool frame_composed;  // this pass composed a frame to present

// The parts of two play states that the play frame shows.
bool same_play_picture(const play_state &a, const play_state &b) {
  if (a.catcher_x != b.catcher_x || a.level != b.level || a.tries != b.tries) return false;
  for (int i = 0; i < BOUNCER_COUNT; ++i) {
    const bouncer &p = a.bouncers[i], &q = b.bouncers[i];
    if ((p.active != 0) != (q.active != 0)) return false;
    if (p.active &&
        (p.frame != q.frame || p.draw_x != q.draw_x || p.draw_y != q.draw_y || p.angle != q.angle))
      return false;
  }
  return true;
}

// Whether the screen of state, with these actions, differs from the one composed last: another
// screen, best result, note or pad, a key or device press (it may move something), or asked for.
bool screen_changed(int state, const player_actions &actions) {
  const best_result best = shown_best_result();
  return compose_asked || composed.state != state || composed.best.level != best.level ||
         composed.best.saved != best.saved || composed.pad != joystick_present() ||
         composed.pad_quit_asked != pad_quit_asked || composed.table != showing_table ||
         std::strcmp(composed.note, screen_note_text()) != 0 || actions.lane_step ||
         actions.start || actions.pause || actions.back || actions.quit || actions.table;
}

// The screen of state is in back_buffer now (its note is drawn once the branch has run).
void note_composed(int state, bool paused, const play_state &play) {
  composed.state = state;
  composed.paused = paused;
  composed.pad = joystick_present();
  composed.pad_quit_asked = pad_quit_asked;
  composed.table = showing_table;
  composed.best = shown_best_result();
  std::snprintf(composed.note, sizeof composed.note, "%s", screen_note_text());
  if (state == STATE_PLAY) composed.play = play;
  compose_asked = false;
  frame_composed = true;
}

const char *const TITLE_LINES[] = {
    "Press @P' to play game.",
    "Press @ESC' to quit.",
};

const char PAUSED_LINE[] = "Paused";

// The title's lines of controls, stacked upwards from just above its own two lines (500, 540)
// and below the picture's sign: what moves the catcher, the pad's buttons (with a pad only), the
// key of the best games (or, while they are shown, how to hide them).
enum { TITLE_CONTROLS_BOTTOM = 450 };
const char MOVE_LINE[] = "Move: mouse, @Left'/@Right' or @A'/@D'";
const char MOVE_LINE_WITH_PAD[] = "Move: mouse, @Left'/@Right', @A'/@D' or pad";
const char TABLE_KEY_LINE[] = "Press @T' for the best games.";
const char TABLE_BACK_LINE[] = "Press @T' or @ESC' to go back.";

const char *const GAME_OVER_LINES[] = {
    "GameOver",
    "Press @P' to Play again.",
    "Or",
    "Press @Q' to quit.",
};

BITMAP *data_bitmap(int index) {
  return static_cast<BITMAP *>(game_data[index].dat);
}

void draw_background(int index) {
  blit(data_bitmap(index), back_buffer, 0, 0, 0, 0, DATA_OBJECTS[index].w, DATA_OBJECTS[index].h);
}

// The object's rectangle from the layout table, or only w columns of it.
void draw_masked(int index, int x, int y, int w = 0) {
  masked_blit(data_bitmap(index), back_buffer, 0, 0, x, y, w ? w : DATA_OBJECTS[index].w,
              DATA_OBJECTS[index].h);
}

void draw_centred(const char *line, int top) {
  game_font.x = SCREEN_WIDTH / 2 - text_width(&game_font, line) / 2;
  game_font.y = top;
  draw_text(&game_font, back_buffer, line);
}

// Centred lines, each cell_h + 10 below the previous one.
template <int N>
void draw_centred_lines(const char *const (&lines)[N], int top) {
  for (const char *line : lines) {
    draw_centred(line, top);
    top += game_font.cell_h + 10;
  }
}

void draw_counters(const play_state &state) {
  char text[32];
  std::snprintf(text, sizeof text, "Level %d", state.level);
  game_font.x = 10;
  game_font.y = 10;
  draw_text(&game_font, back_buffer, text);

  // Measured with two blanks, drawn with one: every one-digit count starts at x = 664.
  std::snprintf(text, sizeof text, "Tries  %d", state.tries);
  game_font.x = SCREEN_WIDTH - text_width(&game_font, text);
  std::snprintf(text, sizeof text, "Tries %d", state.tries);
  draw_text(&game_font, back_buffer, text);
}

// Whether the catch-up runs one more step: a tick is due, or a demo says so (and gives its x).
bool step_due(const game_session &session, int *input_x) {
  const int due = logic_ticks.load() != 0;
  const loop_hooks &hooks = session.hooks;
  return hooks.before_step ? hooks.before_step(session.play, due, input_x) != 0 : due != 0;
}

// Ticks beyond one second of play are dropped: after a stall (a suspended machine, a stopped
// process) they would run at once, faster than the player could see.
void drop_stalled_ticks(void) {
  const int waiting = logic_ticks.load();
  if (waiting > TICKS_PER_SECOND) logic_ticks.fetch_sub(waiting - TICKS_PER_SECOND);
}

// The ticks of a stall come in as a burst from the library's timer thread, part of it maybe
// only while the catch-up already runs, so the count waiting at one moment does not show them
// all. The stall is told by the clock: a step due more than a second after the step before
// opens a window of one second in which the steps run are at most one second's worth plus the
// window's own time; the rest of the burst is dropped as it comes.
struct stall_window {
  using clock = std::chrono::steady_clock;
  clock::time_point last_step, opened;
  int steps_run;  // in the window
  bool open;
};
stall_window stall;

bool stall_lets_step(void) {
  using std::chrono::milliseconds;
  const stall_window::clock::time_point now = stall_window::clock::now();
  const bool first = stall.last_step == stall_window::clock::time_point{};
  if (!first && now - stall.last_step > std::chrono::seconds(1)) {
    stall.opened = now;
    stall.steps_run = 0;
    stall.open = true;
  }
  stall.last_step = now;
  if (!stall.open) return true;
  const long long in_window =
      std::chrono::duration_cast<milliseconds>(now - stall.opened).count();
  if (in_window >= 1000) {
    stall.open = false;
    return true;
  }
  if (stall.steps_run < TICKS_PER_SECOND + in_window * TICKS_PER_SECOND / 1000) {
    ++stall.steps_run;
    return true;
  }
  logic_ticks.store(0);
  return false;
}

// Play waits while the player has paused it, and while another window has the focus (a timed
// demo runs on regardless of the focus).
bool play_paused(const game_session &session) {
  return paused_by_key || (!session.hooks.no_retrace && !window_has_focus());
}

// "Paused", and below it how play goes on: the key (and the pad's button) that paused it, or
// the focus that took it away.
void draw_paused_lines(void) {
  const int top = SCREEN_HEIGHT / 2 - game_font.cell_h / 2;
  draw_centred(PAUSED_LINE, top);
  char line[64];
  if (!paused_by_key)
    std::snprintf(line, sizeof line, "Click the game to resume.");
  else if (joystick_present())
    std::snprintf(line, sizeof line, "Press @P' or pad button %d to resume.",
                  current_game_settings().pad[PAD_PAUSE]);
  else
    std::snprintf(line, sizeof line, "Press @P' to resume.");
  draw_centred(line, top + game_font.cell_h + 10);
}

// The controls above the title's own lines: what moves the catcher, with a pad its buttons (or,
// after one press of its back button, what a second one does), and the best games' key.
void draw_title_controls(void) {
  const bool pad = joystick_present();
  const int step = game_font.cell_h + 10;
  int top = TITLE_CONTROLS_BOTTOM;
  draw_centred(pad ? MOVE_LINE_WITH_PAD : MOVE_LINE, top);
  top -= step;
  if (showing_table) {
    draw_centred(TABLE_BACK_LINE, top);
    return;
  }
  if (pad) {
    const game_settings_record &settings = current_game_settings();
    char line[80];
    if (pad_quit_asked)
      std::snprintf(line, sizeof line, "Press pad button %d again to quit.",
                    settings.pad[PAD_BACK]);
    else
      std::snprintf(line, sizeof line, "Pad: button %d plays, button %d twice quits.",
                    settings.pad[PAD_START], settings.pad[PAD_BACK]);
    draw_centred(line, top);
    top -= step;
  }
  draw_centred(TABLE_KEY_LINE, top);
}

void play_branch(game_session *session) {
  play_state &play = session->play;
  if (frame_actions.pause) paused_by_key = !paused_by_key;
  const bool paused = play_paused(*session);
  // A paused game takes no lane steps; a move of the mouse still tells the device used last.
  aim_catcher(&aim, paused ? 0 : frame_actions.lane_step, present_mouse_x(), play.catcher_lane);
  if (paused) {
    logic_ticks.store(0);  // the time away is not played afterwards
  } else {
    drop_stalled_ticks();
    // Every tick that has come in runs one step.
    for (;;) {
      // Once a step: the library's thread moves the mouse; read on the picture, in frame pixels.
      int input_x = aimed_x(aim, present_mouse_x());
      // Told before a demo's hook reads its next step. A timed demo runs its steps as fast as
      // it can; no stall is told from its pace.
      if (!session->hooks.no_retrace && logic_ticks.load() != 0 && !stall_lets_step()) break;
      if (!step_due(*session, &input_x)) break;
      clear_keybuf();  // the play screen reads held keys only
      play_event_sounds(game_step(&play, input_x));
      if (logic_ticks.load() != 0) logic_ticks.fetch_sub(1);  // only this thread takes ticks away
    }
  }
  if (screen_changed(STATE_PLAY, frame_actions) || paused != composed.paused ||
      !same_play_picture(play, composed.play)) {
    draw_play_frame(&play);
    if (paused) draw_paused_lines();
    note_composed(STATE_PLAY, paused, play);
  }
  if (play.tries < 1) game_state = STATE_GAME_OVER;
  if (frame_actions.quit) game_state = STATE_GAME_OVER;
}

void title_branch(game_session *session) {
  if (frame_actions.table) {
    showing_table = !showing_table;
  } else if (showing_table && frame_actions.quit) {
    // Esc hides the table; held on, it quits only once released and pressed again.
    showing_table = false;
    frame_actions.quit = 0;
    held_over.esc = true;
  }
  if (screen_changed(STATE_TITLE, frame_actions)) {
    draw_background(DAT_TITLE);
    draw_centred_lines(TITLE_LINES, 500);
    if (showing_table) draw_best_games(back_buffer);
    draw_title_controls();
    draw_best_result(back_buffer);
    note_composed(STATE_TITLE, false, session->play);
  }
  if (frame_actions.start) start_new_game(session);
  if (frame_actions.quit) game_state = STATE_QUIT;
}

void game_over_branch(game_session *session) {
  if (screen_changed(STATE_GAME_OVER, frame_actions)) {
    draw_background(DAT_PLAYFIELD);
    draw_masked(DAT_CORNER_FRONT, CORNER_X, CORNER_Y);
    draw_masked(DAT_CATCHER, FIXED_CATCHER_X, CATCHER_Y);
    draw_masked(DAT_SCENERY, SCENERY_X, SCENERY_Y);
    draw_centred_lines(GAME_OVER_LINES, 100);
    draw_best_result(back_buffer);
    draw_last_game(back_buffer);
    note_composed(STATE_GAME_OVER, false, session->play);
  }
  if (frame_actions.start) start_new_game(session);
  if (frame_actions.back) game_state = STATE_TITLE;
}

// A key held over from the intro does nothing until it has been released.
void drop_held_over_keys(player_actions *actions) {
  held_over = {held_over.p && key[KEY_P], held_over.q && key[KEY_Q], held_over.esc && key[KEY_ESC]};
  if (held_over.p) actions->start = 0;
  if (held_over.q) actions->back = 0;
  if (held_over.esc) actions->quit = 0;
}

// The pad's buttons that act on one screen only: end in play, back on the game-over screen, and
// back twice on the title, where a first press only asks.
void add_pad_actions(player_actions *actions, const joystick_actions &pad) {
  if (game_state == STATE_PLAY && pad.end) actions->quit = -1;
  if (game_state == STATE_GAME_OVER && pad.back) actions->back = -1;
  if (game_state != STATE_TITLE) {
    pad_quit_asked = false;
    return;
  }
  if (pad.back && showing_table) {
    actions->table = -1;  // hides it
  } else if (pad.back) {
    if (pad_quit_asked) actions->quit = -1;
    pad_quit_asked = true;
  } else if (pad.end || pad.lane_step || actions->start) {
    pad_quit_asked = false;  // another action or a push: the question is dropped
  }
}

}  // namespace

void ignore_held_keys(void) {
  held_over = {key[KEY_P] != 0, key[KEY_Q] != 0, key[KEY_ESC] != 0};
}

void draw_play_frame(play_state *state) {
  draw_background(DAT_PLAYFIELD);
  draw_masked(DAT_CORNER_BACK, CORNER_X, CORNER_Y);
  draw_masked(DAT_SCENERY, SCENERY_X, SCENERY_Y, SCENERY_PLAY_W);
  for (bouncer &b : state->bouncers) {
    b.sprite = data_bitmap(DAT_BOUNCER_0 + b.frame);
    if (b.active) rotate_sprite(back_buffer, b.sprite, b.draw_x, b.draw_y, ftofix(b.angle));
  }
  draw_masked(DAT_CORNER_FRONT, CORNER_X, CORNER_Y);
  draw_masked(DAT_CATCHER, state->catcher_x, CATCHER_Y);
  draw_masked(DAT_CATCHER, FIXED_CATCHER_X, CATCHER_Y);
  draw_counters(*state);
}

void compose_next_screen(void) {
  compose_asked = true;
}

static void present_frame(const game_session &session) {
  if (!session.hooks.no_retrace) vsync();
  present_blit(back_buffer);
}

void start_new_game(game_session *session) {
  showing_table = false;
  begin_game(&session->play);
  paused_by_key = false;
  logic_ticks.store(0);
  game_state = STATE_PLAY;
}

void run_loop_iteration(game_session *session) {
  const play_state &play = session->play;
  const loop_hooks &hooks = session->hooks;
  poll_keyboard();
  poll_mouse();
  // A close request quits from every screen, the way Esc quits from the title.
  if (close_requested()) {
    if (game_state == STATE_PLAY) end_of_game(play.level, play.crossed_count);
    game_state = STATE_QUIT;
    return;
  }
  frame_actions = read_player_actions();
  drop_held_over_keys(&frame_actions);
  handle_sound_keys();
  const joystick_actions frame_pad = poll_joystick_actions();
  add_device_actions(&frame_actions, frame_pad.lane_step, frame_pad.start, frame_pad.pause);
  add_pad_actions(&frame_actions, frame_pad);
  if (hooks.take_actions) hooks.take_actions(play, &frame_actions);
  const int state_before = game_state;
  frame_composed = false;
  switch (game_state) {
    case STATE_TITLE:
      title_branch(session);
      break;
    case STATE_PLAY:
      play_branch(session);
      break;
    case STATE_GAME_OVER:
      game_over_branch(session);
      break;
    default:
      frame_composed = true;  // nothing new is drawn; the last frame is shown again
      break;
  }
  if (state_before == STATE_PLAY && game_state != STATE_PLAY)
    end_of_game(play.level, play.crossed_count);
  if (hooks.after_branch) hooks.after_branch(play, state_before, frame_actions);
  keep_best_result();
  if (frame_composed) {
    if (state_before == STATE_TITLE || state_before == STATE_PLAY ||
        state_before == STATE_GAME_OVER)
      draw_screen_note(back_buffer);
    present_frame(*session);
    return;
  }
  // Nothing on the screen changed: asleep until the next tick or key (a timed demo runs on), with
  // the present's own work (a switch asked for, a resized window) done on waking.
  if (!hooks.no_retrace) wait_for_wake(2 * 1000 / TICKS_PER_SECOND);
  present_poll();
}

void run_game_loop(game_session *session) {
  game_font.visible = -1;
  wake_on_input(true);
  while (game_state != STATE_QUIT) run_loop_iteration(session);
  wake_on_input(false);
}
