// The byte-preserving edit of allegro.cfg over a table of real-world files: only the setup's own
// lines differ (checked with diff), and the library reads the setup's values and every other key
// as before.
#include "settings/settings_edit.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/library_reading.h"
#include "support/scratch_library_test.h"

namespace {

const owned_setting OWNED[] = {
    {"system",   "keyboard",  "uk"  },
    {"system",   "language",  "fr"  },
    {"mouse",    "mouse",     "XWIN"},
    {"sound",    "digi_card", "ALSA"},
    {"sound",    "quality",   "2"   },
    {"sound",    "patches",   " "   },
    {"joystick", "joytype",   "0"   },
};
constexpr int OWNED_COUNT = static_cast<int>(sizeof OWNED / sizeof OWNED[0]);

bool is_owned(const std::string &section, const std::string &key) {
  for (const owned_setting &s : OWNED)
    if (section == s.section && key == s.key) return true;
  return false;
}

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The lines that diff(1) reports as removed from old ("<") and added in new (">").
void run_diff(const std::string &old_text, const std::string &new_text,
              std::vector<std::string> *removed, std::vector<std::string> *added) {
  ASSERT_EQ(write_bytes("old.cfg", old_text), 0);
  ASSERT_EQ(write_bytes("new.cfg", new_text), 0);
  FILE *diff = popen("diff -a old.cfg new.cfg", "r");
  ASSERT_NE(diff, nullptr);
  std::string line;
  for (int c; (c = std::fgetc(diff)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    std::string content = line.size() >= 2 ? line.substr(2) : "";
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (line.rfind("< ", 0) == 0) removed->push_back(content);
    if (line.rfind("> ", 0) == 0) added->push_back(content);
    line.clear();
  }
  pclose(diff);
}

// Whether a line, after leading white space, starts with the key's name (any case) followed by
// white space, '=', '#' or its end.
bool names_key(const std::string &line, const char *key) {
  const size_t first = line.find_first_not_of(" \t\v\f");
  if (first == std::string::npos) return false;
  const std::string name = folded(line.substr(first, std::string(key).size()));
  if (name != key) return false;
  const size_t after = first + name.size();
  return after == line.size() || line[after] == ' ' || line[after] == '\t' || line[after] == '=' ||
         line[after] == '#';
}

// The checks of one file: the diff holds only the setup's lines, and the library reads back the
// setup's values for its keys and the old values for every other key.
// The library's lookups are linear, so reading every key of a large file takes minutes: for those
// the keys named in samples (section, key) are compared instead.
void check_edit(const std::string &name, const std::string &old_text,
                const std::vector<std::pair<const char *, const char *>> *samples = nullptr) {
  SCOPED_TRACE(name);
  const std::string new_text = edit_settings(old_text, OWNED, OWNED_COUNT);
  std::vector<std::string> removed, added;
  run_diff(old_text, new_text, &removed, &added);
  // A last line without a line break gets one: diff shows that line as removed and added again.
  if (!old_text.empty() && old_text.back() != '\n') {
    const std::string last = old_text.substr(old_text.rfind('\n') + 1);
    const auto gone = std::find(removed.begin(), removed.end(), last);
    const auto back = std::find(added.begin(), added.end(), last);
    if (gone != removed.end() && back != added.end()) {
      removed.erase(gone);
      added.erase(back);
    }
  }
  for (const std::string &line : removed) {
    bool owned_line = false;
    for (const owned_setting &s : OWNED) owned_line |= names_key(line, s.key);
    EXPECT_TRUE(owned_line) << "removed a line the setup does not own: " << line;
  }
  for (const std::string &line : added) {
    bool expected = line.empty();
    for (const owned_setting &s : OWNED)
      expected |=
          line == "[" + std::string(s.section) + "]" ||
          (names_key(line, s.key) && line.size() >= s.value.size() + 3 &&
           line.compare(line.size() - s.value.size() - 3, std::string::npos, " = " + s.value) == 0);
    EXPECT_TRUE(expected) << "added a line that is no setup line: " << line;
  }
  for (const owned_setting &s : OWNED) {
    const std::string value = trimmed(s.value);
    EXPECT_EQ(library_value(new_text, s.section, s.key), value.empty() ? "<none>" : value)
        << s.section << " " << s.key;
  }
  if (samples) {
    for (const auto &sample : *samples)
      EXPECT_EQ(library_value(new_text, sample.first, sample.second),
                library_value(old_text, sample.first, sample.second))
          << sample.first << " " << sample.second;
    return;
  }
  const library_reading before = read_through_library(old_text);
  const library_reading after = read_through_library(new_text);
  for (const auto &entry : before) {
    if (is_owned(entry.first.first, entry.first.second)) continue;
    const auto found = after.find(entry.first);
    ASSERT_NE(found, after.end()) << "[" << entry.first.first << "] " << entry.first.second;
    EXPECT_EQ(found->second, entry.second)
        << "[" << entry.first.first << "] " << entry.first.second;
  }
  for (const auto &entry : after)
    EXPECT_TRUE(is_owned(entry.first.first, entry.first.second) || before.count(entry.first))
        << "appeared: [" << entry.first.first << "] " << entry.first.second;
}

class SettingsEdit : public scratch_library_test {};

TEST_F(SettingsEdit, RealWorldFilesKeepEveryForeignByte) {
  struct Case {
    const char *name;
    std::string text;
  } cases[] = {
      {"empty",                     ""                                                                  },
      {"plain",                     "[system]\nkeyboard = de\nlanguage = de\n[sound]\ndigi_card = OSS\n"},
      {"Latin-1 before a section",  "[other]\nname = caf\xe9\n[system]\nkeyboard = de\n"                },
      {"Latin-1 in an owned value", "[system]\nkeyboard = caf\xe9\nlanguage = x\nafter = 1\n"           },
      {"0xff in a foreign value",   "[sound]\nnote = \xff\nquality = 1\nflip_pan = 0\nx = 1\n"          },
      {"no blank lines",            "[a]\nx=1\n[system]\nkeyboard=de\n[sound]\nquality=3\n[b]\ny=2"     },
      {"BOM",                       "\xef\xbb\xbf[sound]\ndigi_card = OSS\n[system]\nkeyboard = de\n"   },
      {"CRLF",                      "[system]\r\nkeyboard = de\r\n[other]\r\nx = 1\r\n"                 },
      {"comments",                  "[system]\n; keyboard = de\n# language = de\n  # keyboard = it\n"   },
      {"lines without =",           "[sound]\ndigi_card OSS\nquality\nloose words here\n"               },
      {"duplicate keys",            "[system]\nkeyboard = a\nkeyboard = b\n"                            },
      {"duplicate sections",
       "[system]\nlanguage = c\n[x]\nk = 1\n[SYSTEM]\nkeyboard = d\n"
       "[system]\nkeyboard = e\n"                                                                       },
      {"upper case",                "[SYSTEM]\nKEYBOARD = de\n[Sound]\nDigi_Card = OSS\nQUALITY = 1\n"  },
      {"lead byte at the end",      "[other]\nx = caf\xe9"                                              },
      {"0xff at the end",           "[other]\nx = \xff"                                                 },
      {"no final line break",       "[system]\nkeyboard = de"                                           },
      {"top-level key",             "keyboard = de\nplain = 1\n[system]\n"                              },
      {"blank in brackets",         "[ system ]\nkeyboard = de\n"                                       },
      {"text after header",         "[system]junk\nkeyboard = de\n[sound] tail\nquality = 1\n"          },
      {"'#' ends a name",           "[system]#x\nkeyboard#y = de\nlanguage = de\n"                      },
      {"zero byte",                 std::string("[system]\nkeyboard = a\0b\nlanguage = c\n",              36)},
      {"empty owned value",                           "[sound]\npatches =\nquality=\n[joystick]\njoytype = 3\njoyname = x\n"                                                                            },
      {"blank lines kept",                           "\n\n[system]\n\nkeyboard = de\n\n\n[other]\n\nx = 1\n\n" },
      {"tabs and separators",                           "[system]\n\tkeyboard\t=\tde\t\nlanguage\tde\n"                                                                         },
  };
  for (const Case &c : cases) check_edit(c.name, c.text);
}

TEST_F(SettingsEdit, LargeFilesKeepEveryForeignByte) {
  std::string many;
  for (int i = 0; i < 20000; ++i) {
    many += "[s" + std::to_string(i) + "]\nk = " + std::to_string(i) + "\n";
    if (i == 10000) many += "[system]\nkeyboard = de\n";
  }
  const std::vector<std::pair<const char *, const char *>> samples = {
      {"s0",     "k"},
      {"s9999",  "k"},
      {"s10000", "k"},
      {"s10001", "k"},
      {"s19999", "k"}
  };
  check_edit("20,000 sections", many, &samples);
  const std::vector<std::pair<const char *, const char *>> big = {
      {"other", "big"}
  };
  check_edit("1 MB line",
             "[other]\nbig = " + std::string(1 << 20, 'x') + "\n[system]\nkeyboard = de\n", &big);
}

// Which line changes and where new lines go, where the reading alone cannot tell.
TEST_F(SettingsEdit, ChangesTheLineTheLibraryReadsAndAddsAtTheSectionEnd) {
  struct Case {
    const char *old_text, *new_text;
  } cases[] = {
  // The first of two keys is the one read; the second stays as it was.
      {"[system]\nkeyboard = a\nkeyboard = b\n", "[system]\nkeyboard = uk\nkeyboard = b\n"        },
 // Spacing before the name and the name's case stay; the value is replaced.
      {"[system]\n  KeyBoard=a  \n",             "[system]\n  KeyBoard = uk\n"                    },
 // A missing key goes after the last line of its section, before blank lines.
      {"[system]\nx = 1\n\n[other]\n",           "[system]\nx = 1\nkeyboard = uk\n\n[other]\n"    },
 // CRLF files get CRLF lines.
      {"[system]\r\nx = 1\r\n",                  "[system]\r\nx = 1\r\nkeyboard = uk\r\n"         },
 // A broken last character gets the bytes it takes before anything follows.
      {"[system]\nx = \xe9",                     "[system]\nx = \xe9\n\n\nkeyboard = uk\n"        },
 // A line break of two bytes (an overlong form) is not split by a line put after it.
      {"[system]\nx = 1\xc0\x8a[other]\n",       "[system]\nx = 1\xc0\x8akeyboard = uk\n[other]\n"},
 // A missing section goes at the end of the file.
      {"[other]\nx = 1",                         "[other]\nx = 1\n[system]\nkeyboard = uk\n"      },
  };
  const owned_setting keyboard[] = {
      {"system", "keyboard", "uk"}
  };
  for (const Case &c : cases)
    EXPECT_EQ(edit_settings(c.old_text, keyboard, 1), c.new_text) << c.old_text;
}

TEST_F(SettingsEdit, ValuesCannotSwallowTheNextLine) {
  const owned_setting broken[] = {
      {"system", "keyboard",  "a\nb"               },
      {"system", "language",  "caf\xe9"            },
      {"sound",  "patches",   "abc\xff"            }, // would take the line break and 7 bytes after it
      {"sound",  "quality",   "1\xe9\n2"           }, // a wide character with a line break inside
      {"mouse",  "mouse",     "m\xc3\x00x"         },
      {"sound",  "midi_card", "a\xc0\x8d[joystick]"}, // an overlong carriage return: a header
      {"sound",  "digi_card", "OSS\x8anew = 1"     }, // a lone 0x8a is read as a line feed
  };
  const std::string text = edit_settings(
      "[system]\nafter = 1\n[sound]\npatches = p\nquality = 0\n\n[custom]\nk = 1\n", broken, 7);
  EXPECT_EQ(text,
            "[system]\nafter = 1\nkeyboard = a\nlanguage = caf\n[sound]\npatches = abc\n"
            "quality = 1\nmidi_card = a\ndigi_card = OSS\n\n[custom]\nk = 1\n[mouse]\nmouse = m\n");
  EXPECT_EQ(library_value(text, "system", "after"), "1");
  EXPECT_EQ(library_value(text, "custom", "k"), "1");
  // No cut-off rest of a value is read as a key or a header of its own.
  const library_reading expected = {
      {{"system", "after"},    "1"  },
      {{"system", "keyboard"}, "a"  },
      {{"system", "language"}, "caf"},
      {{"sound", "patches"},   "abc"},
      {{"sound", "quality"},   "1"  },
      {{"sound", "digi_card"}, "OSS"},
      {{"sound", "midi_card"}, "a"  },
      {{"custom", "k"},        "1"  },
      {{"mouse", "mouse"},     "m"  },
  };
  EXPECT_EQ(read_through_library(text), expected);
}

// A line whose old value hid a line break and a header in a wide character (0xff takes eight
// bytes, whatever they are): the header stays in the file and is a header again, and a key the
// setup owns that it hid is found and changed. Where the hidden bytes, read afresh, would swallow
// the next line or hold a character the reader loops on or misreads, the old line stays whole
// after the new one. The foreign key (section, key) reads "1" afterwards.
TEST_F(SettingsEdit, HeadersHiddenByAnOldValueStay) {
  struct Case {
    const char *old_text, *new_text, *section, *key;
  } cases[] = {
      {"[sound]\npatches = abc\xff\n\n[custom]\nk = 1\n",
       "[sound]\npatches = p\n\n[custom]\nk = 1\n[system]\nkeyboard = uk\n",                       "custom", "k"},
      {"[sound]\r\npatches = abc\xff\r\n\r\n[custom]\r\nk = 1\r\n",
       "[sound]\r\npatches = p\r\n\r\n[custom]\r\nk = 1\r\n[system]\r\nkeyboard = uk\r\n",         "custom",
       "k"                                                                                                      },
      {"[sound]\npatches = a\xff\n\n[system]\nkeyboard = de\nx = 1\n",
       "[sound]\npatches = p\n\n[system]\nkeyboard = uk\nx = 1\n",                                 "system", "x"},
      {"[sound]\npatches = \xf0\n[x]\nk = 1\n",
       "[sound]\npatches = p\n[x]\nk = 1\n[system]\nkeyboard = uk\n",                              "x",      "k"},
 // Read afresh, the 0xe0 would take the line break and "[" of the header after it.
      {"[sound]\npatches = \xff\nk=123\xe0\n[hdr]\nh = 1\n",
       "[sound]\npatches = p\npatches = \xff\nk=123\xe0\n[hdr]\nh = 1\n[system]\nkeyboard = uk\n", "hdr",    "h"},
 // Read afresh, 0xff and seven continuation bytes decode to a negative code.
      {"[sound]\npatches = \xff\nx = 1\xff\x9f\x9f\x9f\x9f\x9f\x9f\x9f\n[hdr]\nh = 1\n",
       "[sound]\npatches = p\npatches = \xff\nx = 1\xff\x9f\x9f\x9f\x9f\x9f\x9f\x9f\n[hdr]\nh = 1\n"
       "[system]\nkeyboard = uk\n",                                                                "hdr",    "h"},
 // Read afresh, fd bf bf bf bf bf is a character the reader loops on.
      {"[sound]\npatches = \xff\nx = \xfd\xbf\xbf\xbf\xbf\xbf\n[hdr]\nh = 1\n",
       "[sound]\npatches = p\npatches = \xff\nx = \xfd\xbf\xbf\xbf\xbf\xbf\n[hdr]\nh = 1\n"
       "[system]\nkeyboard = uk\n",                                                                "hdr",    "h"},
  };
  const owned_setting owned[] = {
      {"sound",  "patches",  "p" },
      {"system", "keyboard", "uk"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.old_text);
    const std::string text = edit_settings(c.old_text, owned, 2);
    EXPECT_EQ(text, c.new_text);
    // Another text may hold bytes the library's reader never returns from.
    if (text != c.new_text) continue;
    EXPECT_EQ(library_value(text, "sound", "patches"), "p");
    EXPECT_EQ(library_value(text, "system", "keyboard"), "uk");
    EXPECT_EQ(library_value(text, c.section, c.key), "1");
  }
}

}  // namespace
