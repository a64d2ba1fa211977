// Pieces of the generator of the setup's compiled-in datafile: palette, picture, font, tune, sound.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A palette entry with components 0 to 63, as the library stores them.
struct colour {
  int r, g, b;
};

constexpr int PICTURE_W = 320;
constexpr int PICTURE_H = 200;
constexpr int PICTURE_TOP = 19;      // rows above are the banner's black band
constexpr int PICTURE_BOTTOM = 176;  // rows below are the help line's black band
constexpr int BAND_COLOUR = 16;

// The picture's materials; each owns one ramp of palette entries from dark to light.
enum material { SKY, GLOW, FAR_HILLS, HILLS, MEADOW, OCHRE, EARTH, TREES, ROOF, GREYS, MATERIALS };

struct ramp {
  int first, count;
  colour dark, middle, light;
};
extern const ramp material_ramps[MATERIALS];

void make_setup_palette(colour palette[256]);

// Fills a PICTURE_W x PICTURE_H image of palette indices.
void paint_landscape(std::vector<uint8_t>& pixels);

// Writes an uncompressed 8-bit BMP with the given palette.
bool write_bmp8(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels,
                const colour palette[256]);

// Writes the two glyph sheets and the font script that the datafile tool reads.
bool write_font_sheets(const std::string& unifont_hex, const std::string& dir,
                       const std::string& script_name, const colour palette[256]);

bool write_test_tune(const std::string& path);
bool write_test_chime(const std::string& path);
