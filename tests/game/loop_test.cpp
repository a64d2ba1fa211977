// The game loop on a real screen: the state table with held keys, the tick catch-up, the frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "best_result.h"
#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "startup.h"
#include "support/game_fixture.h"
#include "support/game_screen_test.h"
#include "support/scratch_folder.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

int glyph_of(char c) {
  return glyph_colour(c - 32);
}

// A state folder of the test's own for the best result, XDG_STATE_HOME while it lives.
class state_folder {
 public:
  state_folder() : folder_("vell-loop-state") {
    setenv("XDG_STATE_HOME", folder_.path().c_str(), 1);
  }
  ~state_folder() { unsetenv("XDG_STATE_HOME"); }
  const std::string &path(void) const { return folder_.path(); }

 private:
  scratch_folder folder_;
};

class GameLoop : public game_screen_test {
 protected:
  void SetUp() override {
    game_screen_test::SetUp();
    logic_ticks = 0;
    session.play = {};
    begin_game(&session.play);
  }
  void hold(std::initializer_list<int> keys) {
    for (int k : {KEY_P, KEY_Q, KEY_ESC}) key[k] = 0;
    for (int k : keys) key[k] = 1;
  }
};

TEST_F(GameLoop, StartUpSetsTheScreenTheBufferAndTheTicks) {
  EXPECT_EQ(SCREEN_W, 800);
  EXPECT_EQ(SCREEN_H, 600);
  EXPECT_TRUE(bitmap_color_depth(screen) == 16 || bitmap_color_depth(screen) == 15);
  ASSERT_NE(back_buffer, nullptr);
  EXPECT_EQ(back_buffer->w, 800);
  EXPECT_EQ(back_buffer->h, 600);

  // The 33 Hz callback counts while it is installed; wait for it with a bound.
  logic_ticks = 0;
  install_int_ex(tick_handler, BPS_TO_TIMER(33));
  for (int i = 0; i < 300 && logic_ticks.load() < 3; ++i) rest(10);
  remove_int(tick_handler);
  EXPECT_GE(logic_ticks.load(), 3);
}

TEST_F(GameLoop, StateTableWithHeldKeys) {
  struct {
    const char *name;
    int from;
    std::initializer_list<int> keys;
    int tries_before;
    int to;
  } cases[] = {
      {"title, nothing held",         STATE_TITLE,     {},                      5, STATE_TITLE    },
      {"title, P",                    STATE_TITLE,     {KEY_P},                 5, STATE_PLAY     },
      {"title, Esc",                  STATE_TITLE,     {KEY_ESC},               5, STATE_QUIT     },
      {"title, P and Esc: Esc wins",  STATE_TITLE,     {KEY_P, KEY_ESC},        5, STATE_QUIT     },
      {"title, Q does nothing",       STATE_TITLE,     {KEY_Q},                 5, STATE_TITLE    },
      {"play, nothing held",          STATE_PLAY,      {},                      5, STATE_PLAY     },
      {"play, Esc",                   STATE_PLAY,      {KEY_ESC},               5, STATE_GAME_OVER},
      {"play, P pauses, Q no more",   STATE_PLAY,      {KEY_P, KEY_Q},          5, STATE_PLAY     },
      {"play, tries used up",         STATE_PLAY,      {},                      0, STATE_GAME_OVER},
      {"game over, nothing held",     STATE_GAME_OVER, {},                      0, STATE_GAME_OVER},
      {"game over, Esc does nothing", STATE_GAME_OVER, {KEY_ESC},               0, STATE_GAME_OVER},
      {"game over, P",                STATE_GAME_OVER, {KEY_P},                 0, STATE_PLAY     },
      {"game over, Q",                STATE_GAME_OVER, {KEY_Q},                 0, STATE_TITLE    },
      {"game over, P and Q: Q wins",  STATE_GAME_OVER, {KEY_P, KEY_Q},          0, STATE_TITLE    },
      {"unknown state stays",         0,               {KEY_P, KEY_Q, KEY_ESC}, 5, 0              },
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    game_state = c.from;
    session.play.tries = c.tries_before;
    hold(c.keys);
    run_loop_iteration(&session);
    EXPECT_EQ(game_state, c.to);
    if (c.to == STATE_PLAY && c.from != STATE_PLAY) {
      EXPECT_EQ(session.play.tries, 5);
    }
  }
  hold({});
}

TEST_F(GameLoop, EscAndPOnTheTitleEndTheLoop) {
  game_font.visible = 0;
  game_state = STATE_TITLE;
  hold({KEY_P, KEY_ESC});
  run_game_loop(&session);
  EXPECT_EQ(game_state, STATE_QUIT);
  EXPECT_TRUE(game_font.visible);
  hold({});
}

// The key that ended the intro may still be held when the title comes: it acts only once
// released, so a P held through the intro does not start a game, nor an Esc quit.
TEST_F(GameLoop, KeysHeldWhenTheIntroEndedActOnlyOnceReleased) {
  struct {
    const char *name;
    int key_held;
    int from;
    int to_once_pressed_again;
  } cases[] = {
      {"P on the title",     KEY_P,   STATE_TITLE,     STATE_PLAY },
      {"Esc on the title",   KEY_ESC, STATE_TITLE,     STATE_QUIT },
      {"Q on the game over", KEY_Q,   STATE_GAME_OVER, STATE_TITLE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    game_state = c.from;
    session.play.tries = 0;
    hold({c.key_held});
    ignore_held_keys();
    for (int frame = 0; frame < 3; ++frame) run_loop_iteration(&session);
    EXPECT_EQ(game_state, c.from);
    hold({});
    run_loop_iteration(&session);
    EXPECT_EQ(game_state, c.from);
    hold({c.key_held});
    run_loop_iteration(&session);
    EXPECT_EQ(game_state, c.to_once_pressed_again);
  }
  // A key that was not held when the intro ended acts at once, beside one that was.
  game_state = STATE_TITLE;
  hold({KEY_Q});
  ignore_held_keys();
  hold({KEY_Q, KEY_P});
  run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_PLAY);
  hold({});
}

TEST_F(GameLoop, NewGameDropsTheTicksOfTheTitleAndStepsOncePerTick) {
  game_state = STATE_TITLE;
  logic_ticks = 500;
  session.play.tries = -3;
  session.play.crossed_count = 9;
  hold({KEY_P});
  run_loop_iteration(&session);
  hold({});
  ASSERT_EQ(game_state, STATE_PLAY);
  EXPECT_EQ(logic_ticks.load(), 0);
  EXPECT_EQ(session.play.tries, 5);
  EXPECT_EQ(session.play.crossed_count, 0);

  run_loop_iteration(&session);  // no tick yet: no step, the level counter still shows 0
  EXPECT_EQ(session.play.level, 0);
  EXPECT_FALSE(session.play.bouncers[0].active);
  EXPECT_EQ(getpixel(back_buffer, 10, 10), glyph_of('L'));

  logic_ticks = 3;
  run_loop_iteration(&session);
  EXPECT_EQ(logic_ticks.load(), 0);
  EXPECT_EQ(session.play.level, 1);
  const bouncer &b = session.play.bouncers[0];
  EXPECT_TRUE(b.active);
  EXPECT_FLOAT_EQ(b.x, 30.0f + 3 * b.vx);  // three steps, one launch
}

TEST_F(GameLoop, LastTwoLostInOneCatchUpShowTriesMinusOne) {
  game_state = STATE_PLAY;
  session.play.tries = 1;
  for (int i : {0, 1}) {
    bouncer &b = session.play.bouncers[i];
    b.active = -1;
    b.x = 100.0f + 200 * i;
    b.y = 660.0f;
    b.vy = 5.0f;
  }
  logic_ticks = 2;
  run_loop_iteration(&session);
  EXPECT_EQ(session.play.tries, -1);
  EXPECT_EQ(game_state, STATE_GAME_OVER);

  // The frame still is the play frame, with the counter at 649 ("Tries  -1" is 151 wide).
  const int field = background_colour(DAT_PLAYFIELD);
  EXPECT_EQ(getpixel(back_buffer, 648, 10), field);
  EXPECT_EQ(getpixel(back_buffer, 649, 10), glyph_of('T'));
  EXPECT_EQ(getpixel(screen, 649, 10), glyph_of('T'));
  // "Tries -1": T r i e s blank, then the minus glyph.
  const int minus_x = 649 + (14 + 1) + (17 + 1) + (7 + 1) + (15 + 1) + (14 + 1) + (22 + 1);
  EXPECT_EQ(getpixel(back_buffer, minus_x, 10), glyph_of('-'));

  run_loop_iteration(&session);  // the game-over screen: "GameOver" centred at x = 332, top 100
  EXPECT_EQ(getpixel(back_buffer, 331, 100), field);
  EXPECT_EQ(getpixel(back_buffer, 332, 100), glyph_of('G'));
  EXPECT_EQ(getpixel(back_buffer, 400 - 34 / 2, 180), glyph_of('O'));  // "Or", two lines lower
}

// The best result is drawn at the top left of the title and game-over screens, in the game's font,
// and every other pixel of those screens stays as it was without it: no text of theirs moves.
TEST_F(GameLoop, BestResultLineTouchesOnlyItsOwnCornerOfTheTitleAndGameOver) {
  const state_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const char line[] = "Best: level 12, 45 saved";
  const int right = 10 + text_width(&game_font, line) + game_font.cell_w;
  for (int state : {STATE_TITLE, STATE_GAME_OVER}) {
    SCOPED_TRACE(state);
    std::filesystem::remove_all(folder.path() + "/vell");
    start_keeping_best_result();  // no file: nothing is shown
    game_state = state;
    run_loop_iteration(&session);
    BITMAP *without = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    blit(back_buffer, without, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);

    end_of_game(12, 45);
    game_state = state;
    run_loop_iteration(&session);
    EXPECT_EQ(getpixel(back_buffer, 10, 10), glyph_of('B'));
    int changed = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        if (getpixel(back_buffer, x, y) == getpixel(without, x, y)) continue;
        ++changed;
        // The game-over screen also shows the game that ended, one line lower.
        const bool game_line = state == STATE_GAME_OVER && y >= 50 && y < 50 + game_font.cell_h;
        ASSERT_TRUE((x >= 10 && x < right && y >= 10 && y < 10 + game_font.cell_h) || game_line)
            << "changed at " << x << "," << y;
      }
    }
    EXPECT_GT(changed, 0);
    destroy_bitmap(without);
  }
}

// Each game ends on a screen that shows its own figures below the best result, and "New best"
// beside them when either figure beat the best known before it.
TEST_F(GameLoop, GameOverShowsTheGameBesideTheBestAndNewBestWhenAFigureImproved) {
  const state_folder folder;
  ASSERT_FALSE(folder.path().empty());
  start_keeping_best_result();
  game_state = STATE_GAME_OVER;
  run_loop_iteration(&session);
  EXPECT_EQ(getpixel(back_buffer, 10, 50), background_colour(DAT_PLAYFIELD))
      << "a game's line before any game ended";
  const struct {
    const char *name;
    int level, saved;
    bool new_best;
    const char *best_line;
  } games[] = {
      {"the first game",   3, 9,  true,  "Best: level 3, 9 saved" },
      {"both lower",       2, 5,  false, "Best: level 3, 9 saved" },
      {"the same figures", 3, 9,  false, "Best: level 3, 9 saved" },
      {"more saved",       2, 10, true,  "Best: level 3, 10 saved"},
      {"a higher level",   4, 1,  true,  "Best: level 4, 10 saved"},
      {"nothing at all",   0, 0,  false, "Best: level 4, 10 saved"},
  };
  for (const auto &g : games) {
    SCOPED_TRACE(g.name);
    end_of_game(g.level, g.saved);
    game_state = STATE_GAME_OVER;
    run_loop_iteration(&session);
    char line[64];
    std::snprintf(line, sizeof line, "This game: level %d, %d saved", g.level, g.saved);
    EXPECT_TRUE(shows_line(g.best_line, 10, 10));
    EXPECT_TRUE(shows_line(line, 10, 50));
    const int cue_x = 10 + text_width(&game_font, line) + game_font.cell_w;
    EXPECT_EQ(shows_line("New best", cue_x, 50), g.new_best);
    // The screen's own lines stay where they are.
    EXPECT_TRUE(shows_centred_line("GameOver", 100));
    EXPECT_TRUE(shows_centred_line("Press @Q' to quit.", 220));
    // The title shows the best result but not the game.
    game_state = STATE_TITLE;
    run_loop_iteration(&session);
    EXPECT_TRUE(shows_line(g.best_line, 10, 10));
    EXPECT_EQ(getpixel(back_buffer, 10, 50), background_colour(DAT_TITLE));
  }
}

// A game played to its end through the loop: the game-over screen shows the level it reached and
// the objects it saved, as play left them.
TEST_F(GameLoop, APlayedGameEndsOnItsOwnFigures) {
  const state_folder folder;
  ASSERT_FALSE(folder.path().empty());
  start_keeping_best_result();
  seed_random(&session.play, 7);
  position_mouse(400, 300);  // the middle lane: the faster objects land there, the others miss
  game_state = STATE_TITLE;
  hold({KEY_P});
  run_loop_iteration(&session);
  hold({});
  ASSERT_EQ(game_state, STATE_PLAY);
  for (int frame = 0; frame < 20000 && game_state == STATE_PLAY; ++frame) {
    logic_ticks = 10;
    run_loop_iteration(&session);
  }
  ASSERT_EQ(game_state, STATE_GAME_OVER);
  const int level = session.play.level, saved = session.play.crossed_count;
  EXPECT_GE(level, 1);
  run_loop_iteration(&session);
  char line[64];
  std::snprintf(line, sizeof line, "This game: level %d, %d saved", level, saved);
  EXPECT_TRUE(shows_line(line, 10, 50)) << line;
  EXPECT_TRUE(shows_line("New best", 10 + text_width(&game_font, line) + game_font.cell_w, 50));
}

// The title names the controls in lines of their own above its two prompts, which stay where
// they are; the lines touch no row of the prompts.
TEST_F(GameLoop, TitleNamesTheControlsAboveItsOwnLines) {
  ASSERT_EQ(num_joysticks, 0);
  game_state = STATE_TITLE;
  run_loop_iteration(&session);
  EXPECT_TRUE(shows_centred_line("Move: mouse, @Left'/@Right' or @A'/@D'", 450));
  EXPECT_TRUE(shows_centred_line("Press @P' to play game.", 500));
  EXPECT_TRUE(shows_centred_line("Press @ESC' to quit.", 540));
  // Nothing of the controls reaches the prompts' rows: left of the first prompt they show only the
  // picture.
  const int prompt_left = 400 - text_width(&game_font, "Press @P' to play game.") / 2;
  for (int y = 450 + game_font.cell_h; y < 600; ++y)
    for (int x = 0; x < prompt_left; ++x)
      ASSERT_EQ(getpixel(back_buffer, x, y), background_colour(DAT_TITLE)) << x << "," << y;
}

// T on the title shows the ten best games over its picture, each row its place, level, saved
// and date; T hides them, and so does Esc, which quits only once pressed again. The title's own
// lines stay where they are.
TEST_F(GameLoop, TOnTheTitleShowsTheBestGamesAndTOrEscHidesThem) {
  const state_folder folder;
  ASSERT_FALSE(folder.path().empty());
  std::filesystem::create_directories(folder.path() + "/vell");
  {
    std::FILE *file = std::fopen((folder.path() + "/vell/best-games").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("12 45 2026-12-24\n7 3 2027-01-02\n", file);
    std::fclose(file);
  }
  start_keeping_best_result();
  // A press of T: a frame with it down, then one with it up.
  const auto tap_t = [] {
    key[KEY_T] = 1;
    run_loop_iteration(&session);
    key[KEY_T] = 0;
    run_loop_iteration(&session);
  };
  game_state = STATE_TITLE;
  hold({});
  run_loop_iteration(&session);
  EXPECT_TRUE(shows_centred_line("Press @T' for the best games.", 410));
  const int field = getpixel(back_buffer, 300, 100);

  tap_t();
  const auto right_at = [](const char *text, int right) {
    return right - text_width(&game_font, text);
  };
  const struct {
    const char *text;
    int x, y;
  } cells[] = {
      {"Level",        right_at("Level", 330),                   52},
      {"Saved",              right_at("Saved",                        470),                 52},
      {"Date",            500,                            52                            },
      {"1.",            right_at("1.", 190),88},
      {"12",          right_at("12",                        330),                                                       88},
      {"45",right_at("45",470),88},
      {"2026-12-24",           500,                       88                                                            },
      {"2.",              right_at("2.",                   190),                            118},
      {"7",              right_at("7",                           330),118},
      {"3",           right_at("3",                           470),                    118},
      {"2027-01-02",          500,118                                                        },
  };
  for (const auto &c : cells) EXPECT_TRUE(shows_line(c.text, c.x, c.y)) << c.text;
  EXPECT_NE(getpixel(back_buffer, 300, 100), field) << "no box behind the table";
  EXPECT_TRUE(shows_centred_line("Press @T' or @ESC' to go back.", 410));
  EXPECT_TRUE(shows_centred_line("Press @P' to play game.", 500));
  EXPECT_TRUE(shows_centred_line("Press @ESC' to quit.", 540));

  // T again: the title as it was.
  tap_t();
  EXPECT_EQ(getpixel(back_buffer, 300, 100), field);
  EXPECT_TRUE(shows_centred_line("Press @T' for the best games.", 410));

  // Esc hides it and does not quit while held; released and pressed again, it quits.
  tap_t();
  hold({KEY_ESC});
  for (int frame = 0; frame < 3; ++frame) run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_EQ(getpixel(back_buffer, 300, 100), field);
  hold({});
  run_loop_iteration(&session);
  hold({KEY_ESC});
  run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_QUIT);
  hold({});
}

TEST_F(GameLoop, PlayFrameDrawsCountersObjectsAndCatchers) {
  game_state = STATE_PLAY;
  bouncer &b = session.play.bouncers[2];
  b.active = -1;
  b.frame = 2;
  b.angle = 0.0f;
  b.draw_x = 300;
  b.draw_y = 200;
  session.play.catcher_x = 360;
  run_loop_iteration(&session);
  EXPECT_EQ(getpixel(back_buffer, 664, 10), glyph_of('T'));
  EXPECT_EQ(getpixel(back_buffer, 10, 10), glyph_of('L'));
  const int sprite2 = getpixel(static_cast<BITMAP *>(game_data[DAT_BOUNCER_2].dat), 0, 0);
  EXPECT_EQ(getpixel(back_buffer, 349, 254), sprite2);
  EXPECT_EQ(b.sprite, game_data[DAT_BOUNCER_2].dat);
  const int catcher = getpixel(static_cast<BITMAP *>(game_data[DAT_CATCHER].dat), 0, 0);
  EXPECT_EQ(getpixel(back_buffer, 360, 565), catcher);
  EXPECT_EQ(getpixel(back_buffer, 359, 565), background_colour(DAT_PLAYFIELD));
  EXPECT_EQ(getpixel(back_buffer, 740, 565), catcher);
}

// The corners of each fixed rectangle and the pixels just outside them, on both screens that
// show the field: the corner piece behind the objects only in play, the scenery 295 wide in play
// and 299 on the game-over screen, the player's catcher only in play.
TEST_F(GameLoop, FieldScreensCopyEachObjectsRectangleToItsPlace) {
  const int FIELD = -1;
  const struct {
    int state, x, y, object;
  } cases[] = {
      {STATE_PLAY,      80,  498, DAT_CORNER_BACK }, // right of the front piece
      {STATE_PLAY,      87,  515, DAT_CORNER_BACK },
      {STATE_PLAY,      88,  498, FIELD           },
      {STATE_PLAY,      87,  516, FIELD           },
      {STATE_PLAY,      0,   498, DAT_CORNER_FRONT}, // over the back piece
      {STATE_PLAY,      79,  599, DAT_CORNER_FRONT},
      {STATE_PLAY,      80,  599, FIELD           },
      {STATE_PLAY,      0,   497, FIELD           },
      {STATE_PLAY,      460, 130, DAT_SCENERY     },
      {STATE_PLAY,      754, 437, DAT_SCENERY     },
      {STATE_PLAY,      755, 130, FIELD           },
      {STATE_PLAY,      754, 438, FIELD           },
      {STATE_PLAY,      459, 130, FIELD           },
      {STATE_PLAY,      460, 129, FIELD           },
      {STATE_PLAY,      170, 565, DAT_CATCHER     },
      {STATE_PLAY,      268, 598, DAT_CATCHER     },
      {STATE_PLAY,      269, 565, FIELD           },
      {STATE_PLAY,      170, 564, FIELD           },
      {STATE_GAME_OVER, 80,  498, FIELD           }, // no back piece
      {STATE_GAME_OVER, 79,  599, DAT_CORNER_FRONT},
      {STATE_GAME_OVER, 0,   498, DAT_CORNER_FRONT},
      {STATE_GAME_OVER, 758, 130, DAT_SCENERY     },
      {STATE_GAME_OVER, 758, 437, DAT_SCENERY     },
      {STATE_GAME_OVER, 759, 130, FIELD           },
      {STATE_GAME_OVER, 758, 438, FIELD           },
      {STATE_GAME_OVER, 170, 565, FIELD           }, // no player's catcher
      {STATE_GAME_OVER, 740, 565, DAT_CATCHER     },
      {STATE_GAME_OVER, 799, 598, DAT_CATCHER     },
      {STATE_GAME_OVER, 739, 565, FIELD           },
      {STATE_GAME_OVER, 740, 599, FIELD           },
  };
  session.play.catcher_x = 170;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " at " << c.x << "," << c.y);
    game_state = c.state;
    clear_to_color(back_buffer, makecol(255, 0, 0));
    compose_next_screen();  // the same screen as the case before, drawn over
    run_loop_iteration(&session);
    const int wanted = c.object == FIELD
                           ? background_colour(DAT_PLAYFIELD)
                           : getpixel(static_cast<BITMAP *>(game_data[c.object].dat), 0, 0);
    EXPECT_EQ(getpixel(back_buffer, c.x, c.y), wanted);
  }
}

TEST_F(GameLoop, UnknownStateOnlyPresentsTheLastFrameAgain) {
  clear_to_color(back_buffer, makecol(255, 0, 255) ^ 0x0841);
  const int marker = getpixel(back_buffer, 400, 300);
  game_state = 7;
  run_loop_iteration(&session);
  EXPECT_EQ(getpixel(back_buffer, 400, 300), marker);
  EXPECT_EQ(getpixel(screen, 400, 300), marker);
  EXPECT_EQ(getpixel(screen, 10, 10), marker);
}

}  // namespace
