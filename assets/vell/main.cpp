// Writes the game's resource folder: vell.dat packed with the library's dat tool, and the intro
// files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "vell_assets.h"

static const char *font_path;

static int save_picture(const char *path, const canvas &c, bool masked) {
  BITMAP *bmp = to_bitmap(c, masked);
  int failed = save_bmp(path, bmp, nullptr);
  destroy_bitmap(bmp);
  return failed;
}

static int save_and_free(const char *path, BITMAP *bmp) {
  if (!bmp) return -1;
  int failed = save_bmp(path, bmp, nullptr);
  destroy_bitmap(bmp);
  return failed;
}

static int bouncer_high(const char *p) {
  return save_picture(p, paint_bouncer(0), true);
}
static int bouncer_near(const char *p) {
  return save_picture(p, paint_bouncer(1), true);
}
static int bouncer_low(const char *p) {
  return save_picture(p, paint_bouncer(2), true);
}
static int play_field(const char *p) {
  return save_picture(p, paint_play_background(), false);
}
static int launcher_back(const char *p) {
  return save_picture(p, paint_launcher_back(), true);
}
static int launcher_front(const char *p) {
  return save_picture(p, paint_launcher_front(), true);
}
static int glyph_sheet(const char *p) {
  return save_and_free(p, render_glyph_sheet(font_path));
}
static int title_screen(const char *p) {
  return save_picture(p, paint_title_background(font_path), false);
}
static int catcher(const char *p) {
  return save_picture(p, paint_catcher(), true);
}
static int landmark(const char *p) {
  return save_picture(p, paint_landmark(), true);
}

// How each of the game's objects is made, in the order of the game's indices. dat names each
// object after its file (00_bouncer_high.bmp gives 00_BOUNCER_HIGH_BMP), and a file rewritten by
// the tool without its bookkeeping has its objects sorted by name: the leading index keeps that
// order the game's.
static constexpr struct {
  int index;
  const char *file;
  int (*make)(const char *path);
} objects[] = {
    {DAT_BOUNCER_0,    "00_bouncer_high.bmp",   bouncer_high      },
    {DAT_BOUNCER_1,    "01_bouncer_near.bmp",   bouncer_near      },
    {DAT_BOUNCER_2,    "02_bouncer_low.bmp",    bouncer_low       },
    {DAT_PLAYFIELD,    "03_play_field.bmp",     play_field        },
    {DAT_BOUNCE_SND,   "04_bounce.wav",         write_bounce_sound},
    {DAT_CORNER_BACK,  "05_launcher_back.bmp",  launcher_back     },
    {DAT_CORNER_FRONT, "06_launcher_front.bmp", launcher_front    },
    {DAT_LAUNCH_SND,   "07_launch.wav",         write_launch_sound},
    {DAT_LOSS_SND,     "08_loss.wav",           write_loss_sound  },
    {DAT_GLYPHS,       "09_glyph_sheet.bmp",    glyph_sheet       },
    {DAT_TITLE,        "10_title_screen.bmp",   title_screen      },
    {DAT_MUSIC,        "11_music.mid",          write_music       },
    {DAT_CATCHER,      "12_catcher.bmp",        catcher           },
    {DAT_SCENERY,      "13_ferris_wheel.bmp",   landmark          },
};

static constexpr bool in_index_order() {
  for (int i = 0; i < DAT_COUNT; ++i)
    if (objects[i].index != i) return false;
  return true;
}
static_assert(std::size(objects) == DAT_COUNT && in_index_order(),
              "dat adds the objects in this order, and the game finds them by position");

static constexpr bool names_sort_in_index_order() {
  for (int i = 1; i < DAT_COUNT; ++i)
    if (std::string_view(objects[i - 1].file) >= std::string_view(objects[i].file)) return false;
  return true;
}
static_assert(names_sort_in_index_order(), "a rewrite by dat sorts the objects by name");

// The dat tool's name for an object kind.
static const char *dat_type(int kind) {
  return kind == DAT_SAMPLE ? "SAMP" : kind == DAT_MIDI ? "MIDI" : "BMP";
}

static int fail(const std::string &what) {
  std::fprintf(stderr, "vell_assets: cannot make %s\n", what.c_str());
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vell_assets FONT.ttf DAT_TOOL PARTS_DIR OUT_DIR\n");
    return 2;
  }
  font_path = argv[1];
  std::string dat = argv[2], parts = std::string(argv[3]) + "/", out = std::string(argv[4]) + "/";
  if (install_allegro(SYSTEM_NONE, &errno, atexit)) return fail("the library's start-up");
  set_color_conversion(COLORCONV_NONE);

  // Everything is made in the parts folder first; the resource folder only receives whole files.
  std::string datafile = parts + "vell.dat";
  std::remove(datafile.c_str());
  for (const auto &o : objects) {
    std::string part = parts + o.file;
    if (o.make(part.c_str())) return fail(part);
    // -n0 keeps the order of adding, -s1 drops the grabber's dates so every build is identical.
    std::string cmd = "'" + dat + "' -a -n0 -s1 -c2 -bpp 24 -t " +
                      dat_type(DATA_OBJECTS[o.index].kind) + " '" + datafile + "' '" + part +
                      "' >/dev/null";
    if (std::system(cmd.c_str())) return fail(datafile + " (" + cmd + ")");
  }
  if (save_and_free((parts + "logo2.bmp").c_str(), paint_game_logo(font_path)))
    return fail("logo2.bmp");
  if (save_and_free((parts + "trellogo.bmp").c_str(), paint_compiler_logo(font_path)))
    return fail("trellogo.bmp");
  if (write_library_animation((parts + "allegro.fli").c_str(), font_path))
    return fail("allegro.fli");

  for (const char *name : {"vell.dat", "logo2.bmp", "trellogo.bmp", "allegro.fli"}) {
    std::error_code error;
    std::filesystem::copy_file(parts + name, out + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return fail(out + name + ": " + error.message());
  }
  return 0;
}
