/* Placeholder: an empty datafile until the generator exists. */
#include <allegro.h>
DATAFILE setup_data[] = {{NULL, DAT_END, 0, NULL}};
