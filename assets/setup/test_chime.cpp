// The sound test's sample: three bell strikes rising to a held chord, 8-bit unsigned mono at 8000
// Hz.
#include <allegro.h>

#include <algorithm>
#include <cmath>

#include "setup_assets.h"
#include "wav_file.h"

namespace {

constexpr int RATE = 8000;
constexpr int LENGTH = 26920;
constexpr double PI = 3.14159265358979323846;

struct strike {
  int start;  // sample at which the bell is struck
  double frequency, loudness;
};

// G5, C6, E6, then C6 and G5 together under E6.
// clang-format off
const strike strikes[] = {
  {0,    783.99,  1.00},
  {3000, 1046.50, 0.95},
  {6000, 1318.51, 0.90},
  {9600, 1046.50, 0.70},
  {9600, 783.99,  0.60},
  {9600, 1318.51, 0.55},
};
// clang-format on

// Ratios of a small bell's partials: hum below, the strike tone, and brighter inharmonic tones.
struct overtone {
  double ratio, level, seconds;
};
// clang-format off
const overtone overtones[] = {
  {0.50, 0.10, 1.60},
  {1.00, 1.00, 1.10},
  {2.00, 0.32, 0.60},
  {2.76, 0.16, 0.30},
};
// clang-format on

}  // namespace

bool write_test_chime(const std::string& path) {
  constexpr int STRIKES = sizeof strikes / sizeof strikes[0];
  const int attack = RATE / 500;  // 2 ms, so that no strike clicks
  const int fade = RATE / 5;      // the last 0.2 s fade to silence, so that a loop joins cleanly
  std::vector<uint8_t> samples(LENGTH);
  for (int n = 0; n < LENGTH; n++) {
    double v = 0;
    for (int i = 0; i < STRIKES; i++) {
      const int t = n - strikes[i].start;
      if (t < 0) continue;
      const double seconds = static_cast<double>(t) / RATE;
      double sum = 0;
      for (const overtone& o : overtones)
        sum += o.level * std::exp(-seconds / o.seconds) *
               std::sin(2 * PI * strikes[i].frequency * o.ratio * seconds);
      sum *= strikes[i].loudness;
      v += t < attack ? sum * t / attack : sum;
    }
    if (n >= LENGTH - fade) v = v * (LENGTH - 1 - n) / fade;
    int level = 128 + static_cast<int>(v * 52 + (v < 0 ? -0.5 : 0.5));
    samples[n] = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  }

  SAMPLE* sample = create_sample(8, 0, RATE, LENGTH);
  if (!sample) return false;
  std::copy(samples.begin(), samples.end(), static_cast<uint8_t*>(sample->data));
  const bool saved = save_wav(path.c_str(), sample) == 0;
  destroy_sample(sample);
  return saved;
}
