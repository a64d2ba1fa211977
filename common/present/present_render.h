// The frame, the palette and the pointer made into the picture on the real screen.
#pragma once

#include <allegro.h>

// Makes the picture's bitmaps for the real screen now set and blackens it.
void lay_out(void);
// Shows source, the frame or a bitmap of its size that becomes the frame, when it, the palette,
// the pointer or the layout changed (always with force). Only the rectangles that changed since
// the frame shown are copied onto the frame; they and where the pointer was and is are made and
// sent again.
void render(BITMAP *source, bool force);
