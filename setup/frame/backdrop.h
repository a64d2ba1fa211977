// The setup's backdrop: the background picture with the banner line on top.
#pragma once
#include <allegro.h>

const char *banner_text(void);
// The background stretched over the target, the banner on top.
void draw_backdrop(BITMAP *target);
