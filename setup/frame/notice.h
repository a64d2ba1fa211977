// The boxed two-line notice over a blacked-out screen.
#pragma once
#include <allegro.h>

extern BITMAP *notice_saved;
extern BITMAP *notice_work;
void show_notice(const char *line1, const char *line2);
void hide_notice(void);
