// Replays the recorded runs through the play rules and compares their traces with the golden files.
#include "replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

std::vector<std::string> read_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A unified-style listing of where two traces part: the common prefix and suffix are skipped,
// and the differing middle is shown with three lines of context, cut after 40 lines.
std::string trace_diff(const std::vector<std::string> &want, const std::vector<std::string> &got) {
  size_t head = 0;
  while (head < want.size() && head < got.size() && want[head] == got[head]) ++head;
  size_t tail = 0;
  while (tail < want.size() - head && tail < got.size() - head &&
         want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
    ++tail;
  std::string out =
      "--- golden\n+++ replayed\n@@ golden line " + std::to_string(head + 1) + " @@\n";
  int shown = 0;
  auto emit = [&](char mark, const std::string &line) {
    if (shown++ < 40) out += std::string(1, mark) + line + "\n";
  };
  for (size_t i = head >= 3 ? head - 3 : 0; i < head; ++i) emit(' ', want[i]);
  for (size_t i = head; i < want.size() - tail; ++i) emit('-', want[i]);
  for (size_t i = head; i < got.size() - tail; ++i) emit('+', got[i]);
  for (size_t i = want.size() - tail; i < want.size() && i < want.size() - tail + 3; ++i)
    emit(' ', want[i]);
  if (shown > 40) out += "... " + std::to_string(shown - 40) + " more lines\n";
  return out;
}

struct replayed {
  recording rec;
  std::vector<std::string> trace;
};

replayed replay_file(const std::string &name) {
  replayed r;
  std::string error;
  const std::string path = std::string(REPLAY_DIR) + "/" + name + ".rec";
  EXPECT_TRUE(load_recording(path, &r.rec, &error)) << error;
  r.trace = replay_trace(r.rec);
  const std::vector<std::string> golden =
      read_lines(std::string(REPLAY_DIR) + "/" + name + ".trace");
  EXPECT_FALSE(golden.empty()) << "no golden trace for " << name;
  EXPECT_TRUE(r.trace == golden) << name << ": the replayed trace differs from the golden one\n"
                                 << trace_diff(golden, r.trace);
  return r;
}

size_t count_with(const std::vector<std::string> &trace, const std::string &word) {
  return std::count_if(trace.begin(), trace.end(), [&word](const std::string &line) {
    return line.find(word) != std::string::npos;
  });
}

TEST(Replay, PerfectPlayerLosesNothingAndClimbsLevels) {
  replayed r = replay_file("perfect");
  EXPECT_EQ(r.rec.mouse_x.size(), 6000u);
  EXPECT_EQ(count_with(r.trace, " loss "), 0u);
  EXPECT_EQ(count_with(r.trace, " tries "), 0u);
  EXPECT_GE(count_with(r.trace, " level "), 4u);
  // At the start of a game, with nothing in flight, the first object goes up in the first step.
  EXPECT_EQ(r.trace.front().substr(0, 19), "1 launch slot 0 vx ");
}

// The first object, not caught at its first landing (its 145th step), is lost in its 164th.
TEST(Replay, FirstMissCostsOneTryAtStep164) {
  replayed r = replay_file("first_miss");
  auto first_loss = std::find_if(r.trace.begin(), r.trace.end(), [](const std::string &line) {
    return line.find(" loss ") != std::string::npos;
  });
  ASSERT_NE(first_loss, r.trace.end());
  EXPECT_EQ(first_loss->substr(0, 16), "164 loss slot 0 ");
  EXPECT_EQ(*(first_loss + 1), "164 tries 4");
  EXPECT_EQ(count_with(r.trace, " loss "), 1u);
}

TEST(Replay, RandomPlayerOverTwentyThousandSteps) {
  replayed r = replay_file("random");
  EXPECT_EQ(r.rec.mouse_x.size(), 20000u);
  EXPECT_EQ(count_with(r.trace, "disagree"), 0u);
  EXPECT_GE(count_with(r.trace, "game over"), 1u);
}

// A recording read back is the one written: runs of equal x survive the encoding.
TEST(Replay, RecordingRoundTrip) {
  const scratch_folder scratch("replay");
  ASSERT_FALSE(scratch.path().empty());
  const std::string path = scratch.file("round_trip.rec");
  recording rec{
      42, {5, 5, 5, -40, 840, 840, 314, 315}
  };
  ASSERT_TRUE(save_recording(path, rec, "round trip"));
  recording back;
  std::string error;
  ASSERT_TRUE(load_recording(path, &back, &error)) << error;
  EXPECT_EQ(back.seed, 42u);
  EXPECT_EQ(back.mouse_x, rec.mouse_x);
}

}  // namespace
