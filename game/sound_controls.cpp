// M, 9 and 0: mute and volume through the library's set_volume, kept in the game's settings file.
#include "sound_controls.h"

#include <allegro.h>

#include <cstdio>

#include "game_settings.h"
#include "screen_note.h"

namespace {

enum { KEY_MUTE, KEY_VOLUME_DOWN, KEY_VOLUME_UP, SOUND_KEY_COUNT };
constexpr int SOUND_KEYS[SOUND_KEY_COUNT] = {KEY_M, KEY_9, KEY_0};
bool held_before[SOUND_KEY_COUNT];

void show_volume_note(const game_settings_record &settings) {
  char text[32];
  if (settings.muted)
    std::snprintf(text, sizeof text, "Sound off");
  else
    std::snprintf(text, sizeof text, "Volume %d%%", settings.volume);
  show_screen_note(text);
}

// The library volume, 0 to 255, that the settings give the music and sounds.
int sound_volume_level(void) {
  const game_settings_record &settings = current_game_settings();
  return settings.muted ? 0 : settings.volume * 255 / VOLUME_FULL;
}

}  // namespace

void apply_sound_settings(void) {
  const int level = sound_volume_level();
  set_volume(level, level);
}

void handle_sound_keys(void) {
  const bool modified = key[KEY_LCONTROL] || key[KEY_RCONTROL] || key[KEY_ALT] || key[KEY_ALTGR];
  bool pressed[SOUND_KEY_COUNT] = {};
  for (int i = 0; i < SOUND_KEY_COUNT; ++i) {
    const bool held = key[SOUND_KEYS[i]] != 0;
    pressed[i] = held && !held_before[i] && !modified;
    held_before[i] = held;
  }
  game_settings_record &settings = current_game_settings();
  const game_settings_record before = settings;
  if (pressed[KEY_MUTE]) settings.muted = !settings.muted;
  // A volume key sets the volume and brings the sound back.
  const int step =
      (pressed[KEY_VOLUME_UP] ? VOLUME_STEP : 0) - (pressed[KEY_VOLUME_DOWN] ? VOLUME_STEP : 0);
  if (pressed[KEY_VOLUME_UP] || pressed[KEY_VOLUME_DOWN]) {
    settings.muted = false;
    // Steps land on whole tens, whatever volume the file held.
    int volume = step > 0 ? (settings.volume / VOLUME_STEP + 1) * VOLUME_STEP
                 : step < 0
                     ? (settings.volume + VOLUME_STEP - 1) / VOLUME_STEP * VOLUME_STEP - VOLUME_STEP
                     : settings.volume;
    settings.volume = volume < 0 ? 0 : volume > VOLUME_FULL ? VOLUME_FULL : volume;
  }
  if (!pressed[KEY_MUTE] && !pressed[KEY_VOLUME_DOWN] && !pressed[KEY_VOLUME_UP]) return;
  apply_sound_settings();
  show_volume_note(settings);
  if (settings.muted != before.muted || settings.volume != before.volume) save_game_settings();
}
