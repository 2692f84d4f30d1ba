/*
 * Scores how alike byte arrays are from the sizes they compress to, alone and joined. The matrix
 * routine sizes each array once, then joins every pair in both orders; the pair routine is a
 * two-array call of it. The float routines first turn their vectors into bytes and apply the same
 * formula with one more way of joining. The level is installed before the first size is taken,
 * because sizes can be compared only when made at one level.
 */
#include "dataset/compression_distance.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/series/histogram_2d.h"
#include "image/zz_compress.h"
#include "runtime/trace.h"

namespace {

// Installs the level of ZLIB_NCD_FACTOR (1..9, else 6) as the compressor's
// default.
void install_level() {
  int level = 6;
  const char *e = getenv("ZLIB_NCD_FACTOR");
  if (e != nullptr) {
    char *end = nullptr;
    const long v = strtol(e, &end, 10);
    // "7x" gives 7, since only the leading digits count, while "abc" and "12" both leave 6.
    if (end != e && v >= 1 && v <= 9) level = int(v);
  }
  zz_compress_level(level);
}

float compressed_size(int n, const void *data) { return float(zz_compress_whole(n, data, nullptr)); }

}  // namespace

MRI_IMAGE *zz_ncd_matrix(int n, const int *lengths, uint8_t *const *arrays) {
  if (lengths == nullptr || arrays == nullptr || n < 2) return nullptr;
  int longest = 0;
  for (int i = 0; i < n; i++) {
    if (lengths[i] < 1 || arrays[i] == nullptr) return nullptr;
    if (lengths[i] > longest) longest = lengths[i];
  }
  install_level();
  std::vector<float> Z(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    Z[size_t(i)] = compressed_size(lengths[i], arrays[i]);
    if (Z[size_t(i)] <= 0.0f) return nullptr;
  }
  // Sized for the longest array twice, so one buffer holds any joined pair.
  std::vector<uint8_t> buf(2 * size_t(longest) + 16);
  MRI_IMAGE *out = mri_new(n, n, MRI_float);
  float *d = MRI_FLOAT_PTR(out);
  for (int i = 0; i < n; i++) {
    d[i + i * n] = 1.0f;
    for (int j = i + 1; j < n; j++) {
      memcpy(buf.data(), arrays[i], size_t(lengths[i]));
      memcpy(buf.data() + lengths[i], arrays[j], size_t(lengths[j]));
      // The compressor can refer back only to bytes already seen, so the joined size depends on
      // the order; taking the smaller of both orders makes the distance symmetric.
      const float zij = compressed_size(lengths[i] + lengths[j], buf.data());
      memcpy(buf.data(), arrays[j], size_t(lengths[j]));
      memcpy(buf.data() + lengths[j], arrays[i], size_t(lengths[i]));
      const float zji = compressed_size(lengths[i] + lengths[j], buf.data());
      const float zmin = Z[size_t(i)] < Z[size_t(j)] ? Z[size_t(i)] : Z[size_t(j)];
      const float zmax = Z[size_t(i)] > Z[size_t(j)] ? Z[size_t(i)] : Z[size_t(j)];
      // Sizes 100 and 120 alone and 130 joined give (130 - 100) / 120 = 0.25. The earlier check
      // for sizes of 0 or less keeps zmax above 0.
      float v = ((zij < zji ? zij : zji) - zmin) / zmax;
      if (v > 1.0f) v = 1.0f;
      d[j + i * n] = v;
      d[i + j * n] = v;
    }
  }
  return out;
}

float zz_ncd_pair(int na, const uint8_t *a, int nb, const uint8_t *b) {
  const int len[2] = {na, nb};
  uint8_t *arr[2] = {const_cast<uint8_t *>(a), const_cast<uint8_t *>(b)};
  MRI_IMAGE *m = zz_ncd_matrix(2, len, arr);
  if (m == nullptr) return -1.0f;
  // Element 1 of the 2 x 2 image is off the diagonal, so it is the distance of a and b.
  const float v = MRI_FLOAT_PTR(m)[1];
  mri_free(m);
  return v;
}

float THD_ncdfloat_scl(int n, const float *x, const float *y, float xbot, float xtop, float ybot, float ytop) {
  ENTRY("THD_ncdfloat_scl");
  MRI_IMAGE *bim = build_byteized_vectors(n, x, y, xbot, xtop, ybot, ytop);
  if (bim == nullptr) RETURN(1.0f);
  install_level();
  const int m = bim->nx;
  const uint8_t *bx = mri_byte_ptr(bim), *by = bx + m;
  const float zx = compressed_size(m, bx), zy = compressed_size(m, by);
  std::vector<uint8_t> buf(2 * size_t(m));
  // Interleaving as x0 y0 x1 y1 puts paired values side by side, so a point-by-point relation
  // shows up as repeating byte pairs, which end-to-end joining can miss.
  for (int i = 0; i < m; i++) buf[size_t(2 * i)] = bx[i], buf[size_t(2 * i + 1)] = by[i];
  float zxy = compressed_size(2 * m, buf.data());
  memcpy(buf.data(), bx, size_t(m));
  memcpy(buf.data() + m, by, size_t(m));
  const float z2 = compressed_size(2 * m, buf.data());
  memcpy(buf.data(), by, size_t(m));
  memcpy(buf.data() + m, bx, size_t(m));
  const float z3 = compressed_size(2 * m, buf.data());
  if (z2 < zxy) zxy = z2;
  if (z3 < zxy) zxy = z3;
  // bx and by point into bim, so it can be freed only after the last joining.
  mri_free(bim);
  const float zmin = zx < zy ? zx : zy, zmax = zx > zy ? zx : zy;
  const float d = (zxy - zmin) / zmax;
  RETURN(d < 0.0f ? 1.0f : (d > 1.0f ? 1.0f : d));
}

float THD_ncdfloat_auto(int n, const float *x, const float *y) { return THD_ncdfloat_scl(n, x, y, 1, -1, 1, -1); }
