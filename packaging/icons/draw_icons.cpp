// Draws the desktop icons of the game and of its setup as PNG files in the hicolor theme layout.
//
// Usage: draw_icons OUTPUT_DIR
// Writes OUTPUT_DIR/hicolor/<size>x<size>/apps/{vell,vell-setup}.png. Each icon is a table of
// layers on a 128-unit canvas, rendered with 8x8 samples per pixel, so the output is the same on
// every build.
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "shapes.h"

namespace {

// Colours are 0xRRGGBBAA; the paint runs linearly from `from` at (x0, y0) to `to` at (x1, y1).
struct Paint {
  uint32_t from, to;
  float x0, y0, x1, y1;
};

// A layer covers its shape minus its cut.
struct Layer {
  shape area;
  shape cut;
  Paint paint;
};

const shape NO_CUT = {SHAPE_NONE, 0, 0, 0, 0, 0};
const int CANVAS = 128;
const int SAMPLES = 8;
const int ICON_SIZES[] = {32, 48, 64, 128, 256};

float channel(uint32_t colour, int shift) {
  return ((colour >> shift) & 0xff) / 255.0f;
}

// Premultiplied colour of a paint at (x, y).
void paint_at(const Paint &p, float x, float y, float out[4]) {
  float vx = p.x1 - p.x0, vy = p.y1 - p.y0;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0 ? ((x - p.x0) * vx + (y - p.y0) * vy) / len2 : 0.0f;
  t = std::fmin(std::fmax(t, 0.0f), 1.0f);
  float alpha = channel(p.from, 0) + t * (channel(p.to, 0) - channel(p.from, 0));
  for (int i = 0; i < 3; i++) {
    int shift = 24 - 8 * i;
    out[i] = alpha * (channel(p.from, shift) + t * (channel(p.to, shift) - channel(p.from, shift)));
  }
  out[3] = alpha;
}

// Renders the layers, back to front, into 8-bit RGBA rows (not premultiplied).
std::vector<uint8_t> render(const std::vector<Layer> &layers, int size) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  float unit = static_cast<float>(CANVAS) / size;
  for (int py = 0; py < size; py++) {
    for (int px = 0; px < size; px++) {
      float sum[4] = {0, 0, 0, 0};
      for_each_sample(px, py, SAMPLES, unit, [&](float x, float y) {
        float dst[4] = {0, 0, 0, 0};
        for (const Layer &layer : layers) {
          if (!shape_contains(layer.area, x, y) || shape_contains(layer.cut, x, y)) continue;
          float src[4];
          paint_at(layer.paint, x, y, src);
          for (int i = 0; i < 4; i++) dst[i] = src[i] + dst[i] * (1.0f - src[3]);
        }
        for (int i = 0; i < 4; i++) sum[i] += dst[i];
      });
      uint8_t *out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      float alpha = sum[3] / (SAMPLES * SAMPLES);
      for (int i = 0; i < 3; i++) {
        float value = alpha > 0 ? sum[i] / (SAMPLES * SAMPLES) / alpha : 0.0f;
        out[i] = static_cast<uint8_t>(std::lround(std::fmin(value, 1.0f) * 255));
      }
      out[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  }
  return pixels;
}

// The image data: every row after its filter byte (0, none), deflated at level 9 in one stream.
// zlib's own call and not libpng's row writer: libpng shrinks the deflate window of small images,
// which changes the stream's first two bytes in the 32 and 48 pixel icons, and splits the data
// of the larger ones over several chunks; the icons keep the bytes they have always had.
bool deflate_rows(const std::vector<uint8_t> &pixels, int size, std::vector<uint8_t> &packed) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < size; y++) {
    raw.push_back(0);
    const uint8_t *row = &pixels[static_cast<size_t>(y) * size * 4];
    raw.insert(raw.end(), row, row + size * 4);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packed_size);
  return true;
}

// The signature, the header and the chunks around the deflated rows, written by libpng, which
// reports its errors by a jump back into this function.
bool write_chunks(png_structp png, png_infop info, FILE *f, int size,
                  const std::vector<uint8_t> &packed) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), packed.data(), packed.size());
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  return true;
}

// Writes an 8-bit RGBA PNG with no ancillary chunks (no time stamp), so equal pixels give equal
// bytes.
bool write_png(const std::string &path, const std::vector<uint8_t> &pixels, int size) {
  std::vector<uint8_t> packed;
  if (!deflate_rows(pixels, size, packed)) return false;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info && write_chunks(png, info, f, size, packed);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

Paint solid(uint32_t colour) {
  return {colour, colour, 0, 0, 0, 0};
}

// Dots along the quadratic curve p0, p1, p2 for t in [t0, t1], growing and brightening towards the
// end.
void add_trail(std::vector<Layer> &layers, const float p[6], float t0, float t1, int dots) {
  for (int i = 0; i < dots; i++) {
    float t = t0 + (t1 - t0) * i / (dots - 1);
    float u = 1 - t;
    float x = u * u * p[0] + 2 * u * t * p[2] + t * t * p[4];
    float y = u * u * p[1] + 2 * u * t * p[3] + t * t * p[5];
    float r = 1.2f + 1.0f * i / (dots - 1);
    uint32_t alpha = 0x38 + (0xb0 - 0x38) * i / (dots - 1);
    layers.push_back({
        {SHAPE_CIRCLE, x, y, 0, 0, r},
        NO_CUT, solid(0xffffff00 | alpha)
    });
  }
}

// The game: a ball that has just bounced off the catcher, over the dotted arcs it flew. Layers,
// back to front: the sky and the ground, the arcs, the catcher (a sprung bar on two legs), the ball
// lit from the top left.
std::vector<Layer> game_icon() {
  const shape tile = {SHAPE_ROUND_RECT, 6, 6, 122, 122, 24};
  const shape above_ground = {SHAPE_ROUND_RECT, 0, 0, 128, 106, 0};
  const Paint sky = {0x1b2a6bff, 0x12a4b8ff, 0, 6, 0, 122};
  const Paint ground = {0x0d3b4fff, 0x0a2a3aff, 0, 106, 0, 122};
  const Paint bar = {0xfff1c4ff, 0xf2b84bff, 0, 89, 0, 100};
  const Paint ball = {0xffe066ff, 0xe8431aff, 84, 24, 108, 50};
  const float fall[6] = {10, 112, 34, -6, 58, 86};
  const float rise[6] = {60, 86, 76, 36, 92, 44};

  std::vector<Layer> layers = {
      {tile, NO_CUT,       sky   },
      {tile, above_ground, ground},
  };
  add_trail(layers, fall, 0.04f, 0.96f, 15);
  add_trail(layers, rise, 0.10f, 0.66f, 5);
  const Layer front[] = {
      {{SHAPE_CAPSULE, 44, 96, 36, 112, 3.5f}, NO_CUT, solid(0x2a2f45ff)},
      {{SHAPE_CAPSULE, 76, 96, 84, 112, 3.5f}, NO_CUT, solid(0x2a2f45ff)},
      {{SHAPE_CAPSULE, 34, 94, 86, 94, 5.5f},  NO_CUT, bar              },
      {{SHAPE_CIRCLE, 96, 36, 0, 0, 17},       NO_CUT, ball             },
      {{SHAPE_CIRCLE, 90, 29, 0, 0, 5.5f},     NO_CUT, solid(0xffffffa0)},
  };
  layers.insert(layers.end(), std::begin(front), std::end(front));
  return layers;
}

// The setup: three mixer sliders, each knob at its own setting. Per slider, back to front: the
// track, its filled part, the knob's shadow, the knob and its grip.
std::vector<Layer> setup_icon() {
  struct Slider {
    float y, knob;
    uint32_t fill;
  };
  const Slider sliders[] = {
      {36, 78, 0x4fd1c5ff},
      {64, 44, 0xf6ad55ff},
      {92, 92, 0x9f7aeaff},
  };
  const Paint slate = {0x566178ff, 0x2b3142ff, 0, 6, 0, 122};

  std::vector<Layer> layers = {
      {{SHAPE_ROUND_RECT, 6, 6, 122, 122, 24}, NO_CUT, slate},
  };
  for (const Slider &s : sliders) {
    const Paint knob = {0xffffffff, 0xb8c2d4ff, 0, s.y - 11, 0, s.y + 11};
    const Layer slider[] = {
        {{SHAPE_CAPSULE, 24, s.y, 104, s.y, 4.5f},                NO_CUT, solid(0x161a24ff)},
        {{SHAPE_CAPSULE, 24, s.y, s.knob, s.y, 4.5f},             NO_CUT, solid(s.fill)    },
        {{SHAPE_CIRCLE, s.knob, s.y + 1.5f, 0, 0, 12},            NO_CUT, solid(0x00000055)},
        {{SHAPE_CIRCLE, s.knob, s.y, 0, 0, 11},                   NO_CUT, knob             },
        {{SHAPE_CAPSULE, s.knob, s.y - 5, s.knob, s.y + 5, 1.6f}, NO_CUT, solid(0x5a6478ff)},
    };
    layers.insert(layers.end(), std::begin(slider), std::end(slider));
  }
  return layers;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_icons OUTPUT_DIR\n");
    return 2;
  }
  struct Icon {
    const char *name;
    std::vector<Layer> layers;
  };
  const Icon icons[] = {
      {"vell",       game_icon() },
      {"vell-setup", setup_icon()}
  };
  for (int size : ICON_SIZES) {
    std::string dir = std::string(argv[1]) + "/hicolor/" + std::to_string(size) + "x" +
                      std::to_string(size) + "/apps/";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const Icon &icon : icons) {
      std::string path = dir + icon.name + ".png";
      if (!write_png(path, render(icon.layers, size), size)) {
        std::fprintf(stderr, "draw_icons: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
