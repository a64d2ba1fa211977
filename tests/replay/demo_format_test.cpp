// The demo's text form: every kind of unreadable demo with its message, the accepted forms, the
// round trip, and the atomic write.
#include "demo_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// parse() returns just the status and the message. The demo itself lands here, so a test reads
// these fields before it calls parse() again.
demo parsed;

const std::string HEAD = "vell-demo 1\nprogram vell 1.0\nseed 7\n";
const std::string HEAD_2 = "vell-demo 2\nprogram vell 1.1\nseed 7\n";

struct parse_outcome {
  int status;
  std::string error;
};

// The text goes in by pointer and length, not as a C string, so a zero byte inside it reaches the
// parser. The message is copied out of the local buffer, which starts empty so that it is a valid
// string whether or not the parser writes one.
parse_outcome parse(const std::string &text) {
  char error[DEMO_ERROR_SIZE] = "";
  const int status = parse_demo(text.data(), text.size(), &parsed, error, sizeof error);
  return {status, error};
}

// Builds the texts that run past a limit on the number of lines or on the sum of their steps.
std::string repeat(const std::string &line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(DemoFormat, UnreadableDemosSayWhy) {
  const struct {
    const char *name;
    std::string text;
    const char *message;
  } cases[] = {
  // clang-format off
      {"empty file",               "",                                        "empty file"                                           },
      {"another kind of file",     "hello world\n",                           "not a vell demo"                                      },
      {"a later format version",   "vell-demo 3\nprogram x\nseed 1\n",        "line 1: format version 3; this vell reads versions 1 to 2"},
      {"format version 0",         "vell-demo 0\nprogram x\nseed 1\n",        "line 1: format version 0; this vell reads versions 1 to 2"},
      {"version does not parse",   "vell-demo one\n",                         "line 1: the format version does not parse"            },
      {"no program line",          "vell-demo 1\nseed 7\n",                   "line 2: expected \"program VERSION\""                 },
      {"seed does not parse",      "vell-demo 1\nprogram p\nseed 12a\n",      "line 3: the seed does not parse"                      },
      {"seed negative",            "vell-demo 1\nprogram p\nseed -1\n",       "line 3: the seed does not parse"                      },
      {"seed above 64 bits",       "vell-demo 1\nprogram p\nseed 18446744073709551616\n", "line 3: the seed is out of range"    },
      {"no seed line",             "vell-demo 1\nprogram p\nkey P\n",         "line 3: expected \"seed N\""                          },
      {"cut before the end line",  HEAD + "key P\n3 100\n",                   "cut off after line 5 (no end line)"                   },
      {"cut inside a line",        HEAD + "key P\n3 10",                      "line 5: cut off (no line break"                       },
      {"header only",              HEAD,                                      "cut off after line 3"                                 },
      {"no steps",                 HEAD + "end 0\n",                          "line 4: the demo holds no game"                       },
      {"zero steps on a line",     HEAD + "key P\n0 100\n",                   "line 5: step count out of range"                      },
      {"too many steps on a line", HEAD + "key P\n1000001 100\n",             "line 5: step count out of range"                      },
      {"a huge count",             HEAD + "key P\n99999999999999999999999 1\n", "line 5: step count out of range"                  },
      {"x too far right",          HEAD + "key P\n5 32768\n",                 "line 5: mouse x out of range"                         },
      {"x too far left",           HEAD + "key P\n5 -32769\n",                "line 5: mouse x out of range"                         },
      {"x does not parse",         HEAD + "key P\n5 1e3\n",                   "line 5: expected \"STEPS X\""                         },
      {"one number",               HEAD + "key P\n5\n",                       "line 5: expected \"STEPS X\""                         },
      {"two blanks",               HEAD + "key P\n5  10\n",                   "line 5: expected \"STEPS X\""                         },
      {"carriage return",          HEAD + "key P\r\n",                        "line 4: unknown key"                                  },
      {"a zero byte",              HEAD + "key P\n5 1" + std::string(1, '\0') + "\n", "line 5: expected \"STEPS X\""              },
      {"steps before a game",      HEAD + "5 100\n",                          "line 4: steps outside a game"                         },
      {"steps after Esc",          HEAD + "key P\n5 100\nkey Esc\n5 100\n",   "line 7: steps outside a game"                         },
      {"Esc before a game",        HEAD + "key Esc\n",                        "line 4: Esc outside a game"                           },
      {"another key",              HEAD + "key P\nkey Q\n",                   "line 5: unknown key (the keys of version 1 are P and Esc)"},
      {"another key, version 2",   HEAD_2 + "key P\nkey Q\n",                 "line 5: unknown key (the keys are P, Esc and Pause)"  },
      {"a pause in version 1",     HEAD + "key P\nkey Pause\n",               "line 5: unknown key (the keys of version 1 are P and Esc)"},
      {"Pause before a game",      HEAD_2 + "key Pause\n",                     "line 4: Pause outside a game"                         },
      {"Pause after Esc",          HEAD_2 + "key P\n5 100\nkey Esc\nkey Pause\n", "line 7: Pause outside a game"                    },
      {"steps while paused",       HEAD_2 + "key P\n5 100\nkey Pause\n5 100\n", "line 7: steps while the game is paused"            },
      {"a new game while paused",  HEAD_2 + "key P\nkey Pause\nkey P\n",       "line 6: a new game while a game is paused"            },
      {"end count differs",        HEAD + "key P\n4 100\nend 5\n",            "line 6: the end line counts 5 steps, the lines above hold 4"},
      {"end count does not parse", HEAD + "key P\n4 100\nend four\n",         "line 6: the end line's step count does not parse"     },
      {"text after the end",       HEAD + "key P\n4 100\nend 4\n4 100\n",     "line 7: text after the end line"                      },
      {"a long line",              HEAD + "# " + std::string(200, 'x') + "\n", "line 4: longer than 127 characters"                },
      {"too many lines",           HEAD + repeat("key P\n", DEMO_MAX_ENTRIES + 1), "more than 262144 lines"                       },
      {"too many steps",           HEAD + "key P\n" + repeat("1000000 5\n", 101), "line 105: more than 100000000 steps in all"   },
  // clang-format on
  };
  for (const auto &c : cases) {
    const parse_outcome got = parse(c.text);
    EXPECT_EQ(got.status, -1) << c.name;
    // Looking for a part of the message lets a case give only its telling words, as the one for a
    // text cut inside a line does with its open bracket.
    EXPECT_NE(got.error.find(c.message), std::string::npos)
        << c.name << ": \"" << got.error << "\" does not hold \"" << c.message << "\"";
    EXPECT_EQ(got.error.find('\n'), std::string::npos) << c.name << ": not one line";
  }
}

// Version 1, as demos were written before pauses, still reads.
TEST(DemoFormat, ReadsStepsKeysCommentsAndTheWholeSeedRange) {
  // These are the accepted ends of the ranges: the seed is 2 to the 64th minus 1, x takes both of
  // its extremes, and one line holds the full 1000000 steps. The comments, one of them between two
  // entries, and the blank line must pass without becoming entries.
  const parse_outcome got = parse(
      "vell-demo 1\nprogram vell 1.0 (a build)\n# a comment\nseed 18446744073709551615\n\n"
      "key P\n3 -32768\n1000000 32767\n# between\nkey Esc\nkey P\n2 314\nend 1000005\n");
  ASSERT_EQ(got.status, 0) << got.error;
  EXPECT_EQ(parsed.seed, 18446744073709551615ull);
  EXPECT_STREQ(parsed.program, "vell 1.0 (a build)");
  // The sum runs over both games: 3 + 1000000 + 2, which is also what the end line has to say.
  EXPECT_EQ(parsed.total_steps, 1000005);
  const demo_entry want[] = {
      {DEMO_KEY_P,   0,       0     },
      {DEMO_STEPS,   3,       -32768},
      {DEMO_STEPS,   1000000, 32767 },
      {DEMO_KEY_ESC, 0,       0     },
      {DEMO_KEY_P,   0,       0     },
      {DEMO_STEPS,   2,       314   },
  };
  // Fatal on purpose: the loop below indexes six entries and must not run when there are fewer.
  ASSERT_EQ(parsed.entry_count, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(parsed.entries[i].kind, want[i].kind) << i;
    EXPECT_EQ(parsed.entries[i].count, want[i].count) << i;
    EXPECT_EQ(parsed.entries[i].x, want[i].x) << i;
  }
}

// A pause holds no steps until its resume; Esc may end a paused game, and a new one follows.
TEST(DemoFormat, ReadsPausesOfVersion2) {
  // The first two Pause keys stop and resume the game, which is why the 2 steps at 700 are
  // accepted. The third leaves it paused, and Esc must clear that state too, or the last "key P"
  // would be refused as a new game while a game is paused.
  const parse_outcome got = parse(HEAD_2 +
                                  "key P\n3 100\nkey Pause\nkey Pause\n2 700\nkey Pause\nkey Esc\n"
                                  "key P\n1 5\nend 6\n");
  ASSERT_EQ(got.status, 0) << got.error;
  const int want[] = {DEMO_KEY_P,     DEMO_STEPS,   DEMO_KEY_PAUSE, DEMO_KEY_PAUSE, DEMO_STEPS,
                      DEMO_KEY_PAUSE, DEMO_KEY_ESC, DEMO_KEY_P,     DEMO_STEPS};
  ASSERT_EQ(parsed.entry_count, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(parsed.entries[i].kind, want[i]) << i;
  // 3 + 2 + 1 steps; the keys add nothing to the sum.
  EXPECT_EQ(parsed.total_steps, 6);
}

// Shared by the tests below, so each test that builds a demo clears built first; entries left from
// another test would otherwise stay in front of its own.
demo built, back;

// Steps of one x merge into one line until a line is full; the text reads back as it was built.
TEST(DemoFormat, BuiltDemoRoundTripsThroughItsText) {
  built = {};
  built.seed = 1234567890123ull;
  std::snprintf(built.program, sizeof built.program, "vell test");
  ASSERT_EQ(add_demo_key(&built, DEMO_KEY_P), 0);
  // Five calls of one step at the same x must end up as a single entry with a count of 5.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(add_demo_steps(&built, 410, 1), 0);
  // The x changes from 410 to 160, so this starts an entry of its own, and DEMO_MAX_RUN fills it
  // in one call.
  ASSERT_EQ(add_demo_steps(&built, 160, DEMO_MAX_RUN), 0);
  ASSERT_EQ(add_demo_steps(&built, 160, 2), 0);  // the line of 160 is full: a new one
  ASSERT_EQ(add_demo_key(&built, DEMO_KEY_PAUSE), 0);
  ASSERT_EQ(add_demo_key(&built, DEMO_KEY_PAUSE), 0);
  ASSERT_EQ(add_demo_key(&built, DEMO_KEY_ESC), 0);
  // P, 5 at 410, 1000000 at 160, 2 at 160, Pause, Pause and Esc: seven entries from eleven calls.
  EXPECT_EQ(built.entry_count, 7);
  EXPECT_EQ(built.entries[1].count, 5);

  static char text[4096];
  const long length = format_demo(built, text, sizeof text);
  ASSERT_GT(length, 0);
  // The returned length bounds the comparison, so the text must match to the last byte. The end
  // line is worked out from the entries: 5 + 1000000 + 2 = 1000007.
  EXPECT_EQ(std::string(text, static_cast<size_t>(length)),
            "vell-demo 2\nprogram vell test\nseed 1234567890123\nkey P\n5 410\n1000000 160\n"
            "2 160\nkey Pause\nkey Pause\nkey Esc\nend 1000007\n");
  char error[DEMO_ERROR_SIZE];
  ASSERT_EQ(parse_demo(text, static_cast<size_t>(length), &back, error, sizeof error), 0) << error;
  EXPECT_EQ(back.seed, built.seed);
  EXPECT_EQ(back.total_steps, built.total_steps);
  ASSERT_EQ(back.entry_count, built.entry_count);
  for (int i = 0; i < back.entry_count; ++i) EXPECT_EQ(back.entries[i].kind, built.entries[i].kind);
  // The first two lines alone take 12 + 18 characters, so 20 bytes run out inside the program
  // line.
  EXPECT_EQ(format_demo(built, text, 20), -1) << "a text that does not fit is refused";
}

namespace fs = std::filesystem;

// Counts regular files directly in the folder. Subfolders are neither counted nor entered, so a
// temporary file left behind shows up as one more.
int files_in(const fs::path &dir) {
  int n = 0;
  for (const auto &entry : fs::directory_iterator(dir)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// The file appears whole or not at all, and a failed write leaves nothing behind.
TEST(DemoFormat, SaveIsAtomicAndEveryFailureIsTold) {
  const scratch_folder scratch("demo-save");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path dir = scratch.path();
  built = {};
  built.seed = 3;
  std::snprintf(built.program, sizeof built.program, "vell test");
  add_demo_key(&built, DEMO_KEY_P);
  add_demo_steps(&built, 100, 7);
  char error[DEMO_ERROR_SIZE] = "";

  const fs::path target = dir / "game.demo";
  // With a file already in place, the save has to replace it and not merely create one.
  ASSERT_EQ(write_bytes(target, "an older demo\n"), 0);
  ASSERT_EQ(save_demo(target.c_str(), built, error, sizeof error), 0) << error;
  EXPECT_EQ(files_in(dir), 1) << "the temporary file is gone";
  // 12 is the length of "vell-demo 2" with its line break.
  EXPECT_EQ(read_bytes(target).substr(0, 12), "vell-demo 2\n") << "the older demo is replaced";
  EXPECT_EQ(load_demo(target.c_str(), &back, error, sizeof error), 0) << error;
  EXPECT_EQ(back.total_steps, 7);
  // The umask can be read only by setting it, so it is set to 0 and put back at once, before
  // anything else creates a file.
  const mode_t mask = umask(0);
  umask(mask);
  // The saved file gets the rights of an ordinarily created one, such as 0644 under a mask of 022.
  // A temporary file made for its owner alone, as mkstemp makes them, would fail here unless its
  // rights were widened.
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0666 & ~mask));

  // A folder that is not there: nothing can be made.
  EXPECT_EQ(save_demo((dir / "missing" / "x.demo").c_str(), built, error, sizeof error), -1);
  // The temporary file belongs in the target's own folder because a rename cannot cross file
  // systems.
  EXPECT_NE(std::string(error).find("cannot create a temporary file beside it"), std::string::npos)
      << error;

  // A folder in the way of the rename: the temporary file is removed, the folder stays.
  fs::create_directories(dir / "taken.demo" / "inside");
  // A file cannot be renamed onto a folder, so this save fails only at its last step, when the
  // temporary file already exists and has to be cleaned up.
  EXPECT_EQ(save_demo((dir / "taken.demo").c_str(), built, error, sizeof error), -1);
  EXPECT_NE(std::string(error).find("cannot rename"), std::string::npos) << error;
  // The one file is game.demo from the first save.
  EXPECT_EQ(files_in(dir), 1);
  EXPECT_TRUE(fs::is_directory(dir / "taken.demo" / "inside"));
}

// What is no regular file of at most DEMO_MAX_FILE bytes is never read: a FIFO would wait for a
// writer for ever (the alarm fails the test if it does), a device such as /dev/zero never ends.
TEST(DemoFormat, LoadTellsMissingOversizedAndOtherFiles) {
  const scratch_folder scratch("demo-load");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path dir = scratch.path();
  // The head comes on top of DEMO_MAX_FILE bytes, so the file is over the limit by the length of
  // the head.
  ASSERT_EQ(write_bytes(dir / "big.demo", HEAD + std::string(DEMO_MAX_FILE, '#')), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.demo").c_str(), 0644), 0);
  fs::create_symlink("fifo.demo", dir / "link.demo");
  const struct {
    fs::path path;
    const char *message;
  } cases[] = {
      {dir / "none.demo", "cannot open: No such file or directory"},
      {dir / "big.demo",  "larger than 8 MB"                      },
      {dir,               "not a regular file"                    },
      {dir / "fifo.demo", "not a regular file"                    },
      {dir / "link.demo", "not a regular file"                    },
      {"/dev/zero",       "not a regular file"                    },
  };
  // One alarm covers all the cases. Its signal ends the whole test process by default, so a load
  // that blocks cannot hang the run.
  alarm(20);
  for (const auto &c : cases) {
    char error[DEMO_ERROR_SIZE] = "";
    EXPECT_EQ(load_demo(c.path.c_str(), &back, error, sizeof error), -1) << c.path;
    // The whole message is compared here, unlike in the parser's table, so the system's own
    // wording for a file that does not exist is part of what is expected.
    EXPECT_STREQ(error, c.message) << c.path;
  }
  // Cancels the alarm, which would otherwise go off during a later test.
  alarm(0);
}

// A recording goes only where a new file or a regular one can be replaced: a rename over a FIFO, a
// device, a folder or a link would replace them.
TEST(DemoFormat, RecordingTargetsThatAreNoRegularFileAreRefused) {
  const scratch_folder scratch("demo-target");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "folder");
  ASSERT_EQ(write_bytes(dir / "old.demo", "an older demo\n"), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.demo").c_str(), 0644), 0);
  // The link points to a regular file that is itself an accepted target, so the refusal shows that
  // the check looks at the link and does not follow it.
  fs::create_symlink("old.demo", dir / "link.demo");
  const struct {
    fs::path path;
    const char *message;  // nullptr when accepted
  } cases[] = {
      {dir / "new.demo",      nullptr             },
      {dir / "old.demo",      nullptr             },
      {dir / "missing" / "x", nullptr             }, // told by the save, with its reason
      {dir / "fifo.demo",     "not a regular file"},
      {"/dev/null",           "not a regular file"},
      {dir / "folder",        "a folder"          },
      {dir / "link.demo",     "a symbolic link"   },
  };
  for (const auto &c : cases) {
    char error[DEMO_ERROR_SIZE] = "";
    EXPECT_EQ(check_demo_target(c.path.c_str(), error, sizeof error), c.message ? -1 : 0) << c.path;
    if (c.message) {
      // rfind from position 0 can match only at the start, so the message must begin with these
      // words and may go on after them.
      EXPECT_EQ(std::string(error).rfind(c.message, 0), 0u) << error;
    }
  }
  // The check only looks: the FIFO it refused is still there as a FIFO.
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.demo"));
}

}  // namespace
