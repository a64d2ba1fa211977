// Placeholder so that game_core has a source until the game is built.
