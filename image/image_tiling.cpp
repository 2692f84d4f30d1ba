/*
 * Lays an array of equal images out as one mosaic, with optional gaps between tiles. The selector
 * functions set a wrap mode and a fill level that stay in force for later mri_cat2D calls, so set
 * them beforehand and reset them afterwards. mri_cat2D validates the array, then copies or paints
 * each tile and finally draws the gaps.
 */
#include "image/image_tiling.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "image/mri_to_mri.h"
#include "runtime/trace.h"

namespace {

uint8_t wrap_mode = 0;   // 0 direct, 1 cyclic, 2 random
uint8_t fill_level = 0;  // 0 none; else the level of painted tiles

// The entry of tile k (rules without the fill level), or -1.
int entry_of(int k, int n) {
  // For n = 3 and k = 4, cyclic gives entry 1 and random gives one of 0 to 2. The direct clamp to
  // n - 1 is not reached from mri_cat2D, which refuses short arrays in that mode.
  switch (wrap_mode) {
    case 1: return k % n;
    case 2: return k < n ? k : int(lrand48() % n);
    default: return k < n ? k : n - 1;
  }
}

void say(const char *text) {
  const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

// Paints tile (r, c) of out with the fill level L.
void paint_tile(MRI_IMAGE *out, int r, int c, int nx, int ny, int gap, bool *warned) {
  const int L = fill_level;
  const int W = out->nx;
  const size_t ps = size_t(mri_kind_bytes(out->kind));
  char *base = static_cast<char *>(mri_data_pointer(out));
  // One pixel is prepared here and then repeated. It starts as zeros, so short and rgba tiles come
  // out zero whatever the level.
  uint8_t pix[16] = {0};
  // Level 1 still turns painting on but paints zeros; grey starts at 2.
  const bool grey = L >= 2;
  switch (out->kind) {
    case MRI_byte: pix[0] = grey ? uint8_t(L) : 0; break;
    case MRI_short:
      if (grey && !*warned) say("No support for non-zero filling for short\nSetting ignored.\n"), *warned = true;
      break;
    case MRI_int: memset(pix, grey ? L : 0, 4); break;
    case MRI_float: {
      // Real kinds take the level as a fraction of 255, so 51 becomes 0.2.
      const float f = grey ? float(double(L) / 255.0) : 0.0f;
      memcpy(pix, &f, 4);
      break;
    }
    case MRI_double: {
      const double d = grey ? double(L) / 255.0 : 0.0;
      memcpy(pix, &d, 8);
      break;
    }
    case MRI_complex: {
      const float f = grey ? float(double(L) / 255.0) : 0.0f;
      memcpy(pix, &f, 4);
      memcpy(pix + 4, &f, 4);
      break;
    }
    case MRI_rgb: memset(pix, grey ? L : 0, 3); break;
    case MRI_rgba:
      if (grey && !*warned) say("No support for non-zero filling for rgba.\nSetting ignored.\n"), *warned = true;
      break;
    default: return;
  }
  for (int y = 0; y < ny; y++) {
    char *row = base + (size_t(r * (ny + gap) + y) * size_t(W) + size_t(c * (nx + gap))) * ps;
    for (int x = 0; x < nx; x++) memcpy(row + size_t(x) * ps, pix, ps);
  }
}

}  // namespace

void mri_cat2D_select_direct(void) { wrap_mode = 0; }
void mri_cat2D_select_cycle(void) { wrap_mode = 1; }
void mri_cat2D_select_random(void) { wrap_mode = 2; }
// Only the low byte counts: 256 becomes 0 and turns filling off.
void mri_cat2D_set_fill(int code) { fill_level = uint8_t(code & 0xFF); }
void mri_cat2D_clear_fill(void) { fill_level = 0; }
void mri_cat2D_nowrap(void) { mri_cat2D_select_direct(); }
void mri_cat2D_cyclic(void) { mri_cat2D_select_cycle(); }
void mri_cat2D_random(void) { mri_cat2D_select_random(); }
void mri_cat2D_fill(int code) { mri_cat2D_set_fill(code); }
void mri_cat2D_nofill(void) { mri_cat2D_clear_fill(); }

MRI_IMAGE *mri_cat2D(int mx, int my, int gap, const void *gap_value, MRI_IMARR *imar) {
  ENTRY("mri_cat2D");
  if (imar == nullptr || mx < 1 || my < 1) RETURN(nullptr);
  const int n = imar->num, ntile = mx * my;
  // An empty array cannot fill any tile in any mode.
  if (n < 1 || (wrap_mode == 0 && n < ntile)) RETURN(nullptr);
  if (gap < 0 || (gap > 0 && gap_value == nullptr)) RETURN(nullptr);
  MRI_IMAGE *ref = nullptr;
  // The first non-null image among the tiles sets the size and kind that the others must match.
  for (int k = 0; k < ntile && ref == nullptr; k++) ref = imar->imarr[k % n];
  if (ref == nullptr) RETURN(nullptr);
  if (mx == 1 && my == 1) RETURN(mri_to_mri(ref->kind, ref));
  const int nx = ref->nx, ny = ref->ny, kind = ref->kind;
  for (int k = 0; k < ntile; k++) {
    // Random mode draws here and again when copying. That is sound because a draw happens only for
    // k >= n, when entries 0 to n - 1 have all been checked.
    const MRI_IMAGE *im = imar->imarr[entry_of(k, n)];
    if (im != nullptr && (im->kind != kind || im->nx != nx || im->ny != ny)) RETURN(nullptr);
  }
  MRI_IMAGE *out = mri_new(mx * nx + (mx - 1) * gap, my * ny + (my - 1) * gap, kind);
  if (kind == MRI_fvect) RETURN(out);
  const size_t ps = size_t(mri_kind_bytes(kind));
  const int W = out->nx;
  char *base = static_cast<char *>(mri_data_pointer(out));
  bool warned = false;
  for (int k = 0; k < ntile; k++) {
    // Tiles run along rows: with mx = 3, tile 4 is row 1, column 1.
    const int r = k / mx, c = k % mx;
    // A fill level overrides wrapping: tiles past the end of the array are painted instead of
    // repeating an entry. Null entries are painted too, with zeros when no level is set.
    MRI_IMAGE *im = (fill_level != 0 && k >= n) ? nullptr : imar->imarr[entry_of(k, n)];
    const char *src = im != nullptr ? static_cast<const char *>(mri_data_pointer(im)) : nullptr;
    if (src == nullptr) {
      paint_tile(out, r, c, nx, ny, gap, &warned);
      continue;
    }
    for (int y = 0; y < ny; y++)
      memcpy(base + (size_t(r * (ny + gap) + y) * size_t(W) + size_t(c * (nx + gap))) * ps,
             src + size_t(y) * size_t(nx) * ps, size_t(nx) * ps);
  }
  // gap_value is read as one pixel of the output kind, so it must point to at least ps bytes. With
  // ny = 64 and gap = 2 the first horizontal band is rows 64 and 65; bands span the full width and
  // height, so crossings are written twice with the same value.
  if (gap > 0) {
    const size_t H = size_t(out->ny);
    for (int b = 0; b < my - 1; b++)
      for (int y = b * (ny + gap) + ny; y < b * (ny + gap) + ny + gap; y++)
        for (int x = 0; x < W; x++) memcpy(base + (size_t(y) * size_t(W) + size_t(x)) * ps, gap_value, ps);
    for (int b = 0; b < mx - 1; b++)
      for (int x = b * (nx + gap) + nx; x < b * (nx + gap) + nx + gap; x++)
        for (size_t y = 0; y < H; y++) memcpy(base + (y * size_t(W) + size_t(x)) * ps, gap_value, ps);
  }
  RETURN(out);
}
