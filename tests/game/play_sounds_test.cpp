// The sounds of play through the real sound driver into a file: each event's sample at its pan,
// heard once; a crossing of the right edge is silent. Run by sound_home.sh (SOUND_RAW names the
// recording), under a private X server.
#include "play_sounds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game_loop.h"
#include "startup.h"
#include "support/game_fixture.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

// Half a second at the driver's 44100 frames a second outlasts each test sample with room for
// the driver's latency; the file sink records faster than real time, so it comes soon.
constexpr long MEASURED_FRAMES = 22050;
constexpr int SAMPLE_FRAMES = 2205;  // 0.1 s at 22050 Hz

struct channel_energy {
  double left;
  double right;
};

long recording_size(void) {
  const char *path = std::getenv("SOUND_RAW");
  struct stat info;
  return path && stat(path, &info) == 0 ? info.st_size : 0;
}

// The energy of each channel in the recording from `offset` on; frames are interleaved 16-bit
// unsigned stereo, silence 0x8000. Polls, bounded, until the recording holds them.
channel_energy recorded_after(long offset) {
  const long wanted = offset + MEASURED_FRAMES * 4;
  for (int i = 0; i < 2000 && recording_size() < wanted; ++i) rest(5);
  channel_energy energy = {0, 0};
  FILE *file = std::fopen(std::getenv("SOUND_RAW"), "rb");
  if (!file) return energy;
  std::fseek(file, offset, SEEK_SET);
  std::vector<unsigned short> frames(MEASURED_FRAMES * 2);
  const size_t got = std::fread(frames.data(), 4, MEASURED_FRAMES, file);
  std::fclose(file);
  for (size_t i = 0; i < got; ++i) {
    energy.left += std::fabs(frames[2 * i] - 32768.0);
    energy.right += std::fabs(frames[2 * i + 1] - 32768.0);
  }
  return energy;
}

// A square wave of this depth around the 8-bit middle: each sound object gets its own, so that
// the recording tells which one played.
SAMPLE *square_wave(int depth) {
  SAMPLE *s = create_sample(8, 0, 22050, SAMPLE_FRAMES);
  for (int n = 0; n < SAMPLE_FRAMES; ++n)
    static_cast<unsigned char *>(s->data)[n] =
        static_cast<unsigned char>(128 + (n / 25 % 2 ? depth : -depth));
  return s;
}

class PlaySounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("SOUND_RAW"), nullptr) << "run through sound_home.sh sink";
    start_game_on_screen();
    remove_int(tick_handler);  // the tests hand out the ticks themselves
    ASSERT_NE(digi_driver->id, DIGI_NONE) << "no digital sound driver";
    const int depths[][2] = {
        {DAT_LAUNCH_SND, 20},
        {DAT_BOUNCE_SND, 40},
        {DAT_LOSS_SND,   80},
    };
    for (const auto &d : depths) {
      destroy_sample(static_cast<SAMPLE *>(game_data[d[0]].dat));
      game_data[d[0]].dat = square_wave(d[1]);
    }
  }
  static void TearDownTestSuite() { free_game_data(); }
};

// The launch of a game's first object, heard through the loop's step.
TEST_F(PlaySounds, TheLoopPlaysTheLaunchOfTheFirstStep) {
  start_new_game(&session);
  const long offset = recording_size();
  logic_ticks = 1;
  run_loop_iteration(&session);
  ASSERT_TRUE(session.play.bouncers[0].active);
  const channel_energy e = recorded_after(offset);
  EXPECT_GT(e.left, 2.0 * e.right) << "pan 64 is mostly left";
  EXPECT_GT(e.right, 0.0);
}

TEST_F(PlaySounds, EachEventItsSampleAndPan) {
  // The quiet launch sample as the unit, heard first at the launch's pan.
  play_events launch = {1, {{EVENT_LAUNCH, 0, 30.0f}}};
  long offset = recording_size();
  play_event_sounds(launch);
  const channel_energy unit = recorded_after(offset);
  const double unit_total = unit.left + unit.right;
  ASSERT_GT(unit_total, 0.0) << "nothing was heard";

  const struct {
    const char *name;
    int kind;
    double depth;  // of its sample, in launch depths
    double left_share;
  } cases[] = {
      {"catch",       EVENT_CATCH,       2.0, 0.5}, // the bounce sample in the middle
      {"auto bounce", EVENT_AUTO_BOUNCE, 2.0, 0.0}, // the same from the right
      {"loss",        EVENT_LOSS,        4.0, 0.5},
      {"crossing",    EVENT_CROSSED,     0.0, 0.0}, // silent
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    play_events one = {1, {{c.kind, 0, 500.0f}}};
    offset = recording_size();
    play_event_sounds(one);
    const channel_energy e = recorded_after(offset);
    const double total = e.left + e.right;
    EXPECT_NEAR(total / unit_total, c.depth, 0.25 * c.depth + 0.02);
    if (total > 0) {
      EXPECT_NEAR(e.left / total, c.left_share, 0.05);
    }
  }
}

}  // namespace
