// The compiled-in test tune, read back event by event from the stored track data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_data.h"

namespace {

// What one track holds, as a MIDI player would see it.
struct track_summary {
  // Becomes true only when the end-of-track event finishes exactly on the last byte. Data cut
  // short, or bytes left over, leave it false.
  bool well_formed = false;
  long end_tick = -1;  // tick of the end-of-track event
  long tempo = -1;
  // The -99 stands for "not seen", because -1 is a real key signature with one flat.
  int numerator = -1, denominator_power = -1, sharps = -99, minor = -1;
  std::string name;
  int channel = -1;  // the one channel of all channel events, -2 if they are mixed
  int program = -1, volume = -1, pan = -1;
  int notes = 0, open_notes = 0;
  int channel_events = 0;
};

// Walks the events once, moving p forward and adding up the delta times. Broken data returns early
// with what was read so far and open_notes still 0, so that count means something only together
// with well_formed.
track_summary read_track(const unsigned char* p, int len) {
  track_summary t;
  const unsigned char* end = p + len;
  long tick = 0;
  int status = 0;
  // Reads a variable-length number and moves p past it: seven bits a byte, highest first, with the
  // top bit set while more follow. The bytes 0x81 0x48 give 1 * 128 + 72 = 200. It fails when the
  // data ends or a fourth byte still asks for more.
  auto varlen = [&](long& v) {
    v = 0;
    for (int i = 0; i < 4 && p < end; i++) {
      const int b = *p++;
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  int sounding[128] = {};
  while (p < end) {
    long delta;
    if (!varlen(delta)) return t;
    tick += delta;
    if (p >= end) return t;
    // A byte below 0x80 is already data, and the previous status applies again (running status).
    // After 90 3C 40, a delta and 3E 40 start a second note.
    if (*p & 0x80) status = *p++;
    if (status == 0xFF) {
      if (p >= end) return t;
      const int type = *p++;
      long n;
      // The length is checked before the payload is touched, so the branches below can read d
      // freely once n matches.
      if (!varlen(n) || p + n > end) return t;
      const unsigned char* d = p;
      p += n;
      if (type == 0x2F) {
        t.end_tick = tick;
        t.well_formed = p == end;
        break;
      }
      // Three bytes, highest first, in microseconds per quarter note: 05 F1 EA is 389610, about
      // 154 beats a minute.
      if (type == 0x51 && n == 3) t.tempo = d[0] << 16 | d[1] << 8 | d[2];
      if (type == 0x58 && n == 4) t.numerator = d[0], t.denominator_power = d[1];
      // The count is signed, with flats below zero: the byte 0xFF means one flat.
      if (type == 0x59 && n == 2) t.sharps = static_cast<signed char>(d[0]), t.minor = d[1];
      if (type == 0x03) t.name.assign(reinterpret_cast<const char*>(d), n);
      status = 0;  // meta events end running status
    } else if (status == 0xF0 || status == 0xF7) {
      long n;
      if (!varlen(n) || p + n > end) return t;
      p += n;
      status = 0;
    } else if (status >= 0x80) {
      const int kind = status & 0xF0, channel = status & 0x0F;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other kinds are
      // read with two. A wrong size here would put the rest of the track out of step.
      const int size = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (p + size > end) return t;
      const int a = p[0], b = size == 2 ? p[1] : 0;
      p += size;
      t.channel_events++;
      // The first event sets the channel and a different one turns it into -2. It then stays -2,
      // because no real channel equals that.
      t.channel = t.channel == -1 || t.channel == channel ? channel : -2;
      if (kind == 0xC0) t.program = a;
      if (kind == 0xB0 && a == 7) t.volume = b;
      if (kind == 0xB0 && a == 10) t.pan = b;
      // A note-on with velocity 0 is a note-off by the MIDI standard, so it is not counted as a
      // note and releases the key below.
      if (kind == 0x90 && b > 0) {
        t.notes++;
        sounding[a]++;
      }
      if (kind == 0x80 || (kind == 0x90 && b == 0)) sounding[a]--;
    } else {
      return t;  // data byte without a status
    }
  }
  // Counts the pitches whose starts and stops do not balance, including one released more often
  // than it was struck.
  for (int n : sounding) t.open_notes += n != 0;
  return t;
}

TEST(SetupTestTune, HasThreeTracksAt192TicksPerQuarter) {
  const MIDI* midi = static_cast<const MIDI*>(setup_data[SETUP_TEST_MIDI].dat);
  EXPECT_EQ(midi->divisions, 192);
  for (int i = 0; i < MIDI_TRACKS; i++) {
    SCOPED_TRACE(i);
    if (i < 3) {
      EXPECT_NE(midi->track[i].data, nullptr);
      EXPECT_GT(midi->track[i].len, 0);
    } else {
      EXPECT_EQ(midi->track[i].len, 0);
    }
  }
}

// The metre's lower number is stored as a power of two: 2 means 2 * 2 = 4, so this is 4/4.
TEST(SetupTestTune, ConductorTrackHoldsMetreKeyAndTempo) {
  const MIDI* midi = static_cast<const MIDI*>(setup_data[SETUP_TEST_MIDI].dat);
  const track_summary t = read_track(midi->track[0].data, midi->track[0].len);
  EXPECT_TRUE(t.well_formed);
  EXPECT_EQ(t.numerator, 4);
  EXPECT_EQ(t.denominator_power, 2);  // a quarter note
  EXPECT_EQ(t.sharps, 0);
  EXPECT_EQ(t.minor, 0);
  EXPECT_EQ(t.tempo, 389610);
  EXPECT_EQ(t.channel_events, 0);
}

TEST(SetupTestTune, PianoTracksPlayTheirNotesOnTheirChannels) {
  const MIDI* midi = static_cast<const MIDI*>(setup_data[SETUP_TEST_MIDI].dat);
  struct expected {
    int track, channel, pan, notes;
  };
  // Channels are numbered from 0, as stored in the status byte.
  const expected tracks[] = {
      {1, 1, 100, 26},
      {2, 2, 32,  27},
  };
  long last = 0;
  for (const expected& e : tracks) {
    SCOPED_TRACE(e.track);
    const track_summary t = read_track(midi->track[e.track].data, midi->track[e.track].len);
    EXPECT_TRUE(t.well_formed);
    EXPECT_EQ(t.name, "Piano");
    EXPECT_EQ(t.channel, e.channel);
    EXPECT_EQ(t.program, 0);
    EXPECT_EQ(t.volume, 127);
    EXPECT_EQ(t.pan, e.pan);
    EXPECT_EQ(t.notes, e.notes);
    EXPECT_EQ(t.open_notes, 0);
    last = std::max(last, t.end_tick);
  }
  // The longer track (the 27 notes) ends at tick 4799.
  EXPECT_EQ(last, 4799);
  // The maximum alone does not say which track is the longer one, so both ends are checked
  // separately.
  EXPECT_EQ(read_track(midi->track[2].data, midi->track[2].len).end_tick, 4799);
  EXPECT_LT(read_track(midi->track[1].data, midi->track[1].len).end_tick, 4799);
}

}  // namespace
