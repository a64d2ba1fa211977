// One million play steps with random mouse positions: the play state stays sound and the heap
// does not grow.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "heap_in_use.h"
#include "play_rules.h"
#include "startup.h"
#include "support/game_fixture.h"

namespace {

// The heap is read once the warm-up is over and again at the end, so what the first steps allocate
// and keep does not count as growth.
enum { SOAK_STEPS = 1000000, WARM_UP_STEPS = 10000 };

// What went wrong first, kept without allocating on the good path.
struct fault_log {
  long count = 0;
  char first[160] = "";
  // Counts every fault but formats only the first, cut to fit the buffer; later ones are often
  // just its consequences. Slot -1 marks a fault of the whole state rather than of one record.
  void note(long step, const char *what, int slot) {
    if (count++ == 0) std::snprintf(first, sizeof first, "step %ld, slot %d: %s", step, slot, what);
  }
};

// Needed beside the range checks: a NaN compares false with every bound, so it would pass them
// unnoticed.
bool finite_record(const bouncer &b) {
  const float fields[] = {b.x, b.y, b.vx, b.vy, b.angle, b.half_w, b.half_h};
  for (float f : fields)
    if (!std::isfinite(f)) return false;
  return true;
}

// Idle records must hold finite numbers too; the ranges and the drawing position are checked only
// for active ones.
void check_records(const play_state &play, long step, fault_log *faults) {
  for (int s = 0; s < BOUNCER_COUNT; ++s) {
    const bouncer &b = play.bouncers[s];
    if (!finite_record(b)) faults->note(step, "a position or speed is not finite", s);
    if (!b.active) continue;
    if (b.x < 30.0f || b.x > 870.0f || b.y < 200.0f || b.y > 700.0f)
      faults->note(step, "an object in flight is off its course", s);
    if (b.angle < 0.0f || b.angle > 255.0f) faults->note(step, "angle out of 0 to 255", s);
    if (b.frame < 0 || b.frame > 2 || b.lane < 1 || b.lane > 3)
      faults->note(step, "frame or lane out of range", s);
    // lrint rounds to the nearest integer rather than cutting: a centre of 100 with a half width
    // of 12.25 gives 87.75, so draw_x must be 88.
    if (b.draw_x != std::lrint(static_cast<double>(b.x) - b.half_w) ||
        b.draw_y != std::lrint(static_cast<double>(b.y) - b.half_h))
      faults->note(step, "drawing position does not follow the centre", s);
  }
}

TEST(PlaySoak, MillionRandomStepsKeepEveryInvariant) {
  ASSERT_EQ(start_game_without_screen(), 0);
  static play_state play;
  // Both seeds are fixed, so a fault reported at some step comes back at the same step in the next
  // run.
  seed_random(&play, 1234567);
  begin_game(&play);
  std::mt19937 engine(7654321);
  std::uniform_int_distribution<int> any_x(-40, 840);

  fault_log faults;
  long games = 1, launches_this_game = 0, most_in_flight = 0;
  size_t heap_after_warm_up = 0;
  for (long step = 1; step <= SOAK_STEPS; ++step) {
    if (step == WARM_UP_STEPS) heap_after_warm_up = heap_in_use();
    // Taken after any begin_game of the previous pass, so the reset to a full set of tries is not
    // seen as a rise.
    const int tries_before = play.tries, level_before = play.level;
    const int crossed_before = play.crossed_count;
    const play_events happened = game_step(&play, any_x(engine));
    int launches_seen = 0;
    for (int i = 0; i < happened.count; ++i) launches_seen += happened.list[i].kind == EVENT_LAUNCH;
    // Must be added before the balance below: with 9 launched, 4 crossed and 3 tries left, 9 - 4 -
    // (5 - 3) = 3 must be in flight.
    launches_this_game += launches_seen;

    int in_flight = 0;
    for (const bouncer &b : play.bouncers) in_flight += b.active != 0;
    if (in_flight > most_in_flight) most_in_flight = in_flight;
    // Every object launched in this game is in flight, has crossed, or has cost a try.
    if (in_flight != launches_this_game - play.crossed_count - (5 - play.tries))
      faults.note(step, "objects in flight do not add up to launches, crossings and losses", -1);
    if (in_flight > BOUNCER_COUNT || launches_seen > 1) faults.note(step, "too many launched", -1);
    if (play.tries > tries_before) faults.note(step, "tries rose within a game", -1);
    if (play.crossed_count < crossed_before) faults.note(step, "crossings fell", -1);
    // Four crossings make a level: 7 crossed gives 7 / 4 + 1 = 2, and the eighth gives 3.
    if (play.level != play.crossed_count / 4 + 1 ||
        (play.level != level_before && step > 1 && level_before != 0 &&
         play.crossed_count == crossed_before))
      faults.note(step, "level moved without a crossing", -1);
    check_records(play, step, &faults);

    // Comes after the checks, so the step that loses the last try is still judged by its own
    // game's counts.
    if (play.tries < 1) {  // game over; the player starts the next game at once
      begin_game(&play);
      launches_this_game = 0;
      ++games;
    }
  }
  // Read before the expectations, whose failure messages may allocate, and before the datafile is
  // freed.
  const size_t heap_at_end = heap_in_use();

  EXPECT_EQ(faults.count, 0) << "first fault: " << faults.first;
  EXPECT_EQ(heap_at_end, heap_after_warm_up) << "heap grew during play";
  // The random player must really have played: many games, and crowded skies at times.
  EXPECT_GT(games, 100);
  EXPECT_GE(most_in_flight, 3);
  free_test_datafile(game_data);
  game_data = nullptr;
}

}  // namespace
