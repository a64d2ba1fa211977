// The message box of the input pages.
#pragma once

// Resets the help line, then shows the texts (current encoding, any may be null), each broken into
// lines that fit the screen, with the single button "Ok" and no shortcut keys.
void page_alert(const char *line1, const char *line2, const char *line3);
