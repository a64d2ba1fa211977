// The sound test's tune: a short piano piece in C major as a Standard MIDI File of three tracks.
#include "midi_file.h"
#include "setup_assets.h"

namespace {

constexpr int DIVISIONS = 192;  // ticks per quarter note
constexpr int E = DIVISIONS / 2, Q = DIVISIONS, H = 2 * DIVISIONS;
constexpr unsigned long TEMPO = 389610;  // microseconds per quarter note
constexpr int GAP = 8;                   // ticks of silence before the next note, so notes detach

struct note {
  int key, length, velocity;
};

// Right hand, 26 notes over six bars.
// clang-format off
const note melody[] = {
  {72, E, 92}, {76, E, 84}, {79, Q, 96}, {76, Q, 84}, {79, E, 90}, {81, E, 86},  // bar 1
  {79, Q, 94}, {76, Q, 84}, {72, H, 88},                                         // bar 2
  {74, E, 90}, {77, E, 82}, {81, Q, 96}, {77, Q, 84}, {81, E, 90}, {83, E, 86},  // bar 3
  {84, Q, 100}, {83, Q, 88}, {79, H, 90},                                        // bar 4
  {81, Q, 94}, {79, Q, 86}, {77, Q, 88}, {76, Q, 82},                            // bar 5
  {77, E, 88}, {74, E, 82}, {71, Q, 86}, {72, H, 92},                            // bar 6
};
// clang-format on

// Left hand, 27 notes: broken chords, a turn to the dominant and the closing low C.
// clang-format off
const note bass[] = {
  {48, Q, 72}, {55, Q, 60}, {52, Q, 64}, {55, Q, 60},  // C
  {45, Q, 70}, {52, Q, 60}, {48, Q, 64}, {52, Q, 60},  // A minor
  {50, Q, 72}, {57, Q, 60}, {53, Q, 64}, {57, Q, 60},  // D minor
  {43, Q, 72}, {50, Q, 60}, {47, Q, 64}, {50, Q, 60},  // G
  {41, Q, 72}, {48, Q, 60}, {45, Q, 64}, {48, Q, 60},  // F
  {43, E, 70}, {47, E, 62}, {50, E, 64}, {53, E, 66}, {48, Q, 70}, {43, Q, 62},  // G7, C
  {36, Q, 76},                                                                    // the close
};
// clang-format on

std::vector<uint8_t> conductor_track() {
  std::vector<uint8_t> t;
  t.insert(t.end(), {0, 0xFF, 0x58, 4, 4, 2, 24, 8});  // 4/4, a click every quarter
  t.insert(t.end(), {0, 0xFF, 0x59, 2, 0, 0});         // C major
  t.insert(t.end(), {0, 0xFF, 0x51, 3});
  t.insert(t.end(), {uint8_t(TEMPO >> 16), uint8_t(TEMPO >> 8 & 0xFF), uint8_t(TEMPO & 0xFF)});
  t.insert(t.end(), {0, 0xFF, 0x2F, 0});
  return t;
}

// Notes follow each other without overlap; a note's release is a note-on of velocity 0 in running
// status. The last note is held to the end of its slot so that the track ends on the bar line.
template <int N>
std::vector<uint8_t> piano_track(int channel, int pan, const note (&notes)[N]) {
  std::vector<uint8_t> t;
  t.insert(t.end(), {0, 0xFF, 0x03, 5, 'P', 'i', 'a', 'n', 'o'});
  t.insert(t.end(), {0, uint8_t(0xC0 | channel), 0});
  t.insert(t.end(), {0, uint8_t(0xB0 | channel), 7, 127});
  t.insert(t.end(), {0, 10, uint8_t(pan)});
  const uint8_t note_on = 0x90 | channel;
  unsigned long pending = 0;  // ticks since the last event
  for (int i = 0; i < N; i++) {
    const note& n = notes[i];
    const int held = i == N - 1 ? n.length - 1 : n.length - GAP;
    put_varlen(t, pending);
    if (i == 0) t.push_back(note_on);
    t.insert(t.end(), {uint8_t(n.key), uint8_t(n.velocity)});
    put_varlen(t, held);
    t.insert(t.end(), {uint8_t(n.key), 0});
    pending = n.length - held;
  }
  t.insert(t.end(), {0, 0xFF, 0x2F, 0});
  return t;
}

}  // namespace

bool write_test_tune(const std::string& path) {
  return write_midi_file(
             path.c_str(), DIVISIONS,
             {conductor_track(), piano_track(1, 100, melody), piano_track(2, 32, bass)}) == 0;
}
