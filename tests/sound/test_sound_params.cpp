// The parameter table: loading from allegro.cfg, the working configuration, saving, and the
// alert's split of error texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sound/sound_install.h"
#include "sound/sound_params.h"
#include "sound_fixture.h"

// Checks how config text reaches the parameter table and the working configuration, how changes go
// back to the file, and how split_error_text divides a message in two. The SoundTable tests each
// load their own text first, because the table and the current configuration outlive a test. The
// ErrorSplit tests depend on neither and pass their buffers straight to the function.
TEST(SoundTable, FileWithoutSoundSectionGivesTheDefaults) {
  start_sound_config("[graphics]\ngfx_card = AUTO\n");
  const char *rows[][2] = {
      {"digi_card",   "-1"},
      {"midi_card",   "-1"},
      {"quality",     "0" },
      {"digi_volume", "-1"},
      {"midi_volume", "-1"},
      {"digi_voices", "-1"},
      {"midi_voices", "-1"},
      {"flip_pan",    "0" },
      {"patches",     ""  },
  };
  for (auto &row : rows) {
    EXPECT_EQ(row_value(row[0]), row[1]) << row[0];
    // An empty default is expected as a missing key, so the fallback text comes back for patches
    // alone.
    EXPECT_EQ(working_value(row[0]), *row[1] ? row[1] : "<absent>") << row[0];
  }
  EXPECT_EQ(get_config_string("graphics", "gfx_card", "<absent>"), std::string("<absent>"));
}

TEST(SoundTable, FileValuesAreKeptAsTextAndCut) {
  std::string long_value(600, 'x');
  start_sound_config(
      "[sound]\ndigi_card = 0\nmidi_card = DIGI\npatches = /somewhere/set.txt\n"
      "quality = 2\ndigi_voices = " +
      long_value + "\n");
  EXPECT_EQ(row_value("digi_card"), "0");
  EXPECT_EQ(row_value("midi_card"), "DIGI");
  EXPECT_EQ(row_value("patches"), "/somewhere/set.txt");
  EXPECT_EQ(row_value("quality"), "2");
  EXPECT_EQ(row_value("digi_voices"), long_value.substr(0, 511));
  EXPECT_EQ(working_value("midi_card"), "DIGI");
  // The text DIGI is read as a four-letter driver ID here, while the row and the working value
  // keep it as written.
  EXPECT_EQ(get_config_id("sound", "midi_card", 0), MIDI_DIGMID);
}

TEST(SoundTable, LookupIgnoresCase) {
  start_sound_config("");
  EXPECT_EQ(find_param("PATCHES"), &sound_params[8]);
  EXPECT_EQ(find_param("Digi_Card"), &sound_params[ROW_DIGI_CARD]);
  // The whole name has to match; the beginning of "patches" finds nothing.
  EXPECT_EQ(find_param("patch"), nullptr);
  EXPECT_EQ(find_param(""), nullptr);
}

TEST(SoundTable, StoringByKindRefreshesTheRow) {
  start_sound_config("");
  sound_param *card = &sound_params[ROW_DIGI_CARD];
  store_param_number(card, DIGI_ALSA);
  EXPECT_EQ(row_value("digi_card"), "ALSA");
  store_param_number(card, 0);
  EXPECT_EQ(row_value("digi_card"), "0");
  store_param_number(find_param("flip_pan"), 1);
  EXPECT_EQ(row_value("flip_pan"), "1");
  store_param_text(find_param("patches"), "/etc/timidity/freepats.cfg");
  EXPECT_EQ(working_value("patches"), "/etc/timidity/freepats.cfg");
  store_param_text(find_param("patches"), "");
  // The fallback shows that the key is gone, not merely empty.
  EXPECT_EQ(working_value("patches"), "<absent>");
  EXPECT_EQ(row_value("patches"), "");
}

// Saving writes an empty row as one blank, so the key stays in the file.
TEST(SoundTable, SaveWritesEmptyRowsAsABlank) {
  start_sound_config("[graphics]\ngfx_card = AUTO\n[sound]\ndigi_volume = 200\n");
  set_config_file("allegro.cfg");
  write_sound_params(1);
  // The changes must be on disk before the file is opened below, as the test reads the file and
  // not the library's copy.
  flush_config_file();
  std::ifstream file("allegro.cfg");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("patches =  \n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("digi_volume = 200"), std::string::npos);
  // The graphics section was never in the working configuration, so its survival shows that saving
  // keeps what else the file holds.
  EXPECT_NE(text.str().find("gfx_card = AUTO"), std::string::npos);
  start_sound_config("");
}

TEST(ErrorSplit, BreaksLongTextsAtASpace) {
  // Both lines together give back the text, less the space it was broken at: 15 + 1 + 17 = 33 in
  // the second row. In the fourth the only space is at index 10, just outside the range, so it
  // stays at the start of the second line.
  struct {
    const char *text, *line1, *line2;
  } cases[] = {
  // 32 characters: one line.
      {"abcdefghij abcdefghij abcdefghij",  "abcdefghij abcdefghij abcdefghij", ""                       },
 // 33 characters, a space at index 15: the space goes.
      {"abcdefghijklmno pqrstuvwxyzabcdef", "abcdefghijklmno",                  "pqrstuvwxyzabcdef"      },
 // 33 characters, space at index 18 itself.
      {"abcdefghijklmnopqr stuvwxyzabcdef", "abcdefghijklmnopqr",               "stuvwxyzabcdef"         },
 // 33 characters, no space between 11 and 18: cut after the tenth, nothing dropped.
      {"abcdefghij abcdefghijabcdefghijab", "abcdefghij",                       " abcdefghijabcdefghijab"},
      {"abcdefghijklmnopqrstuvwxyzabcdefg", "abcdefghij",                       "klmnopqrstuvwxyzabcdefg"},
  };
  for (auto &c : cases) {
    char line1[256];
    char line2[256];
    split_error_text(c.text, line1, line2);
    EXPECT_STREQ(line1, c.line1) << c.text;
    EXPECT_STREQ(line2, c.line2) << c.text;
  }
}

TEST(ErrorSplit, LinesStayWithinTheirBuffers) {
  // 700 characters break at index 393, a space; both halves are longer than a line holds.
  std::string text = std::string(393, 'a') + " " + std::string(306, 'b');
  char line1[256];
  char line2[256];
  split_error_text(text.c_str(), line1, line2);
  // The halves have 393 and 306 characters; each is cut to 255, which with the terminator fills
  // its 256 bytes.
  EXPECT_EQ(std::string(line1), std::string(255, 'a'));
  EXPECT_EQ(std::string(line2), std::string(255, 'b'));
}
