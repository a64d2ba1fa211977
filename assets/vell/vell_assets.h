// Entry points of the game's resource generator, one group per source file.
#pragma once

#include <allegro.h>

#include "canvas.h"
#include "datafile_layout.h"
#include "lanes.h"

// The scene's places that only the pictures need, in screen pixels; where the game draws its
// objects is in datafile_layout.h.
enum {
  HORIZON_Y = SCENERY_Y + DATA_OBJECTS[DAT_SCENERY].h,  // the scenery stands on it
  STAGE_Y = 548                                         // top of the boards the catchers stand on
};

// sprites.cpp: the objects drawn over the backgrounds, as painted canvases, each of its object's
// size in DATA_OBJECTS. Bouncer frame 0 is high in the arc, 1 approaching, 2 near the ground;
// spin turns the panels only (in radians), for still pictures of a ball in flight; the game turns
// the whole sprite.
canvas paint_bouncer(int frame, float spin = 0);
canvas paint_catcher();         // trampoline
canvas paint_launcher_back();   // drawn behind the flying objects
canvas paint_launcher_front();  // drawn in front of them
canvas paint_landmark();        // Ferris wheel, the scenery

// backgrounds.cpp: the two 800x600 screens of one scene.
canvas paint_play_background();
canvas paint_title_background(const char *font_path);

// glyph_sheet.cpp: the game font's sheet rendered from a TrueType font; null on failure.
BITMAP *render_glyph_sheet(const char *font_path);

// sounds.cpp: mono 16-bit WAV files; non-zero on failure.
int write_bounce_sound(const char *path);
int write_launch_sound(const char *path);
int write_loss_sound(const char *path);

// music.cpp: the looping background tune as a Standard MIDI File; non-zero on failure.
int write_music(const char *path);

// logos.cpp: the intro screens' pictures; null on failure.
// A circus marquee sign with a ring of bulbs round the title, shared by the logo and the title.
void paint_marquee(canvas &c, float x0, float y0, float x1, float y1, const char *title,
                   float pixel_size, const char *font_path);
BITMAP *paint_game_logo(const char *font_path);
BITMAP *paint_compiler_logo(const char *font_path);

// library_animation.cpp: the library credit animation; non-zero on failure.
int write_library_animation(const char *path, const char *font_path);

// fli_writer.cpp: encodes 8-bit frames of one palette as an FLI animation.
struct fli_writer;
fli_writer *fli_create(const char *path, int width, int height, int speed_jiffies,
                       const RGB *palette);
void fli_add_frame(fli_writer *fli, const unsigned char *pixels);
int fli_finish(fli_writer *fli);  // writes the header and closes; non-zero on failure

// text_render.cpp: FreeType text rendering into canvases.
struct text_style {
  rgba fill_top, fill_bottom;  // vertical gradient from the cap height down to the baseline
  rgba outline;
  float outline_px;  // 0 for none
  rgba shadow;
  int shadow_dx, shadow_dy;  // 0, 0 for none
};
// Coverage of rendered text; (left, top) is the offset of its pixel (0, 0) from the pen at the
// baseline. x_scale squeezes or widens the glyphs horizontally.
struct ink_mask {
  int w = 0, h = 0, left = 0, top = 0;
  std::vector<float> v;
  float advance = 0;
  float at(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : v[static_cast<size_t>(y) * w + x];
  }
};
// Empty mask (w = 0) when the font cannot be loaded.
ink_mask render_text_mask(const char *font_path, const char *text, float pixel_size, float x_scale);
// Grows the mask by the style's outline and shadow, as the painted ink will cover it.
ink_mask styled_coverage(const ink_mask &m, const text_style &style);
// Paints the mask with its pen at (x, baseline); cap_height places the fill gradient.
void paint_ink(canvas &c, const ink_mask &m, int x, int baseline, float cap_height,
               const text_style &style);
// Renders and paints in one step; returns the advance, -1 when the font cannot be loaded.
float draw_ttf_text(canvas &c, const char *font_path, const char *text, int x, int baseline,
                    float pixel_size, const text_style &style);
