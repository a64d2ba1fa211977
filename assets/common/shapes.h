// Anti-aliased shapes by supersampling: the shapes' point tests and the sample grid of a pixel.
#pragma once

enum shape_kind { SHAPE_NONE, SHAPE_CIRCLE, SHAPE_ELLIPSE, SHAPE_ROUND_RECT, SHAPE_CAPSULE };

// Circle: centre (a, b), radius r. Ellipse: centre (a, b), radii c and d.
// Round rect: corners (a, b) and (c, d), corner radius r (0 for a plain box); the box takes its
// left and top edges, not its right and bottom ones, so that boxes side by side share no point.
// Capsule: the segment (a, b) to (c, d) widened by r, with round ends.
struct shape {
  shape_kind kind;
  float a, b, c, d, r;
};

// Whether (x, y) lies in the shape; never for SHAPE_NONE.
bool shape_contains(const shape &s, float x, float y);

// Calls sample(x, y) at the n x n points spread evenly over pixel (px, py), each scaled by unit
// (the size of one pixel in the shape's coordinates), row by row.
template <class Sample>
void for_each_sample(int px, int py, int n, float unit, Sample sample) {
  for (int sy = 0; sy < n; sy++)
    for (int sx = 0; sx < n; sx++)
      sample((px + (sx + 0.5f) / n) * unit, (py + (sy + 0.5f) / n) * unit);
}
