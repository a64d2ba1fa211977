// Point tests of the anti-aliased shapes.
#include "shapes.h"

#include <cmath>

// Tests a point against one shape, comparing squared distances so that no square root is needed;
// points exactly on a curved edge count as inside.
bool shape_contains(const shape &s, float x, float y) {
  switch (s.kind) {
    case SHAPE_CIRCLE:
      return (x - s.a) * (x - s.a) + (y - s.b) * (y - s.b) <= s.r * s.r;
    case SHAPE_ELLIPSE: {
      float u = (x - s.a) / s.c, v = (y - s.b) / s.d;
      return u * u + v * v <= 1.0f;
    }
    case SHAPE_ROUND_RECT: {
      // Distance beyond the box shrunk by r, zero within it: with a = 0, r = 2 and x = 1, dx is 1.
      float dx = std::fmax(std::fmax(s.a + s.r - x, x - (s.c - s.r)), 0.0f);
      float dy = std::fmax(std::fmax(s.b + s.r - y, y - (s.d - s.r)), 0.0f);
      return x >= s.a && x < s.c && y >= s.b && y < s.d && dx * dx + dy * dy <= s.r * s.r;
    }
    case SHAPE_CAPSULE: {
      float vx = s.c - s.a, vy = s.d - s.b;
      float len2 = vx * vx + vy * vy;
      // A zero-length segment would divide by zero; t = 0 makes it a circle.
      float t = len2 > 0 ? ((x - s.a) * vx + (y - s.b) * vy) / len2 : 0.0f;
      t = std::fmin(std::fmax(t, 0.0f), 1.0f);
      float ex = x - (s.a + t * vx), ey = y - (s.b + t * vy);
      return ex * ex + ey * ey <= s.r * s.r;
    }
    case SHAPE_NONE:
      break;
  }
  return false;
}
