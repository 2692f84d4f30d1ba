#include "programs/Velmora/velmora_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "dataset/series/detrend.h"
#include "dataset/statistics.h"
#include "numeric/vector_transpose.h"
#include "numeric/ziggurat.h"
#include "programs/Velmora/velmora_acf.h"
#include "programs/Velmora/velmora_clusters.h"
#include "programs/Velmora/velmora_log.h"
#include "programs/Velmora/velmora_reach.h"
#include "runtime/messages.h"
#include "surface/log/arrays_2d.h"
#include "surface/smoothing/fwhm_kernel_width.h"
#include "surface/smoothing/heat_kernel_weights.h"

namespace {


bool in_mask(const uint8_t *mask, int i) { return mask == nullptr || mask[i] != 0; }

// Rows r0 .. r1 - 1 of one pass over W fields: the value of field f at row
// j is read from in[(j & in_wrap) * in_stride + f] and the result for row r
// is written to out[(r & out_wrap) * out_stride + f] (a wrap of all ones
// addresses a whole buffer, a power of two less one a ring of rows).  Each
// field keeps its own operation order (W fixed, so the fields share
// registers).
struct rows_io {
  size_t in_wrap, in_stride, out_wrap, out_stride;
};

// One in-mask row: its own term, then its neighbours' terms in order, and
// with a mask the sum renormalised over the in-mask weights.  D: the row's
// degree when known here (0: deg).
template <int W, int D, typename In, typename Out, typename Index>
inline __attribute__((always_inline)) void row_terms(const uint8_t *mask, const In *in, const rows_io &io,
                                                     const In *src, Out *dst, double ws, const Index *nbr,
                                                     const double *wt, int deg) {
  double acc[W];
  for (int f = 0; f < W; f++) acc[f] = ws * double(src[f]);
  double wused = ws;
  if (D > 0) deg = D;
#pragma GCC unroll 8
  for (int e = 0; e < deg; e++) {
    const size_t j = size_t(nbr[e]);
    if (!in_mask(mask, int(j))) continue;
    const double w = wt[e];
    const In *nb = in + (j & io.in_wrap) * io.in_stride;
    for (int f = 0; f < W; f++) acc[f] += w * double(nb[f]);
    wused += w;
  }
  if (mask != nullptr)
    for (int f = 0; f < W; f++) dst[f] = Out(acc[f] / wused);
  else
    for (int f = 0; f < W; f++) dst[f] = Out(acc[f]);
}

template <int W, typename In, typename Out, bool Packed = false>
inline __attribute__((always_inline)) void pass_rows(const velmora_kernel *k, const uint8_t *mask, const In *in,
                                                     Out *out, rows_io io, int r0, int r1) {
  // Rows of exactly W values (the strides known here).
  if (Packed) io.in_stride = io.out_stride = size_t(W);
  // The kernel's arrays in locals: the stores to out cannot then be taken
  // to change them.
  const double *__restrict self = k->self.data(), *__restrict wt = k->w.data();
  const int *__restrict offsets = k->offsets.data(), *__restrict nbr = k->nbr.data();
  const velmora_row6 *__restrict rec = k->rows6.size() == size_t(k->n_nodes) ? k->rows6.data() : nullptr;
  for (int i = r0; i < r1; i++) {
    const In *src = in + (size_t(i) & io.in_wrap) * io.in_stride;
    Out *dst = out + (size_t(i) & io.out_wrap) * io.out_stride;
    if (!in_mask(mask, i)) {
      for (int f = 0; f < W; f++) dst[f] = Out(src[f]);
      continue;
    }
    // Most rows of a triangulated surface have six neighbours: their terms
    // without the loop's bookkeeping, from the row's record when there is one.
    if (rec != nullptr && rec[i].degree == 6) {
      row_terms<W, 6>(mask, in, io, src, dst, rec[i].self, rec[i].nbr, rec[i].w, 6);
      continue;
    }
    const int e0 = offsets[size_t(i)], e1 = offsets[size_t(i) + 1];
    if (e1 - e0 == 6)
      row_terms<W, 6>(mask, in, io, src, dst, self[size_t(i)], nbr + e0, wt + e0, 6);
    else
      row_terms<W, 0>(mask, in, io, src, dst, self[size_t(i)], nbr + e0, wt + e0, e1 - e0);
  }
}

// The sweep compiled for the processor's wider vectors where it has them
// (the same additions and multiplications per field, lane by lane; no
// fused multiply-add).
template <int W, typename In, typename Out>
__attribute__((target("avx2"))) void pass_rows_avx2(const velmora_kernel *k, const uint8_t *mask, const In *in,
                                                    Out *out, rows_io io, int r0, int r1) {
  const bool packed = io.in_stride == size_t(W) && io.out_stride == size_t(W);
  if (mask == nullptr && packed)
    pass_rows<W, In, Out, true>(k, nullptr, in, out, io, r0, r1);
  else if (mask == nullptr)
    pass_rows<W>(k, nullptr, in, out, io, r0, r1);
  else if (packed)
    pass_rows<W, In, Out, true>(k, mask, in, out, io, r0, r1);
  else
    pass_rows<W>(k, mask, in, out, io, r0, r1);
}

template <int W, typename In, typename Out>
void pass_width(const velmora_kernel *k, const uint8_t *mask, const In *in, Out *out, rows_io io, int r0, int r1) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    pass_rows_avx2<W>(k, mask, in, out, io, r0, r1);
  else if (mask == nullptr)
    pass_rows<W>(k, nullptr, in, out, io, r0, r1);
  else
    pass_rows<W>(k, mask, in, out, io, r0, r1);
}

template <typename In, typename Out>
using rows_sweep = void (*)(const velmora_kernel *, const uint8_t *, const In *, Out *, rows_io, int, int);

// The most fields one sweep carries (five vectors of four doubles).
constexpr int kSweepWidth = 20;

template <typename In, typename Out, int... W>
constexpr std::array<rows_sweep<In, Out>, sizeof...(W)> sweep_table(std::integer_sequence<int, W...>) {
  return {pass_width<W + 1, In, Out>...};
}

// The sweep of w fields: 1 .. kSweepWidth between rows of one type; 4, 8,
// 12 or 16 from float rows to double rows and back.
template <typename In, typename Out>
rows_sweep<In, Out> sweep_of_width(int w) {
  if constexpr (std::is_same_v<In, Out>) {
    static constexpr auto kSweeps = sweep_table<In, Out>(std::make_integer_sequence<int, kSweepWidth>{});
    return kSweeps[size_t(w - 1)];
  } else {
    static constexpr rows_sweep<In, Out> kSweeps[4] = {pass_width<4, In, Out>, pass_width<8, In, Out>,
                                                       pass_width<12, In, Out>, pass_width<16, In, Out>};
    return w % 4 == 0 && w >= 4 && w <= 16 ? kSweeps[size_t(w / 4 - 1)] : nullptr;
  }
}

const size_t kWhole = ~size_t(0);

// One pass over all nf interleaved fields (value of field f at row i is at
// [i * nf + f]): up to kSweepWidth fields in one sweep over the kernel rows
// (each neighbour's values are read as one run of memory), wider blocks in
// several sweeps.
template <typename In, typename Out>
void one_pass(const velmora_kernel *k, const uint8_t *mask, const In *in, Out *out, int nf) {
  const rows_io io{kWhole, size_t(nf), kWhole, size_t(nf)};
  for (int f0 = 0; f0 < nf; f0 += kSweepWidth)
    sweep_of_width<In, Out>(std::min(kSweepWidth, nf - f0))(k, mask, in + f0, out + f0, io, 0, k->n_nodes);
}

// How far a row's neighbours lie below and above it in the row order (kept
// with the rows when velmora_order_kernel made them).
void row_reach(const velmora_kernel *k, int *below, int *above) {
  if (k->reach_below >= 0 && k->reach_above >= 0) {
    *below = k->reach_below, *above = k->reach_above;
    return;
  }
  int lo = 0, hi = 0;
  for (int i = 0; i < k->n_nodes; i++)
    for (int e = k->offsets[size_t(i)]; e < k->offsets[size_t(i) + 1]; e++) {
      const int d = k->nbr[size_t(e)] - i;
      lo = std::max(lo, -d), hi = std::max(hi, d);
    }
  *below = lo, *above = hi;
}

// The block buffers hold a row of a block's nf values in a multiple of four
// (the lanes of a vector; the lanes past nf hold zeros and are smoothed
// along unread), swept in widths of at most kBlockSweep.
constexpr int kBlockSweep = 16;
int block_stride(int nf) { return nf <= 2 ? nf : (nf + 3) / 4 * 4; }
int block_sweep(int st) {
  const int sweeps = (st + kBlockSweep - 1) / kBlockSweep, w = (st + sweeps - 1) / sweeps;
  return st % 4 == 0 ? (w + 3) / 4 * 4 : w;
}

// The passes fused over tiles of rows: at most this many at a time, each
// pass but the last kept in a ring of rows.
const int kFusedPasses = 24;
// Rows per tile when the caller leaves it open.
const int kTileRows = 256;

// The layout of the fused passes of one sweep group: tile rows, the ring's
// length in rows (a power of two) and the reach of a row.
struct tile_plan {
  int tile = 0, below = 0, above = 0;
  size_t ring = 0;
};

// passes (1 .. kFusedPasses) passes over the w fields of in (rows of
// stride nf) into out (the same layout), pass p + 1 following pass p tile
// by tile as far as the reach of the rows allows; pass p's rows wait in
// rings[(p - 1) * ring * w ..] until the next pass no longer needs them.
// Every row's sum is made as in a whole pass, in double whatever the rows
// going in and coming out hold.
template <typename In, typename Out>
void fused_passes(const velmora_kernel *k, const uint8_t *mask, const In *in, Out *out, int nf, int w, int passes,
                  const tile_plan &tp, double *rings) {
  const int n = k->n_nodes;
  const rows_sweep<In, Out> only = sweep_of_width<In, Out>(w);
  const rows_sweep<In, double> first = sweep_of_width<In, double>(w);
  const rows_sweep<double, double> middle = sweep_of_width<double, double>(w);
  const rows_sweep<double, Out> last = sweep_of_width<double, Out>(w);
  const size_t wrap = tp.ring - 1, lane = size_t(w);
  int done[kFusedPasses + 1];
  done[0] = n;
  for (int p = 1; p <= passes; p++) done[p] = 0;
  while (done[passes] < n) {
    for (int p = 1; p <= passes; p++) {
      int lim = done[p - 1] == n ? n : std::max(0, done[p - 1] - tp.above);
      lim = std::min(lim, done[p] + tp.tile);
      // The ring slot of row r is reused by row r + ring: the next pass
      // must have finished every row that reads it.
      if (p < passes) lim = int(std::min<long long>(lim, (long long)done[p + 1] - tp.below + (long long)tp.ring));
      if (lim <= done[p]) continue;
      double *ring_in = p == 1 ? nullptr : rings + size_t(p - 2) * tp.ring * lane;
      double *ring_out = p == passes ? nullptr : rings + size_t(p - 1) * tp.ring * lane;
      const rows_io io{p == 1 ? kWhole : wrap, p == 1 ? size_t(nf) : lane, p == passes ? kWhole : wrap,
                       p == passes ? size_t(nf) : lane};
      if (p == 1 && p == passes)
        only(k, mask, in, out, io, done[p], lim);
      else if (p == 1)
        first(k, mask, in, ring_out, io, done[p], lim);
      else if (p == passes)
        last(k, mask, ring_in, out, io, done[p], lim);
      else
        middle(k, mask, ring_in, ring_out, io, done[p], lim);
      done[p] = lim;
    }
  }
}

// Detrends the B values of every in-mask node across the block and scales
// them to unit deviation; false when the references cannot be made.
bool detrend_master(std::vector<float> *master, int n, int B, const uint8_t *mask, const std::vector<int> &pos) {
  const int nref = B <= 29 ? 1 : 2 * (B / 30) + 3;
  float **ref = B <= 29 ? THD_build_polyref(1, B) : THD_build_trigref(B / 30, B);
  if (ref == nullptr) return false;
  std::vector<float> v(static_cast<size_t>(B));
  for (int i = 0; i < n; i++) {
    if (!in_mask(mask, i)) continue;
    float *row = master->data() + size_t(pos.empty() ? i : pos[size_t(i)]) * size_t(B);
    std::copy(row, row + B, v.begin());
    THD_generic_detrend_LSQ(B, v.data(), -1, nref, ref, nullptr);
    double mean = 0.0;
    for (int f = 0; f < B; f++) mean += double(v[size_t(f)]);
    mean /= B;
    double ss = 0.0;
    for (int f = 0; f < B; f++) ss += (double(v[size_t(f)]) - mean) * (double(v[size_t(f)]) - mean);
    const double sd = ss > 0.0 ? std::sqrt(ss / (B - 1)) : 1.0;
    for (int f = 0; f < B; f++) row[f] = float(double(v[size_t(f)]) / sd);
  }
  for (int r = 0; r < nref; r++) free(ref[r]);
  free(ref);
  return true;
}

// The block buffers' view of a kernel: its rows in buffer order, the row of
// each node, and the node mask in buffer order.
struct buffer_view {
  const velmora_kernel *rows;
  const std::vector<int> *pos;
  std::vector<uint8_t> mask_rows;
  const uint8_t *mask;
  size_t row(int i) const { return size_t(pos->empty() ? i : (*pos)[size_t(i)]); }
};

const std::vector<int> kNodeOrder;

// The view of k (plain: k in node order, when k is null).
buffer_view view_of(const velmora_kernel *k, const uint8_t *mask, const velmora_kernel *plain = nullptr) {
  if (k == nullptr) return buffer_view{plain, &kNodeOrder, {}, mask};
  buffer_view v{k->ordered ? k->ordered.get() : k, &k->pos, {}, mask};
  if (mask != nullptr && !k->pos.empty()) {
    v.mask_rows.resize(size_t(k->n_nodes));
    for (int i = 0; i < k->n_nodes; i++) v.mask_rows[v.row(i)] = mask[i];
    v.mask = v.mask_rows.data();
  }
  return v;
}

}  // namespace

void velmora_order_kernel(velmora_kernel *k) {
  const int n = k->n_nodes;
  std::vector<int> order;
  order.reserve(size_t(n));
  std::vector<int> pos(size_t(n), -1);
  for (int start = 0; start < n; start++) {
    if (pos[size_t(start)] >= 0) continue;
    pos[size_t(start)] = int(order.size());
    order.push_back(start);
    for (size_t head = order.size() - 1; head < order.size(); head++) {
      const int i = order[head];
      for (int e = k->offsets[size_t(i)]; e < k->offsets[size_t(i) + 1]; e++) {
        const int j = k->nbr[size_t(e)];
        if (j < 0 || j >= n || pos[size_t(j)] >= 0) continue;
        pos[size_t(j)] = int(order.size());
        order.push_back(j);
      }
    }
  }
  auto rows = std::make_shared<velmora_kernel>();
  rows->n_nodes = n;
  rows->self.resize(size_t(n));
  rows->offsets.assign(size_t(n) + 1, 0);
  rows->nbr.reserve(k->nbr.size());
  rows->w.reserve(k->w.size());
  for (int p = 0; p < n; p++) {
    const int i = order[size_t(p)];
    rows->self[size_t(p)] = k->self[size_t(i)];
    for (int e = k->offsets[size_t(i)]; e < k->offsets[size_t(i) + 1]; e++) {
      rows->nbr.push_back(pos[size_t(k->nbr[size_t(e)])]);
      rows->w.push_back(k->w[size_t(e)]);
    }
    rows->offsets[size_t(p) + 1] = int(rows->nbr.size());
  }
  row_reach(rows.get(), &rows->reach_below, &rows->reach_above);
  rows->rows6.resize(size_t(n));
  for (int p = 0; p < n; p++) {
    velmora_row6 &q = rows->rows6[size_t(p)];
    const int e0 = rows->offsets[size_t(p)];
    q = velmora_row6{};
    q.degree = rows->offsets[size_t(p) + 1] - e0;
    if (q.degree != 6) continue;
    q.self = rows->self[size_t(p)];
    for (int e = 0; e < 6; e++) {
      q.w[e] = rows->w[size_t(e0 + e)];
      q.nbr[e] = uint32_t(rows->nbr[size_t(e0 + e)]);
    }
  }
  k->pos = std::move(pos);
  k->ordered = std::move(rows);
}

bool velmora_make_kernel(PLIV_SurfaceObject *SO, double sigma, velmora_kernel *k) {
  if (SO == nullptr || SO->FN == nullptr || SO->FN->N_Node < SO->N_Node) return false;
  double **table = PLIV_Chung_Smooth_Weights_07(SO, sigma);
  if (table == nullptr) return false;
  const int n = SO->N_Node;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  velmora_kernel out;
  out.n_nodes = n;
  out.self.resize(size_t(n));
  out.offsets.assign(size_t(n) + 1, 0);
  for (int i = 0; i < n; i++) out.offsets[size_t(i) + 1] = out.offsets[size_t(i)] + FN->N_Neighb[i];
  out.nbr.resize(size_t(out.offsets[size_t(n)]));
  out.w.resize(out.nbr.size());
  for (int i = 0; i < n; i++) {
    out.self[size_t(i)] = table[i][0];
    for (int j = 0; j < FN->N_Neighb[i]; j++) {
      out.nbr[size_t(out.offsets[size_t(i)] + j)] = FN->FirstNeighb[i][j];
      out.w[size_t(out.offsets[size_t(i)] + j)] = table[i][j + 1];
    }
  }
  PLIV_free2D(table, n);
  velmora_order_kernel(&out);
  *k = std::move(out);
  return true;
}

bool heat_smooth_passes(const velmora_kernel *k, int passes, float *field, const uint8_t *mask, sim_scratch *s) {
  if (k == nullptr || field == nullptr || s == nullptr || passes < 0 || s->n_nodes < k->n_nodes) return false;
  if (passes == 0) return true;
  const int n = k->n_nodes;
  double *a = s->buf_a, *b = s->buf_b;
  for (int i = 0; i < n; i++) a[i] = double(field[i]);
  for (int p = 0; p < passes; p++) {
    one_pass(k, mask, a, b, 1);
    std::swap(a, b);
  }
  for (int i = 0; i < n; i++) field[i] = float(a[i]);
  return true;
}

bool heat_smooth_many(const velmora_kernel *k, int passes, float *const *fields, int nf, const uint8_t *mask) {
  velmora_block_buffers bufs;
  return heat_smooth_block(k, passes, fields, nf, mask, &bufs);
}

namespace {

// Puts the values of nodes lo .. hi - 1 of the nf fields (node i's value of
// field f at fields[f][i - lo]) into rows of stride st in buffer order, the
// lanes past nf zero.
template <typename T>
void fields_to_rows(const buffer_view &v, int lo, int hi, const float *const *fields, int nf, size_t st, T *rows) {
  // The rows are visited in node order, so far apart in the buffers: each
  // is fetched a few nodes ahead.
  const int ahead = 16;
  for (int i = lo; i < hi; i++) {
    if (i + ahead < hi) __builtin_prefetch(rows + v.row(i + ahead) * st, 1);
    T *row = rows + v.row(i) * st;
    for (int f = 0; f < nf; f++) row[f] = T(fields[f][i - lo]);
    for (size_t f = size_t(nf); f < st; f++) row[f] = T(0);
  }
}

// Takes the nf fields back from the rows as floats; with in_mask_sums
// (may be null) also the sums of the stored in-mask values, node by node
// in node order (as masked_sd adds them).
template <typename T>
void rows_to_fields(const buffer_view &v, int n, const uint8_t *mask, const T *rows, size_t st, float *const *fields,
                    int nf, double *in_mask_sums) {
  const int ahead = 16;
  if (in_mask_sums == nullptr) {
    for (int i = 0; i < n; i++) {
      if (i + ahead < n) __builtin_prefetch(rows + v.row(i + ahead) * st, 0);
      const T *src = rows + v.row(i) * st;
      for (int f = 0; f < nf; f++) fields[f][i] = float(src[f]);
    }
    return;
  }
  // The sums in a local array, so that they are not stored and loaded
  // again node after node.
  constexpr int kLocal = 32;
  for (int f0 = 0; f0 < nf; f0 += kLocal) {
    const int w = std::min(kLocal, nf - f0);
    double sum[kLocal] = {};
    for (int i = 0; i < n; i++) {
      if (i + ahead < n) __builtin_prefetch(rows + v.row(i + ahead) * st + size_t(f0), 0);
      const T *src = rows + v.row(i) * st + size_t(f0);
      if (in_mask(mask, i)) {
        for (int f = 0; f < w; f++) {
          const float x = float(src[f]);
          fields[f0 + f][i] = x;
          sum[f] += double(x);
        }
      } else {
        for (int f = 0; f < w; f++) fields[f0 + f][i] = float(src[f]);
      }
    }
    for (int f = 0; f < w; f++) in_mask_sums[f0 + f] = sum[f];
  }
}

#if defined(__x86_64__)
// How many nodes ahead the transposing moves fetch their rows.
const int kAhead = 64;

// Float rows of 16 lanes (nf <= 16 fields) from and to the fields eight
// nodes at a time, through 8 x 8 transposes; the sums are added row by row
// in node order, lane by lane, so they are the sums of rows_to_fields.
__attribute__((target("avx2"))) void fields_to_rows16_avx2(const buffer_view &v, int lo, int hi,
                                                           const float *const *fields, int nf, float *rows) {
  const int n8 = lo + (hi - lo) / 8 * 8;
  for (int i0 = lo; i0 < n8; i0 += 8) {
    if (i0 + kAhead + 8 <= hi)
      for (int j = 0; j < 8; j++) __builtin_prefetch(rows + v.row(i0 + kAhead + j) * 16, 1);
    for (int g = 0; g < 16; g += 8) {
      __m256 r[8];
      for (int k = 0; k < 8; k++)
        r[k] = g + k < nf ? _mm256_loadu_ps(fields[g + k] + (i0 - lo)) : _mm256_setzero_ps();
      ORNU_transpose8x8(r);
      for (int j = 0; j < 8; j++) _mm256_storeu_ps(rows + v.row(i0 + j) * 16 + size_t(g), r[j]);
    }
  }
  for (int i = n8; i < hi; i++) {
    float *row = rows + v.row(i) * 16;
    for (int f = 0; f < 16; f++) row[f] = f < nf ? fields[f][i - lo] : 0.0f;
  }
}

__attribute__((target("avx2"))) void rows16_to_fields_avx2(const buffer_view &v, int n, const uint8_t *mask,
                                                           const float *rows, float *const *fields, int nf,
                                                           double *in_mask_sums) {
  __m256d sum[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
  const int n8 = n / 8 * 8;
  for (int i0 = 0; i0 < n8; i0 += 8) {
    if (i0 + kAhead + 8 <= n)
      for (int j = 0; j < 8; j++) __builtin_prefetch(rows + v.row(i0 + kAhead + j) * 16, 0);
    for (int g = 0; g < 16 && g < nf; g += 8) {
      __m256 r[8];
      for (int j = 0; j < 8; j++) {
        r[j] = _mm256_loadu_ps(rows + v.row(i0 + j) * 16 + size_t(g));
        if (in_mask_sums != nullptr && in_mask(mask, i0 + j)) {
          sum[g / 4] = _mm256_add_pd(sum[g / 4], _mm256_cvtps_pd(_mm256_castps256_ps128(r[j])));
          sum[g / 4 + 1] = _mm256_add_pd(sum[g / 4 + 1], _mm256_cvtps_pd(_mm256_extractf128_ps(r[j], 1)));
        }
      }
      ORNU_transpose8x8(r);
      for (int k = 0; k < 8 && g + k < nf; k++) _mm256_storeu_ps(fields[g + k] + i0, r[k]);
    }
  }
  alignas(32) double total[16];
  for (int q = 0; q < 4; q++) _mm256_store_pd(total + 4 * q, sum[q]);
  for (int i = n8; i < n; i++) {
    const float *src = rows + v.row(i) * 16;
    const bool counted = in_mask(mask, i);
    for (int f = 0; f < nf; f++) {
      fields[f][i] = src[f];
      if (counted) total[f] += double(src[f]);
    }
  }
  if (in_mask_sums != nullptr)
    for (int f = 0; f < nf; f++) in_mask_sums[f] = total[f];
}
#endif

// The float rows of the fused passes from and to the fields: through the
// transposes for rows of 16 lanes where the processor has AVX2.
void fields_to_float_rows(const buffer_view &v, int lo, int hi, const float *const *fields, int nf, size_t st,
                          float *rows) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && st == 16) return fields_to_rows16_avx2(v, lo, hi, fields, nf, rows);
#endif
  fields_to_rows(v, lo, hi, fields, nf, st, rows);
}

// Nodes of white noise drawn at a time on their way into the rows.
constexpr int kNoiseChunk = 512;

// The white noise of the nf streams states[] (advanced) drawn straight into
// float rows of stride st: what velmora_draw_noise_many draws into fields,
// kNoiseChunk nodes at a time through a small tile of fields.
void noise_to_float_rows(const buffer_view &v, int n, const uint8_t *mask, uint64_t *states, int nf, size_t st,
                         float *rows, velmora_float_buffer *tile) {
  tile->resize(size_t(nf) * kNoiseChunk);
  std::vector<float *> outs(static_cast<size_t>(nf));
  for (int f = 0; f < nf; f++) outs[size_t(f)] = tile->data() + size_t(f) * kNoiseChunk;
  for (int lo = 0; lo < n; lo += kNoiseChunk) {
    const int c = std::min(kNoiseChunk, n - lo);
    zgaussian2_fill_many(states, outs.data(), nf, size_t(c));
    if (mask != nullptr)
      for (int f = 0; f < nf; f++)
        for (int i = 0; i < c; i++)
          if (mask[lo + i] == 0) outs[size_t(f)][i] = 0.0f;
    fields_to_float_rows(v, lo, lo + c, outs.data(), nf, st, rows);
  }
}

void float_rows_to_fields(const buffer_view &v, int n, const uint8_t *mask, const float *rows, size_t st,
                          float *const *fields, int nf, double *in_mask_sums) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && st == 16) return rows16_to_fields_avx2(v, n, mask, rows, fields, nf, in_mask_sums);
#endif
  rows_to_fields(v, n, mask, rows, st, fields, nf, in_mask_sums);
}

// How a block of nf fields on n rows is smoothed by `passes` passes and
// which buffers it needs.  Passes are fused over tiles of rows when the
// rows' neighbours lie near them (the breadth-first order): the rings then
// stay in the cache where whole passes would stream every field through
// memory.  Fused rows of a multiple of four lanes go in and come out as
// float rows (half the bytes of double rows); between groups of fused
// passes the rows stay double.
struct smoothing_layout {
  int fused = 1, groups = 1, stride = 1, sweep = 1;
  tile_plan tp;
  bool tiled = false, float_rows = false, in_place = false;
  size_t need = 0, between = 0, ring_values = 0;
};

smoothing_layout layout_of(int n, int nf, int passes, int tile_rows, int below, int above) {
  smoothing_layout L;
  L.fused = tile_rows < 0 || passes < 2 ? 1 : std::min(passes, kFusedPasses);
  if (L.fused > 1) {
    L.tp.below = below, L.tp.above = above;
    L.tp.tile = tile_rows > 0 ? tile_rows : kTileRows;
    const long long span = (long long)below + above + L.tp.tile + 1;
    L.tp.ring = 1;
    while ((long long)L.tp.ring < span) L.tp.ring *= 2;
    if (tile_rows == 0 && (long long)L.tp.ring * 4 > n) L.tp.ring = 0;
  }
  L.tiled = L.fused > 1 && L.tp.ring > 0;
  L.stride = block_stride(nf), L.sweep = block_sweep(L.stride);
  L.need = size_t(n) * size_t(L.stride);
  L.ring_values = L.tiled ? size_t(L.fused - 1) * L.tp.ring * size_t(L.sweep) : 0;
  L.float_rows = L.tiled && L.stride % 4 == 0;
  L.groups = (passes + L.fused - 1) / L.fused;
  L.between = L.float_rows && L.groups >= 2 ? L.need : 0;
  // The last pass may write over the rows going in when it trails the
  // first pass by at least a row's reach: a row is then written only after
  // every row that reads it has been made.  Rows of a surface reach as far
  // below as above (its neighbours are mutual), so this holds from two
  // passes on.
  L.in_place = L.groups >= 2 || (L.fused - 1) * (long long)above >= below;
  return L;
}

// Grows the buffers of the float-row smoothing to what L needs; with touch,
// every value of the grown buffers is also written once (fresh memory is
// then mapped before the first block needs it).
void grow_float_buffers(const smoothing_layout &L, velmora_block_buffers *bufs, bool touch) {
  const auto grow = [touch](auto &buf, size_t size) {
    if (buf.size() >= size) return;
    buf.resize(size);
    if (touch) std::fill(buf.begin(), buf.end(), 0);
  };
  grow(bufs->in, L.need);
  if (!L.in_place) grow(bufs->out, L.need);
  grow(bufs->a, L.between + L.ring_values);
  if (L.groups >= 3) grow(bufs->b, L.need);
}

// The passes of layout L (float rows) over the rows in bufs->in, grown
// to L; the rows they end in.
const float *float_row_passes(const buffer_view &v, const smoothing_layout &L, int passes,
                              velmora_block_buffers *bufs) {
  const int stride = L.stride, sweep = L.sweep;
  float *in = bufs->in.data(), *out = L.in_place ? in : bufs->out.data();
  double *rows[2] = {bufs->a.data(), bufs->b.data()}, *rings = bufs->a.data() + L.between;
  for (int gi = 0, p = 0, groups = L.groups; gi < groups; gi++) {
    const int g = std::min(L.fused, passes - p);
    const double *src = gi == 0 ? nullptr : rows[(gi - 1) % 2];
    double *dst = gi == groups - 1 ? nullptr : rows[gi % 2];
    for (int f0 = 0; f0 < stride; f0 += sweep) {
      const int w = std::min(sweep, stride - f0);
      if (gi == 0 && dst == nullptr)
        fused_passes(v.rows, v.mask, in + f0, out + f0, stride, w, g, L.tp, rings);
      else if (gi == 0)
        fused_passes(v.rows, v.mask, in + f0, dst + f0, stride, w, g, L.tp, rings);
      else if (dst == nullptr)
        fused_passes(v.rows, v.mask, src + f0, out + f0, stride, w, g, L.tp, rings);
      else
        fused_passes(v.rows, v.mask, src + f0, dst + f0, stride, w, g, L.tp, rings);
    }
    p += g;
  }
  return out;
}

// The layout of `passes` passes over nf fields on the rows of k.
smoothing_layout layout_for(const buffer_view &v, int nf, int passes, int tile_rows) {
  int below = 0, above = 0;
  if (tile_rows >= 0 && passes >= 2) row_reach(v.rows, &below, &above);
  return layout_of(v.rows->n_nodes, nf, passes, tile_rows, below, above);
}

}  // namespace

bool velmora_noise_rows_possible(const velmora_kernel *k, int passes, int nf) {
  if (k == nullptr || nf < 1 || passes < 1) return false;
  return layout_for(view_of(k, nullptr), nf, passes, 0).float_rows;
}

bool velmora_smooth_noise_rows(const velmora_kernel *k, int passes, const uint64_t *states, int nf,
                               const uint8_t *mask, velmora_block_buffers *bufs, velmora_rows *out) {
  if (k == nullptr || states == nullptr || nf < 1 || passes < 1 || bufs == nullptr || out == nullptr) return false;
  const buffer_view v = view_of(k, mask);
  const smoothing_layout L = layout_for(v, nf, passes, 0);
  if (!L.float_rows) return false;
  grow_float_buffers(L, bufs, false);
  std::vector<uint64_t> st(states, states + nf);
  noise_to_float_rows(v, k->n_nodes, mask, st.data(), nf, size_t(L.stride), bufs->in.data(), &bufs->tile);
  *out = velmora_rows{float_row_passes(v, L, passes, bufs), size_t(L.stride), &k->pos, k->n_nodes, nf};
  return true;
}

bool heat_smooth_block(const velmora_kernel *k, int passes, float *const *fields, int nf, const uint8_t *mask,
                       velmora_block_buffers *bufs, int tile_rows, double *in_mask_sums) {
  if (k == nullptr || fields == nullptr || nf < 1 || passes < 0 || bufs == nullptr) return false;
  for (int f = 0; f < nf; f++)
    if (fields[f] == nullptr) return false;
  if (passes == 0) return true;
  const int n = k->n_nodes;
  const buffer_view v = view_of(k, mask);
  const smoothing_layout L = layout_for(v, nf, passes, tile_rows);
  const int fused = L.fused, stride = L.stride, sweep = L.sweep;
  const tile_plan &tp = L.tp;
  const size_t st = size_t(stride);

  if (L.float_rows) {
    grow_float_buffers(L, bufs, false);
    fields_to_float_rows(v, 0, n, fields, nf, st, bufs->in.data());
    const float *out = float_row_passes(v, L, passes, bufs);
    float_rows_to_fields(v, n, mask, out, st, fields, nf, in_mask_sums);
    return true;
  }

  if (bufs->a.size() < L.need) bufs->a.resize(L.need);
  if (bufs->b.size() < L.need + L.ring_values) bufs->b.resize(L.need + L.ring_values);
  double *a = bufs->a.data(), *b = bufs->b.data(), *rings = bufs->b.data() + L.need;
  fields_to_rows(v, 0, n, fields, nf, st, a);
  for (int p = 0; p < passes;) {
    const int g = L.tiled ? std::min(fused, passes - p) : 1;
    for (int f0 = 0; f0 < stride; f0 += sweep) {
      const int w = std::min(sweep, stride - f0);
      if (g == 1)
        sweep_of_width<double, double>(w)(v.rows, v.mask, a + f0, b + f0, rows_io{kWhole, st, kWhole, st}, 0, n);
      else
        fused_passes(v.rows, v.mask, a + f0, b + f0, stride, w, g, tp, rings);
    }
    std::swap(a, b);
    p += g;
  }
  rows_to_fields(v, n, mask, a, st, fields, nf, in_mask_sums);
  return true;
}

bool unit_sd_rescale(float *field, int n, const uint8_t *mask, double *sd_out, const double *in_mask_sum) {
  long long m = 0;
  for (int i = 0; i < n; i++) m += in_mask(mask, i) ? 1 : 0;
  if (m < 2) return false;
  const double sd = in_mask_sum != nullptr ? masked_sd_from_sum(field, n, mask, m, *in_mask_sum)
                                           : masked_sd(field, n, mask);
  if (sd_out != nullptr) *sd_out = sd;
  if (!std::isfinite(sd) || !(sd > 2.220446049250313e-16)) return false;
  for (int i = 0; i < n; i++) field[i] = float(double(field[i]) / sd);
  return true;
}

namespace {

// The nodes and edges a FWHM estimate uses, the same for every field of a
// run: the in-mask nodes in order, and the edges (in edge-list order) whose
// hosting count is positive and whose two nodes are in range and in the
// mask, with their count and the sum of their lengths in that order.  Nodes
// are given as rows of the data (pos[i] for node i when pos is not empty).
struct fwhm_domain {
  std::vector<int> nodes;
  std::vector<int> ends;  // 2 per edge: first node, second node
  long long k = 0;
  double lsum = 0.0;
};

fwhm_domain make_fwhm_domain(const PLIV_SurfaceObject *SO, const uint8_t *mask, const std::vector<int> &pos = {}) {
  fwhm_domain fd;
  auto row = [&pos](int i) { return pos.empty() ? i : pos[size_t(i)]; };
  for (int i = 0; i < SO->N_Node; i++)
    if (in_mask(mask, i)) fd.nodes.push_back(row(i));
  const PLIV_EDGE_LIST *EL = SO->EL;
  for (int r = 0; r < EL->N_EL; r++) {
    if (EL->ELps[r][2] <= 0) continue;
    const int a = EL->EL[r][0], b = EL->EL[r][1];
    if (a < 0 || b < 0 || a >= SO->N_Node || b >= SO->N_Node || !in_mask(mask, a) || !in_mask(mask, b)) continue;
    fd.ends.push_back(row(a));
    fd.ends.push_back(row(b));
    fd.k++, fd.lsum += double(EL->Le[r]);
  }
  return fd;
}

// The sums of fields f0 .. f0 + W - 1 of nf interleaved fields, each field
// in node order and edge order (W fixed, so the sums stay in registers).
template <int W>
inline __attribute__((always_inline)) void fwhm_sums(const fwhm_domain &fd, const float *data, int nf, int f0,
                                                     double *sum, double *ss, double *dsum, double *dss) {
  const size_t st = size_t(nf);
  double s[W] = {}, q[W] = {}, ds[W] = {}, dq[W] = {};
  for (const int i : fd.nodes) {
    const float *v = data + size_t(i) * st + size_t(f0);
    for (int f = 0; f < W; f++) {
      const double x = double(v[f]);
      s[f] += x, q[f] += x * x;
    }
  }
  const int *e = fd.ends.data();
  for (long long r = 0; r < fd.k; r++) {
    const float *va = data + size_t(e[2 * r]) * st + size_t(f0), *vb = data + size_t(e[2 * r + 1]) * st + size_t(f0);
    for (int f = 0; f < W; f++) {
      const double d = double(vb[f]) - double(va[f]);
      ds[f] += d, dq[f] += d * d;
    }
  }
  for (int f = 0; f < W; f++) sum[f] = s[f], ss[f] = q[f], dsum[f] = ds[f], dss[f] = dq[f];
}

template <int W>
__attribute__((target("avx2"))) void fwhm_sums_avx2(const fwhm_domain &fd, const float *data, int nf, int f0,
                                                    double *sum, double *ss, double *dsum, double *dss) {
  fwhm_sums<W>(fd, data, nf, f0, sum, ss, dsum, dss);
}

template <int W>
void fwhm_sums_width(const fwhm_domain &fd, const float *data, int nf, int f0, double *sum, double *ss, double *dsum,
                     double *dss) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    fwhm_sums_avx2<W>(fd, data, nf, f0, sum, ss, dsum, dss);
  else
    fwhm_sums<W>(fd, data, nf, f0, sum, ss, dsum, dss);
}

// FWHM estimates of nf interleaved fields (value of field f at node i is
// data[i * nf + f]) into out[0..nf-1]; every field keeps the operation
// order of a single-field estimate.  var (may be null) gets each field's
// in-mask variance (0 where it has none).
void fwhm_estimates(const PLIV_SurfaceObject *SO, const fwhm_domain &fd, const float *data, int nf, float *out,
                    double *var = nullptr) {
  using sums = void (*)(const fwhm_domain &, const float *, int, int, double *, double *, double *, double *);
  static const sums kSums[16] = {fwhm_sums_width<1>,  fwhm_sums_width<2>,  fwhm_sums_width<3>,  fwhm_sums_width<4>,
                                 fwhm_sums_width<5>,  fwhm_sums_width<6>,  fwhm_sums_width<7>,  fwhm_sums_width<8>,
                                 fwhm_sums_width<9>,  fwhm_sums_width<10>, fwhm_sums_width<11>, fwhm_sums_width<12>,
                                 fwhm_sums_width<13>, fwhm_sums_width<14>, fwhm_sums_width<15>, fwhm_sums_width<16>};
  const size_t st = size_t(nf);
  std::vector<double> sum(st), ss(st), dsum(st), dss(st);
  for (int f0 = 0; f0 < nf; f0 += 16)
    kSums[std::min(16, nf - f0) - 1](fd, data, nf, f0, &sum[size_t(f0)], &ss[size_t(f0)], &dsum[size_t(f0)],
                                    &dss[size_t(f0)]);
  const long long m = static_cast<long long>(fd.nodes.size()), k = fd.k;
  const double lsum = fd.lsum;
  const float aux[2] = {float(SO->N_Node), float(SO->N_Node)};
  for (size_t f = 0; f < st; f++) {
    out[f] = -1.0f;
    if (var != nullptr) var[f] = 0.0;
    if (m <= 8 || ss[f] <= 0.0) continue;
    const double v = (ss[f] - sum[f] * sum[f] / double(m)) / double(m - 1);
    if (var != nullptr) var[f] = std::max(v, 0.0);
    if (v <= 0.0 || k == 0) continue;
    const double c = k >= 36 ? (dss[f] - dsum[f] * dsum[f] / double(k)) / double(k - 1) : 0.0;
    const double q = 1.0 - 0.5 * c / v;
    if (q > 0.0 && q < 1.0) {
      out[f] = float((lsum / double(k)) * std::sqrt(-1.0 / (4.0 * std::log(q))) * 2.35482);
    } else if (!(c <= 0.0 || q > 0.0)) {
      const double t = std::max(2.0 * v / c, c / (2.0 * v));
      out[f] = THD_stat_to_pval(float(t), 4, aux) > 0.01f ? 0.0f : -1.0f;
    }
  }
}

// Follows an adaptive search after the estimates of a pass (mean: of the
// counted fields; var: each field's variance, var0 the noise's as drawn).
void follow_search(velmora_reach_trace *t, int passes, int counted, float mean, const std::vector<double> &var,
                   std::vector<double> *var0) {
  t->passes = passes;
  if (passes == 0) {
    *var0 = var;
    t->first = t->fwhm = counted > 0 ? mean : 0.0f;
    return;
  }
  if (counted > 0) t->best = std::max(t->best, mean), t->fwhm = mean;
  if (t->flat_pass >= 0) return;
  const double flat = std::exp2(2.0 * kVelmoraFlatLog2);
  for (size_t f = 0; f < var.size(); f++)
    if ((*var0)[f] > 0.0 && var[f] < (*var0)[f] * flat) {
      t->flat_pass = passes;
      t->flat_fwhm = counted > 0 ? mean : 0.0f;
      return;
    }
}

}  // namespace

float surface_fwhm_estimate(const PLIV_SurfaceObject *SO, const float *field, int stride, const uint8_t *mask) {
  if (SO == nullptr || field == nullptr || SO->EL == nullptr || stride < 1) return -1.0f;
  const fwhm_domain fd = make_fwhm_domain(SO, mask);
  if (stride == 1) {
    float e = -1.0f;
    fwhm_estimates(SO, fd, field, 1, &e);
    return e;
  }
  std::vector<float> one(static_cast<size_t>(SO->N_Node));
  for (int i = 0; i < SO->N_Node; i++) one[size_t(i)] = field[size_t(i) * size_t(stride)];
  float e = -1.0f;
  fwhm_estimates(SO, fd, one.data(), 1, &e);
  return e;
}

int adaptive_block_smooth(const PLIV_SurfaceObject *SO, const velmora_kernel *k, float *const *fields, int B,
                          const uint8_t *mask, int max_passes, double target_fwhm, float *master_fwhm,
                          void (*progress)(int, int, void *), void *data, velmora_reach_trace *trace) {
  if (SO == nullptr || SO->EL == nullptr || k == nullptr || fields == nullptr || B < 1 || !(target_fwhm > 0.0))
    return -1;
  const int n = k->n_nodes;
  // The master set in the kernel's buffer order (node order when the
  // kernel has none or does not match the surface).
  const bool ordered = !k->pos.empty() && n == SO->N_Node;
  const buffer_view v = view_of(ordered ? k : nullptr, mask, ordered ? nullptr : k);
  std::vector<float> master(size_t(n) * size_t(B)), next(master.size()), est(static_cast<size_t>(B));
  for (int f = 0; f < B; f++)
    for (int i = 0; i < n; i++) master[v.row(i) * size_t(B) + size_t(f)] = fields[f][i];
  if (B > 2 && !detrend_master(&master, n, B, mask, *v.pos)) return -1;
  const fwhm_domain fd = make_fwhm_domain(SO, mask, *v.pos);
  std::vector<double> var(trace != nullptr ? size_t(B) : 0), var0;
  for (int passes = 0;; passes++) {
    double total = 0.0;
    int counted = 0;
    fwhm_estimates(SO, fd, master.data(), B, est.data(), trace != nullptr ? var.data() : nullptr);
    for (int f = 0; f < B; f++) {
      const float e = est[size_t(f)];
      if (e >= 0.0f && std::isfinite(e)) total += double(e), counted++;
    }
    const float mean = counted > 0 ? float(total / counted) : 0.0f;
    if (trace != nullptr) follow_search(trace, passes, counted, mean, var, &var0);
    if (counted == 0) {
      if (trace != nullptr) trace->lost = true;
      return -1;
    }
    if (master_fwhm != nullptr) *master_fwhm = mean;
    if (passes == max_passes || double(mean) > target_fwhm) return passes;
    one_pass(v.rows, v.mask, master.data(), next.data(), B);
    master.swap(next);
    if (progress != nullptr) progress(passes + 1, max_passes, data);
  }
}

// ---- stages ----

namespace {

// The run's kernel pass and FWHM estimate, lent to the autocorrelation mode.
bool acf_smooth(void *data, int passes, float *field) {
  auto *d = static_cast<velmora_domain *>(data);
  float *one[1] = {field};
  return heat_smooth_many(&d->kernel, passes, one, 1, d->mask());
}
float acf_fwhm(void *data, const float *field) {
  auto *d = static_cast<velmora_domain *>(data);
  return surface_fwhm_estimate(d->surf_a, field, 1, d->mask());
}
bool acf_smooth_many(void *data, int passes, float *const *fields, int nf) {
  auto *d = static_cast<velmora_domain *>(data);
  return heat_smooth_many(&d->kernel, passes, fields, nf, d->mask());
}
acf_smoother smoother_of(velmora_domain *d) { return acf_smoother{acf_smooth, acf_fwhm, d, acf_smooth_many}; }

bool acf_block(velmora_domain *d, const velmora_opts *opts, velmora_block *b) {
  const int n = d->n_nodes;
  const acf_smoother sm = smoother_of(d);
  b->fields.assign(size_t(b->n), std::vector<float>(size_t(n)));
  b->passes = 0;
  if (b->n < 1) return true;
  // The block's fields are made together: each component's draws are
  // smoothed side by side.
  std::vector<float> work(size_t(n) * size_t(b->n));
  std::vector<float *> outs(size_t(b->n));
  for (int k = 0; k < b->n; k++) outs[size_t(k)] = b->fields[size_t(k)].data();
  if (!acf_mixture_fields(d->surf_a, &sm, d->mix, outs.data(), b->n, d->mask(), opts->seed, b->s0, work.data()))
    return false;
  b->passes = 0;
  return true;
}

}  // namespace

void velmora_check_fwhm_domain(const velmora_domain *d, const velmora_opts *opts) {
  if (!opts->compat_mode || opts->acf_mode || d->surf_a == nullptr || d->surf_a->EL == nullptr) return;
  const fwhm_domain fd = make_fwhm_domain(d->surf_a, d->mask());
  const long long m = static_cast<long long>(fd.nodes.size());
  // Refused here, not block by block: on so small a domain every block's
  // estimate fails alike, and each would print its own error.
  if (m > 8 && fd.k >= 36) return;
  const char *label = d->surf_a->Label != nullptr && d->surf_a->Label[0] != '\0' ? d->surf_a->Label : "surface A";
  ERROR_exit("The adaptive mode cannot measure the FWHM of %s: its estimate needs more than 8 nodes and at least 36 "
             "edges with both ends in the noise domain, and the domain has %lld node%s and %lld such edge%s.  Give "
             "-fixed -sigma S -Niter K (K passes of bandwidth S) or a larger mesh or mask",
             label, m, m == 1 ? "" : "s", fd.k, fd.k == 1 ? "" : "s");
}

namespace {

// The adaptive search followed on one field of white noise (simulation 0's
// stream, only read), in double precision and brought back to a spread of 1
// after every pass: the FWHM estimate after each pass and how far the
// passes have flattened the noise.
struct reach_probe {
  int passes = 0;        // passes done
  bool reached = true;   // the search can pass the target before the noise is flat
  float fwhm = 0.0f;     // the estimate where the probe stopped (0: none could be made)
  float first = 0.0f;    // the estimate of the white noise
};

reach_probe probe_reach(const velmora_domain *d, const velmora_opts *opts) {
  reach_probe r;
  const int n = d->n_nodes;
  const uint8_t *mask = d->mask();
  const fwhm_domain fd = make_fwhm_domain(d->surf_a, mask);
  const double m = double(fd.nodes.size());
  if (m < 2.0) return r;
  std::vector<float> f(static_cast<size_t>(n));
  float *one[1] = {f.data()};
  white_noise_fields(one, 1, n, mask, opts->seed, 0);
  std::vector<double> a(f.begin(), f.end()), b(a.size());
  // The spread of x over the domain, x brought to mean 0 and spread 1 (0:
  // no spread left).
  const auto standardise = [&](std::vector<double> &x) {
    double sum = 0.0, ss = 0.0;
    for (const int i : fd.nodes) sum += x[size_t(i)];
    const double mean = sum / m;
    for (const int i : fd.nodes) ss += (x[size_t(i)] - mean) * (x[size_t(i)] - mean);
    const double sd = std::sqrt(ss / (m - 1.0));
    if (!(sd > 0.0) || !std::isfinite(sd)) return 0.0;
    for (const int i : fd.nodes) x[size_t(i)] = (x[size_t(i)] - mean) / sd;
    return sd;
  };
  if (!(standardise(a) > 0.0)) return r;
  double log2_spread = 0.0;  // of the smoothed noise, relative to the noise drawn
  float best = 0.0f;  // the largest estimate before this pass
  for (;; r.passes++) {
    for (int i = 0; i < n; i++) f[size_t(i)] = float(a[size_t(i)]);
    float e = -1.0f;
    fwhm_estimates(d->surf_a, fd, f.data(), 1, &e);
    r.fwhm = e > 0.0f && std::isfinite(e) ? e : 0.0f;
    // Past the target where smoothing has raised the estimate beyond every
    // earlier one: the search gets there, as every block whose estimate
    // grows with the passes.  (On a domain whose estimate hardly answers
    // the smoothing, white noise may start above the target and the
    // smoothed fields end below it.)
    if (r.passes == 0) r.first = r.fwhm;
    if (r.passes > 0 && r.fwhm >= best && double(r.fwhm) > opts->target_fwhm) return r;
    if (log2_spread < kVelmoraFlatLog2) {
      r.reached = false;
      return r;
    }
    if (r.passes == opts->max_passes) return r;  // the blocks' own warnings say it
    best = std::max(best, r.fwhm);
    one_pass(&d->kernel, mask, a.data(), b.data(), 1);
    const double sd = standardise(b);
    log2_spread = sd > 0.0 ? log2_spread + std::log2(sd) : -INFINITY;
    a.swap(b);
  }
}

}  // namespace

void velmora_check_adaptive_reach(const velmora_domain *d, const velmora_opts *opts) {
  if (!opts->compat_mode || opts->acf_mode || !opts->on_surface || d->surf_a == nullptr || d->surf_a->EL == nullptr)
    return;
  const reach_probe r = probe_reach(d, opts);
  if (r.reached) return;
  // Refused here: every block that does not pass the target early would
  // smooth its noise flat and fail.
  velmora_reach_trace t;
  t.first = r.first;
  t.flat_pass = r.passes;
  t.flat_fwhm = r.fwhm;
  ERROR_exit("%s", velmora_reach_refusal(d, opts, t, 0, 0).c_str());
}

void velmora_prepare_smoothing(velmora_domain *d, velmora_opts *opts) {
  velmora_check_fwhm_domain(d, opts);
  const float avg = d->surf_a->EL->AvgLe;
  if (opts->acf_mode) {
    double effective = 0.0, kernel_fwhm = 0.0;
    velmora_acf_kernel_target(opts, double(avg), &effective, &kernel_fwhm);
    int niter = -100;
    const double r = PLIV_SigForFWHM(avg, kernel_fwhm, &niter, nullptr);
    velmora_acf_kernel_chosen(opts, double(avg), effective, r, niter);
    d->sigma = opts->sigma;
  } else if (opts->compat_mode && opts->sigma <= 0.0) {
    int niter = -100;
    const double r = PLIV_SigForFWHM(avg, opts->target_fwhm, &niter, nullptr);
    if (!(r > 0.0)) ERROR_exit("Could not choose sigma for target FWHM %.4g", opts->target_fwhm);
    d->sigma = r * double(avg);
  } else {
    d->sigma = opts->sigma;
  }
  if (!velmora_make_kernel(d->surf_a, d->sigma, &d->kernel)) ERROR_exit("Failed to construct Chung HEAT_07 weights");
  velmora_check_adaptive_reach(d, opts);
}

void velmora_calibrate_acf(velmora_domain *d, const velmora_opts *opts, std::string *debug_text) {
  const acf_smoother sm = smoother_of(d);
  d->mix = velmora_acf_calibrate(d->surf_a, &sm, d->mask(), opts, debug_text);
}

namespace {

void rescale_failure(const velmora_domain *d) {
  velmora_block_error("Cannot rescale a field to unit standard deviation: %d nodes in the mask, deviation 0 or undefined",
                      d->n_in_mask);
}

}  // namespace

bool velmora_make_block(velmora_domain *d, const velmora_opts *opts, velmora_worker *, velmora_block *b) {
  b->below_target = false;
  b->reach = velmora_reach_trace{};
  b->reach_refusal.clear();
  if (opts->acf_mode) return acf_block(d, opts, b);
  const int n = d->n_nodes;
  if (!opts->on_surface) {
    if (!velmora_map_volume_block(d, opts, b)) return false;
  } else {
    // Every value is drawn afresh: the fields of the worker's last unit
    // lend their memory.
    b->fields.resize(size_t(b->n));
    std::vector<float *> out(static_cast<size_t>(b->n));
    for (int k = 0; k < b->n; k++) {
      b->fields[size_t(k)].resize(size_t(n));
      out[size_t(k)] = b->fields[size_t(k)].data();
    }
    white_noise_fields(out.data(), b->n, n, d->mask(), opts->seed, b->s0);
  }
  if (!opts->compat_mode) {
    b->passes = opts->n_passes;
    return true;
  }
  std::vector<float *> ptr(static_cast<size_t>(b->n));
  for (int k = 0; k < b->n; k++) ptr[size_t(k)] = b->fields[size_t(k)].data();
  float master = 0.0f;
  const int passes = adaptive_block_smooth(d->surf_a, &d->kernel, ptr.data(), b->n, d->mask(), opts->max_passes,
                                           opts->target_fwhm, &master, nullptr, nullptr, &b->reach);
  if (passes < 0) {
    if (b->reach.lost) {
      b->reach_refusal = velmora_reach_refusal(d, opts, b->reach, b->s0, b->n);
      return false;
    }
    velmora_block_error("Adaptive smoothing failed in block %d", b->s0);
    return false;
  }
  b->fwhm_reached = master;
  b->below_target = passes == opts->max_passes && double(master) <= opts->target_fwhm;
  if (b->below_target)
    velmora_block_warning(
        "Block %d..%d reached -max_Niter %d at FWHM %.4g, below target %.4g; consider a larger -sigma "
        "or -max_Niter",
        b->s0 + 1, b->s0 + b->n, passes, double(master), opts->target_fwhm);
  b->passes = passes;
  return true;
}

namespace {

// The fixed mode on the surface, where a unit's fields may stay in the rows
// of the smoothing from the noise to the cluster sweep.
bool rows_mode(const velmora_opts *opts) {
  return opts->on_surface && !opts->compat_mode && !opts->acf_mode && !opts->selfcheck;
}

}  // namespace

bool velmora_unit_in_rows(const velmora_domain *d, const velmora_opts *opts, int n) {
  return rows_mode(opts) && n >= 1 && n <= 16 && velmora_noise_rows_possible(&d->kernel, opts->n_passes, n);
}

bool velmora_make_unit_rows(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, velmora_block *b) {
  b->passes = opts->n_passes;
  b->sums.clear();
  if (b->n < 1 || b->n > 16) return false;
  uint64_t states[16];
  for (int j = 0; j < b->n; j++) states[j] = velmora_stream_state(opts->seed, b->s0 + j);
  velmora_rows rows;
  if (!velmora_smooth_noise_rows(&d->kernel, b->passes, states, b->n, d->mask(), &w->bufs, &rows)) {
    velmora_block_error("Smoothing failed (%d passes)", b->passes);
    return false;
  }
  // The rescaling's two walks, the second also keeping the nodes above
  // threshold for a deviation a little below each field's (found from the
  // sums of the first); the nodes taken at the deviations themselves come
  // from those.
  const uint8_t *mask = d->mask();
  const long long m = d->n_in_mask;
  double sum[16], squares[16], mean[16], low[16], ss[16], sd[16];
  if (m < 2 || !velmora_row_sums(rows, mask, sum, squares)) {
    rescale_failure(d);
    return false;
  }
  for (size_t f = 0; f < rows.stride; f++) mean[f] = sum[f] / double(m);
  for (int f = 0; f < b->n; f++) {
    const double var = (squares[f] - sum[f] * mean[f]) / double(m - 1);
    low[f] = var > 0.0 && std::isfinite(var) ? std::sqrt(var) * (1.0 - 1e-3) : 0.0;
  }
  if (!velmora_gather_unit_rows(d, opts, w, rows, low, mean, ss)) return false;
  for (int f = 0; f < b->n; f++) {
    sd[f] = velmora_deviation(ss[f], m);
    if (!velmora_can_rescale(sd[f])) {
      rescale_failure(d);
      return false;
    }
  }
  if (!velmora_take_unit_rows(d, opts, w, rows, sd)) return false;
  velmora_add_row_squares(b->squares, rows, sd);
  return true;
}

void velmora_prime_worker(const velmora_domain *d, const velmora_opts *opts, int unit, velmora_worker *w,
                          velmora_block *b) {
  // The fields of the surface noise (unless they stay in the rows) and the
  // buffers of their smoothing; the other modes fill memory of their own.
  if (opts->compat_mode || opts->acf_mode || !opts->on_surface || unit < 1) return;
  const int n = d->n_nodes;
  if (!rows_mode(opts)) {
    b->fields.resize(size_t(unit));
    for (std::vector<float> &f : b->fields) f.resize(size_t(n));
  }
  // The kernel is not made yet: the rows of a sphere in breadth-first
  // order reach about as far as its circumference (a wrong guess only
  // leaves the first block to grow the rings).
  const int reach = int(std::ceil(std::sqrt(3.14159265358979 * double(n))));
  const smoothing_layout L = layout_of(n, unit, opts->n_passes, 0, reach, reach);
  if (L.float_rows) grow_float_buffers(L, &w->bufs, true);
  // The cluster sweep's scratch, allocated untouched: the sweeps visit it
  // in no order, a page at a time, and the workers' first faults would
  // otherwise come together.  Zeros are what it holds already.
  sim_scratch *s = w->scratch;
  if (s != nullptr && s->n_nodes >= n) {
    std::memset(s->active, 0, size_t(n));
    std::memset(s->labels, 0, size_t(n) * sizeof(int));
    std::memset(s->buf_a, 0, size_t(n) * sizeof(double));
    std::memset(s->spare, 0, size_t(n) * sizeof(sweep_entry));
    if (!rows_mode(opts)) std::memset(s->entries, 0, size_t(n) * sizeof(sweep_entry));
  }
}

bool velmora_smooth_block(velmora_domain *d, const velmora_opts *, velmora_worker *w, velmora_block *b) {
  b->sums.clear();
  if (b->passes == 0 || b->n < 1) return true;
  std::vector<float *> ptr(static_cast<size_t>(b->n));
  for (int k = 0; k < b->n; k++) ptr[size_t(k)] = b->fields[size_t(k)].data();
  b->sums.resize(size_t(b->n));
  if (!heat_smooth_block(&d->kernel, b->passes, ptr.data(), b->n, d->mask(), &w->bufs, 0, b->sums.data())) {
    b->sums.clear();
    velmora_block_error("Smoothing failed (%d passes)", b->passes);
    return false;
  }
  return true;
}

bool velmora_rescale_block(velmora_domain *d, const velmora_opts *opts, velmora_block *b) {
  std::vector<float *> ptr(static_cast<size_t>(b->n));
  for (int k = 0; k < b->n; k++) ptr[size_t(k)] = b->fields[size_t(k)].data();
  const double *sums = b->sums.size() == size_t(b->n) ? b->sums.data() : nullptr;
  if (!velmora_rescale_fields(ptr.data(), b->n, d->n_nodes, d->mask(), sums, nullptr)) {
    // The adaptive search smoothed a field of the block flat.
    if (opts->compat_mode && !opts->acf_mode && b->passes > 0) {
      b->reach_refusal = velmora_reach_refusal(d, opts, b->reach, b->s0, b->n);
      return false;
    }
    rescale_failure(d);
    return false;
  }
  velmora_add_field_squares(b->squares, ptr.data(), b->n, d->n_nodes);
  return true;
}
