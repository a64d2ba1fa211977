// The play rules: launching, moving, catching and losing objects, one fixed-rate step at a time.
#include "play_rules.h"

#include <cmath>

#include "datafile_layout.h"
#include "game_data.h"
#include "lanes.h"

namespace {

// Motion constants are doubles; every sum is formed in double, then stored into the float fields.
constexpr double LAUNCH_X = 30.0;
constexpr double BOUNCE_Y = 510.0;  // launch height and the line objects bounce on
constexpr double SPEED_SLOW = 1.3;
constexpr double SPEED_FAST = 2.6;
constexpr double BOUNCE_VY = -7.1;
constexpr double GRAVITY = 0.1;
constexpr double SPIN = 2.0;
constexpr double AUTO_BOUNCE_X = 700.0;  // past it the fixed catcher bounces every object
constexpr int SPRITE_W = DATA_OBJECTS[DAT_BOUNCER_0].w;  // all three frames have one size
constexpr int SPRITE_H = DATA_OBJECTS[DAT_BOUNCER_0].h;

// The lane containing x, or null when x lies in none of them (the previous lane stays in force).
const lane_span *lane_at(double x) {
  for (const lane_span &span : LANES)
    if (x >= span.low && x <= span.high) return &span;
  return nullptr;
}

void raise_event(play_events *events, int kind, const play_state &state, const bouncer *record) {
  if (events->count < STEP_EVENTS_MAX)
    events->list[events->count++] = {kind, static_cast<int>(record - state.bouncers), record->x};
}

// Puts the motion fields of a record back to their launch values.
void rewind_motion(bouncer *record) {
  record->x = static_cast<float>(LAUNCH_X);
  record->y = static_cast<float>(BOUNCE_Y);
  record->angle = 0.0f;
  record->vy = static_cast<float>(BOUNCE_VY);
}

void bounce(bouncer *record) {
  record->vy = static_cast<float>(BOUNCE_VY);
  record->y = static_cast<float>(BOUNCE_Y);
  record->angle = 0.0f;
}

}  // namespace

void seed_random(play_state *state, uint64_t seed) {
  state->random_state = seed;
}

// splitmix64: small, fast, and every seed gives a full-period sequence.
double random_real(play_state *state) {
  uint64_t z = (state->random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;  // the top 53 bits: a uniform real in [0, 1)
}

// nearbyint rounds a half to the even neighbour under the default rounding mode.
int random_between(play_state *state, int low, int high) {
  return static_cast<int>(std::nearbyint(random_real(state) * (high - low) + low));
}

void reset_bouncers(play_state *state) {
  for (bouncer &b : state->bouncers) {
    b.sprite = static_cast<BITMAP *>(game_data[DAT_BOUNCER_0].dat);
    rewind_motion(&b);
    b.active = 0;
    b.width = SPRITE_W;
    b.height = SPRITE_H;
    b.vx = static_cast<float>(SPEED_SLOW);
    b.half_w = SPRITE_W / 2.0f;
    b.half_h = SPRITE_H / 2.0f;
  }
}

void begin_game(play_state *state) {
  state->tries = 5;
  state->level = 0;
  state->crossed_count = 0;
  reset_bouncers(state);
}

void update_catcher(play_state *state, int input_x) {
  const lane_span *span = lane_at(input_x);
  if (!span) return;
  state->catcher_x = span->catcher_left;
  state->catcher_lane = span->lane;
}

int spawn_allowed(play_state *state) {
  const int base = state->level <= 2 ? 300 : state->level <= 7 ? 200 : 100;
  const int c = random_between(state, base, 700);
  for (const bouncer &b : state->bouncers)
    if (b.active && (b.y > BOUNCE_Y - b.height || b.x < c)) return 0;
  return -1;
}

void spawn_bouncer(play_state *state, play_events *events) {
  for (bouncer &b : state->bouncers) {
    if (b.active) continue;
    b.sprite = static_cast<BITMAP *>(game_data[DAT_BOUNCER_0].dat);
    rewind_motion(&b);
    b.active = -1;
    b.width = SPRITE_W;
    b.height = SPRITE_H;
    b.vx = static_cast<float>(std::nearbyint(random_real(state)) == 0.0 ? SPEED_FAST : SPEED_SLOW);
    b.vy = static_cast<float>(BOUNCE_VY);
    b.half_w = b.width / 2.0f;
    b.half_h = b.height / 2.0f;
    raise_event(events, EVENT_LAUNCH, *state, &b);
    return;
  }
}

// A record freed by crossing or loss still runs the later steps; nothing of them shows or counts.
void update_bouncer(play_state *state, bouncer *record, int lane_of_catcher, play_events *events) {
  if (!record->active) return;

  if (const lane_span *span = lane_at(record->x)) record->lane = span->lane;

  if (record->x > 810.0 + record->half_w) {
    ++state->crossed_count;
    raise_event(events, EVENT_CROSSED, *state, record);
    rewind_motion(record);
    record->active = 0;
  }

  if (record->y > 510.0f && record->y < 520.0f) {
    const int kind = record->x > AUTO_BOUNCE_X         ? EVENT_AUTO_BOUNCE
                     : record->lane == lane_of_catcher ? EVENT_CATCH
                                                       : 0;
    if (kind) {
      raise_event(events, kind, *state, record);
      bounce(record);
    }
  }

  if (record->y > 610.0 + record->half_h) {
    raise_event(events, EVENT_LOSS, *state, record);
    record->active = 0;
    --state->tries;
  }

  double angle = record->angle + SPIN;
  if (angle > 255.0) angle = 255.0;
  if (angle < 0.0) angle = 0.0;
  record->angle = static_cast<float>(angle);

  record->x = static_cast<float>(static_cast<double>(record->x) + record->vx);
  record->y = static_cast<float>(static_cast<double>(record->y) + record->vy);
  record->draw_x = static_cast<int>(std::lrint(static_cast<double>(record->x) - record->half_w));
  record->draw_y = static_cast<int>(std::lrint(static_cast<double>(record->y) - record->half_h));

  record->vy = static_cast<float>(record->vy + GRAVITY);

  record->frame = record->y >= 450.0f ? 2 : record->y >= 425.0f ? 1 : 0;
}

play_events game_step(play_state *state, int input_x) {
  play_events events;
  events.count = 0;
  if (spawn_allowed(state)) spawn_bouncer(state, &events);
  update_catcher(state, input_x);
  for (bouncer &b : state->bouncers) update_bouncer(state, &b, state->catcher_lane, &events);
  state->level = state->crossed_count / 4 + 1;
  return events;
}
