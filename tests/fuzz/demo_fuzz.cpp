// Fuzzes the demo reader: any bytes are read within their bounds, and a demo it accepts holds
// only numbers in range, counts its steps right, has no steps in a paused game (playback would
// wait for them forever), and reads back the same from its written text.
#include <cstdint>
#include <cstring>

#include "demo_format.h"
#include "harness.h"

namespace {

demo first, second;
char text[DEMO_MAX_FILE];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char error[DEMO_ERROR_SIZE];
  std::memset(error, 'x', sizeof error);
  if (parse_demo(reinterpret_cast<const char *>(data), size, &first, error, sizeof error) != 0) {
    require(std::memchr(error, '\0', sizeof error) != nullptr);
    require(std::strchr(error, '\n') == nullptr);  // one line
    return 0;
  }
  require(first.entry_count >= 1 && first.entry_count <= DEMO_MAX_ENTRIES);
  require(first.entries[0].kind == DEMO_KEY_P);
  int64_t steps = 0;
  bool paused = false;
  for (int i = 0; i < first.entry_count; ++i) {
    const demo_entry &e = first.entries[i];
    require(e.kind == DEMO_STEPS || e.kind == DEMO_KEY_P || e.kind == DEMO_KEY_ESC ||
            e.kind == DEMO_KEY_PAUSE);
    if (e.kind == DEMO_KEY_PAUSE) paused = !paused;
    if (e.kind == DEMO_KEY_P) require(!paused);
    if (e.kind == DEMO_KEY_ESC) paused = false;
    if (e.kind != DEMO_STEPS) continue;
    require(!paused);
    require(e.count >= 1 && e.count <= DEMO_MAX_RUN);
    require(e.x >= DEMO_MIN_X && e.x <= DEMO_MAX_X);
    steps += e.count;
  }
  require(steps == first.total_steps && steps <= DEMO_MAX_STEPS);
  require(std::strlen(first.program) > 0 && std::strlen(first.program) < DEMO_PROGRAM_SIZE);

  const long length = format_demo(first, text, sizeof text);
  require(length > 0);
  require(parse_demo(text, static_cast<size_t>(length), &second, error, sizeof error) == 0);
  require(second.seed == first.seed && second.total_steps == first.total_steps);
  require(std::strcmp(second.program, first.program) == 0);
  require(second.entry_count == first.entry_count);
  for (int i = 0; i < first.entry_count; ++i) {
    require(second.entries[i].kind == first.entries[i].kind);
    require(second.entries[i].count == first.entries[i].count);
    require(second.entries[i].x == first.entries[i].x);
  }
  return 0;
}
