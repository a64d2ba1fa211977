// The play rules driven step by step: trajectories, lanes, spawning, the level and the generator.
#include "play_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "startup.h"
#include "support/game_fixture.h"

namespace {

struct event_record {
  int step;
  int event;
  int slot;
  float x;  // the object's centre x when the event happened
};

class PlayRules : public ::testing::Test {
 public:
  static void SetUpTestSuite() { ASSERT_EQ(start_game_without_screen(), 0); }
  static void TearDownTestSuite() { free_game_data(); }
  void SetUp() override {
    play = {};
    begin_game(&play);
    events.clear();
    current_step = 0;
    seed_random(&play, 12345);
  }

  // Keeps what happened, each with the step it happened in.
  void note(const play_events &happened) {
    for (int i = 0; i < happened.count; ++i)
      events.push_back(
          {current_step, happened.list[i].kind, happened.list[i].slot, happened.list[i].x});
  }
  void spawn() {
    play_events happened{};
    spawn_bouncer(&play, &happened);
    note(happened);
  }
  void update(bouncer *record, int lane_of_catcher) {
    play_events happened{};
    update_bouncer(&play, record, lane_of_catcher, &happened);
    note(happened);
  }
  void step(int input_x) { note(game_step(&play, input_x)); }

  play_state play;
  std::vector<event_record> events;
  int current_step;
};

// A mouse x over the object's lane when catching, over another lane when not.
int mouse_for(const bouncer &b, bool catching) {
  if (catching) return static_cast<int>(b.x);
  return b.x < 315 ? 600 : 100;
}

// One object from its launch until it is free again, with the catcher moved as the game would
// move it, in the order of a game step.
void fly_one(PlayRules *t, float vx, bool catching) {
  bouncer &b = t->play.bouncers[0];
  t->current_step = 1;
  t->spawn();
  b.vx = vx;
  for (; t->current_step < 2000; ++t->current_step) {
    update_catcher(&t->play, mouse_for(b, catching));
    t->update(&b, t->play.catcher_lane);
    if (!b.active) return;
  }
}

struct expected_event {
  int step;
  int event;
  float x;  // centre x, to within one pixel
};

struct trajectory_case {
  const char *name;
  double vx;
  bool catching;
  std::vector<expected_event> expected;
};

TEST_F(PlayRules, TrajectoriesOfOneObject) {
  const trajectory_case cases[] = {
      {"slow, always caught",
       1.3,                        true,
       {{1, EVENT_LAUNCH, 30},
        {145, EVENT_CATCH, 217},
        {289, EVENT_CATCH, 404},
        {433, EVENT_CATCH, 592},
        {577, EVENT_AUTO_BOUNCE, 779},
        {640, EVENT_CROSSED, 860}}                                                       },
      {"fast, always caught",
       2.6,                        true,
       {{1, EVENT_LAUNCH, 30},
        {145, EVENT_CATCH, 404},
        {289, EVENT_AUTO_BOUNCE, 779},
        {321, EVENT_CROSSED, 861}}                                                       },
      {"slow, never caught",  1.3, false, {{1, EVENT_LAUNCH, 30}, {164, EVENT_LOSS, 242}}},
  };
  for (const trajectory_case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fly_one(this, static_cast<float>(c.vx), c.catching);
    ASSERT_EQ(events.size(), c.expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(events[i].step, c.expected[i].step);
      EXPECT_EQ(events[i].event, c.expected[i].event);
      EXPECT_NEAR(events[i].x, c.expected[i].x, 1.0);
    }
    const bool lost = c.expected.back().event == EVENT_LOSS;
    EXPECT_EQ(play.tries, lost ? 4 : 5);
    EXPECT_EQ(play.crossed_count, lost ? 0 : 1);
  }
}

// The step of a landing, from a record placed just above the bounce line.
int landing_event(PlayRules *t, float x, int lane_of_catcher) {
  bouncer &b = t->play.bouncers[0];
  b.active = -1;
  b.x = x;
  b.y = 511.0f;
  b.vy = 3.0f;
  t->events.clear();
  t->update(&b, lane_of_catcher);
  return t->events.empty() ? 0 : t->events[0].event;
}

TEST_F(PlayRules, LandingAtTheFixedCatcher) {
  struct {
    float x;
    int lane_of_catcher;
    int event;
  } cases[] = {
      {700.0f, 2, 0                }, // lane 3 without the player: falls on
      {700.0f, 3, EVENT_CATCH      }, // the player's catcher takes it
      {700.5f, 1, EVENT_AUTO_BOUNCE}, // past 700 it bounces by itself
      {314.5f, 2, 0                }, // between lanes 1 and 2: the lane of x = 400 stays
      {314.5f, 3, EVENT_CATCH      },
  };
  bouncer &b = play.bouncers[0];
  b.lane = 3;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(landing_event(this, c.x, c.lane_of_catcher), c.event);
    if (c.event) {
      EXPECT_EQ(b.y, static_cast<float>(510.0 - 7.1));  // bounced, then moved once
      EXPECT_EQ(b.angle, 2.0f);
    }
    b.lane = 3;
  }
}

TEST_F(PlayRules, DrawPositionRoundsHalvesToEven) {
  struct {
    float x, vx, y, vy;
    int draw_x, draw_y;
  } cases[] = {
      {49.0f, 1.0f, 300.0f, 0.5f,  0,   246}, // 0.5 and 246.5
      {50.0f, 1.0f, 301.0f, 0.5f,  2,   248}, // 1.5 and 247.5
      {30.0f, 1.3f, 510.0f, -7.1f, -18, 449},
  };
  for (const auto &c : cases) {
    bouncer &b = play.bouncers[0];
    b.active = -1, b.x = c.x, b.vx = c.vx, b.y = c.y, b.vy = c.vy;
    update(&b, 1);
    EXPECT_EQ(b.draw_x, c.draw_x) << c.x;
    EXPECT_EQ(b.draw_y, c.draw_y) << c.y;
  }
}

TEST_F(PlayRules, CatcherFollowsTheMouseByLane) {
  struct {
    int mouse;
    int catcher_x;
    int lane;
  } cases[] = {
      {0,   170, 1},
      {314, 170, 1},
      {315, 360, 2},
      {504, 360, 2},
      {505, 540, 3},
      {800, 540, 3},
      {801, 540, 3}, // outside every lane: unchanged
      {-1,  540, 3},
      {200, 170, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mouse);
    update_catcher(&play, c.mouse);
    EXPECT_EQ(play.catcher_x, c.catcher_x);
    EXPECT_EQ(play.catcher_lane, c.lane);
  }
}

TEST_F(PlayRules, FirstStepOfAGameLaunches) {
  step(100);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, EVENT_LAUNCH);
  EXPECT_EQ(events[0].slot, 0);
  EXPECT_EQ(events[0].x, 30.0f);
  const bouncer &b = play.bouncers[0];
  EXPECT_TRUE(b.active);
  EXPECT_TRUE(b.vx == 1.3f || b.vx == 2.6f);
  EXPECT_EQ(b.y, static_cast<float>(510.0 - 7.1));
  EXPECT_EQ(play.level, 1);
  EXPECT_EQ(play.catcher_x, 170);
}

TEST_F(PlayRules, TenInFlightLaunchNoMore) {
  for (int i = 0; i < BOUNCER_COUNT; ++i) spawn();
  ASSERT_EQ(events.size(), 10u);
  for (int i = 0; i < BOUNCER_COUNT; ++i) EXPECT_EQ(events[i].slot, i);
  for (bouncer &b : play.bouncers) b.x = 750.0f, b.y = 300.0f;  // every one high and far: allowed
  ASSERT_TRUE(spawn_allowed(&play));
  const bouncer before = play.bouncers[9];
  spawn();
  EXPECT_EQ(events.size(), 10u);
  EXPECT_EQ(play.bouncers[9].x, before.x);

  play.bouncers[4].active = 0;  // the first free slot is taken next
  spawn();
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[10].slot, 4);
}

TEST_F(PlayRules, SpawningWaitsForObjectsHighAndPastARandomPointByLevel) {
  struct {
    int level;
    float x;
    float y;
    bool ever_allowed;
  } cases[] = {
      {0,  299.5f, 300, false},
      {0,  350,    300, true },
      {2,  299.5f, 300, false},
      {3,  199.5f, 300, false},
      {3,  250,    300, true },
      {7,  199.5f, 300, false},
      {8,  99.5f,  300, false},
      {8,  150,    300, true },
      {40, 150,    300, true },
      {8,  700,    403, false},
      {8,  700,    402, true }, // below y = 402 never
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " x " << c.x << " y " << c.y);
    play.level = c.level;
    play.bouncers[3].active = -1;
    play.bouncers[3].x = c.x;
    play.bouncers[3].y = c.y;
    int allowed = 0;
    for (int i = 0; i < 500; ++i) allowed += spawn_allowed(&play) ? 1 : 0;
    EXPECT_EQ(allowed > 0, c.ever_allowed);
  }
  for (bouncer &b : play.bouncers) b.active = 0;
  EXPECT_TRUE(spawn_allowed(&play));
}

TEST_F(PlayRules, LevelFollowsTheCrossedObjects) {
  const int cases[][2] = {
      {0,  1},
      {3,  1},
      {4,  2},
      {7,  2},
      {8,  3},
      {27, 7},
      {28, 8}
  };
  for (const auto &c : cases) {
    play.crossed_count = c[0];
    step(100);
    EXPECT_EQ(play.level, c[1]) << "crossed " << c[0];
  }
}

TEST_F(PlayRules, RandomBetweenKeepsItsBoundsAtHalfWeight) {
  int counts[5] = {};
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    const int v = random_between(&play, 3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    ++counts[v - 3];
  }
  // Bounds at about 1/8 each, inner values at about 1/4.
  for (int i : {0, 4}) EXPECT_NEAR(counts[i] / double(draws), 0.125, 0.01);
  for (int i : {1, 2, 3}) EXPECT_NEAR(counts[i] / double(draws), 0.25, 0.01);
  EXPECT_EQ(random_between(&play, 300, 300), 300);
  for (int i = 0; i < 1000; ++i) {
    const double r = random_real(&play);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// A state after `steps` steps of the sweeping input from a new game, the generator seeded.
play_state played(uint64_t seed, int steps) {
  play_state state{};
  seed_random(&state, seed);
  begin_game(&state);
  for (int i = 0; i < steps; ++i) game_step(&state, i * 37 % 800);
  return state;
}

// The record is all of play: one game copied midway goes on from the copy exactly as the
// original would, and the same seed and input give the same game while another seed does not.
TEST_F(PlayRules, TheRecordIsTheWholeGame) {
  play_state original = played(7, 1500);
  play_state copy = original;
  original = {};  // nothing of the copy's future may come from the original
  for (int i = 1500; i < 3000; ++i) game_step(&copy, i * 37 % 800);
  const std::string continued = play_state_text(copy);
  EXPECT_EQ(continued, play_state_text(played(7, 3000)));
  EXPECT_NE(continued, play_state_text(played(8, 3000)));
}

// A copy taken mid-game and the original both go on, step for step side by side, and stay one
// game: the unbroken run's. Nothing of a game, the generator included, lives outside its record.
TEST_F(PlayRules, ACopyAndItsOriginalPlayOnAsOneGame) {
  play_state original = played(7, 1500);
  play_state copy = original;
  for (int i = 1500; i < 3000; ++i) {
    game_step(&original, i * 37 % 800);
    game_step(&copy, i * 37 % 800);
  }
  const std::string unbroken = play_state_text(played(7, 3000));
  EXPECT_EQ(play_state_text(original), unbroken);
  EXPECT_EQ(play_state_text(copy), unbroken);
}

// A small game to the step, every figure of its dump worked out by hand. The first object,
// never under the catcher, is lost in its 164th step; until then no other may follow it, as it
// is never high and far at once. The next goes up in step 165 at the slow speed, so after step
// 170 it has flown six steps: x = 30 + 6 * 1.3, y = 510 - 6 * 7.1 + 15 * 0.1, vy = -7.1 + 0.6,
// six turns of 2, and it is drawn 49.5 and 54 up-left of its centre.
TEST_F(PlayRules, DumpAfterTheFirstLoss) {
  play_state state{};
  seed_random(&state, 3);
  begin_game(&state);
  int loss_step = 0;
  for (int i = 1; i <= 170; ++i) {
    const play_events happened = game_step(&state, 700);  // lane 3, where nothing lands early
    for (int k = 0; k < happened.count; ++k)
      if (happened.list[k].kind == EVENT_LOSS && !loss_step) loss_step = i;
  }
  EXPECT_EQ(loss_step, 164);
  EXPECT_EQ(play_state_text(state),
            "level 1\n"
            "tries 4\n"
            "crossed 0\n"
            "catcher 540 lane 3\n"
            "object 0 x 37.7999954 y 468.899994 vx 1.29999995 vy -6.50000048 angle 12 draw -12 415 "
            "frame 2 lane 1\n");
}

}  // namespace
