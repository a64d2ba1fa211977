// The play rules driven step by step: trajectories, lanes, spawning, the level and the generator.
#include "play_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixture.h"
#include "startup.h"

namespace {

struct event_record {
  int step;
  int event;
  int slot;
  float x;  // the object's centre x when the event happened
};

std::vector<event_record> events;
int current_step;

void record_event(int event, int slot) {
  events.push_back({current_step, event, slot, bouncers[slot].x});
}

class PlayRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_library_headless();
    game_data = make_test_datafile();
  }
  static void TearDownTestSuite() {
    free_test_datafile(game_data);
    game_data = nullptr;
  }
  void SetUp() override {
    reset_bouncers();
    tries = 5;
    level = 0;
    crossed_count = 0;
    catcher_x = catcher_lane = 0;
    events.clear();
    current_step = 0;
    play_event_trace = record_event;
    seed_random(12345);
  }
  void TearDown() override { play_event_trace = nullptr; }
};

// A mouse x over the object's lane when catching, over another lane when not.
int mouse_for(const bouncer &b, bool catching) {
  if (catching) return static_cast<int>(b.x);
  return b.x < 315 ? 600 : 100;
}

// One object from its launch until it is free again, with the catcher moved as the game would
// move it, in the order of a game step.
void fly_one(float vx, bool catching) {
  current_step = 1;
  spawn_bouncer();
  bouncers[0].vx = vx;
  for (; current_step < 2000; ++current_step) {
    mouse_x = mouse_for(bouncers[0], catching);
    update_catcher();
    update_bouncer(&bouncers[0], catcher_lane);
    if (!bouncers[0].active) return;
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
    fly_one(static_cast<float>(c.vx), c.catching);
    ASSERT_EQ(events.size(), c.expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(events[i].step, c.expected[i].step);
      EXPECT_EQ(events[i].event, c.expected[i].event);
      EXPECT_NEAR(events[i].x, c.expected[i].x, 1.0);
    }
    const bool lost = c.expected.back().event == EVENT_LOSS;
    EXPECT_EQ(tries, lost ? 4 : 5);
    EXPECT_EQ(crossed_count, lost ? 0 : 1);
  }
}

// The step of a landing, from a record placed just above the bounce line.
int landing_event(float x, int lane_of_catcher) {
  bouncer &b = bouncers[0];
  b.active = -1;
  b.x = x;
  b.y = 511.0f;
  b.vy = 3.0f;
  events.clear();
  update_bouncer(&b, lane_of_catcher);
  return events.empty() ? 0 : events[0].event;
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
  bouncers[0].lane = 3;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(landing_event(c.x, c.lane_of_catcher), c.event);
    if (c.event) {
      EXPECT_EQ(bouncers[0].y, static_cast<float>(510.0 - 7.1));  // bounced, then moved once
      EXPECT_EQ(bouncers[0].angle, 2.0f);
    }
    bouncers[0].lane = 3;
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
    bouncer &b = bouncers[0];
    b.active = -1, b.x = c.x, b.vx = c.vx, b.y = c.y, b.vy = c.vy;
    update_bouncer(&b, 1);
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
    mouse_x = c.mouse;
    update_catcher();
    EXPECT_EQ(catcher_x, c.catcher_x);
    EXPECT_EQ(catcher_lane, c.lane);
  }
}

TEST_F(PlayRules, FirstStepOfAGameLaunches) {
  mouse_x = 100;
  game_step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, EVENT_LAUNCH);
  EXPECT_EQ(events[0].slot, 0);
  EXPECT_TRUE(bouncers[0].active);
  EXPECT_TRUE(bouncers[0].vx == 1.3f || bouncers[0].vx == 2.6f);
  EXPECT_EQ(bouncers[0].y, static_cast<float>(510.0 - 7.1));
  EXPECT_EQ(level, 1);
  EXPECT_EQ(catcher_x, 170);
}

TEST_F(PlayRules, TenInFlightLaunchNoMore) {
  for (int i = 0; i < BOUNCER_COUNT; ++i) spawn_bouncer();
  ASSERT_EQ(events.size(), 10u);
  for (int i = 0; i < BOUNCER_COUNT; ++i) EXPECT_EQ(events[i].slot, i);
  for (bouncer &b : bouncers) b.x = 750.0f, b.y = 300.0f;  // every one high and far: allowed
  ASSERT_TRUE(spawn_allowed());
  const bouncer before = bouncers[9];
  spawn_bouncer();
  EXPECT_EQ(events.size(), 10u);
  EXPECT_EQ(bouncers[9].x, before.x);

  bouncers[4].active = 0;  // the first free slot is taken next
  spawn_bouncer();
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
    level = c.level;
    bouncers[3].active = -1;
    bouncers[3].x = c.x;
    bouncers[3].y = c.y;
    int allowed = 0;
    for (int i = 0; i < 500; ++i) allowed += spawn_allowed() ? 1 : 0;
    EXPECT_EQ(allowed > 0, c.ever_allowed);
  }
  for (bouncer &b : bouncers) b.active = 0;
  EXPECT_TRUE(spawn_allowed());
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
  mouse_x = 100;
  for (const auto &c : cases) {
    crossed_count = c[0];
    game_step();
    EXPECT_EQ(level, c[1]) << "crossed " << c[0];
  }
}

TEST_F(PlayRules, RandomBetweenKeepsItsBoundsAtHalfWeight) {
  int counts[5] = {};
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    const int v = random_between(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    ++counts[v - 3];
  }
  // Bounds at about 1/8 each, inner values at about 1/4.
  for (int i : {0, 4}) EXPECT_NEAR(counts[i] / double(draws), 0.125, 0.01);
  for (int i : {1, 2, 3}) EXPECT_NEAR(counts[i] / double(draws), 0.25, 0.01);
  EXPECT_EQ(random_between(300, 300), 300);
  for (int i = 0; i < 1000; ++i) {
    const double r = random_real();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST_F(PlayRules, SameSeedSameGame) {
  auto play = [](uint64_t seed) {
    seed_random(seed);
    reset_bouncers();
    tries = 5, crossed_count = 0, level = 0;
    std::vector<float> dump;
    for (int step = 0; step < 3000; ++step) {
      mouse_x = (step * 37) % 800;
      game_step();
    }
    for (const bouncer &b : bouncers) dump.insert(dump.end(), {b.x, b.y, b.vx, b.angle});
    dump.insert(dump.end(), {float(tries), float(crossed_count), float(level)});
    return dump;
  };
  EXPECT_EQ(play(7), play(7));
  EXPECT_NE(play(7), play(8));
}

}  // namespace
