// The message box of the input pages.
#pragma once

// Resets the help line, then shows the lines (current encoding, any may be null) with the single
// button "Ok" and no shortcut keys.
void page_alert(const char *line1, const char *line2, const char *line3);
