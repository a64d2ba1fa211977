// The backdrop of every transition frame: the background picture and the banner line.
#include "frame/backdrop.h"

#include <allegro.h>
#include <stdio.h>
#include <string.h>

#include "data/setup_data.h"
#include "frame/dialog_text.h"

// Names the utility, then the version and platform of the library it runs on, as the
// library reports them ("Allegro 4.4.3, Unix" gives "Vell Setup 4.4.3, Unix").
const char *banner_text(void) {
  static const char *banner = nullptr;
  if (!banner) {
    static char ascii[128];
    static const char prefix[] = "Allegro ";
    const char *id = allegro_id;
    if (strncmp(id, prefix, sizeof prefix - 1) == 0) id += sizeof prefix - 1;
    snprintf(ascii, sizeof ascii, "Vell Setup %s", id);
    banner = to_current_encoding(ascii);
  }
  return banner;
}

void draw_backdrop(BITMAP *target) {
  BITMAP *background = static_cast<BITMAP *>(setup_data[SETUP_BACKGROUND].dat);
  stretch_blit(background, target, 0, 0, background->w, background->h, 0, 0, target->w, target->h);
  textout_centre_ex(target, font, banner_text(), SCREEN_W / 2, 0, -1, 0);
}
