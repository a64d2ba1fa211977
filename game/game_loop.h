// The game's main loop and its screen states.
#pragma once

void run_game_loop(void);
// One pass of the loop: input, the current state's branch, present. run_game_loop repeats it.
void run_loop_iteration(void);
void present_frame(void);
// The play screen into back_buffer: field, corner, scenery, objects, catchers and the two counters.
void draw_play_frame(void);
void start_new_game(void);
