// The parameter table: loading from allegro.cfg, the working configuration, saving, and the
// breaking of message texts into lines.
#include "sound/sound_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/message_box.h"
#include "sound_fixture.h"
#include "support/file_bytes.h"

// Puts config text into the parameter table and checks both the table's rows and the working
// configuration, which differ for an empty row: the row holds "" while the key is absent from the
// configuration. The SoundTable tests each begin with start_sound_config, since sound_params and
// the current configuration are shared between tests. The MessageLines tests need no
// configuration; they call break_into_lines directly with fixed-size line buffers.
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
    // The first character of the expected text picks the case: "-1" must also stand in the working
    // configuration, while the empty patches row must have no key there.
    EXPECT_EQ(working_value(row[0]), *row[1] ? row[1] : "<absent>") << row[0];
  }
  // Other sections of the file are not carried into the working configuration, so the lookup gives
  // its fallback.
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
  // Of the 600 characters 511 are kept; letters in a row that otherwise holds a number show that
  // loading does not convert the text.
  EXPECT_EQ(row_value("digi_voices"), long_value.substr(0, 511));
  EXPECT_EQ(working_value("midi_card"), "DIGI");
  EXPECT_EQ(get_config_id("sound", "midi_card", 0), MIDI_DIGMID);
}

TEST(SoundTable, LookupIgnoresCase) {
  start_sound_config("");
  // Rows are compared by address, so this also fixes patches as the ninth row.
  EXPECT_EQ(find_param("PATCHES"), &sound_params[8]);
  EXPECT_EQ(find_param("Digi_Card"), &sound_params[ROW_DIGI_CARD]);
  EXPECT_EQ(find_param("patch"), nullptr);
  EXPECT_EQ(find_param(""), nullptr);
}

TEST(SoundTable, StoringByKindRefreshesTheRow) {
  start_sound_config("");
  sound_param *card = &sound_params[ROW_DIGI_CARD];
  // A driver ID reads back as its letters, but the ID 0 below as the digit "0"; flip_pan holds a
  // plain number.
  store_param_number(card, DIGI_ALSA);
  EXPECT_EQ(row_value("digi_card"), "ALSA");
  store_param_number(card, 0);
  EXPECT_EQ(row_value("digi_card"), "0");
  store_param_number(find_param("flip_pan"), 1);
  EXPECT_EQ(row_value("flip_pan"), "1");
  store_param_text(find_param("patches"), "/etc/timidity/freepats.cfg");
  EXPECT_EQ(working_value("patches"), "/etc/timidity/freepats.cfg");
  // Storing an empty text removes the key, where a key with an empty value would have hidden the
  // fallback.
  store_param_text(find_param("patches"), "");
  EXPECT_EQ(working_value("patches"), "<absent>");
  EXPECT_EQ(row_value("patches"), "");
}

// Saving writes an empty row as one blank, so the key stays in the file.
TEST(SoundTable, SaveWritesEmptyRowsAsABlank) {
  start_sound_config("[graphics]\ngfx_card = AUTO\n[sound]\ndigi_volume = 200\n");
  set_config_file("allegro.cfg");
  write_sound_params(1);
  flush_config_file();
  const std::string text = read_bytes("allegro.cfg");
  // Two blanks are expected after the equals sign: the separator and the one-blank value.
  EXPECT_NE(text.find("patches =  \n"), std::string::npos) << text;
  EXPECT_NE(text.find("digi_volume = 200"), std::string::npos);
  EXPECT_NE(text.find("gfx_card = AUTO"), std::string::npos);
  start_sound_config("");
}

// Lines measured in the setup's font (8 pixels a character here), broken at blanks; a word wider
// than a line is broken between characters; a text longer than the lines allowed ends cut.
TEST(MessageLines, BreakAtBlanksIntoLinesThatFit) {
  // A width of 80 holds ten characters, so "ten chars!" just fits and " more" moves down. At 288
  // the limit is 36: the first French line has 34 characters, and the next word would pass it.
  const struct {
    const char *text;
    int width, max_lines;
    std::vector<std::string> lines;
  } cases[] = {
      {"",                              80,  3, {}                            },
      {"   ",                           80,  3, {}                            },
      {"short",                         80,  3, {"short"}                     },
      {"ten chars!",                    80,  3, {"ten chars!"}                },
      {"ten chars! more",               80,  3, {"ten chars!", "more"}        },
      {"one two  three   four",         80,  3, {"one two", "three", "four"}  },
      {"abcdefghijklmnop",              80,  3, {"abcdefghij", "klmnop"}      },
      {"ab abcdefghijklmnop",           80,  3, {"ab", "abcdefghij", "klmnop"}},
      {"aaaa bbbb cccc dddd eeee ffff", 80,  2, {"aaaa bbbb", "cccc dddd"}    },
      {"Impossible d'ouvrir la carte ou le p\xc3\xa9riph\xc3\xa9rique RawMIDI : fichier ou "
       "dossier introuvable",    288,
       7,                                       {"Impossible d'ouvrir la carte ou le", "p\xc3\xa9riph\xc3\xa9rique RawMIDI : fichier ou",
        "dossier introuvable"}                                       },
  };
  for (const auto &c : cases) {
    char lines[MESSAGE_LINES_MAX][MESSAGE_LINE_SIZE];
    const int count = break_into_lines(c.text, c.width, lines, c.max_lines);
    std::vector<std::string> got(lines, lines + count);
    EXPECT_EQ(got, c.lines) << c.text;
    for (int i = 0; i < count; i++) EXPECT_LE(text_length(font, lines[i]), c.width) << lines[i];
  }
}

TEST(MessageLines, LinesStayWithinTheirBuffers) {
  // 700 characters without a blank, on lines wider than a buffer holds.
  const std::string text(700, 'a');
  char lines[2][MESSAGE_LINE_SIZE];
  // The width would allow 12500 characters, so the buffer ends each line at 255 and its
  // terminator; the last 190 of the 700 are dropped.
  ASSERT_EQ(break_into_lines(text.c_str(), 100000, lines, 2), 2);
  EXPECT_EQ(std::string(lines[0]), std::string(255, 'a'));
  EXPECT_EQ(std::string(lines[1]), std::string(255, 'a'));
}
