// The flying objects, the catcher and the counters, and the fixed-rate step of play.
#pragma once

#include <allegro.h>

#include <cstdint>

enum { BOUNCER_COUNT = 10 };

struct bouncer {
  BITMAP *sprite;
  int draw_x;
  int draw_y;
  int width;
  int height;
  int frame;
  int active;  // 0 or -1
  int lane;
  float vx;
  float vy;
  float angle;
  float x;
  float y;
  float half_w;
  float half_h;
};

// Everything a game in progress is: the objects, the catcher and the counters. A program that has
// just started holds zeros (the catcher in no lane until the first step).
struct play_state {
  bouncer bouncers[BOUNCER_COUNT];
  int catcher_x;
  int catcher_lane;
  int level;
  int tries;
  int crossed_count;
  uint64_t random_state;  // the game's random generator: every draw of a game comes from here
};

// What happened to an object in a step, for the loop to turn into sounds and for traces.
enum {
  EVENT_LAUNCH = 1,
  EVENT_CATCH = 2,        // bounced on the player's catcher
  EVENT_AUTO_BOUNCE = 3,  // bounced past x = 700
  EVENT_LOSS = 4,
  EVENT_CROSSED = 5  // left the screen on the right
};

struct play_event {
  int kind;
  int slot;  // the record's index
  float x;   // the object's centre x when it happened
};

// A step launches at most one object and each record meets at most one event in it.
enum { STEP_EVENTS_MAX = BOUNCER_COUNT + 1 };

// The events of a step, in the order they happened.
struct play_events {
  int count;
  play_event list[STEP_EVENTS_MAX];
};

// One fixed-rate step of play. input_x is the x the catcher follows: the mouse's, or a lane's
// when the player moves the catcher by keys; outside every lane it leaves the catcher where it is.
play_events game_step(play_state *state, int input_x);
// A new game: five tries, no crossings, level 0 until the first step, every record free. The
// catcher stays where it is.
void begin_game(play_state *state);
void reset_bouncers(play_state *state);
void update_catcher(play_state *state, int input_x);
int spawn_allowed(play_state *state);
void spawn_bouncer(play_state *state, play_events *events);
void update_bouncer(play_state *state, bouncer *record, int lane_of_catcher, play_events *events);

// The game's random generator, kept in the record: uniform reals in [0, 1).
void seed_random(play_state *state, uint64_t seed);
double random_real(play_state *state);
int random_between(play_state *state, int low, int high);
