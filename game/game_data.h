// The game's loaded datafile, read by the play rules, the font and the screens.
#pragma once

#include <allegro.h>

// The loaded vellres/vell.dat, addressed by the DAT_ indices of datafile_layout.h; null until
// loaded and after shutdown.
extern DATAFILE *game_data;
