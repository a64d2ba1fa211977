// The background tune: a fairground waltz for band-organ voices, written as a Standard MIDI File.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "midi_file.h"
#include "vell_assets.h"

enum {
  TICKS_PER_QUARTER = 480,
  EIGHTH = TICKS_PER_QUARTER / 2,
  BAR = 3 * TICKS_PER_QUARTER,
  BEATS_PER_MINUTE = 160,
  DRUMS = 9
};

// A bar: its melody as note:eighths ("R" rests), the chord of beats 1 and 2, and of beat 3.
struct bar_notes {
  const char *melody, *chord, *last_chord;
};

static const bar_notes phrase_a[8] = {
    {"E5:4 G5:2",       "C",  "C" },
    {"C6:2 B5:2 A5:2",  "Am", "Am"},
    {"A5:4 F5:2",       "F",  "F" },
    {"G5:2 F5:2 D5:2",  "G7", "G7"},
    {"E5:4 G5:2",       "C",  "C" },
    {"A5:2 C#6:2 E6:2", "A7", "A7"},
    {"D6:3 C6:1 B5:2",  "Dm", "G7"},
    {"C6:4 R:2",        "C",  "C" },
};

// The answer climbs higher and ends open, on the dominant.
static const bar_notes phrase_a2[8] = {
    {"E5:4 G5:2",       "C",  "C" },
    {"C6:2 B5:2 A5:2",  "Am", "Am"},
    {"A5:2 C6:2 F6:2",  "F",  "F" },
    {"F6:4 D6:2",       "G7", "G7"},
    {"E6:2 D6:2 B5:2",  "E7", "E7"},
    {"C6:4 A5:2",       "Am", "Am"},
    {"F#5:2 A5:2 C6:2", "D7", "D7"},
    {"B5:4 G5:2",       "G7", "G7"},
};

// The middle section turns to the subdominant and runs in eighths back to the theme.
static const bar_notes phrase_b[8] = {
    {"A5:4 C6:2",           "F",  "F" },
    {"Ab5:4 F5:2",          "Fm", "Fm"},
    {"G5:2 E5:1 F5:1 G5:2", "C",  "C" },
    {"E6:4 C#6:2",          "A7", "A7"},
    {"D6:2 F6:1 E6:1 D6:2", "Dm", "Dm"},
    {"B5:2 D6:1 C6:1 B5:2", "G7", "G7"},
    {"C6:2 G5:2 E5:2",      "C",  "C" },
    {"D5:2 F5:2 B5:2",      "G7", "G7"},
};

// A A' B A: 32 bars, about 36 seconds; the last bar leads back into the first.
static const bar_notes *const form[] = {phrase_a, phrase_a2, phrase_b, phrase_a};
enum { PHRASE_BARS = 8, BARS = PHRASE_BARS * std::size(form), MIDDLE_PHRASE = 2 };

// Chords as a root pitch class and a close voicing around middle C.
static const struct {
  const char *name;
  int root;
  int voicing[3];
} chords[] = {
    {"C",  0, {64, 67, 72}},
    {"Am", 9, {64, 69, 72}},
    {"F",  5, {65, 69, 72}},
    {"G7", 7, {65, 67, 71}},
    {"A7", 9, {64, 67, 73}},
    {"Dm", 2, {65, 69, 74}},
    {"E7", 4, {64, 68, 74}},
    {"D7", 2, {66, 69, 72}},
    {"Fm", 5, {65, 68, 72}},
};

static int chord_index(const char *name) {
  for (size_t i = 0; i < std::size(chords); i++)
    if (!std::strcmp(chords[i].name, name)) return static_cast<int>(i);
  return -1;
}

// A note name such as "C#6" or "Ab5" as a MIDI key; -1 for a rest, -2 when malformed.
static int parse_pitch(const std::string &name) {
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name == "R") return -1;
  if (name.empty() || name[0] < 'A' || name[0] > 'G') return -2;
  int pitch = steps[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#')
    pitch++, i++;
  else if (i < name.size() && name[i] == 'b')
    pitch--, i++;
  if (i >= name.size()) return -2;
  return pitch + (std::atoi(name.c_str() + i) + 1) * 12;
}

struct midi_event {
  long tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

struct track {
  std::vector<midi_event> events;
  void add(long tick, std::initializer_list<unsigned char> b, int order = 1) {
    events.push_back({tick, order, b});
  }
  void note(int channel, long tick, long length, int pitch_key, int velocity) {
    add(tick, {static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(pitch_key),
               static_cast<unsigned char>(velocity)});
    add(tick + length,
        {static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(pitch_key), 0}, 0);
  }
  void setup(int channel, int program, int volume, int pan) {
    add(0, {static_cast<unsigned char>(0xC0 | channel), static_cast<unsigned char>(program)}, 0);
    add(0, {static_cast<unsigned char>(0xB0 | channel), 7, static_cast<unsigned char>(volume)}, 0);
    add(0, {static_cast<unsigned char>(0xB0 | channel), 10, static_cast<unsigned char>(pan)}, 0);
  }
};

// Every track ends at the same tick, a whole number of bars, so the loop restarts in time.
static std::vector<uint8_t> encode_track(track t, long end_tick) {
  std::stable_sort(t.events.begin(), t.events.end(), [](const midi_event &a, const midi_event &b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> data;
  long now = 0;
  for (const midi_event &e : t.events) {
    put_varlen(data, static_cast<unsigned long>(e.tick - now));
    data.insert(data.end(), e.bytes.begin(), e.bytes.end());
    now = e.tick;
  }
  put_varlen(data, static_cast<unsigned long>(end_tick - now));
  data.insert(data.end(), {0xFF, 0x2F, 0x00});
  return data;
}

int write_music(const char *path) {
  track conductor, lead, glock, organ, tuba, drums;
  unsigned long tempo = 60000000ul / BEATS_PER_MINUTE;
  conductor.add(0, {0xFF, 0x58, 0x04, 3, 2, 24, 8});  // 3/4
  conductor.add(0, {0xFF, 0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                    static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)});
  lead.setup(0, 73, 110, 64);  // flute
  glock.setup(1, 9, 70, 84);   // glockenspiel
  organ.setup(2, 21, 80, 44);  // accordion
  tuba.setup(3, 58, 110, 64);  // tuba
  drums.add(0, {0xB0 | DRUMS, 7, 80}, 0);

  for (int bar = 0; bar < BARS; bar++) {
    const bar_notes &notes_of_bar = form[bar / PHRASE_BARS][bar % PHRASE_BARS];
    long start = static_cast<long>(bar) * BAR;
    // Melody, doubled by the glockenspiel on its long notes outside the middle section.
    long at = start;
    std::istringstream notes(notes_of_bar.melody);
    std::string token;
    while (notes >> token) {
      size_t colon = token.find(':');
      int pitch_key = parse_pitch(token.substr(0, colon));
      int eighths = colon == std::string::npos ? 0 : std::atoi(token.c_str() + colon + 1);
      if (pitch_key == -2 || eighths <= 0) {
        std::fprintf(stderr, "music: bad note '%s' in bar %d\n", token.c_str(), bar + 1);
        return -1;
      }
      long length = static_cast<long>(eighths) * EIGHTH;
      if (pitch_key >= 0) {
        lead.note(0, at, length - 30, pitch_key, 100);
        bool middle = bar / PHRASE_BARS == MIDDLE_PHRASE;
        if (eighths >= 3 && !middle) glock.note(1, at, EIGHTH, pitch_key, 64);
      }
      at += length;
    }
    if (at != start + BAR) {
      std::fprintf(stderr, "music: bar %d does not last three beats\n", bar + 1);
      return -1;
    }
    // Oom-pah-pah: tuba on the downbeat (root, or the fifth every other bar), organ on 2 and 3.
    int first = chord_index(notes_of_bar.chord), third = chord_index(notes_of_bar.last_chord);
    if (first < 0 || third < 0) return -1;
    int root = 41 + (chords[first].root + 12 - 5) % 12;  // into F2..E3
    int bass = bar % 2 ? (root + 7 > 52 ? root - 5 : root + 7) : root;
    tuba.note(3, start, TICKS_PER_QUARTER - 60, bass, 92);
    for (int v = 0; v < 3; v++) {
      organ.note(2, start + TICKS_PER_QUARTER, EIGHTH, chords[first].voicing[v], 62);
      organ.note(2, start + 2 * TICKS_PER_QUARTER, EIGHTH, chords[third].voicing[v], 56);
    }
    // Light percussion: a triangle every other downbeat, a shaker on the offbeats.
    if (bar % 2 == 0) drums.note(DRUMS, start, EIGHTH, 81, 58);
    drums.note(DRUMS, start + TICKS_PER_QUARTER, EIGHTH / 2, 82, 40);
    drums.note(DRUMS, start + 2 * TICKS_PER_QUARTER, EIGHTH / 2, 82, 34);
    if (bar == MIDDLE_PHRASE * PHRASE_BARS)
      drums.note(DRUMS, start, BAR, 55, 60);  // a splash opens the middle section
  }

  long end = static_cast<long>(BARS) * BAR;
  std::vector<std::vector<uint8_t>> tracks;
  for (const track *t : {&conductor, &lead, &glock, &organ, &tuba, &drums})
    tracks.push_back(encode_track(*t, end));
  return write_midi_file(path, TICKS_PER_QUARTER, tracks);
}
