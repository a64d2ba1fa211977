// The frame, the palette and the pointer made into the picture on the real screen.
#pragma once

// Makes the picture's bitmaps for the real screen now set and blackens it.
void lay_out(void);
// Shows the frame when it, the palette, the pointer or the layout changed (always with force);
// a scaled picture is made again, and copied, only in the rows that changed.
void render(bool force);
