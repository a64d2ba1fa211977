// The objects drawn over the scene: the circus ball, the trampoline, the launch drum, the wheel.
#include "vell_assets.h"

static const rgba OUTLINE = rgb(38, 14, 36);

// Lambert shading from the upper left with a soft highlight, on a unit sphere point (u, v).
static rgba sphere_light(rgba base, float u, float v) {
  float n = 1 - u * u - v * v;
  float z = n > 0 ? std::sqrt(n) : 0;
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
  float diffuse = std::fmax(0.0f, u * lx + v * ly + z * lz);
  rgba c = shade(base, 0.38f + 0.78f * diffuse);
  float hx = lx, hy = ly, hz = lz + 1;
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  float gloss = std::pow(std::fmax(0.0f, (u * hx + v * hy + z * hz) / hl), 40.0f);
  c = mix(c, rgb(255, 255, 255), gloss * 0.85f);
  // A warm bounce light from the stage below.
  c = mix(c, rgb(255, 170, 90), std::fmax(0.0f, v) * std::fmax(0.0f, 1 - z) * 0.25f);
  return with_alpha(c, 1);
}

// Distance from a five-pointed star's centre to its edge in the direction (dx, dy), one point up.
static float star_edge(float dx, float dy, float inner, float outer) {
  float a = std::atan2(dy, dx) + 3.14159265f / 2;
  float spoke = std::fabs(std::fmod(a * 5 / (2 * 3.14159265f) + 100.5f, 1.0f) - 0.5f) * 2;
  return inner + (outer - inner) * (1 - spoke);
}

canvas paint_bouncer(int frame, float spin) {
  // Frame 0 round, 1 stretched by the fall, 2 squashed as it meets the catcher.
  static const float shapes[3][4] = {
      {49.5f, 54, 44,    44},
      {49.5f, 54, 39,    50},
      {49.5f, 66, 48.5f, 38},
  };
  const float cx = shapes[frame][0], cy = shapes[frame][1], rx = shapes[frame][2],
              ry = shapes[frame][3];
  static const rgba wedges[4] = {rgb(226, 40, 58), rgb(255, 238, 200), rgb(36, 92, 196),
                                 rgb(255, 196, 40)};
  canvas c(DATA_OBJECTS[DAT_BOUNCER_0].w, DATA_OBJECTS[DAT_BOUNCER_0].h);
  fill_shape(
      c, cx - rx, cy - ry, cx + rx, cy + ry,
      [=](float x, float y) {
        float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0f;
      },
      [=](float x, float y) {
        float u = (x - cx) / rx, v = (y - cy) / ry;
        float r = std::sqrt(u * u + v * v);
        float edge = (1 - r) * std::fmin(rx, ry);
        if (edge < 2.2f) return OUTLINE;
        float a = std::fmod(std::atan2(v, u) + 3.14159265f * 5 - spin, 2 * 3.14159265f);
        int k = static_cast<int>(a / (2 * 3.14159265f) * 8) % 8;
        rgba base = wedges[k % 4];
        // Thin seams between the panels and a gold cap at the pole.
        float seam = std::fabs(std::fmod(a / (2 * 3.14159265f) * 8 + 0.5f, 1.0f) - 0.5f) * r;
        if (seam < 0.018f && r > 0.2f) base = shade(base, 0.6f);
        if (r < 0.2f) base = rgb(255, 206, 70);
        if (r >= 0.2f && r < 0.24f) base = rgb(150, 80, 20);
        return sphere_light(base, u * 0.98f, v * 0.98f);
      });
  return c;
}

canvas paint_catcher() {
  canvas c(DATA_OBJECTS[DAT_CATCHER].w, DATA_OBJECTS[DAT_CATCHER].h);
  // Legs first, angled out, with rubber feet.
  rgba steel = rgb(196, 196, 214);
  fill_line(c, 16, 12, 9, 31, 5.5f, solid{OUTLINE});
  fill_line(c, 83, 12, 90, 31, 5.5f, solid{OUTLINE});
  fill_line(c, 16, 12, 9, 31, 3, vgradient{steel, rgb(110, 110, 140), 12, 31});
  fill_line(c, 83, 12, 90, 31, 3, vgradient{steel, rgb(110, 110, 140), 12, 31});
  fill_round_rect(c, 2, 29, 17, 34, 2, solid{OUTLINE});
  fill_round_rect(c, 82, 29, 97, 34, 2, solid{OUTLINE});
  fill_round_rect(c, 3, 30, 16, 33, 1.5f, solid{rgb(60, 50, 70)});
  fill_round_rect(c, 83, 30, 96, 33, 1.5f, solid{rgb(60, 50, 70)});
  // A scalloped skirt under the frame.
  fill_shape(
      c, 14, 10, 85, 24,
      [](float x, float y) {
        float sc = 20 + 2.5f * std::fabs(std::sin((x - 14) * 3.14159265f / 7.1f));
        return y < sc;
      },
      [](float x, float y) {
        float sc = 20 + 2.5f * std::fabs(std::sin((x - 14) * 3.14159265f / 7.1f));
        if (y > sc - 1.5f) return rgb(255, 200, 60);
        return shade(rgb(150, 22, 48), 0.8f + 0.2f * std::cos((x - 49.5f) / 30));
      });
  fill_shape(
      c, 43, 11, 56, 24,
      [](float x, float y) {
        float dx = x - 49.5f, dy = y - 17.5f;
        return std::sqrt(dx * dx + dy * dy) < star_edge(dx, dy, 2.6f, 6);
      },
      solid{rgb(255, 206, 70)});
  // The padded frame: red and cream segments, lit from above.
  fill_round_rect(c, 0, 3, 99, 14, 5, solid{OUTLINE});
  fill_round_rect(c, 1, 4, 98, 13, 4.5f, [](float x, float y) {
    int seg = static_cast<int>((x + 4) / 11.5f);
    rgba base = seg % 2 ? rgb(255, 240, 212) : rgb(222, 38, 58);
    float k = 1.15f - (y - 4) / 9 * 0.5f;
    return shade(base, k);
  });
  // The mat, taut and dark, with a highlight on its top edge.
  fill_round_rect(c, 5, 0, 94, 5, 2, solid{OUTLINE});
  fill_rect(c, 6, 1, 93, 4, vgradient{rgb(96, 120, 200), rgb(30, 40, 90), 1, 4});
  return c;
}

// The launch drum: a blue cylinder with gold bands, its mouth an ellipse around (50, 9).
static const float MOUTH_X = 50, MOUTH_Y = 9, RIM_RX = 49, RIM_RY = 8.5f, HOLE_RX = 42, HOLE_RY = 6,
                   BODY_RX = 44;

static bool in_ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  float u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1;
}

static rgba rim_colour(float x, float y) {
  float u = (x - MOUTH_X) / RIM_RX;
  rgba gold = shade(rgb(255, 196, 60), 0.75f + 0.45f * (1 - std::fabs(u + 0.3f)));
  float edge = std::fabs(y - MOUTH_Y);
  return mix(gold, rgb(255, 248, 210), clamp01(1 - edge / 3) * 0.5f * (u < 0));
}

canvas paint_launcher_back() {
  canvas c(DATA_OBJECTS[DAT_CORNER_BACK].w, DATA_OBJECTS[DAT_CORNER_BACK].h);
  // The inside of the drum, dark and deep, with the rim's far half around it.
  fill_shape(
      c, 0, 0, c.w, MOUTH_Y + 1,
      [](float x, float y) {
        return y <= MOUTH_Y && in_ellipse(x, y, MOUTH_X, MOUTH_Y, RIM_RX, RIM_RY);
      },
      [](float x, float y) {
        if (!in_ellipse(x, y, MOUTH_X, MOUTH_Y, RIM_RX - 1.2f, RIM_RY - 1.2f)) return OUTLINE;
        return rim_colour(x, y);
      });
  fill_ellipse(c, MOUTH_X, MOUTH_Y, HOLE_RX + 1, HOLE_RY + 1, solid{OUTLINE});
  fill_ellipse(c, MOUTH_X, MOUTH_Y, HOLE_RX, HOLE_RY, [](float, float y) {
    float depth = clamp01((y - (MOUTH_Y - HOLE_RY)) / (2 * HOLE_RY));
    return mix(rgb(70, 40, 80), rgb(14, 6, 20), depth);
  });
  return c;
}

canvas paint_launcher_front() {
  canvas c(DATA_OBJECTS[DAT_CORNER_FRONT].w, DATA_OBJECTS[DAT_CORNER_FRONT].h);
  auto body_inside = [](float x, float y) {
    if (in_ellipse(x, y, MOUTH_X, MOUTH_Y, HOLE_RX, HOLE_RY) || y < MOUTH_Y) return false;
    if (in_ellipse(x, y, MOUTH_X, MOUTH_Y, RIM_RX, RIM_RY)) return true;  // the near rim
    if (std::fabs(x - MOUTH_X) <= BODY_RX && y < 90) return true;         // the drum
    return y >= 86 && std::fabs(x - MOUTH_X) <= 49.5f;                    // the pedestal
  };
  fill_shape(c, 0, 0, c.w, c.h, body_inside, [](float x, float y) {
    float ax = std::fabs(x - MOUTH_X);
    if (in_ellipse(x, y, MOUTH_X, MOUTH_Y, RIM_RX, RIM_RY)) {
      bool inner = in_ellipse(x, y, MOUTH_X, MOUTH_Y, RIM_RX - 1.2f, RIM_RY - 1.2f) &&
                   !in_ellipse(x, y, MOUTH_X, MOUTH_Y, HOLE_RX + 1, HOLE_RY + 1);
      return inner ? rim_colour(x, y) : OUTLINE;
    }
    if (y >= 86) {  // pedestal: a gold step with a dark edge
      if (ax > 48.5f || y < 87 || y > 100.5f) return OUTLINE;
      rgba gold = rgb(214, 150, 40);
      return shade(gold, 1.1f - (y - 87) / 14 * 0.5f - ax / 49.5f * 0.3f);
    }
    if (ax > BODY_RX - 1.2f) return OUTLINE;
    // Cylinder shading: lit from the left, dark towards the right edge.
    float u = (x - MOUTH_X) / BODY_RX;
    float light = 0.45f + 0.75f * std::fmax(0.0f, std::cos((u + 0.35f) * 1.35f));
    rgba base = rgb(40, 78, 170);
    float band_a = std::fabs(y - 30), band_b = std::fabs(y - 76);
    if (band_a < 4 || band_b < 4) base = rgb(250, 190, 56);
    if ((band_a >= 4 && band_a < 5) || (band_b >= 4 && band_b < 5)) base = OUTLINE;
    // A five-pointed star between the bands.
    float sx = x - MOUTH_X, sy = y - 53;
    float r = std::sqrt(sx * sx + sy * sy), star_r = star_edge(sx, sy, 7, 16);
    if (r < star_r)
      base = rgb(255, 236, 150);
    else if (r < star_r + 1.3f)
      base = OUTLINE;
    return with_alpha(shade(base, light), 1);
  });
  return c;
}

// The Ferris wheel standing on the horizon behind the field, with its hub at (147, 142).
canvas paint_landmark() {
  canvas c(DATA_OBJECTS[DAT_SCENERY].w, DATA_OBJECTS[DAT_SCENERY].h);
  const float hx = 147, hy = 142, rim = 118, inner = 104;
  rgba frame_lit = rgb(236, 226, 250), frame_dark = rgb(120, 92, 150);
  // Back legs, darker for depth, then the front A-frame.
  fill_line(c, hx, hy, 86, 300, 7, solid{rgb(70, 48, 96)});
  fill_line(c, hx, hy, 208, 300, 7, solid{rgb(70, 48, 96)});
  // Spokes and the double rim with its zig-zag bracing.
  for (int i = 0; i < 16; i++) {
    float a = i * 2 * 3.14159265f / 16;
    fill_line(c, hx, hy, hx + rim * std::cos(a), hy + rim * std::sin(a), 2.2f, solid{frame_dark});
  }
  auto ring = [&](float r, float width, rgba col) {
    fill_shape(
        c, hx - r - width, hy - r - width, hx + r + width, hy + r + width,
        [=](float x, float y) { return std::fabs(std::hypot(x - hx, y - hy) - r) <= width / 2; },
        solid{col});
  };
  for (int i = 0; i < 48; i++) {
    float a0 = i * 2 * 3.14159265f / 48, a1 = (i + 1) * 2 * 3.14159265f / 48;
    float ra = i % 2 ? rim : inner, rb = i % 2 ? inner : rim;
    fill_line(c, hx + ra * std::cos(a0), hy + ra * std::sin(a0), hx + rb * std::cos(a1),
              hy + rb * std::sin(a1), 1.6f, solid{frame_dark});
  }
  ring(rim, 4.5f, OUTLINE);
  ring(rim, 2.5f, frame_lit);
  ring(inner, 3.5f, OUTLINE);
  ring(inner, 1.8f, frame_lit);
  // Front legs and the boarding platform.
  fill_line(c, hx, hy, 70, 300, 8, solid{OUTLINE});
  fill_line(c, hx, hy, 224, 300, 8, solid{OUTLINE});
  fill_line(c, hx, hy, 70, 300, 5, vgradient{frame_lit, frame_dark, hy, 300});
  fill_line(c, hx, hy, 224, 300, 5, vgradient{frame_lit, frame_dark, hy, 300});
  fill_line(c, 96, 236, 198, 236, 4, solid{OUTLINE});
  fill_line(c, 96, 236, 198, 236, 2, solid{frame_dark});
  fill_round_rect(c, 92, 288, 203, 308, 3, solid{OUTLINE});
  fill_round_rect(c, 94, 290, 201, 306, 2, vgradient{rgb(200, 40, 70), rgb(110, 20, 50), 290, 306});
  for (int i = 0; i < 9; i++) {
    float bx = 100 + i * 12.0f;
    glow(c, bx, 293, 5, rgb(255, 220, 120), 0.9f);
    fill_ellipse(c, bx, 293, 1.6f, 1.6f, solid{rgb(255, 250, 220)});
  }
  // Hub.
  fill_ellipse(c, hx, hy, 13, 13, solid{OUTLINE});
  fill_ellipse(c, hx, hy, 11, 11, [=](float x, float y) {
    return sphere_light(rgb(250, 190, 60), (x - hx) / 11, (y - hy) / 11);
  });
  // Gondolas hang level from the rim, in the colours of the fair.
  static const rgba cabins[4] = {rgb(226, 40, 58), rgb(36, 150, 170), rgb(255, 190, 40),
                                 rgb(130, 70, 200)};
  for (int i = 0; i < 12; i++) {
    float a = i * 2 * 3.14159265f / 12 + 3.14159265f / 12;
    float px = hx + rim * std::cos(a), py = hy + rim * std::sin(a);
    rgba col = cabins[i % 4];
    fill_line(c, px, py, px, py + 7, 2, solid{OUTLINE});
    fill_round_rect(c, px - 11, py + 6, px + 11, py + 22, 4, solid{OUTLINE});
    fill_round_rect(c, px - 10, py + 7, px + 10, py + 21, 3.5f,
                    vgradient{shade(col, 1.15f), shade(col, 0.65f), py + 7, py + 21});
    fill_rect(c, px - 7, py + 11, px + 7, py + 16, solid{rgb(255, 232, 160)});   // lit window
    fill_rect(c, px - 10, py + 6.5f, px + 10, py + 9, solid{shade(col, 0.5f)});  // roof
  }
  // Bulbs all round the rim.
  for (int i = 0; i < 40; i++) {
    float a = i * 2 * 3.14159265f / 40;
    float bx = hx + rim * std::cos(a), by = hy + rim * std::sin(a);
    glow(c, bx, by, 7, rgb(255, 214, 110), 0.8f);
    fill_ellipse(c, bx, by, 2, 2, solid{rgb(255, 252, 228)});
  }
  // The game copies fewer columns in play than on the game-over screen: keep the extra ones clear.
  for (int y = 0; y < c.h; y++)
    for (int x = SCENERY_PLAY_W; x < c.w; x++) c.at(x, y) = {0, 0, 0, 0};
  return c;
}
