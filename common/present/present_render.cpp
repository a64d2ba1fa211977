// The render: the frame compared with the frame shown last, scaled (or copied 1:1) with the
// pointer drawn on it at the desktop's size, and sent to the real screen.
#include "present_render.h"

#include <cstring>

#include "present_record.h"

namespace {

bool same_palette(const RGB *a, const RGB *b) {
  for (int i = 0; i < PAL_SIZE; ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// The pointer's sprite in 32 bits at the pointer's scale, made again when it or the palette
// changed.
BITMAP *wide_pointer(void) {
  present_pointer &p = present.pointer;
  if (!p.sprite) return nullptr;
  PALETTE now;
  get_palette(now);
  if (p.wide && p.wide_of == p.sprite && same_palette(now, p.wide_palette)) return p.wide;
  if (p.wide) destroy_bitmap(p.wide);
  const int k = p.scale;
  p.wide = create_bitmap_ex(32, p.sprite->w * k, p.sprite->h * k);
  if (!p.wide) return nullptr;
  BITMAP *plain = create_bitmap_ex(32, p.sprite->w, p.sprite->h);
  if (!plain) return nullptr;
  const int mask = bitmap_mask_color(p.sprite);
  const int depth = bitmap_color_depth(p.sprite);
  for (int y = 0; y < p.sprite->h; ++y)
    for (int x = 0; x < p.sprite->w; ++x) {
      const int c = getpixel(p.sprite, x, y);
      putpixel(plain, x, y,
               c == mask
                   ? MASK_COLOR_32
                   : makecol32(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)));
    }
  stretch_blit(plain, p.wide, 0, 0, plain->w, plain->h, 0, 0, p.wide->w, p.wide->h);
  destroy_bitmap(plain);
  p.wide_of = p.sprite;
  std::memcpy(p.wide_palette, now, sizeof now);
  return p.wide;
}

// Where the pointer is drawn on the real screen: the mouse, held inside the part of the picture
// that the frame's mouse range allows.
void pointer_position(int *x, int *y) {
  const present_rect &picture = present.picture.place;
  const present_setup &setup = present.setup;
  const present_threads &t = present.threads;
  const int fx = map_to_frame(mouse_x, picture.x, picture.w, setup.frame_w, t.range_x1.load(),
                              t.range_x2.load());
  const int fy = map_to_frame(mouse_y, picture.y, picture.h, setup.frame_h, t.range_y1.load(),
                              t.range_y2.load());
  const int left = map_from_frame(fx, picture.x, picture.w, setup.frame_w);
  const int right = map_from_frame(fx + 1, picture.x, picture.w, setup.frame_w) - 1;
  const int top = map_from_frame(fy, picture.y, picture.h, setup.frame_h);
  const int bottom = map_from_frame(fy + 1, picture.y, picture.h, setup.frame_h) - 1;
  *x = mouse_x < left ? left : mouse_x > right ? right : mouse_x;
  *y = mouse_y < top ? top : mouse_y > bottom ? bottom : mouse_y;
}

// Marks the frame rows that differ from the frame shown last; true when any does.
bool mark_changed_rows(void) {
  present_picture &p = present.picture;
  const size_t bytes =
      static_cast<size_t>(p.frame->w) * static_cast<size_t>((present.setup.frame_depth + 7) / 8);
  bool any = false;
  for (int y = 0; y < p.frame->h; ++y) {
    p.changed_rows[static_cast<size_t>(y)] =
        std::memcmp(p.frame->line[y], p.last_frame->line[y], bytes) != 0;
    any = any || p.changed_rows[static_cast<size_t>(y)];
  }
  return any;
}

}  // namespace

void lay_out(void) {
  const present_setup &setup = present.setup;
  present_picture &p = present.picture;
  BITMAP *real = present.screen.real;
  const int sw = real->w, sh = real->h;
  const int depth = bitmap_color_depth(real);
  const bool one_to_one = sw == setup.frame_w && sh == setup.frame_h &&
                          (depth == setup.frame_depth || depth == setup.fallback_depth);
  present.screen.one_to_one = one_to_one;
  p.place = one_to_one ? present_rect{0, 0, sw, sh}
                       : picture_rect(present.choice.look, setup.frame_w, setup.frame_h, sw, sh);
  if (p.canvas) destroy_bitmap(p.canvas);
  p.canvas = nullptr;
  if (!one_to_one) {
    plan_scale(&p.plan, present.choice.look, setup.frame_w, setup.frame_h, p.place.w, p.place.h);
    p.canvas = create_bitmap_ex(32, p.place.w, p.place.h);
  }
  // A mode sets the library's pixel layouts, so the conversion is made again for each.
  p.colours.clear();
  present_pointer &pointer = present.pointer;
  pointer.scale = sh / 720 > 1 ? sh / 720 : 1;
  if (pointer.wide) destroy_bitmap(pointer.wide);
  pointer.wide = nullptr;
  clear_to_color(real, 0);
  p.layout_changed = true;
}

void render(bool force) {
  present_picture &p = present.picture;
  present_pointer &pointer = present.pointer;
  BITMAP *real = present.screen.real;
  BITMAP *frame = p.frame;
  if (!real || !frame) return;
  PALETTE palette;
  get_palette(palette);
  const bool shown = present.threads.pointer_shown.load() && pointer.sprite;
  int px = -1, py = -1;
  if (shown) pointer_position(&px, &py);
  const bool palette_same = present.setup.frame_depth != 8 || same_palette(palette, p.last_palette);
  const bool pointer_same =
      shown == pointer.last_shown && (!shown || (px == pointer.last_x && py == pointer.last_y));
  p.changed_rows.resize(static_cast<size_t>(frame->h));
  const bool frame_changed = mark_changed_rows();
  if (!force && !p.layout_changed && palette_same && pointer_same && !frame_changed) return;
  // Every row is made again when more than the frame's pixels changed: a pointer is drawn on the
  // picture (or was, and is to go), and a palette or a new screen changes every pixel.
  const bool whole = force || p.layout_changed || !palette_same || shown || pointer.last_shown;
  blit(frame, p.last_frame, 0, 0, 0, 0, frame->w, frame->h);
  std::memcpy(p.last_palette, palette, sizeof palette);
  pointer.last_shown = shown;
  pointer.last_x = px, pointer.last_y = py;
  p.layout_changed = false;

  if (present.screen.one_to_one) {
    BITMAP *source = frame;
    if (shown) {
      blit(frame, p.compose, 0, 0, 0, 0, frame->w, frame->h);
      draw_sprite(p.compose, pointer.sprite, px - pointer.focus_x, py - pointer.focus_y);
      source = p.compose;
    }
    blit(source, real, 0, 0, 0, 0, frame->w, frame->h);
    return;
  }
  if (!p.canvas) return;
  if (p.colours.empty() ||
      (present.setup.frame_depth == 8 && !same_palette(palette, p.colours_palette))) {
    fill_colour_table(present.setup.frame_depth, &p.colours);
    std::memcpy(p.colours_palette, palette, sizeof palette);
  }
  int first = 0, last = -1;
  scale_frame(frame, p.colours.data(), &p.plan, p.canvas, whole ? nullptr : p.changed_rows.data(),
              &first, &last);
  const present_rect &place = p.place;
  if (shown) {
    BITMAP *sprite = wide_pointer();
    if (sprite)
      draw_sprite(p.canvas, sprite, px - place.x - pointer.focus_x * pointer.scale,
                  py - place.y - pointer.focus_y * pointer.scale);
  }
  if (last >= first)
    blit(p.canvas, real, 0, first, place.x, place.y + first, place.w, last - first + 1);
}
