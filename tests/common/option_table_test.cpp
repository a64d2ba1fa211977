// Reading a command line against a table of options: forms, values, order and misuse.
#include "option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version.h"

namespace {

// What the table's options saw, in order.
std::string applied;

// The handlers append to the shared string, so its final text shows both which options ran and in
// what order. With -f and --flag on one line it reads "flag;flag;", because both spellings lead
// here.
int note_flag(const char *) {
  applied += "flag;";
  return COMMAND_LINE_GO_ON;
}

// The value is joined into a std::string, so it must not be null. An empty one is fine: "--file="
// gives "file=;". Only the first equals sign separates name from value, so "--file=x=y" arrives
// here as "x=y".
int note_file(const char *value) {
  applied += std::string("file=") + value + ";";
  return COMMAND_LINE_GO_ON;
}

// A result other than COMMAND_LINE_GO_ON ends the reading and becomes its status. That is why the
// case with "--stop" before "--bogus" expects 0 and no complaint.
int stop_with_zero(const char *) {
  applied += "stop;";
  return 0;
}

// The row order is also the order expected in the usage line. A null second field means no short
// form, and a null third field means the option takes no value.
const command_option OPTIONS[] = {
    {"--flag", "-f",    nullptr, note_flag,      "a flag"          },
    {"--file", nullptr, "FILE",  note_file,      "takes a value"   },
    {"--stop", nullptr, nullptr, stop_with_zero, "ends the program"},
};
// The 3 is the number of rows in OPTIONS and must change with them.
const command_line LINE = {"prog", OPTIONS, 3, "About.\n", "Details.\n"};

struct line_case {
  std::vector<const char *> arguments;  // after the program's name
  int status;
  const char *applied;
  const char *error_start;  // start of the one stderr line, or "" for none
};

class option_table : public ::testing::TestWithParam<line_case> {};

TEST_P(option_table, reads_the_arguments_in_order) {
  const line_case &c = GetParam();
  // The casts only fit the type of main's argv. The strings are literals, so the reader must not
  // write into them.
  std::vector<char *> argv{const_cast<char *>("prog")};
  for (const char *a : c.arguments) argv.push_back(const_cast<char *>(a));
  // The string outlives a case, so without this the entries of the case before would be compared
  // too.
  applied.clear();
  ::testing::internal::CaptureStderr();
  const int status = read_command_line(LINE, static_cast<int>(argv.size()), argv.data());
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(applied, c.applied);
  // An empty start needs its own branch: as a prefix it would match whatever was printed, while
  // here it has to mean silence.
  if (*c.error_start == '\0') {
    EXPECT_EQ(error, "");
  } else {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    // The first line break must be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
    EXPECT_NE(error.find("usage: prog [-f|--flag] [--file FILE] [--stop]"), std::string::npos)
        << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, option_table,
    ::testing::Values(
        line_case{
            {},
            COMMAND_LINE_GO_ON, "", ""
},
        line_case{{"-f", "--flag"}, COMMAND_LINE_GO_ON, "flag;flag;", ""},
        line_case{{"--file", "a b"}, COMMAND_LINE_GO_ON, "file=a b;", ""},
        line_case{{"--file=x=y"}, COMMAND_LINE_GO_ON, "file=x=y;", ""},
        line_case{{"--file="}, COMMAND_LINE_GO_ON, "file=;", ""},
        // A value that looks like an option is still the value.
        line_case{{"--file", "--stop"}, COMMAND_LINE_GO_ON, "file=--stop;", ""},
        // The first option that stops wins; what follows is not read.
        line_case{{"-f", "--stop", "--bogus"}, 0, "flag;stop;", ""},
        line_case{{"--bogus"}, COMMAND_LINE_MISUSE, "", "prog: unknown option '--bogus'; "},
        line_case{{"-f", "--bogus", "--stop"},
                  COMMAND_LINE_MISUSE,
                  "flag;",
                  "prog: unknown option '--bogus'; "},
        // Prefixes, other spellings and joined short forms are not options.
        line_case{{"--fla"}, COMMAND_LINE_MISUSE, "", "prog: unknown option '--fla'; "},
        line_case{{"--flags"}, COMMAND_LINE_MISUSE, "", "prog: unknown option '--flags'; "},
        line_case{{"-ff"}, COMMAND_LINE_MISUSE, "", "prog: unknown option '-ff'; "},
        line_case{{"-"}, COMMAND_LINE_MISUSE, "", "prog: unexpected argument '-'; "},
        line_case{{"game.rec"}, COMMAND_LINE_MISUSE, "", "prog: unexpected argument 'game.rec'; "},
        line_case{{"--file"}, COMMAND_LINE_MISUSE, "", "prog: '--file' needs a value; "},
        line_case{{"--flag=1"}, COMMAND_LINE_MISUSE, "", "prog: '--flag=1' takes no value; "},
        line_case{{"-f=1"}, COMMAND_LINE_MISUSE, "", "prog: unknown option '-f=1'; "}));

TEST(option_table_help, lists_every_option_and_the_texts) {
  ::testing::internal::CaptureStdout();
  print_help(LINE);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(help.rfind("usage: prog [-f|--flag] [--file FILE] [--stop]\nAbout.\n", 0), 0u) << help;
  // The six spaces before the long-only options are as wide as "  -f, ", so the long names line up
  // in one column.
  for (const char *line : {"  -f, --flag ", "      --file FILE ", "      --stop "})
    EXPECT_NE(help.find(line), std::string::npos) << line << " missing in\n" << help;
  EXPECT_NE(help.find(" takes a value\n"), std::string::npos) << help;
  // The expected ending is 27 characters long: 16 for the last option's description, 2 line
  // breaks, 8 for "Details." and a final line break.
  EXPECT_EQ(help.substr(help.size() - 27), "ends the program\n\nDetails.\n") << help;
}

TEST(option_table_version, is_the_name_and_the_build_version) {
  ::testing::internal::CaptureStdout();
  print_version(LINE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            std::string("prog ") + PROJECT_VERSION + "\n");
  // Ties the two version macros together, so that changing one alone fails here.
  EXPECT_STREQ(VELL_VERSION, PROJECT_VERSION);
}

}  // namespace
