// Where a frame goes on a screen of another size, how each screen pixel samples it, and how a
// point of the screen maps back onto the frame.
#pragma once

// How the frame is scaled: to fill the screen with every frame pixel a solid block of screen
// pixels and only the screen pixels where two frame pixels meet mixed (sharp); in whole
// multiples only (integer); or bilinear to fill (smooth).
enum { LOOK_SHARP = 0, LOOK_INTEGER = 1, LOOK_SMOOTH = 2, LOOK_COUNT = 3 };

struct present_rect {
  int x, y, w, h;
};

// The largest whole multiple of a fw x fh frame that fits into w x h; 1 when none fits.
int whole_multiple(int fw, int fh, int w, int h);

// The window sizes Ctrl+Plus and Ctrl+Minus step through for a fw x fh frame in a work area of
// aw x ah: every quarter multiple of the frame from the smallest no smaller than min_w x min_h
// that fits, then the largest of the frame's shape that fits, if no quarter is it. Smallest
// first; at most max sizes, and at least the smallest one. The count.
enum { WINDOW_STEPS_MAX = 80 };
struct window_size_step {
  int w, h;
};
int window_steps(int fw, int fh, int min_w, int min_h, int aw, int ah, window_size_step *sizes,
                 int max);

// The picture's place on an sw x sh screen: its aspect kept, centred. Sharp and smooth fill the
// screen's width or height; integer takes the largest whole multiple. A screen smaller than the
// frame takes the frame scaled down to fit, whatever the look.
present_rect picture_rect(int look, int fw, int fh, int sw, int sh);

// One output pixel of one axis: the frame pixel it starts from and the weight, 0 to 255 in
// 256ths, of the pixel after it.
struct scale_tap {
  int index;
  int weight;
};

// The taps of an axis that scales src pixels to dst, for the look: dst entries.
void scale_axis(int look, int src, int dst, scale_tap *taps);

// The frame pixel under screen position pos of an axis whose picture starts at origin and is
// size pixels long over frame_size frame pixels, held to lo..hi (a pointer outside the picture
// counts as its nearest edge).
int map_to_frame(int pos, int origin, int size, int frame_size, int lo, int hi);

// The first screen position of an axis that maps to frame pixel index.
int map_from_frame(int index, int origin, int size, int frame_size);
