// M, 9 and 0 heard through the real sound driver into a file: muted is silence, a step down is
// quieter, a step up louder again; the choice lands in the game's settings file and comes back from
// it at the next start. Run by sound_home.sh (its folder is HOME), under a private X server.
#include "sound_controls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "game_loop.h"
#include "game_settings.h"
#include "screen_note.h"
#include "startup.h"
#include "support/file_bytes.h"
#include "support/game_fixture.h"

namespace {

game_session session;

constexpr long MEASURED_FRAMES = 22050;
constexpr int SAMPLE_FRAMES = 2205;

long recording_size(void) {
  struct stat info;
  return stat(std::getenv("SOUND_RAW"), &info) == 0 ? info.st_size : 0;
}

// The energy of both channels in the recording from offset on, polled for with a bound.
double recorded_after(long offset) {
  const long wanted = offset + MEASURED_FRAMES * 4;
  for (int i = 0; i < 2000 && recording_size() < wanted; ++i) rest(5);
  FILE *file = std::fopen(std::getenv("SOUND_RAW"), "rb");
  if (!file) return -1;
  std::fseek(file, offset, SEEK_SET);
  std::vector<unsigned short> frames(MEASURED_FRAMES * 2);
  const size_t got = std::fread(frames.data(), 4, MEASURED_FRAMES, file);
  std::fclose(file);
  if (got < static_cast<size_t>(MEASURED_FRAMES)) return -1;
  double energy = 0;
  for (size_t i = 0; i < 2 * got; ++i) energy += std::fabs(frames[i] - 32768.0);
  return energy;
}

SAMPLE *tone;

// The test tone played once at full sample volume, as the game plays its sounds, and heard.
double heard(void) {
  const long offset = recording_size();
  play_sample(tone, 255, 128, 1000, 0);
  return recorded_after(offset);
}

// One frame with the key pressed, then one with it released.
void press(int k, int modifier = 0) {
  if (modifier) key[modifier] = 1;
  key[k] = 1;
  run_loop_iteration(&session);
  key[k] = 0;
  if (modifier) key[modifier] = 0;
  run_loop_iteration(&session);
}

std::string settings_file(void) {
  return std::string(std::getenv("HOME")) + "/.config/vell/game.cfg";
}

class SoundControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("SOUND_RAW"), nullptr) << "run through sound_home.sh sink";
    start_game_on_screen();
    remove_int(tick_handler);
    ASSERT_NE(digi_driver->id, DIGI_NONE) << "no digital sound driver";
    tone = create_sample(8, 0, 22050, SAMPLE_FRAMES);
    for (int n = 0; n < SAMPLE_FRAMES; ++n)
      static_cast<unsigned char *>(tone->data)[n] =
          static_cast<unsigned char>(n / 25 % 2 ? 178 : 78);
    game_state = STATE_TITLE;
  }
  static void TearDownTestSuite() {
    destroy_sample(tone);
    free_game_data();
  }
};

TEST_F(SoundControls, MuteAndStepsAreHeardRememberedAndShown) {
  std::remove(settings_file().c_str());
  load_game_settings();
  apply_sound_settings();
  const double full = heard();
  ASSERT_GT(full, 0.0) << "nothing was heard at full volume";
  struct stat info;
  EXPECT_NE(stat(settings_file().c_str(), &info), 0) << "the file was made before any change";

  press(KEY_M);
  EXPECT_EQ(heard(), 0.0) << "muted, the recording is not silent";
  int digi, midi;
  get_volume(&digi, &midi);
  EXPECT_EQ(midi, 0) << "the music is not muted";
  EXPECT_STREQ(screen_note_text(), "Sound off");
  EXPECT_TRUE(shows_line("Sound off", NOTE_RIGHT - text_width(&game_font, "Sound off"), NOTE_Y));
  game_settings_record on_file = default_game_settings();
  std::string error;
  ASSERT_EQ(read_game_settings(settings_file().c_str(), &on_file, &error), 0) << error;
  EXPECT_TRUE(on_file.muted);

  press(KEY_M);
  EXPECT_NEAR(heard() / full, 1.0, 0.05) << "unmuted, not as loud as before";

  // Two steps down, each quieter; one up, louder again.
  press(KEY_9);
  EXPECT_STREQ(screen_note_text(), "Volume 90%");
  const double ninety = heard();
  press(KEY_9);
  const double eighty = heard();
  EXPECT_LT(ninety, full);
  EXPECT_LT(eighty, ninety);
  EXPECT_GT(eighty, 0.0);
  press(KEY_0);
  EXPECT_STREQ(screen_note_text(), "Volume 90%");
  EXPECT_NEAR(heard() / ninety, 1.0, 0.05);
  get_volume(&digi, &midi);
  EXPECT_EQ(midi, digi) << "music and sounds apart";

  // With Ctrl held the keys are the window's or nothing: no change.
  press(KEY_9, KEY_LCONTROL);
  press(KEY_M, KEY_LCONTROL);
  ASSERT_EQ(read_game_settings(settings_file().c_str(), &on_file, &error), 0) << error;
  EXPECT_EQ(on_file.volume, 90);
  EXPECT_FALSE(on_file.muted);

  // Down to nothing and no further; up to full and no further.
  for (int i = 0; i < 12; ++i) press(KEY_9);
  EXPECT_STREQ(screen_note_text(), "Volume 0%");
  EXPECT_EQ(heard(), 0.0);
  for (int i = 0; i < 12; ++i) press(KEY_0);
  EXPECT_STREQ(screen_note_text(), "Volume 100%");
  EXPECT_NEAR(heard() / full, 1.0, 0.05);

  // The next start takes the volume from the file.
  press(KEY_9);
  press(KEY_9);
  apply_sound_settings();
  set_volume(255, 255);
  load_game_settings();
  apply_sound_settings();
  EXPECT_EQ(current_game_settings().volume, 80);
  EXPECT_NEAR(heard() / eighty, 1.0, 0.05);
}

// A damaged file is told and left alone: the keys still work for the run.
TEST_F(SoundControls, ADamagedFileIsLeftAsItIs) {
  const std::string folder = std::string(std::getenv("HOME")) + "/.config";
  mkdir(folder.c_str(), 0700);
  mkdir((folder + "/vell").c_str(), 0700);
  ASSERT_EQ(write_bytes(settings_file(), "volume = loud\n"), 0);
  testing::internal::CaptureStderr();
  load_game_settings();
  press(KEY_M);
  press(KEY_M);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("line 1: volume is a percent"), std::string::npos) << told;
  EXPECT_NE(told.find("left as it is"), std::string::npos) << told;
  EXPECT_EQ(read_bytes(settings_file()), "volume = loud\n");
  EXPECT_EQ(current_game_settings().volume, 100);
}

}  // namespace
