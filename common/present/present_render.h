// The frame, the palette and the pointer made into the picture on the real screen.
#pragma once

// Makes the picture's bitmaps for the real screen now set and blackens it.
void lay_out(void);
// Shows the frame when it, the palette, the pointer or the layout changed (always with force);
// only the rectangles that changed, and where the pointer was and is, are made and sent again.
void render(bool force);
