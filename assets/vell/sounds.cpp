// The three sound effects, synthesized: the trampoline's boing, the drum's launch and the loss.
#include <cstdint>
#include <vector>

#include "vell_assets.h"
#include "wav_file.h"

enum { RATE = 22050 };
static const float TWO_PI = 6.2831853f;

// Normalizes to a peak of 0.8, fades the last 5 ms and writes a 16-bit mono WAV file.
static int write_wav(const char *path, std::vector<float> s) {
  float peak = 1e-6f;
  for (float v : s) peak = std::fmax(peak, std::fabs(v));
  size_t fade = RATE / 200;
  for (size_t i = 0; i < fade && i < s.size(); i++) s[s.size() - 1 - i] *= i / float(fade);
  SAMPLE *sample = create_sample(16, 0, RATE, static_cast<int>(s.size()));
  if (!sample) return -1;
  // The library keeps 16-bit samples unsigned, offset by half the range.
  auto *data = static_cast<uint16_t *>(sample->data);
  for (size_t i = 0; i < s.size(); i++)
    data[i] = static_cast<uint16_t>((std::lround(s[i] / peak * 0.8f * 32767) & 0xffff) ^ 0x8000);
  int failed = save_wav(path, sample);
  destroy_sample(sample);
  return failed ? -1 : 0;
}

// A springy boing: a bright tone that drops in pitch and wobbles as the mat settles.
int write_bounce_sound(const char *path) {
  std::vector<float> s(RATE * 28 / 100);
  float phase = 0;
  for (size_t i = 0; i < s.size(); i++) {
    float t = i / float(RATE);
    float wobble = 1 + 0.12f * std::exp(-t / 0.12f) * std::sin(TWO_PI * 26 * t);
    float freq = (210 + 330 * std::exp(-t / 0.045f)) * wobble;
    phase += TWO_PI * freq / RATE;
    float env = (1 - std::exp(-t / 0.002f)) * std::exp(-t / 0.085f);
    s[i] = env * (std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.12f * std::sin(3 * phase));
  }
  return write_wav(path, s);
}

// The drum fires: a low thump with a pop, then the whoosh of the ball leaving.
int write_launch_sound(const char *path) {
  std::vector<float> s(RATE * 45 / 100);
  rng r(4711);
  float phase = 0, pop = 0, band_lo = 0, band_hi = 0;
  for (size_t i = 0; i < s.size(); i++) {
    float t = i / float(RATE);
    float freq = 42 + 110 * std::exp(-t / 0.04f);
    phase += TWO_PI * freq / RATE;
    float thump = std::sin(phase) * (1 - std::exp(-t / 0.002f)) * std::exp(-t / 0.09f);
    float noise = r.range(-1, 1);
    pop += (noise - pop) * 0.35f;
    float crack = pop * std::exp(-t / 0.018f);
    // Whoosh: noise through a band that rises with the ball.
    float centre = 0.02f + 0.18f * clamp01(t / 0.4f);
    band_lo += (noise - band_lo) * centre;
    band_hi += (band_lo - band_hi) * centre;
    float whoosh = (band_lo - band_hi) * std::sin(3.14159265f * clamp01((t - 0.03f) / 0.42f));
    s[i] = 1.1f * thump + 0.7f * crack + 1.6f * whoosh;
  }
  return write_wav(path, s);
}

// A muted horn sighs down a minor third and slides away: the ball is lost.
int write_loss_sound(const char *path) {
  static const float notes[][3] = {
  // start s, length s, frequency Hz
      {0.00f, 0.15f, 311.1f},
      {0.16f, 0.15f, 293.7f},
      {0.32f, 0.42f, 261.6f},
  };
  std::vector<float> s(RATE * 76 / 100);
  float phase = 0;
  for (size_t i = 0; i < s.size(); i++) {
    float t = i / float(RATE);
    float v = 0;
    for (const auto &n : notes) {
      float lt = t - n[0];
      if (lt < 0 || lt > n[1]) continue;
      bool last = &n == &notes[2];
      float freq = n[2] * (last ? std::pow(0.75f, clamp01((lt - 0.12f) / 0.3f)) : 1.0f);
      freq *= 1 + (last ? 0.02f * std::sin(TWO_PI * 6 * lt) : 0);
      phase += TWO_PI * freq / RATE;
      float env = clamp01(lt / 0.015f) * clamp01((n[1] - lt) / 0.04f);
      // "Wah": the mute opens and closes over each note, brightening the upper harmonics.
      float open = std::sin(3.14159265f * clamp01(lt / n[1]));
      for (int h = 1; h <= 8; h++)
        v += env * std::sin(h * phase) / h * (h == 1 ? 1.0f : 0.25f + 0.75f * open);
    }
    s[i] = v;
  }
  return write_wav(path, s);
}
