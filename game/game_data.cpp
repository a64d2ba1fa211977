// The one instance of the game's loaded datafile; start-up loads and frees it.
#include "game_data.h"

DATAFILE *game_data;
