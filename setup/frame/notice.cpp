// The notice overlay: a boxed message of up to two lines over a screen wiped to black; and the
// message that ends the setup when it cannot go on.
#include "frame/notice.h"

#include <allegro.h>
#include <stdlib.h>

#include "present/present.h"

BITMAP *notice_saved = nullptr;
BITMAP *notice_work = nullptr;

// Blackens everything below the banner with 45-degree lines, in two interleaved passes, waiting
// for the retrace every few lines so that the wipe is seen.
static void wipe_below_banner(void) {
  int n = MAX((SCREEN_W * 512) / 320, (SCREEN_H * 512) / 200);
  int step = SCREEN_W / 20;
  acquire_screen();
  for (int i = n; i >= 0; i -= 2) {
    line(screen, i, 16, 0, i + 16, 0);
    if (i % step == 0) {
      release_screen();
      vsync();
      acquire_screen();
    }
  }
  for (int j = 0; j < n; j += 2) {
    line(screen, j + 1, 16, 0, j + 17, 0);
    if (j % step == 0) {
      release_screen();
      vsync();
      acquire_screen();
    }
  }
  release_screen();
}

void show_notice(const char *line1, const char *line2) {
  if (!notice_saved) {
    wipe_below_banner();
    notice_saved = create_bitmap(SCREEN_W, SCREEN_H);
    notice_work = create_bitmap(SCREEN_W, SCREEN_H);
    if (!notice_saved || !notice_work) stop_for_memory("for the notice");
    blit(screen, notice_saved, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  }
  blit(notice_saved, notice_work, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  if (line1 || line2) {
    int len = MAX(line1 ? text_length(font, line1) : 0, line2 ? text_length(font, line2) : 0);
    rectfill(notice_work, (SCREEN_W - len) / 2 - 15, SCREEN_H / 2 - 31, (SCREEN_W + len) / 2 + 15,
             SCREEN_H / 2 + 31, 0);
    rect(notice_work, (SCREEN_W - len) / 2 - 16, SCREEN_H / 2 - 32, (SCREEN_W + len) / 2 + 16,
         SCREEN_H / 2 + 32, 255);
    if (line1) textout_centre_ex(notice_work, font, line1, SCREEN_W / 2, SCREEN_H / 2 - 20, -1, -1);
    if (line2) textout_centre_ex(notice_work, font, line2, SCREEN_W / 2, SCREEN_H / 2 + 4, -1, -1);
  }
  blit(notice_work, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  present_show();  // the callers wait for a device next, with no present of their own
}

void hide_notice(void) {
  if (!notice_saved) return;
  blit(notice_saved, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  present_show();
  destroy_bitmap(notice_saved);
  destroy_bitmap(notice_work);
  notice_saved = nullptr;
  notice_work = nullptr;
}

void show_stop_message(const char *ascii_format, const char *detail) {
  char format[128];
  present_stop();  // the library takes down its own screen, not the frame
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message(uconvert_ascii(ascii_format, format), detail);
}

void stop_for_memory(const char *ascii_purpose) {
  char purpose[128];
  show_stop_message("Not enough memory\n%s\n", uconvert_ascii(ascii_purpose, purpose));
  exit(1);
}
