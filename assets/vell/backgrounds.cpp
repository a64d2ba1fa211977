// The two 800x600 screens: a circus field at dusk, with the title sign on the title screen.
#include "vell_assets.h"

static const rgba OUTLINE = rgb(38, 14, 36);
static const float PI = 3.14159265f;

static void paint_sky(canvas &c) {
  static const rgba stops[] = {rgb(10, 8, 34),   rgb(22, 16, 58),   rgb(44, 26, 86),
                               rgb(88, 38, 112), rgb(178, 72, 110), rgb(246, 150, 96)};
  for (int y = 0; y < HORIZON_Y; y++)
    for (int x = 0; x < c.w; x++) {
      float t = std::pow(y / static_cast<float>(HORIZON_Y), 1.35f);
      rgba col = ramp(stops, 6, t);
      // Faint bands of cloud, lit pink from below near the horizon.
      float cloud = fbm(x / 140.0f, y / 26.0f, 7, 5);
      float k = smoothstep(0.55f, 0.8f, cloud) * smoothstep(120, 330, y) * 0.35f;
      col = mix(col, rgb(255, 160, 150), k);
      c.at(x, y) = col;
    }
  rng r(20261221);
  for (int i = 0; i < 170; i++) {
    float x = r.range(0, 800), y = std::pow(r.uniform(), 1.6f) * 330;
    float b = r.range(0.35f, 1.0f) * (1 - y / 380);
    float size = r.uniform() < 0.1f ? 1.6f : 0.8f;
    glow(c, x, y, size * 3.5f, rgb(255, 245, 220), b * 0.6f);
    fill_ellipse(c, x, y, size * 0.6f, size * 0.6f, solid{rgb(255, 250, 235, b)});
    if (size > 1) {  // a few bright ones twinkle with a cross
      fill_line(c, x - 5, y, x + 5, y, 0.7f, solid{rgb(255, 250, 235, b * 0.7f)});
      fill_line(c, x, y - 5, x, y + 5, 0.7f, solid{rgb(255, 250, 235, b * 0.7f)});
    }
  }
  // The moon, with a halo and a few soft craters.
  const float mx = 96, my = 100, mr = 28;
  glow(c, mx, my, 110, rgb(200, 180, 255), 0.22f);
  glow(c, mx, my, 50, rgb(255, 240, 210), 0.35f);
  fill_ellipse(c, mx, my, mr, mr, [=](float x, float y) {
    float n = fbm(x / 9, y / 9, 3, 3);
    float lit = 1 - 0.25f * clamp01((x - mx + y - my) / (2 * mr) + 0.5f);
    return shade(mix(rgb(255, 246, 214), rgb(222, 206, 180), smoothstep(0.5f, 0.75f, n)), lit);
  });
}

// Two search lights sweep up from behind the big top.
static void paint_beams(canvas &c) {
  static const float beams[2][3] = {
      {300, 438, -0.42f},
      {330, 438, 0.30f }
  };
  for (const auto &b : beams) {
    float ox = b[0], oy = b[1], dir = b[2];
    for (int y = 0; y < HORIZON_Y; y++)
      for (int x = 0; x < c.w; x++) {
        float dy = oy - y, dx = x - ox;
        if (dy <= 0) continue;
        float along = std::sqrt(dx * dx + dy * dy);
        float ang = std::atan2(dx, dy) - dir;
        float spread = 0.05f;
        float k = (1 - smoothstep(spread * 0.4f, spread, std::fabs(ang))) *
                  (1 - smoothstep(100, 520, along)) * 0.13f;
        if (k > 0) c.blend(x, y, rgb(210, 220, 255), k);
      }
  }
}

// Rolling hills on the horizon, far ones paler.
static void paint_hills(canvas &c) {
  static const struct {
    float base, height, scale;
    uint32_t seed;
    rgba colour;
  } layers[] = {
      {HORIZON_Y - 6.0f, 34, 170, 11, rgb(98, 46, 96)},
      {HORIZON_Y + 1.0f, 22, 90,  12, rgb(58, 28, 70)},
  };
  for (const auto &l : layers)
    for (int x = 0; x < c.w; x++) {
      float top = l.base - l.height * fbm(x / l.scale, 0.5f, l.seed, 4);
      for (int y = static_cast<int>(top); y <= HORIZON_Y + 2 && y < c.h; y++) {
        float cov = clamp01(y + 1 - top);
        c.blend(x, y, l.colour, cov);
      }
    }
  // Lights of the fair beyond the hills.
  rng r(77);
  for (int i = 0; i < 40; i++) {
    float x = r.range(0, 800), y = HORIZON_Y - r.range(2, 14);
    if (x > 200 && x < 420) continue;
    static const rgba cols[3] = {rgb(255, 210, 120), rgb(255, 130, 120), rgb(160, 220, 255)};
    glow(c, x, y, 4, cols[i % 3], 0.9f);
  }
}

// The big top: a striped tent, glowing from inside, with a pennant on its king pole.
static void paint_tent(canvas &c) {
  const float cx = 305, base = HORIZON_Y + 4, eave = 396, peak = 318, half = 98;
  glow(c, cx, 410, 150, rgb(255, 170, 90), 0.35f);
  // Walls with vertical stripes.
  fill_shape(
      c, cx - half + 8, eave, cx + half - 8, base,
      [=](float x, float y) { return y >= eave && y < base && std::fabs(x - cx) < half - 8; },
      [=](float x, float y) {
        int stripe = static_cast<int>((x - cx + 200) / 14);
        rgba col = stripe % 2 ? rgb(240, 226, 200) : rgb(200, 40, 60);
        return shade(col, 0.55f + 0.2f * (1 - std::fabs(x - cx) / half) - (y - eave) / 200);
      });
  // The entrance: warm light inside.
  fill_shape(
      c, cx - 18, 404, cx + 18, base,
      [=](float x, float y) {
        float w = 18 * std::sqrt(clamp01((y - 404) / 34));
        return std::fabs(x - cx) < w;
      },
      vgradient{rgb(255, 236, 170), rgb(255, 150, 60), 404, base});
  // The roof: a curved cone in panels, with scalloped eaves.
  fill_shape(
      c, cx - half, peak, cx + half, eave + 8,
      [=](float x, float y) {
        float t = std::fabs(x - cx) / half;
        float top = peak + (eave - peak) * std::pow(t, 0.75f);
        float scallop = eave + 6 * std::fabs(std::sin((x - cx) * PI / 14));
        return t <= 1 && y >= top && y <= scallop;
      },
      [=](float x, float y) {
        float t = (x - cx) / half;
        float panel = t * 6 / (0.2f + 0.8f * clamp01((y - peak) / (eave - peak)));
        int k = static_cast<int>(std::floor(panel));
        rgba col = k % 2 ? rgb(250, 238, 214) : rgb(214, 44, 62);
        return shade(col, 0.95f - 0.35f * std::fabs(t) - 0.15f * clamp01((y - peak) / 80));
      });
  fill_line(c, cx, peak - 26, cx, peak + 2, 2.5f, solid{OUTLINE});
  fill_polygon(c,
               {
                   {cx,      peak - 26},
                   {cx + 22, peak - 20},
                   {cx,      peak - 14}
  },
               solid{rgb(255, 200, 50)});
  // Flags along the eaves.
  for (int i = -3; i <= 3; i++) {
    float fx = cx + i * 28;
    float top = peak + (eave - peak) * std::pow(std::fabs(i * 28.0f) / half, 0.75f);
    glow(c, fx, top + 2, 6, rgb(255, 220, 140), 0.9f);
  }
}

// A carousel on the far left of the fair: striped canopy, a ring of bulbs, horses on poles.
static void paint_carousel(canvas &c) {
  const float cx = 92, base = HORIZON_Y + 2, deck = base - 8, band = 392, peak = 352, half = 64;
  glow(c, cx, 414, 90, rgb(255, 190, 110), 0.3f);
  // Deck and the dark inside under the canopy.
  fill_rect(c, cx - half + 6, band + 8, cx + half - 6, deck, solid{rgb(60, 24, 50)});
  glow(c, cx, deck - 14, 46, rgb(255, 210, 140), 0.45f);
  fill_round_rect(c, cx - half, deck, cx + half, base, 3,
                  vgradient{rgb(230, 180, 90), rgb(120, 70, 40), deck, base});
  // Poles with horses at two heights, as if rising and falling.
  for (int i = 0; i < 5; i++) {
    float px = cx - 44 + i * 22.0f, hy = i % 2 ? 414 : 420;
    fill_line(c, px, band + 8, px, deck, 1.6f, solid{rgb(255, 226, 150)});
    fill_ellipse(c, px, hy, 7, 3.8f, solid{rgb(250, 240, 225)});
    float dir = i % 2 ? 1.0f : -1.0f;  // horses face the way they go round
    fill_line(c, px + dir * 5, hy - 1, px + dir * 8, hy - 7, 3, solid{rgb(250, 240, 225)});
    fill_ellipse(c, px + dir * 10, hy - 7.5f, 3.6f, 2.2f, solid{rgb(250, 240, 225)});
    fill_line(c, px - dir * 7, hy - 1, px - dir * 10, hy + 4, 1.4f, solid{rgb(214, 44, 62)});
    fill_line(c, px - 5, hy + 3, px - 6, hy + 8, 1.4f, solid{rgb(240, 228, 210)});
    fill_line(c, px + 5, hy + 3, px + 6, hy + 8, 1.4f, solid{rgb(240, 228, 210)});
  }
  // The canopy: a low cone of stripes over a band of bulbs.
  fill_shape(
      c, cx - half - 4, peak, cx + half + 4, band + 1,
      [=](float x, float y) {
        float t = std::fabs(x - cx) / (half + 4);
        return t <= 1 && y >= peak + (band - peak) * t && y <= band;
      },
      [=](float x, float y) {
        float t = (x - cx) / (half + 4);
        float spread = 0.15f + 0.85f * clamp01((y - peak) / (band - peak));
        int k = static_cast<int>(std::floor(t * 5 / spread + 10));
        rgba col = k % 2 ? rgb(250, 238, 214) : rgb(40, 120, 180);
        return shade(col, 0.95f - 0.35f * std::fabs(t));
      });
  fill_rect(c, cx - half - 4, band, cx + half + 4, band + 8,
            vgradient{rgb(214, 44, 62), rgb(130, 20, 40), band, band + 8});
  for (int i = 0; i < 9; i++) {
    float bx = cx - half + 4 + i * 15.0f;
    glow(c, bx, band + 4, 5, rgb(255, 220, 130), 0.9f);
    fill_ellipse(c, bx, band + 4, 1.5f, 1.5f, solid{rgb(255, 250, 220)});
  }
  fill_line(c, cx, peak - 12, cx, peak + 2, 2, solid{OUTLINE});
  fill_ellipse(c, cx, peak - 13, 3.5f, 3.5f, solid{rgb(255, 200, 60)});
}

// Ground between the horizon and the stage, with lamps and strings of bunting.
static void paint_field(canvas &c) {
  for (int y = HORIZON_Y; y < STAGE_Y; y++)
    for (int x = 0; x < c.w; x++) {
      float t = (y - HORIZON_Y) / static_cast<float>(STAGE_Y - HORIZON_Y);
      rgba col = mix(rgb(66, 34, 68), rgb(104, 56, 60), t);
      float grain = fbm(x / (6 + 20 * (1 - t)), y / 3.0f, 5, 3);
      col = shade(col, 0.85f + 0.3f * grain);
      c.blend(x, y, col, 1);
    }
  // A sandy path leads from the tent's entrance to the stage.
  fill_shape(
      c, 150, HORIZON_Y, 480, STAGE_Y,
      [](float x, float y) {
        float t = (y - HORIZON_Y) / (STAGE_Y - HORIZON_Y);
        float half = 14 + 150 * t * t;
        return std::fabs(x - (305 + 10 * t)) < half;
      },
      [](float x, float y) {
        float t = (y - HORIZON_Y) / (STAGE_Y - HORIZON_Y);
        return shade(rgb(196, 132, 88, 0.8f), 0.6f + 0.35f * t + 0.1f * fbm(x / 4, y / 2, 9, 2));
      });
  // Lamp posts with warm pools of light.
  static const float lamps[] = {96, 520};
  for (float lx : lamps) {
    glow(c, lx, 530, 90, rgb(255, 190, 110), 0.35f);
    fill_line(c, lx, 460, lx, 546, 4, solid{OUTLINE});
    fill_line(c, lx - 1, 462, lx - 1, 544, 1.3f, solid{rgb(120, 90, 110)});
    glow(c, lx, 456, 26, rgb(255, 210, 130), 0.8f);
    fill_ellipse(c, lx, 456, 6, 7, solid{OUTLINE});
    fill_ellipse(c, lx, 456, 4.5f, 5.5f, solid{rgb(255, 244, 200)});
  }
  // Bunting from the left edge to the tent's pole and on to the wheel.
  static const float strings[2][4] = {
      {0,   262, 305, 292},
      {305, 292, 540, 238}
  };
  static const rgba flags[4] = {rgb(226, 40, 58), rgb(255, 196, 40), rgb(36, 120, 200),
                                rgb(250, 240, 220)};
  int n = 0;
  for (const auto &s : strings) {
    float ax = s[0], ay = s[1], bx = s[2], by = s[3];
    const int steps = 12;
    for (int i = 0; i < steps; i++) {
      float t0 = i / static_cast<float>(steps), t1 = (i + 1) / static_cast<float>(steps);
      float sag0 = 26 * 4 * t0 * (1 - t0), sag1 = 26 * 4 * t1 * (1 - t1);
      float x0 = ax + (bx - ax) * t0, y0 = ay + (by - ay) * t0 + sag0;
      float x1 = ax + (bx - ax) * t1, y1 = ay + (by - ay) * t1 + sag1;
      fill_line(c, x0, y0, x1, y1, 1.2f, solid{rgb(30, 16, 40)});
      float mxp = (x0 + x1) / 2, myp = (y0 + y1) / 2;
      rgba fc = shade(flags[n++ % 4], 0.8f);
      fill_polygon(c,
                   {
                       {x0 + 2, y0      },
                       {x1 - 2, y1      },
                       {mxp,    myp + 14}
      },
                   solid{fc});
    }
  }
}

// The stage: wooden boards with a lane mat for each catcher place and a gold plate at the right.
static void paint_stage(canvas &c) {
  for (int y = STAGE_Y; y < SCREEN_HEIGHT; y++)
    for (int x = 0; x < c.w; x++) {
      int board = (y - STAGE_Y) / 9;
      float grain = fbm(x / 40.0f + board * 13, (y - STAGE_Y) / 2.5f, 21, 4);
      rgba wood = mix(rgb(120, 66, 40), rgb(170, 100, 56), grain);
      if ((y - STAGE_Y) % 9 == 0) wood = rgb(60, 30, 24);
      // Board joints, staggered board by board.
      int joint = (x + board * 97) % 150;
      if (joint == 0) wood = rgb(70, 36, 26);
      wood = shade(wood, 0.7f + 0.4f * (y - STAGE_Y) / 52.0f);
      c.at(x, y) = with_alpha(wood, 1);
    }
  // The stage's lit front lip.
  fill_rect(c, 0, STAGE_Y - 3, 800, STAGE_Y + 1,
            vgradient{rgb(255, 214, 120), rgb(120, 60, 30), STAGE_Y - 3, STAGE_Y + 1});
  // A spotlight pool and a round mat under every lane's catcher place.
  const float catcher_half_w = DATA_OBJECTS[DAT_CATCHER].w / 2.0f;
  for (int lane = 0; lane < LANE_COUNT; lane++) {
    float cx = LANES[lane].catcher_left + catcher_half_w;
    glow(c, cx, 590, 110, rgb(255, 236, 190), 0.28f);
    fill_ellipse(c, cx, 591, 64, 9, solid{rgb(30, 12, 26, 0.85f)});
    static const rgba mats[3] = {rgb(200, 40, 60), rgb(40, 100, 190), rgb(40, 150, 110)};
    fill_ellipse(c, cx, 590, 61, 7.5f,
                 vgradient{shade(mats[lane], 1.2f), shade(mats[lane], 0.7f), 583, 598});
    fill_ellipse(c, cx, 589, 50, 4, solid{rgb(255, 255, 255, 0.12f)});
  }
  // Brass stanchions with a red rope between the lanes.
  for (int lane = 1; lane < LANE_COUNT; lane++) {
    const float px = (LANES[lane - 1].high + LANES[lane].low) / 2.0f;
    fill_line(c, px, 562, px, 598, 5, solid{OUTLINE});
    fill_line(c, px - 0.7f, 563, px - 0.7f, 597, 2.4f,
              vgradient{rgb(255, 230, 140), rgb(150, 90, 30), 563, 597});
    fill_ellipse(c, px, 561, 4.5f, 4.5f, solid{OUTLINE});
    fill_ellipse(c, px, 561, 3.2f, 3.2f, solid{rgb(255, 226, 130)});
    fill_ellipse(c, px, 598, 8, 2.5f, solid{OUTLINE});
  }
  // The fixed catcher's place at the right: a gold star plate.
  float gx = FIXED_CATCHER_X + catcher_half_w;
  glow(c, gx, 590, 100, rgb(255, 210, 120), 0.35f);
  fill_ellipse(c, gx, 591, 62, 9, solid{rgb(30, 12, 26, 0.85f)});
  fill_ellipse(c, gx, 590, 59, 7.5f, vgradient{rgb(255, 214, 90), rgb(170, 110, 30), 583, 598});
}

static canvas paint_scene() {
  canvas c(SCREEN_WIDTH, SCREEN_HEIGHT, rgb(0, 0, 0));
  paint_sky(c);
  paint_beams(c);
  paint_hills(c);
  paint_tent(c);
  paint_carousel(c);
  paint_field(c);
  paint_stage(c);
  draw_canvas(c, paint_landmark(), SCENERY_X, SCENERY_Y);
  // The launcher's far rim belongs to the scene too, so screens that draw only its front piece
  // still show a whole drum.
  draw_canvas(c, paint_launcher_back(), CORNER_X, CORNER_Y);
  return c;
}

canvas paint_play_background() {
  return paint_scene();
}

canvas paint_title_background(const char *font_path) {
  canvas c = paint_scene();
  // Two balls in flight on the game's own arcs (2.6 pixels a step across, 7.1 up, gravity 0.1),
  // with dotted traces of where they came from: one just launched, one bounced in lane 2.
  static const float arcs[2][3] = {
      {30,  510, 34},
      {404, 510, 42}
  };
  for (const auto &a : arcs) {
    auto at = [&](float t, float *x, float *y) {
      *x = a[0] + 2.6f * t;
      *y = a[1] - 7.1f * t + 0.05f * t * t;
    };
    float x, y;
    for (int i = 0; i < 10; i++) {
      at(a[2] - 3.5f * i - 11, &x, &y);
      float r = 3.4f - i * 0.22f;
      fill_ellipse(c, x, y, r, r, solid{rgb(255, 244, 220, 0.85f - i * 0.07f)});
    }
    at(a[2], &x, &y);
    canvas ball = paint_bouncer(0, a[2] * 2 * 2 * PI / 256);
    draw_canvas(c, ball, static_cast<int>(std::lround(x - 49.5f)),
                static_cast<int>(std::lround(y - 54)));
  }
  draw_canvas(c, paint_launcher_front(), CORNER_X, CORNER_Y);
  draw_canvas(c, paint_catcher(), FIXED_CATCHER_X, CATCHER_Y);
  paint_marquee(c, 190, 36, 610, 206, "VELL", 120, font_path);
  // A dark plaque behind the two prompts (tops at y 500 and 540, 30 high).
  fill_round_rect(c, 178, 488, 622, 582, 14, solid{rgb(255, 200, 90, 0.9f)});
  fill_round_rect(c, 181, 491, 619, 579, 11.5f,
                  vgradient{rgb(40, 16, 50, 0.92f), rgb(20, 8, 28, 0.92f), 491, 579});
  return c;
}
