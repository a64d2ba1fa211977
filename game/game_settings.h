// The game's own small settings file: the sound's volume and mute, and the pad's buttons. It lives
// beside the display choice in ${XDG_CONFIG_HOME:-~/.config}/vell/game.cfg; allegro.cfg is never
// touched for it.
#pragma once

#include <string>

// Pad actions, in the order of their keys in the file.
enum { PAD_START, PAD_PAUSE, PAD_END, PAD_BACK, PAD_ACTIONS };

enum {
  VOLUME_STEP = 10,   // percent per press of a volume key
  VOLUME_FULL = 100,  // percent
  PAD_BUTTONS = 32,   // the buttons a file may name: 1 to this
};

struct game_settings_record {
  int volume;            // percent, 0 to 100
  bool muted;            // music and sounds off, the volume kept for unmuting
  int pad[PAD_ACTIONS];  // button number per action, 1 for the first button
};

// The defaults: full volume, not muted, and buttons that suit the usual pads: the first (A on
// most) starts, the second (B) pauses in play and goes back (to the title, or to quit from it),
// the seventh (Back or Select on the usual layouts) ends a game.
game_settings_record default_game_settings(void);

// Reads the file into *settings (keys it does not hold keep their value). 0 when read or missing;
// -1 when it cannot be read or is damaged: *settings is untouched and error holds one line.
int read_game_settings(const char *path, game_settings_record *settings, std::string *error);

// The game's use of it: the settings of this run, read once at start-up (a problem is told in one
// line on stderr, and the defaults are used), and saved when the player changes one. A file that
// was damaged is never overwritten: the change holds for the run, and stderr says so once.
void load_game_settings(void);
game_settings_record &current_game_settings(void);
void save_game_settings(void);
