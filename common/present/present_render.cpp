// The render: the frame (or a bitmap that becomes it) compared with the frame shown last, scaled
// (or copied 1:1) with the pointer drawn on it at the desktop's size, and sent to the real screen.
#include "present_render.h"

#include <cstring>

#include "present_hooks.h"
#include "present_record.h"

namespace {

bool same_palette(const RGB *a, const RGB *b) {
  for (int i = 0; i < PAL_SIZE; ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// The pointer's sprite in 32 bits at the pointer's scale through the palette now, made again
// when it or the palette changed.
BITMAP *wide_pointer(const RGB *now) {
  present_pointer &p = present.pointer;
  if (!p.sprite) return nullptr;
  if (p.wide && p.wide_of == p.sprite && same_palette(now, p.wide_palette)) return p.wide;
  if (p.wide) destroy_bitmap(p.wide);
  const int k = p.scale;
  p.wide = create_bitmap_ex(32, p.sprite->w * k, p.sprite->h * k);
  if (!p.wide) return nullptr;
  BITMAP *plain = create_bitmap_ex(32, p.sprite->w, p.sprite->h);
  if (!plain) return nullptr;
  const int mask = bitmap_mask_color(p.sprite);
  const int depth = bitmap_color_depth(p.sprite);
  select_palette(now);  // the colours of an 8-bit sprite are read through the current palette
  for (int y = 0; y < p.sprite->h; ++y)
    for (int x = 0; x < p.sprite->w; ++x) {
      const int c = getpixel(p.sprite, x, y);
      putpixel(plain, x, y,
               c == mask
                   ? MASK_COLOR_32
                   : makecol32(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)));
    }
  stretch_blit(plain, p.wide, 0, 0, plain->w, plain->h, 0, 0, p.wide->w, p.wide->h);
  unselect_palette();
  destroy_bitmap(plain);
  p.wide_of = p.sprite;
  std::memcpy(p.wide_palette, now, sizeof(PALETTE));
  return p.wide;
}

// Where the pointer is drawn on the real screen: the mouse, held inside the part of the picture
// that the frame's mouse range allows.
void pointer_position(int *x, int *y) {
  const present_rect &picture = present.picture.place;
  const present_setup &setup = present.setup;
  const present_pointer &p = present.pointer;
  const int fx = map_to_frame(mouse_x, picture.x, picture.w, setup.frame_w, p.range_x1, p.range_x2);
  const int fy = map_to_frame(mouse_y, picture.y, picture.h, setup.frame_h, p.range_y1, p.range_y2);
  const int left = map_from_frame(fx, picture.x, picture.w, setup.frame_w);
  const int right = map_from_frame(fx + 1, picture.x, picture.w, setup.frame_w) - 1;
  const int top = map_from_frame(fy, picture.y, picture.h, setup.frame_h);
  const int bottom = map_from_frame(fy + 1, picture.y, picture.h, setup.frame_h) - 1;
  *x = mouse_x < left ? left : mouse_x > right ? right : mouse_x;
  *y = mouse_y < top ? top : mouse_y > bottom ? bottom : mouse_y;
}

// The rectangle the pointer covers at (px, py) of the real screen, in the pixels of what it is
// drawn on: the picture, or the frame on a screen of the frame's size.
present_rect pointer_rect(BITMAP *sprite, int px, int py) {
  const present_pointer &pointer = present.pointer;
  if (present.screen.one_to_one)
    return {px - pointer.focus_x, py - pointer.focus_y, pointer.sprite->w, pointer.sprite->h};
  const present_rect &place = present.picture.place;
  return {px - place.x - pointer.focus_x * pointer.scale,
          py - place.y - pointer.focus_y * pointer.scale, sprite ? sprite->w : 0,
          sprite ? sprite->h : 0};
}

// r inside a w x h bitmap; false when nothing of it is.
bool clip(present_rect *r, int w, int h) {
  const int x0 = r->x < 0 ? 0 : r->x, y0 = r->y < 0 ? 0 : r->y;
  const int x1 = r->x + r->w > w ? w : r->x + r->w, y1 = r->y + r->h > h ? h : r->y + r->h;
  *r = {x0, y0, x1 - x0, y1 - y0};
  return r->w > 0 && r->h > 0;
}

}  // namespace

void lay_out(void) {
  const present_setup &setup = present.setup;
  present_picture &p = present.picture;
  present_screen &screen_now = present.screen;
  BITMAP *real = screen_now.real;
  int sw = real->w, sh = real->h;
  // A window manager's full screen may be smaller than asked (a title bar kept): the picture
  // fits the window, never cut.
  int gw = sw, gh = sh;
  screen_now.area_w = sw, screen_now.area_h = sh;
  if (screen_now.wm_full && managed_window_size(&gw, &gh) && gw > 0 && gh > 0) {
    sw = gw < sw ? gw : sw;
    sh = gh < sh ? gh : sh;
    screen_now.area_w = gw, screen_now.area_h = gh;
  }
  const int depth = bitmap_color_depth(real);
  const bool one_to_one = sw == setup.frame_w && sh == setup.frame_h && real->w == sw &&
                          real->h == sh &&
                          (depth == setup.frame_depth || depth == setup.fallback_depth);
  screen_now.one_to_one = one_to_one;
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
  // The pointer grows with the picture, by its whole scale, so that it stays as large against the
  // picture's text as on a screen of the frame's own size, and its pixels stay solid blocks.
  const int picture_scale = p.place.h / setup.frame_h;
  pointer.scale = picture_scale > 1 ? picture_scale : 1;
  if (pointer.wide) destroy_bitmap(pointer.wide);
  pointer.wide = nullptr;
  clear_to_color(real, 0);
  p.layout_changed = true;
}

void render(BITMAP *source, bool force) {
  present_picture &p = present.picture;
  present_pointer &pointer = present.pointer;
  BITMAP *real = present.screen.real;
  BITMAP *frame = p.frame;
  if (!real || !frame) return;
  // Another bitmap becomes the frame where it differs from the frame shown, which the frame
  // still holds elsewhere: only those rectangles are copied onto it.
  const bool onto_frame = source != frame;
  const bool one_to_one = present.screen.one_to_one;
  if (!one_to_one && !p.canvas) return;
  // The palette set for this frame, which the library's current palette may already have left.
  const RGB *palette = p.palette;
  const bool shown = pointer.shown && pointer.sprite;
  int px = -1, py = -1;
  if (shown) pointer_position(&px, &py);
  const bool palette_same = present.setup.frame_depth != 8 || same_palette(palette, p.last_palette);
  const bool pointer_same =
      shown == pointer.last_shown && (!shown || (px == pointer.last_x && py == pointer.last_y &&
                                                 pointer.sprite == pointer.last_sprite));
  // A palette or a new screen changes every pixel; otherwise only the frame's changed rectangles
  // and where the pointer was and is are made and sent again.
  const bool whole = force || p.layout_changed || !palette_same;
  const int w = one_to_one ? frame->w : p.place.w, h = one_to_one ? frame->h : p.place.h;
  frame_changes changes;
  changes.count = 0;
  if (!whole) {
    p.changed_spans.resize(static_cast<size_t>(frame->h));
    find_changes(source, p.last_frame, p.changed_spans.data(),
                 one_to_one ? nullptr : p.plan.columns.data(), w,
                 one_to_one ? nullptr : p.plan.rows.data(), h, &changes);
    if (changes.count == 0 && pointer_same) return;
  }
  present_rect redo[MOST_CHANGES + 2];
  int count = 0;
  if (whole) {
    redo[count++] = {0, 0, w, h};
    if (onto_frame) blit(source, frame, 0, 0, 0, 0, frame->w, frame->h);
    blit(source, p.last_frame, 0, 0, 0, 0, frame->w, frame->h);
  } else {
    for (int i = 0; i < changes.count; ++i) {
      const present_rect &f = changes.frame[i];
      if (onto_frame) blit(source, frame, f.x, f.y, f.x, f.y, f.w, f.h);
      blit(source, p.last_frame, f.x, f.y, f.x, f.y, f.w, f.h);
      redo[count++] = changes.picture[i];
    }
  }
  BITMAP *sprite = nullptr;
  present_rect at = {0, 0, 0, 0};
  if (shown) {
    sprite = one_to_one ? pointer.sprite : wide_pointer(palette);
    at = pointer_rect(sprite, px, py);
  }
  if (!whole && !pointer_same) {
    if (pointer.last_shown) redo[count++] = pointer.last_rect;
    if (shown) redo[count++] = at;
  }
  std::memcpy(p.last_palette, palette, sizeof(PALETTE));
  pointer.last_shown = shown;
  pointer.last_x = px, pointer.last_y = py;
  pointer.last_rect = at;
  pointer.last_sprite = shown ? pointer.sprite : nullptr;
  p.layout_changed = false;
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (clip(&redo[i], w, h)) redo[kept++] = redo[i];
  count = kept;

  if (one_to_one) {
    BITMAP *sent = source;
    if (shown) {
      for (int i = 0; i < count; ++i)
        blit(source, p.compose, redo[i].x, redo[i].y, redo[i].x, redo[i].y, redo[i].w, redo[i].h);
      draw_sprite(p.compose, sprite, at.x, at.y);
      sent = p.compose;
    }
    for (int i = 0; i < count; ++i)
      blit(sent, real, redo[i].x, redo[i].y, redo[i].x, redo[i].y, redo[i].w, redo[i].h);
    // An 8-bit real screen shows the picture through the driver's palette, set after the pixels
    // so that its redraw of the whole screen is the last thing sent.
    GFX_DRIVER *driver = present.screen.real_driver;
    if (whole && bitmap_color_depth(real) == 8 && driver && driver->set_palette)
      driver->set_palette(palette, 0, PAL_SIZE - 1, 0);
    return;
  }
  if (p.colours.empty() ||
      (present.setup.frame_depth == 8 && !same_palette(palette, p.colours_palette))) {
    // The library's conversion from 8 bits reads its current palette.
    select_palette(palette);
    fill_colour_table(present.setup.frame_depth, &p.colours);
    unselect_palette();
    std::memcpy(p.colours_palette, palette, sizeof(PALETTE));
  }
  for (int i = 0; i < count; ++i) scale_rect(source, p.colours.data(), &p.plan, p.canvas, redo[i]);
  // Drawn again where it already was, the pointer leaves those pixels as they were.
  if (sprite) draw_sprite(p.canvas, sprite, at.x, at.y);
  const present_rect &place = p.place;
  for (int i = 0; i < count; ++i)
    blit(p.canvas, real, redo[i].x, redo[i].y, place.x + redo[i].x, place.y + redo[i].y, redo[i].w,
         redo[i].h);
}
