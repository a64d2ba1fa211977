// Autodetect and Test against the real drivers: ALSA into a recorded file and the wavetable synth.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/setup_data.h"
#include "frame/dialog_stack.h"
#include "sound/autodetect.h"
#include "sound/driver_dialog.h"
#include "sound/sound_params.h"
#include "sound/sound_test_page.h"
#include "sound_fixture.h"
#include "support/file_bytes.h"

// The mixing quality the rule gives each processor family.
TEST(Autodetect, QualityByProcessorFamily) {
  // The rows sit on both sides of each step: 4 still gives 0, 5 gives 1, 6 gives 2, and larger
  // families such as 25 stay at 2. A negative family must land in the lowest class.
  const struct {
    int family, quality;
  } cases[] = {
      {-1, 0},
      {0,  0},
      {3,  0},
      {4,  0},
      {5,  1},
      {6,  2},
      {15, 2},
      {23, 2},
      {25, 2},
  };
  for (const auto &c : cases) EXPECT_EQ(quality_for_cpu(c.family), c.quality) << c.family;
}

// cpuinfo files as the kernel writes them on several machines, and broken ones.
TEST(Autodetect, ProcessorFamilyFromACpuinfoFile) {
  // The first family line wins, so 5 followed by 6 reads as 5. Text without such a line, a word or
  // a negative number in its place, or a line that starts with other bytes reads as 0.
  const struct {
    const char *text;
    int family;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\nmodel\t\t: 1\n",  25},
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n",  6 },
      {"cpu family\t: 5\ncpu family\t: 6\n",                                           5 },
      {"processor\t: 0\nBogoMIPS\t: 50.00\nCPU architecture: 8\nCPU variant\t: 0x3\n", 0 },
      {"cpu family\t: many\n",                                                         0 },
      {"cpu family\t: -3\n",                                                           0 },
      {"",                                                                             0 },
      {"\x01\xff\xfe cpu family : 6",                                                  0 },
  };
  const char *path = "cpuinfo.txt";
  for (const auto &c : cases) {
    // A failed write stops the test, since the read below would otherwise judge a row by the
    // previous row's file.
    ASSERT_EQ(write_bytes(path, c.text), 0);
    EXPECT_EQ(read_cpu_family(path), c.family) << c.text;
  }
  std::remove(path);
  EXPECT_EQ(read_cpu_family("no such cpuinfo"), 0);
}

// The library reports family 0 here; the detection finds what the kernel reports, and so a
// processor of this century gets interpolated mixing from Autodetect.
TEST(Autodetect, DetectsTheProcessorFamilyTheKernelReports) {
  const int kernel = read_cpu_family("/proc/cpuinfo");
  if (kernel == 0) GTEST_SKIP() << "this kernel reports no processor family";
  EXPECT_EQ(processor_family(), kernel);
  start_sound_config("[sound]\ndigi_card = ALSA\nmidi_card = 0\n");
  {
    // The answer must exist before the command runs, because the command blocks in a library
    // dialog until a timer tick types Enter. The scope ends it before the later checks, which
    // stops the timer and empties the key buffer.
    dialog_answer answer("\r");
    EXPECT_EQ(autodetect_command(), HANDLER_REDRAW);
    EXPECT_TRUE(answer.typed());
  }
  EXPECT_EQ(row_value("quality"), std::to_string(quality_for_cpu(kernel)));
  EXPECT_EQ(working_value("quality"), std::to_string(quality_for_cpu(kernel)));
}

// Autodetect must set these rows to -1 whether or not it finds a device, so two tests share the
// list.
static const char *const OTHER_ROWS[] = {"digi_volume", "midi_volume", "digi_voices",
                                         "midi_voices"};

// The starting values differ from the expected ones, such as volume 200 against -1 and flip_pan 1
// against 0, so a row that Autodetect leaves alone fails the test.
TEST(Autodetect, RowsTakeTheChosenDriversAndTheDefaults) {
  start_sound_config(
      "[sound]\ndigi_card = 0\nmidi_card = AMID\ndigi_volume = 200\nmidi_voices = 8\n"
      "flip_pan = 1\npatches = /nowhere/set.cfg\nquality = 2\n");
  {
    dialog_answer answer("\r");
    EXPECT_EQ(autodetect_command(), HANDLER_REDRAW);
    EXPECT_TRUE(answer.typed());
  }
  EXPECT_EQ(row_value("digi_card"), "ALSA");
  EXPECT_EQ(row_value("midi_card"), "DIGI");
  // The expected quality depends on the processor, so the row is compared with the library's own
  // variable instead of a constant.
  EXPECT_EQ(row_value("quality"), std::to_string(_sound_hq));
  for (const char *name : OTHER_ROWS) {
    EXPECT_EQ(row_value(name), "-1") << name;
    EXPECT_EQ(working_value(name), "-1") << name;
  }
  EXPECT_EQ(row_value("flip_pan"), "0");
  // A cleared path differs in the two places: the key is gone from the configuration, while its
  // row holds empty text.
  EXPECT_EQ(working_value("patches"), "<absent>");
  EXPECT_EQ(row_value("patches"), "");
  EXPECT_FALSE(_sound_installed);
  EXPECT_EQ(running_dialog(), main_dialog);
  // The driver dialog then opens on the detected driver.
  open_driver_page(0);
  ASSERT_TRUE(wait_running(driver_dialog));
  EXPECT_EQ(driver_dialog[2].d1, 1);
  // All tests share one dialog stack, so the driver dialog is closed here for the next test to
  // start on the main menu.
  press_key(KEY_ESC, 27);
  ASSERT_TRUE(wait_running(main_dialog));
}

// Without a device the library settles on its silent drivers rather than failing.
TEST(NoSoundDevice, AutodetectSettlesOnNoSound) {
  start_sound_config("[sound]\ndigi_card = ALSA\ndigi_volume = 200\n");
  {
    dialog_answer answer("\r");
    EXPECT_EQ(autodetect_command(), HANDLER_REDRAW);
    EXPECT_TRUE(answer.typed());
  }
  // 0 is the library's number for no driver, both for digital sound and for MIDI.
  EXPECT_EQ(row_value("digi_card"), "0");
  EXPECT_EQ(row_value("midi_card"), "0");
  for (const char *name : OTHER_ROWS) EXPECT_EQ(row_value(name), "-1") << name;
  EXPECT_FALSE(_sound_installed);
}

TEST(NoSoundDevice, TestExplainsAFailedInstallation) {
  start_sound_config("[sound]\ndigi_card = ALSA\nmidi_card = 0\n");
  {
    dialog_answer answer("\r");
    // The failure comes back as HANDLER_REDRAW once the message is answered; a successful Test
    // returns HANDLER_STAY, as open_test_page expects.
    EXPECT_EQ(test_command(), HANDLER_REDRAW);
    EXPECT_TRUE(answer.typed());
  }
  EXPECT_FALSE(_sound_installed);
  EXPECT_EQ(running_dialog(), main_dialog);
  // A depth of 1 shows that no test page was pushed over the main menu.
  EXPECT_EQ(dialog_depth, 1);
}

// Object indexes in sound_test_dialog, handed to press_on; they must follow the order of that
// dialog's objects.
enum { TEST_MIDI = 0, TEST_LEFT = 1, TEST_CENTRE = 2, TEST_RIGHT = 3, TEST_EXIT = 4 };

// Returns void because the ASSERT macros leave the function with a plain return.
static void open_test_page(const char *sound_section) {
  start_sound_config(std::string("[sound]\n") + sound_section);
  ASSERT_EQ(test_command(), HANDLER_STAY);
  ASSERT_TRUE(wait_running(sound_test_dialog));
  ASSERT_TRUE(_sound_installed);
}

// Waits until a tenth of a second of the recording is silent.
static bool wait_for_silence(void) {
  return pump_until([] {
    // Each poll starts at the current end of the file and waits for 4410 new frames, so sound
    // recorded earlier cannot count against the silence.
    channel_energy energy = measure_recording(recording_size(), 4410);
    return energy.left + energy.right == 0;
  });
}

// A second of what the button put into the recording; whatever it started is stopped afterwards,
// and what the mixer had already sent on is let through before the next measurement.
static channel_energy play_and_measure(int button) {
  // Taken before the key press, so that the very start of the sound falls inside the measured
  // second: 44100 frames of 4 bytes, or 176400 bytes from here.
  long offset = recording_size();
  press_on(button);
  channel_energy energy = measure_recording(offset, 44100);
  // The helper does not know which kind of sound the button started, so it stops both the sample
  // and the tune.
  stop_sample(static_cast<SAMPLE *>(setup_data[SETUP_TEST_SAMPLE].dat));
  stop_midi();
  EXPECT_EQ(running_dialog(), sound_test_dialog);
  EXPECT_TRUE(wait_for_silence());
  return energy;
}

TEST(SoundTest, ButtonsPlaceTheSoundInTheirChannels) {
  open_test_page("digi_card = ALSA\nmidi_card = DIGI\n");
  // rfind with position 0 can match at the start alone, so this compares the beginning of the line
  // and leaves the rest of the description open.
  EXPECT_EQ(std::string(test_line_digital).rfind("Driver: ALSA        Description: Alsa", 0), 0u)
      << test_line_digital;
  EXPECT_EQ(std::string(test_line_midi).rfind("Driver: DIGMID        Description: ", 0), 0u)
      << test_line_midi;

  channel_energy left = play_and_measure(TEST_LEFT);
  EXPECT_GT(left.left, 0);
  // The other channel must stay below one percent: with 1000000 on the left, the right has to be
  // under 10000.
  EXPECT_LT(left.right, left.left / 100);

  channel_energy centre = play_and_measure(TEST_CENTRE);
  EXPECT_GT(centre.left, 0);
  // Centre needs no exact balance: the right channel may lie anywhere between half and twice the
  // left.
  EXPECT_GT(centre.right, centre.left / 2);
  EXPECT_LT(centre.right, centre.left * 2);

  channel_energy right = play_and_measure(TEST_RIGHT);
  EXPECT_GT(right.right, 0);
  EXPECT_LT(right.left, right.right / 100);

  channel_energy midi = play_and_measure(TEST_MIDI);
  EXPECT_GT(midi.left, 0);
  EXPECT_GT(midi.right, 0);

  press_on(TEST_EXIT);
  ASSERT_TRUE(wait_running(main_dialog));
  EXPECT_FALSE(_sound_installed);
}

TEST(SoundTest, FlippedPanPutsLeftOnTheRightAndEscRemovesSound) {
  open_test_page("digi_card = ALSA\nmidi_card = 0\nflip_pan = 1\n");
  // The same button as in the test above, with the expected channels exchanged by flip_pan.
  channel_energy left = play_and_measure(TEST_LEFT);
  EXPECT_GT(left.right, 0);
  EXPECT_LT(left.left, left.right / 100);
  // Leaves with Esc where the test above uses the exit button; both ways must remove the sound
  // driver.
  press_key(KEY_ESC, 27);
  ASSERT_TRUE(wait_running(main_dialog));
  EXPECT_FALSE(_sound_installed);
}
