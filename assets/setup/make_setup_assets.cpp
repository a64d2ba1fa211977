// Writes the source files of the setup's datafile: picture with palette, font sheets, tune, sound.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "setup_assets.h"

// Builds the palette and picture in memory, then writes the picture, font sheets, tune and chime
// into the given folder. Returns 2 for a wrong argument count and 1 for a later failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s output-folder unifont.hex\n", argv[0]);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit)) {
    std::fprintf(stderr, "%s: the library did not start\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  colour palette[256];
  make_setup_palette(palette);
  std::vector<uint8_t> picture;
  paint_landscape(picture);
  // The first failure skips the remaining writers, but files already written stay in the folder.
  // The picture and font share one palette.
  const bool ok = write_bmp8(dir + "/background.bmp", PICTURE_W, PICTURE_H, picture, palette) &&
                  write_font_sheets(argv[2], dir, "font.txt", palette) &&
                  write_test_tune(dir + "/test_tune.mid") &&
                  write_test_chime(dir + "/test_chime.wav");
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the setup's data into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
