// "Save and Exit": makes allegro.cfg current again and writes every edited setting into it.
#pragma once

int save_and_exit(void);
