// A program's command line read against its table of options, and the help texts made from it.
#include "option_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "version.h"
#include "message_text.h"

namespace {

// "[-w|--windowed] [--record FILE] ..." on one line, after "usage: program".
void print_synopsis(const command_line &line, FILE *out) {
  std::fprintf(out, "usage: %s", line.program);
  for (int i = 0; i < line.count; ++i) {
    const command_option &option = line.options[i];
    std::fputs(" [", out);
    if (option.short_name) std::fprintf(out, "%s|", option.short_name);
    std::fputs(option.long_name, out);
    if (option.value_name) std::fprintf(out, " %s", option.value_name);
    std::fputc(']', out);
  }
}

// One line on stderr: what was wrong with the quoted argument, then the synopsis.
int misuse(const command_line &line, const char *before, const char *argument, const char *after) {
  std::fprintf(stderr, "%s: %s'%s'%s; ", line.program, before, escaped_name(argument).c_str(), after);
  print_synopsis(line, stderr);
  std::fputc('\n', stderr);
  return COMMAND_LINE_MISUSE;
}

// The row whose long name is the text up to '=' (or all of it), or whose short name is it all.
const command_option *find_option(const command_line &line, const char *argument,
                                  size_t name_length) {
  for (int i = 0; i < line.count; ++i) {
    const command_option &option = line.options[i];
    if (std::strlen(option.long_name) == name_length &&
        std::strncmp(option.long_name, argument, name_length) == 0)
      return &option;
    if (option.short_name && std::strcmp(option.short_name, argument) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

int read_command_line(const command_line &line, int argc, char *const *argv) {
  for (int i = 1; i < argc; ++i) {
    const char *argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0')
      return misuse(line, "unexpected argument ", argument, "");
    const char *equals = argument[1] == '-' ? std::strchr(argument, '=') : nullptr;
    const size_t name_length =
        equals ? static_cast<size_t>(equals - argument) : std::strlen(argument);
    const command_option *option = find_option(line, argument, name_length);
    if (!option) return misuse(line, "unknown option ", argument, "");

    const char *value = nullptr;
    if (option->value_name) {
      if (equals) {
        value = equals + 1;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return misuse(line, "", argument, " needs a value");
      }
    } else if (equals) {
      return misuse(line, "", argument, " takes no value");
    }
    const int status = option->apply(value);
    if (status != COMMAND_LINE_GO_ON) return status;
  }
  return COMMAND_LINE_GO_ON;
}

int print_help(const command_line &line) {
  print_synopsis(line, stdout);
  std::printf("\n%s\nOptions:\n", line.about);
  for (int i = 0; i < line.count; ++i) {
    const command_option &option = line.options[i];
    char form[64];
    std::snprintf(form, sizeof form, "%s%s%s%s%s", option.short_name ? option.short_name : "",
                  option.short_name ? ", " : "    ", option.long_name, option.value_name ? " " : "",
                  option.value_name ? option.value_name : "");
    std::printf("  %-24s %s\n", form, option.help);
  }
  std::printf("\n%s", line.details);
  return finish_standard_output(line.program);
}

int print_version(const command_line &line) {
  std::printf("%s %s\n", line.program, VELL_VERSION);
  return finish_standard_output(line.program);
}

int finish_standard_output(const char *program) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // An earlier write may have failed when its buffer filled; the stream remembers it.
  if (flushed && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write the standard output: %s\n", program,
               errno ? std::strerror(errno) : "a write failed");
  return 1;
}
