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

extern bouncer bouncers[BOUNCER_COUNT];
extern int catcher_x;
extern int catcher_lane;
extern int level;
extern int tries;
extern int crossed_count;

// What happened to an object in a step; each event but EVENT_CROSSED plays its sound.
enum {
  EVENT_LAUNCH = 1,
  EVENT_CATCH = 2,        // bounced on the player's catcher
  EVENT_AUTO_BOUNCE = 3,  // bounced past x = 700
  EVENT_LOSS = 4,
  EVENT_CROSSED = 5  // left the screen on the right
};
// Called for every event when set (replays and traces); slot is the record's index.
extern void (*play_event_trace)(int event, int slot);
// The mouse x the catcher follows in a step, when set (a demo being recorded or played); else the
// library's mouse_x.
extern int (*catcher_mouse_x)(void);

void game_step(void);
void reset_bouncers(void);
void update_catcher(void);
int spawn_allowed(void);
void spawn_bouncer(void);
void update_bouncer(bouncer *record, int lane_of_catcher);

// The game's one random generator: uniform reals in [0, 1).
void seed_random(uint64_t seed);
double random_real(void);
int random_between(int low, int high);
