// Where a frame goes on a screen of another size and how each screen pixel samples it.
#include "present_geometry.h"

namespace {

long long floor_div(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The largest rectangle of the frame's aspect in sw x sh, centred; sizes rounded to nearest.
present_rect fitted(int fw, int fh, int sw, int sh) {
  present_rect r;
  if (static_cast<long long>(sw) * fh <= static_cast<long long>(sh) * fw) {
    r.w = sw;
    r.h = static_cast<int>((2LL * sw * fh + fw) / (2LL * fw));
  } else {
    r.h = sh;
    r.w = static_cast<int>((2LL * sh * fw + fh) / (2LL * fh));
  }
  r.x = (sw - r.w) / 2;
  r.y = (sh - r.h) / 2;
  return r;
}

}  // namespace

int whole_multiple(int fw, int fh, int w, int h) {
  const int n = w / fw < h / fh ? w / fw : h / fh;
  return n < 1 ? 1 : n;
}

int window_steps(int fw, int fh, int min_w, int min_h, int aw, int ah, window_size_step *sizes,
                 int max) {
  int count = 0;
  for (int quarters = 1; count < max; ++quarters) {
    const int w = fw * quarters / 4, h = fh * quarters / 4;
    if (w * 4 != fw * quarters || h * 4 != fh * quarters) continue;  // not a whole pixel size
    if (w < min_w || h < min_h) continue;
    if ((w > aw || h > ah) && count > 0) break;
    sizes[count++] = {w, h};
    if (w > aw || h > ah) return count;  // none fits: the smallest still
  }
  const present_rect largest = fitted(fw, fh, aw, ah);
  if (count > 0 && count < max && largest.w > sizes[count - 1].w && largest.w >= min_w &&
      largest.h >= min_h)
    sizes[count++] = {largest.w, largest.h};
  return count;
}

present_rect picture_rect(int look, int fw, int fh, int sw, int sh) {
  if (sw < fw || sh < fh || look != LOOK_INTEGER) return fitted(fw, fh, sw, sh);
  const int n = whole_multiple(fw, fh, sw, sh);
  return {(sw - n * fw) / 2, (sh - n * fh) / 2, n * fw, n * fh};
}

void scale_axis(int look, int src, int dst, scale_tap *taps) {
  const bool smooth = look == LOOK_SMOOTH || dst < src;
  for (int x = 0; x < dst; ++x) {
    if (!smooth) {
      // Screen pixel x covers the frame from x * src / dst to (x + 1) * src / dst. Inside one
      // frame pixel it is that pixel; where two frame pixels meet it mixes them by how much of
      // each it covers, so every frame pixel is a solid block with at most one mixed row or
      // column at its edge (at a whole multiple, none).
      const long long left = static_cast<long long>(x) * src;  // in 1/dst frame pixels
      const long long right = left + src;
      const long long boundary = right / dst;  // frame pixel where it ends
      if (boundary * dst > left && boundary * dst < right) {
        const long long covered = right - boundary * dst;  // of the next pixel
        taps[x] = {static_cast<int>(boundary - 1), static_cast<int>(covered * 256 / src)};
      } else {
        taps[x] = {static_cast<int>(left / dst), 0};
      }
      continue;
    }
    // Bilinear: the pixel's centre on the frame, in 256ths, less half a pixel.
    const long long t = floor_div((2LL * x + 1) * src * 256, 2LL * dst) - 128;
    long long i = floor_div(t, 256);
    int weight = static_cast<int>(t - i * 256);
    if (i < 0) i = 0, weight = 0;
    if (i >= src - 1) i = src - 1, weight = 0;
    taps[x] = {static_cast<int>(i), weight};
  }
}

int map_to_frame(int pos, int origin, int size, int frame_size, int lo, int hi) {
  const long long i = floor_div(static_cast<long long>(pos - origin) * frame_size, size);
  return i < lo ? lo : i > hi ? hi : static_cast<int>(i);
}

int map_from_frame(int index, int origin, int size, int frame_size) {
  return origin + static_cast<int>(
                      floor_div(static_cast<long long>(index) * size + frame_size - 1, frame_size));
}
