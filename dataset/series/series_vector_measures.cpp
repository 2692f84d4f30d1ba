// Measures of every vector of a voxel-vector image against a reference.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/clusters.h"
#include "dataset/purge.h"
#include "dataset/series/bootstrap.h"
#include "dataset/series/correlation.h"
#include "dataset/series/series_vectors.h"
#include "numeric/sort.h"
#include "runtime/trace.h"

namespace {

// ref is a void pointer so that the same test serves a float reference and, in
// THD_vectim_pair_dot, a second set of vectors.
inline bool args_ok(const THD_vectim *mv, const void *ref, const float *out) {
  return mv != nullptr && ref != nullptr && out != nullptr;
}

// Last step of the measures that call it: out holds one value per vector, and a NaN or infinity
// from a degenerate vector becomes 0.
void clean(const THD_vectim *mv, float *out) { THD_zero_nonfinite_floats(mv->count, out); }

// Rank-family measure: prepare a copy of the reference once, then correlate a
// copy of every vector with it.
void prepared_family(const THD_vectim *mv, const float *ref, float *out, float (*prep)(int, float *),
                     float (*corr)(int, float *, const float *, float)) {
  // prep rewrites the copy of the reference in place and returns a scale that is handed to every
  // corr call. prep and corr must therefore belong to the same measure.
  const int n = mv->length;
  std::vector<float> pr(ref, ref + (n > 0 ? n : 0)), scratch((size_t)(n > 0 ? n : 1));
  float sp = prep(n, pr.data());
  // Written as a negation so that a NaN scale is replaced as well as a zero or negative one.
  if (!(sp > 0.0f)) sp = 1.e9f;
  for (int r = 0; r < mv->count; r++) {
    // corr receives a writable array, so it works on a fresh copy of each row and the stored
    // vectors stay as they are.
    if (n > 0) memcpy(scratch.data(), mv->values + (int64_t)r * n, sizeof(float) * n);
    out[r] = corr(n, scratch.data(), pr.data(), sp);
  }
  clean(mv, out);
}

}  // namespace

void THD_vectim_dot_reference(const THD_vectim *mv, const float *ref, float *out, int flag) {
  if (!args_ok(mv, ref, out)) return;
  const int n = mv->length;
  for (int r = 0; r < mv->count; r++) {
    if (n <= 0) {
      out[r] = 0.0f;
      continue;
    }
    const float *v = mv->values + (int64_t)r * n;
    float d = 0.0f;
    for (int j = 0; j < n; j++) d += v[j] * ref[j];
    // Fisher-type transform, about 2 atanh(d): d = 0.5 gives about 1.10. The 1.0001 keeps d = 1
    // finite, at about 9.9. It presumes vectors normalised so that d is a correlation; a |d|
    // beyond 1.0001 gives a NaN, which ends up as 0.
    if (flag) d = std::log((1.0001f + d) / (1.0001f - d));
    out[r] = d;
  }
  clean(mv, out);
}

void THD_vectim_pair_dot(const THD_vectim *mv, const THD_vectim *nv, float *out) {
  if (!args_ok(mv, nv, out)) return;
  // Row r is paired with row r, whatever voxels the two rows stand for. With sizes that differ,
  // out is left untouched.
  if (mv->count != nv->count || mv->length != nv->length) return;
  const int n = mv->length;
  for (int r = 0; r < mv->count; r++) {
    float d = 0.0f;
    const float *a = mv->values + (int64_t)r * n, *b = nv->values + (int64_t)r * n;
    for (int j = 0; j < n; j++) d += a[j] * b[j];
    out[r] = d;
  }
  clean(mv, out);
}

void THD_vectim_rank_corr(const THD_vectim *mv, const float *ref, float *out) {
  if (args_ok(mv, ref, out)) prepared_family(mv, ref, out, THD_spearman_prepare, THD_spearman_corr_prepared);
}
void THD_vectim_quadrant_corr(const THD_vectim *mv, const float *ref, float *out) {
  if (args_ok(mv, ref, out)) prepared_family(mv, ref, out, THD_quadrant_prepare, THD_quadrant_corr_prepared);
}
void THD_vectim_tictactoe_corr(const THD_vectim *mv, const float *ref, float *out) {
  if (args_ok(mv, ref, out)) prepared_family(mv, ref, out, THD_tictactoe_prepare, THD_tictactoe_corr_prepared);
}
void THD_vectim_binned_rank_corr(const THD_vectim *mv, const float *ref, float *out) {
  if (args_ok(mv, ref, out)) prepared_family(mv, ref, out, THD_binned_rank_prepare, THD_binned_rank_corr_prepared);
}

void THD_vectim_ktaub(const THD_vectim *mv, const float *ref, float *out) {
  ENTRY("THD_vectim_ktaub");
  if (!args_ok(mv, ref, out)) EXRETURN;
  const int n = mv->length;
  const size_t nn = (size_t)(n > 0 ? n : 1);
  std::vector<float> xs(nn), ys(nn), work(nn);
  std::vector<int> idx(nn);
  // The reference is sorted once, with idx recording where each value came from. For ref {3, 1,
  // 2}, xs becomes {1, 2, 3} and idx {1, 2, 0}.
  for (int j = 0; j < n; j++) xs[j] = ref[j], idx[j] = j;
  STATUS("qsort");
  qsort_floatint(n, xs.data(), idx.data());
  STATUS("loop");
  for (int r = 0; r < mv->count; r++) {
    const float *v = mv->values + (int64_t)r * n;
    // Puts the vector in the order of the sorted reference, as the presorted routine needs: {10,
    // 20, 30} becomes {20, 30, 10} with the idx above. The sorted reference is copied again for
    // each row because the routine takes it as a writable array.
    for (int j = 0; j < n; j++) ys[j] = v[idx[j]], work[j] = xs[j];
    out[r] = kendall_tau_b_presorted(work.data(), ys.data(), n);
  }
  clean(mv, out);
  EXRETURN;
}

void THD_vectim_distance_ref(const THD_vectim *mv, const float *ref, float *out, int flag, const char *opts) {
  if (!args_ok(mv, ref, out)) return;
  const int n = mv->length;
  for (int r = 0; r < mv->count; r++) {
    const float *v = mv->values + (int64_t)r * n;
    if (n <= 0) {
      out[r] = 0.0f;
    } else if (n == 1) {
      // With a single point both norms reduce to the absolute difference, so flag does not matter.
      out[r] = std::fabs(v[0] - ref[0]);
    } else if (flag) {
      // A nonzero flag gives the sum of absolute differences, zero the Euclidean distance: for
      // differences 3 and -4 the results are 7 and 5.
      float s = 0.0f;
      for (int j = 0; j < n; j++) s += std::fabs(v[j] - ref[j]);
      out[r] = s;
    } else {
      float s = 0.0f;
      for (int j = 0; j < n; j++) s += (v[j] - ref[j]) * (v[j] - ref[j]);
      out[r] = std::sqrt(s);
    }
  }
  if (opts != nullptr) {
    // Options are found as substrings and may be combined. For n = 100 and a distance of 4,
    // "n_scale" gives 0.04, "inv" gives 0.25 and both together give 25.
    const bool nsc = strstr(opts, "n_scale") != nullptr, inv = strstr(opts, "inv") != nullptr;
    for (int r = 0; r < mv->count; r++) {
      // A distance of 0 stays 0, even with "inv", where it would otherwise divide by zero.
      if (out[r] == 0.0f) continue;
      if (nsc && !inv) {
        if (n != 1) out[r] /= (float)n;
      } else if (nsc && inv) {
        out[r] = (float)n / out[r];
      } else if (inv) {
        out[r] = 1.0f / out[r];
      }
    }
  }
  clean(mv, out);
}

// Pearson correlation of the reference with every vector over m points.
// Each row's sums run in index order exactly as THD_pearson_corr_float; the
// rows of a block are independent lanes, so the block form vectorises
// without changing any result bit.
void THD_vectim_pearson_range(const THD_vectim *mv, const float *ref, float *out, int ibot, int itop) {
  if (!args_ok(mv, ref, out)) return;
  const int n = mv->length;
  // ibot and itop are inclusive and are clamped to the vector, so a range such as -5..1000 means
  // the whole of it.
  if (ibot < 0) ibot = 0;
  if (itop > n - 1) itop = n - 1;
  const int m = itop - ibot + 1;
  // Fewer than two points leave no variation to correlate, so all results are 0. This also catches
  // an empty or reversed range.
  if (m < 2) {
    for (int r = 0; r < mv->count; r++) out[r] = 0.0f;
    clean(mv, out);
    return;
  }
  const float *y = ref + ibot;
  float sy = 0.0f;
  for (int j = 0; j < m; j++) sy += y[j];
  const float my = sy / m;
  // The deviations of the reference and their sum of squares are the same for every vector, so
  // they are worked out once.
  std::vector<float> dy((size_t)m);
  float yy = 0.0f;
  for (int j = 0; j < m; j++) {
    dy[j] = y[j] - my;
    yy += dy[j] * dy[j];
  }
  constexpr int B = 16;
  std::vector<float> blk((size_t)m * B);
  int r0 = 0;
  for (; r0 + B <= mv->count; r0 += B) {
    for (int l = 0; l < B; l++) {
      const float *x = mv->values + (int64_t)(r0 + l) * n + ibot;
      // The block is stored transposed: sample j of vector l is at j * 16 + l, so the 16 values an
      // inner loop needs are adjacent in memory.
      for (int j = 0; j < m; j++) blk[(size_t)j * B + l] = x[j];
    }
    float sx[B] = {0}, xx[B] = {0}, xy[B] = {0}, mx[B];
    for (int j = 0; j < m; j++)
      for (int l = 0; l < B; l++) sx[l] += blk[(size_t)j * B + l];
    for (int l = 0; l < B; l++) mx[l] = sx[l] / m;
    for (int j = 0; j < m; j++) {
      const float d2 = dy[j];
      for (int l = 0; l < B; l++) {
        const float d1 = blk[(size_t)j * B + l] - mx[l];
        xx[l] += d1 * d1;
        xy[l] += d1 * d2;
      }
    }
    // A constant vector or a constant reference has no defined correlation and gives 0, which also
    // avoids dividing by zero.
    for (int l = 0; l < B; l++) out[r0 + l] = (xx[l] <= 0.0f || yy <= 0.0f) ? 0.0f : xy[l] / std::sqrt(xx[l] * yy);
  }
  // Vectors left over after the full blocks: of 35, two blocks cover 32 and the last 3 are done
  // singly here.
  for (int r = r0; r < mv->count; r++) out[r] = THD_pearson_corr_float(m, y, mv->values + (int64_t)r * n + ibot);
  clean(mv, out);
}

namespace {

int pearsonBC_progress = 0;  // digits written by THD_vectim_pearsonBC in this process

// The vectors of the record whose voxels lie at the offsets of nbhd from
// voxel vox (inside the grid), in the order of the offsets.
void neighbourhood_set(const THD_vectim *mv, const KDX_CLUSTER *nbhd, int vox, std::vector<float *> &set) {
  set.clear();
  const int nx = mv->nx, ny = mv->ny, nz = mv->nz, nxy = nx * ny;
  // Splits the index into grid coordinates: with nx = ny = 10, voxel 123 is i = 3, j = 2, k = 1.
  const int i = vox % nx, j = (vox % nxy) / nx, k = vox / nxy;
  for (int p = 0; p < nbhd->num_points; p++) {
    const int ii = i + nbhd->i[p], jj = j + nbhd->j[p], kk = k + nbhd->k[p];
    // Each coordinate is tested on its own, since a step past the edge in x would otherwise give a
    // valid index in the next row.
    if (ii < 0 || ii >= nx || jj < 0 || jj >= ny || kk < 0 || kk >= nz) continue;
    const int row = THD_vectim_find_voxel(ii + jj * nx + kk * nxy, mv);
    // Voxels without a vector are left out, so sets may differ in size. The pointers lead into
    // mv's own storage and hold no copies.
    if (row >= 0) set.push_back(mv->values + (int64_t)row * mv->length);
  }
}

}  // namespace

void THD_vectim_pearsonBC(const THD_vectim *mv, float *out, float srad, int sijk, int pv) {
  ENTRY("THD_vectim_pearsonBC");
  if (mv == nullptr || out == nullptr || mv->voxels == nullptr || mv->count < 1) EXRETURN;
  if (mv->nx < 1 || mv->ny < 1 || mv->nz < 1) EXRETURN;
  const int srow = THD_vectim_find_voxel(sijk, mv);
  if (srow < 0) EXRETURN;
  float dx = 1.0f, dy = 1.0f, dz = 1.0f, rad;
  if (srad >= 0.0f) {
    dx = mv->dx;
    dy = mv->dy;
    dz = mv->dz;
    // The radius is at least the largest voxel spacing, so the ball reaches the face neighbours,
    // with a small margin against rounding. With 3 mm cubes and srad = 0 it is 3.003.
    rad = std::fmax(std::fmax(srad, dx), std::fmax(dy, dz)) * 1.001f;
  } else {
    // A negative srad counts in voxels: the spacings stay 1, and -2 means a radius of 2. The floor
    // of 1.01 again takes in the face neighbours.
    rad = std::fmax(-srad, 1.01f);
  }
  KDX_CLUSTER *nbhd = KDX_sorted_ball_mask(dx, dy, dz, rad);
  if (nbhd == nullptr) EXRETURN;
  std::vector<float *> seed, set;
  // The seed's neighbourhood is the same for every comparison, so it is gathered once, outside the
  // loop.
  neighbourhood_set(mv, nbhd, sijk, seed);
  // Progress digits appear from 1000 vectors on, about 50 in all: for 1000 the step is 20 and the
  // first digit comes at r = 19.
  const int step = (mv->count >= 1000) ? mv->count / 50 : 0;
  if (step > 0) fprintf(stderr, " + Voxel loop [nmask=%d]: ", mv->count);
  for (int r = 0; r < mv->count; r++) {
    if (r == srow) {
      out[r] = 1.0f;
      continue;
    }
    if (step > 0 && r % step == step - 1) {
      const int c = pearsonBC_progress++;
      fputc("0123456789"[c % 10], stderr);
      if (c % 10 == 9) fputc('.', stderr);
    }
    neighbourhood_set(mv, nbhd, mv->voxels[r], set);
    out[r] = THD_bootstrap_vectcorr(mv->length, 50, pv, 1, (int)seed.size(), seed.data(), (int)set.size(), set.data());
  }
  fputc('\n', stderr);
  KDX_free_cluster(nbhd);
  EXRETURN;
}
