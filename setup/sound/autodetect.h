// "Autodetect": the library finds the sound hardware and the parameter table is refilled from it.
#pragma once

// Shows what was found in an alert, or why nothing was; returns HANDLER_REDRAW.
int autodetect_command(void);
