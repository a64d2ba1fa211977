// Play allocates nothing: thousands of steps through launches, catches, losses and crossings, with
// every heap call of the process counted and the heap in use measured around them.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>

#include "play_rules.h"
#include "startup.h"
#include "support/game_fixture.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
bool counting;
long heap_calls;
}  // namespace

// Every allocation of the process goes through these while the test binary is running.
extern "C" void *malloc(size_t size) {
  if (counting) ++heap_calls;
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  if (counting) ++heap_calls;
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *p, size_t size) {
  if (counting) ++heap_calls;
  return __libc_realloc(p, size);
}
extern "C" void *memalign(size_t alignment, size_t size) {
  if (counting) ++heap_calls;
  return __libc_memalign(alignment, size);
}

namespace {

int seen[EVENT_CROSSED + 1];

TEST(NoAllocation, ThousandsOfPlaySteps) {
  ASSERT_EQ(start_game_without_screen(), 0);
  static play_state play;
  seed_random(&play, 2024);
  begin_game(&play);

  const size_t in_use_before = mallinfo2().uordblks;
  counting = true;
  for (int step = 0; step < 20000; ++step) {
    // Follow the lowest object, but look away for a while every 700 steps so that some are lost.
    float lowest_y = -1e9f, lowest_x = 0;
    for (const bouncer &b : play.bouncers)
      if (b.active && b.y > lowest_y) lowest_y = b.y, lowest_x = b.x;
    const int x = step % 700 < 150 ? 799 - static_cast<int>(lowest_x) : static_cast<int>(lowest_x);
    const play_events happened = game_step(&play, x);
    for (int i = 0; i < happened.count; ++i) ++seen[happened.list[i].kind];
  }
  counting = false;
  const size_t in_use_after = mallinfo2().uordblks;

  EXPECT_EQ(heap_calls, 0);
  EXPECT_EQ(in_use_after, in_use_before);
  // The run went through every kind of event, so every path of the step was measured.
  for (int event = EVENT_LAUNCH; event <= EVENT_CROSSED; ++event)
    EXPECT_GT(seen[event], 0) << event;
  free_test_datafile(game_data);
  game_data = nullptr;
}

TEST(NoAllocation, TheCounterSeesAllocations) {
  heap_calls = 0;
  counting = true;
  void *volatile p = malloc(64);
  counting = false;
  free(p);
  EXPECT_EQ(heap_calls, 1);
}

}  // namespace
