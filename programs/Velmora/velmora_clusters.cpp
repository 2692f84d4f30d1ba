#include "programs/Velmora/velmora_clusters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numeric/stat_convert.h"
#include "programs/Velmora/velmora_log.h"
#include "runtime/messages.h"

namespace {

bool in_mask(const uint8_t *mask, int i) { return mask == nullptr || mask[i] != 0; }

// A list of levels a sweep takes: finite, not negative, ascending.
bool levels_ok(const double *list, int count) {
  if (count == 0) return true;
  if (count < 0 || list == nullptr) return false;
  for (int i = 0; i < count; i++) {
    if (!std::isfinite(list[i]) || list[i] < 0.0) return false;
    if (i > 0 && list[i] < list[i - 1]) return false;
  }
  return true;
}

bool list_ok(const double *list, int count, const double *out) {
  return count == 0 || (out != nullptr && levels_ok(list, count));
}

int find_root(int *parent, int n) {
  int r = n;
  while (parent[r] != r) r = parent[r];
  while (parent[n] != r) {
    const int up = parent[n];
    parent[n] = r;
    n = up;
  }
  return r;
}

float signed_value(float v, int sign) { return sign > 0 ? v : (sign < 0 ? -v : std::fabs(v)); }

// The sweep's order as one integer for the values the sweep keeps (finite
// and above a level >= 0, so positive, where a larger value has larger
// bits): ascending keys are values descending, then nodes ascending, the
// order of cmp_sweep_entry.
uint32_t value_key(const sweep_entry &e) {
  uint32_t bits;
  std::memcpy(&bits, &e.value, sizeof bits);
  return ~bits;
}
uint64_t sweep_key(const sweep_entry &e) { return (uint64_t(value_key(e)) << 32) | uint32_t(e.node); }

// Sorts the entries (gathered in node order) into the sweep's order.  The
// order is total (nodes are distinct), so any sort gives the sequence that
// sorting with cmp_sweep_entry gives.  Many entries go by a stable radix
// sort on the value key, one byte at a time, which keeps equal values in
// node order, through spare (room for count entries, from the scratch);
// few entries go by std::sort on the full key.
void sort_entries(sweep_entry *entries, int count, sweep_entry *spare) {
  const auto by_key = [](const sweep_entry &x, const sweep_entry &y) { return sweep_key(x) < sweep_key(y); };
  if (count < 256 || spare == nullptr) {
    std::sort(entries, entries + count, by_key);
    return;
  }
  int counts[4][256] = {};
  for (int i = 0; i < count; i++) {
    const uint32_t k = value_key(entries[i]);
    for (int d = 0; d < 4; d++) counts[d][(k >> (8 * d)) & 255u]++;
  }
  sweep_entry *from = entries, *to = spare;
  for (int d = 0; d < 4; d++) {
    const int shift = 8 * d;
    if (counts[d][(value_key(entries[0]) >> shift) & 255u] == count) continue;  // one byte value for all
    int start[256];
    for (int b = 0, sum = 0; b < 256; b++) start[b] = sum, sum += counts[d][b];
    for (int i = 0; i < count; i++) to[start[(value_key(from[i]) >> shift) & 255u]++] = from[i];
    std::swap(from, to);
  }
  if (from != entries) std::copy(from, from + count, entries);
}

// Fetches ahead what activating the sorted entry at position p will touch:
// the node's own records, its links, and its neighbours' flags (a
// neighbour's parent is read only when it is active, and so was lately
// touched).  The graph and the scratch do not stay in cache between fields,
// and the entries visit the nodes in no useful order.  Always inlined: a
// call of its own would count as free of effects and be dropped.
constexpr int kNodeAhead = 32, kLinksAhead = 16, kNeighboursAhead = 8;
__attribute__((always_inline)) inline void fetch_ahead(const int *offsets, const int *links, const sweep_entry *entries,
                                                       int n_entries, const float *areas, const int *parent,
                                                       const double *carea, const uint8_t *active, int p) {
  if (p + kNodeAhead < n_entries) {
    const int v = entries[p + kNodeAhead].node;
    __builtin_prefetch(offsets + v);
    __builtin_prefetch(areas + v);
    __builtin_prefetch(parent + v);
    __builtin_prefetch(carea + v);
    __builtin_prefetch(active + v);
  }
  if (p + kLinksAhead < n_entries) {
    const int v = entries[p + kLinksAhead].node;
    __builtin_prefetch(links + offsets[v]);
    __builtin_prefetch(links + offsets[v + 1] - 1);
  }
  if (p + kNeighboursAhead < n_entries) {
    const int v = entries[p + kNeighboursAhead].node;
    for (int e = offsets[v]; e < offsets[v + 1]; e++) __builtin_prefetch(active + links[e]);
  }
}

// The largest float not above z (z >= 0): for a finite float v,
// double(v) > z exactly when v > this.
float float_at_or_below(double z) {
  float f = static_cast<float>(z);
  if (double(f) > z) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

// Appends node i when it counts for the sweep: in the mask, finite, and its
// signed value above zmin.
inline void take_node(const float *field, const uint8_t *mask, int i, int sign, double zmin, sweep_entry *entries,
                      int *count) {
  if (!in_mask(mask, i) || !std::isfinite(field[i])) return;
  const float v = signed_value(field[i], sign);
  if (double(v) > zmin) entries[(*count)++] = sweep_entry{v, i};
}

// The entries of every node that counts, in node order; their number.  Few
// nodes count, so blocks of 16 values are first compared with the float
// bound as a whole and only a block with a value above it is looked at
// node by node.
template <int Sign>
int collect_entries_of_sign(const float *field, const uint8_t *mask, int n, double zmin, sweep_entry *entries) {
  int count = 0, i = 0;
#if defined(__SSE2__)
  const __m128 bound = _mm_set1_ps(float_at_or_below(zmin));
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 sign_bit = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
  for (; i + 16 <= n; i += 16) {
    unsigned hits = 0;
    for (int q = 0; q < 4; q++) {
      __m128 x = _mm_loadu_ps(field + i + 4 * q);
      if constexpr (Sign < 0) x = _mm_xor_ps(x, sign_bit);
      if constexpr (Sign == 0) x = _mm_and_ps(x, magnitude);
      hits |= unsigned(_mm_movemask_ps(_mm_cmpgt_ps(x, bound))) << (4 * q);
    }
    while (hits != 0) {
      take_node(field, mask, i + __builtin_ctz(hits), Sign, zmin, entries, &count);
      hits &= hits - 1;
    }
  }
#endif
  for (; i < n; i++) take_node(field, mask, i, Sign, zmin, entries, &count);
  return count;
}

int collect_entries(const float *field, const uint8_t *mask, int n, int sign, double zmin, sweep_entry *entries) {
  if (sign > 0) return collect_entries_of_sign<1>(field, mask, n, zmin, entries);
  if (sign < 0) return collect_entries_of_sign<-1>(field, mask, n, zmin, entries);
  return collect_entries_of_sign<0>(field, mask, n, zmin, entries);
}

// The lowest level of the two lists (the first of each that is not empty).
double lowest_level(const double *list_a, int count_a, const double *list_b, int count_b) {
  double zmin = count_a > 0 ? list_a[0] : std::numeric_limits<double>::max();
  if (count_b > 0) zmin = std::min(zmin, list_b[0]);
  return zmin;
}

double clamp_p(double p) { return std::min(std::max(p, 1e-15), 0.999999999999999); }

}  // namespace

void velmora_make_z_thresholds(const double *pthr, int n_pthr, std::vector<double> *z_one,
                               std::vector<double> *z_half) {
  try {
    z_one->resize(size_t(n_pthr));
    z_half->resize(size_t(n_pthr));
  } catch (const std::bad_alloc &) {
    ERROR_exit("Out of memory allocating z thresholds");
  }
  for (int i = 0; i < n_pthr; i++) {
    (*z_one)[size_t(i)] = normal_upper_p2z(clamp_p(pthr[i]));
    (*z_half)[size_t(i)] = normal_upper_p2z(clamp_p(pthr[i] / 2.0));
  }
  for (int i = 1; i < n_pthr; i++)
    if ((*z_one)[size_t(i - 1)] > (*z_one)[size_t(i)] || (*z_half)[size_t(i - 1)] > (*z_half)[size_t(i)])
      ERROR_exit("Internal error: z thresholds are not ascending (pthr must be sorted descending)");
}

int cmp_sweep_entry(const void *a, const void *b) {
  const auto *x = static_cast<const sweep_entry *>(a);
  const auto *y = static_cast<const sweep_entry *>(b);
  if (x->value > y->value) return -1;
  if (x->value < y->value) return 1;
  return (x->node > y->node) - (x->node < y->node);
}

namespace {

// The sweep of the entries of the nodes that count (their signed values, in
// node order; sorted here) for the two lists, checked by the caller.
void sweep_entries(const cluster_graph *g, const float *areas, sweep_entry *entries, int n_entries,
                   const double *list_a, int count_a, double *out_a, const double *list_b, int count_b,
                   double *out_b, sim_scratch *s) {
  sort_entries(entries, n_entries, n_entries <= s->n_nodes ? s->spare : nullptr);

  int *parent = s->labels;
  double *carea = s->buf_a;
  uint8_t *active = s->active;
  int ia = count_a - 1, ib = count_b - 1, pos = 0;
  double max_area = 0.0;
  while (ia >= 0 || ib >= 0) {
    double t;
    if (ib < 0) t = list_a[ia];
    else if (ia < 0) t = list_b[ib];
    else t = list_a[ia] >= list_b[ib] ? list_a[ia] : list_b[ib];
    for (; pos < n_entries && double(entries[pos].value) > t; pos++) {
      fetch_ahead(g->offsets, g->links, entries, n_entries, areas, parent, carea, active, pos);
      const int v = entries[pos].node;
      active[v] = 1;
      parent[v] = v;
      carea[v] = double(areas[v]);
      max_area = std::max(max_area, carea[v]);
      for (int e = g->offsets[v]; e < g->offsets[v + 1]; e++) {
        const int m = g->links[e];
        if (!active[m]) continue;
        int ra = find_root(parent, v), rb = find_root(parent, m);
        if (ra != rb) {
          if (ra > rb) std::swap(ra, rb);
          parent[rb] = ra;
          carea[ra] += carea[rb];
        }
        max_area = std::max(max_area, carea[ra]);
      }
    }
    while (ia >= 0 && list_a[ia] == t) out_a[ia--] = max_area;
    while (ib >= 0 && list_b[ib] == t) out_b[ib--] = max_area;
  }
  // Leave the flags clear for the next call: only the swept nodes were set.
  for (int p = 0; p < pos; p++) active[entries[p].node] = 0;
}

}  // namespace

bool sweep_max_cluster_areas(const cluster_graph *g, const float *areas, const float *field,
                             const uint8_t *mask, int sign, const double *list_a, int count_a, double *out_a,
                             const double *list_b, int count_b, double *out_b, sim_scratch *s) {
  if (g == nullptr || areas == nullptr || field == nullptr || s == nullptr || sign < -1 || sign > 1) return false;
  if (s->n_nodes < g->n_nodes) return false;
  if (!list_ok(list_a, count_a, out_a) || !list_ok(list_b, count_b, out_b)) return false;
  if (count_a == 0 && count_b == 0) return true;
  const double zmin = lowest_level(list_a, count_a, list_b, count_b);
  const int n_entries = collect_entries(field, mask, g->n_nodes, sign, zmin, s->entries);
  sweep_entries(g, areas, s->entries, n_entries, list_a, count_a, out_a, list_b, count_b, out_b, s);
  return true;
}

double bfs_max_cluster_area(const cluster_graph *g, const float *areas, const float *field,
                            const uint8_t *mask, int sign, sim_scratch *s, double z) {
  if (g == nullptr || areas == nullptr || field == nullptr || s == nullptr || !(z >= 0.0) || s->n_nodes < g->n_nodes)
    return -1.0;
  const int n = g->n_nodes;
  for (int i = 0; i < n; i++) {
    const double v = double(field[i]);
    bool on = false;
    if (in_mask(mask, i)) on = sign > 0 ? v > z : (sign < 0 ? v < -z : (v > z || v < -z));
    s->active[i] = on ? 1 : 0;
  }
  int *queue = s->labels;
  double best = 0.0;
  for (int i = 0; i < n; i++) {
    if (!s->active[i]) continue;
    s->active[i] = 0;
    int head = 0, tail = 0;
    queue[tail++] = i;
    double sum = 0.0;
    while (head < tail) {
      const int v = queue[head++];
      sum += double(areas[v]);
      for (int e = g->offsets[v]; e < g->offsets[v + 1]; e++) {
        const int m = g->links[e];
        if (s->active[m]) {
          s->active[m] = 0;
          queue[tail++] = m;
        }
      }
    }
    best = std::max(best, sum);
  }
  return best;
}

namespace {

// One sweep of a field: the sign of its values and its two lists of levels
// with where their areas go.
struct field_sweep {
  int sign;
  const double *list_a;
  int count_a;
  double *out_a;
  const double *list_b;
  int count_b;
  double *out_b;
};

// The sweeps of a field for the modes that are on, in the order they run
// (at most three: the values, their absolute values, their negatives); the
// bisided mode's two tails go to the worker's pos and neg.
int field_sweeps(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w, double *const area[],
                 field_sweep out[3]) {
  const int np = opts->n_pthr;
  const double *z1 = d->z_one.data(), *zh = d->z_half.data();
  w->pos.resize(size_t(np));
  w->neg.resize(size_t(np));
  const bool on[VELMORA_N_MODES] = {opts->mode_on[0] != 0, opts->mode_on[1] != 0, opts->mode_on[2] != 0,
                                    opts->mode_on[3] != 0};
  int k = 0;
  if (on[0] || on[2]) out[k++] = {+1, z1, on[0] ? np : 0, area[0], zh, on[2] ? np : 0, w->pos.data()};
  if (on[1] || on[3]) out[k++] = {0, zh, on[1] ? np : 0, area[1], z1, on[3] ? np : 0, area[3]};
  if (on[2]) out[k++] = {-1, zh, np, w->neg.data(), nullptr, 0, nullptr};
  return k;
}

// What the field's sweeps leave to do: the bisided mode's larger tail.
void finish_field(const velmora_opts *opts, const velmora_worker *w, double *const area[]) {
  if (opts->mode_on[2])
    for (int j = 0; j < opts->n_pthr; j++) area[2][j] = std::max(w->pos[size_t(j)], w->neg[size_t(j)]);
}

bool refuse_field(int sim) {
  velmora_block_error("Cluster sweep refused the field of simulation %d", sim);
  return false;
}

}  // namespace

bool velmora_measure_field(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, const float *field,
                           int sim, double *const area[VELMORA_N_MODES]) {
  const int np = opts->n_pthr;
  const cluster_graph *g = d->graph;
  const float *na = d->node_areas.data();
  const uint8_t *mask = d->mask();
  const double *z1 = d->z_one.data(), *zh = d->z_half.data();
  field_sweep sweeps[3];
  const int n_sweeps = field_sweeps(d, opts, w, area, sweeps);
  for (int k = 0; k < n_sweeps; k++) {
    const field_sweep &q = sweeps[size_t(k)];
    if (!sweep_max_cluster_areas(g, na, field, mask, q.sign, q.list_a, q.count_a, q.out_a, q.list_b, q.count_b,
                                 q.out_b, w->scratch))
      return refuse_field(sim);
  }
  if (opts->selfcheck) {
    const bool on[VELMORA_N_MODES] = {opts->mode_on[0] != 0, opts->mode_on[1] != 0, opts->mode_on[2] != 0,
                                      opts->mode_on[3] != 0};
    struct check {
      int mode;
      const char *suffix;
      int sign;
      const double *z;
      const double *sweep;
    };
    const check checks[] = {{0, "", +1, z1, area[0]},
                            {1, "", 0, zh, area[1]},
                            {3, "", 0, z1, area[3]},
                            {2, " (+)", +1, zh, w->pos.data()},
                            {2, " (-)", -1, zh, w->neg.data()}};
    for (const check &c : checks) {
      if (!on[c.mode]) continue;
      for (int j = 0; j < np; j++) {
        const double b = bfs_max_cluster_area(g, na, field, mask, c.sign, w->scratch, c.z[j]);
        const double w = c.sweep[j];
        if (std::fabs(b - w) > (std::fabs(w) + std::fabs(b)) * 1e-9 + 1e-30) {
          velmora_block_error("-selfcheck FAILED: sim %d, %s%s, pthr %g, z %.10g: sweep %.10g vs BFS %.10g", sim,
                        velmora_mode_name[c.mode], c.suffix, opts->pthr[j], c.z[j], w, b);
          return false;
        }
      }
    }
  }
  finish_field(opts, w, area);
  return true;
}

namespace {

// The largest float c with q(c) <= bound, q(x) = float(double(x) / sd) the
// rescaled value (sd > 0 and finite, bound finite): q rises with x, so a
// smoothed value x has q(x) > bound exactly when x > c, and (q being odd)
// -q(x) > bound exactly when x < -c.
float raw_bound(float bound, double sd) {
  const auto q = [sd](float x) { return float(double(x) / sd); };
  const float inf = std::numeric_limits<float>::infinity();
  float c = float(double(bound) * sd);
  while (q(c) > bound) c = std::nextafter(c, -inf);
  while (c < inf && q(std::nextafter(c, inf)) <= bound) c = std::nextafter(c, inf);
  return c;
}

constexpr int kLanes = 16;

// Keeps node i for each lane of hits below nf (x: its row).  Out of line:
// few rows have any.
__attribute__((noinline)) void keep_lanes(std::vector<sweep_entry> *kept, const float *x, unsigned hits, int nf,
                                          int i) {
  for (; hits != 0; hits &= hits - 1) {
    const int f = __builtin_ctz(hits);
    if (f >= nf) break;
    kept[f].push_back(sweep_entry{x[f], i});
  }
}

// The nodes a unit's walk keeps, lane by lane in node order, with their
// smoothed values (not yet rescaled): in the mask, and for a row whose
// lanes do not all lie within [lo, hi], each lane outside.  With Squares,
// ss[f] also gets the in-mask sum of the squared differences from mean[f]
// in node order.
template <int W, bool Squares>
void gather_rows(const velmora_rows &r, const uint8_t *mask, const float *lo, const float *hi,
                 std::vector<sweep_entry> *kept, const double *mean, double *ss) {
  const int n = r.n_nodes, nf = r.nf;
  constexpr int kAhead = 64;
  double acc[W] = {}, mu[W] = {};
  if constexpr (Squares)
    for (int f = 0; f < W; f++) mu[f] = mean[f];
  for (int i = 0; i < n; i++) {
    if (i + kAhead < n) __builtin_prefetch(r.data + r.row(i + kAhead) * W);
    if (!in_mask(mask, i)) continue;
    const float *x = r.data + r.row(i) * W;
    if constexpr (Squares)
      for (int f = 0; f < W; f++) {
        const double v = double(x[f]);
        acc[f] += (v - mu[f]) * (v - mu[f]);
      }
    unsigned hits = 0;
#if defined(__SSE2__)
    for (int q = 0; q < W; q += 4) {
      const __m128 v = _mm_loadu_ps(x + q);
      const __m128 out = _mm_or_ps(_mm_cmpgt_ps(v, _mm_loadu_ps(hi + q)), _mm_cmplt_ps(v, _mm_loadu_ps(lo + q)));
      hits |= unsigned(_mm_movemask_ps(out)) << q;
    }
#else
    for (int f = 0; f < W; f++) hits |= unsigned(x[f] > hi[f] || x[f] < lo[f]) << f;
#endif
    if (hits != 0) keep_lanes(kept, x, hits, nf, i);
  }
  if constexpr (Squares)
    for (int f = 0; f < W; f++) ss[f] = acc[f];
}

#if defined(__x86_64__)
// gather_rows for rows of 16 lanes, in AVX2 vectors.
template <bool Squares>
__attribute__((target("avx2"))) void gather16_avx2(const velmora_rows &r, const uint8_t *mask, const float *lo,
                                                   const float *hi, std::vector<sweep_entry> *kept,
                                                   const double *mean, double *ss) {
  const int n = r.n_nodes, nf = r.nf;
  constexpr int kAhead = 64;
  __m256d acc[4], mu[4];
  for (int q = 0; q < 4; q++) {
    acc[q] = _mm256_setzero_pd();
    mu[q] = Squares ? _mm256_loadu_pd(mean + 4 * q) : _mm256_setzero_pd();
  }
  const __m256 lo0 = _mm256_loadu_ps(lo), lo1 = _mm256_loadu_ps(lo + 8);
  const __m256 hi0 = _mm256_loadu_ps(hi), hi1 = _mm256_loadu_ps(hi + 8);
  for (int i = 0; i < n; i++) {
    if (i + kAhead < n) __builtin_prefetch(r.data + r.row(i + kAhead) * 16);
    if (!in_mask(mask, i)) continue;
    const float *x = r.data + r.row(i) * 16;
    const __m256 x0 = _mm256_loadu_ps(x), x1 = _mm256_loadu_ps(x + 8);
    if constexpr (Squares) {
      const __m256d v[4] = {_mm256_cvtps_pd(_mm256_castps256_ps128(x0)), _mm256_cvtps_pd(_mm256_extractf128_ps(x0, 1)),
                            _mm256_cvtps_pd(_mm256_castps256_ps128(x1)), _mm256_cvtps_pd(_mm256_extractf128_ps(x1, 1))};
      for (int q = 0; q < 4; q++) {
        const __m256d dv = _mm256_sub_pd(v[q], mu[q]);
        acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(dv, dv));
      }
    }
    const __m256 out0 = _mm256_or_ps(_mm256_cmp_ps(x0, hi0, _CMP_GT_OQ), _mm256_cmp_ps(x0, lo0, _CMP_LT_OQ));
    const __m256 out1 = _mm256_or_ps(_mm256_cmp_ps(x1, hi1, _CMP_GT_OQ), _mm256_cmp_ps(x1, lo1, _CMP_LT_OQ));
    const unsigned hits = unsigned(_mm256_movemask_ps(out0)) | (unsigned(_mm256_movemask_ps(out1)) << 8);
    if (hits != 0) keep_lanes(kept, x, hits, nf, i);
  }
  if constexpr (Squares)
    for (int q = 0; q < 4; q++) _mm256_storeu_pd(ss + 4 * q, acc[q]);
}
#endif

// The walk of rows of 16 lanes in AVX2 vectors where the processor has
// them (the same operations lane by lane).
template <bool Squares>
void gather_of_stride(const velmora_rows &r, const uint8_t *mask, const float *lo, const float *hi,
                      std::vector<sweep_entry> *kept, const double *mean, double *ss) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && r.stride == 16) return gather16_avx2<Squares>(r, mask, lo, hi, kept, mean, ss);
#endif
  switch (r.stride) {
    case 4: gather_rows<4, Squares>(r, mask, lo, hi, kept, mean, ss); break;
    case 8: gather_rows<8, Squares>(r, mask, lo, hi, kept, mean, ss); break;
    case 12: gather_rows<12, Squares>(r, mask, lo, hi, kept, mean, ss); break;
    default: gather_rows<16, Squares>(r, mask, lo, hi, kept, mean, ss); break;
  }
}

bool rows_readable(const velmora_rows &r) {
  return r.data != nullptr && r.nf >= 1 && r.nf <= kLanes && size_t(r.nf) <= r.stride && r.stride % 4 == 0 &&
         r.stride <= size_t(kLanes);
}

// The sweeps of the unit that take nodes (lists that can be swept, not
// empty): their index among the field's sweeps, sign and lowest level.
struct taking_sweep {
  int index, sign;
  double zmin;
};
int taking_sweeps(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w, taking_sweep out[3]) {
  double *const none[VELMORA_N_MODES] = {};
  field_sweep sweeps[3];
  const int n_sweeps = field_sweeps(d, opts, w, none, sweeps);
  int n = 0;
  for (int k = 0; k < n_sweeps; k++) {
    const field_sweep &q = sweeps[size_t(k)];
    // A sweep whose lists are refused takes nothing: velmora_measure_unit_field refuses it.
    if (!levels_ok(q.list_a, q.count_a) || !levels_ok(q.list_b, q.count_b)) continue;
    if (q.count_a == 0 && q.count_b == 0) continue;
    out[n++] = taking_sweep{k, q.sign, lowest_level(q.list_a, q.count_a, q.list_b, q.count_b)};
  }
  return n;
}

// The bounds [lo, hi] of the smoothed values whose lanes no sweep of a
// field of deviation sd[f] can take.
void bounds_for(const taking_sweep *sweeps, int n_sweeps, const double *sd, int nf, float *lo, float *hi) {
  const float inf = std::numeric_limits<float>::infinity();
  std::fill(lo, lo + kLanes, -inf);
  std::fill(hi, hi + kLanes, inf);
  for (int k = 0; k < n_sweeps; k++) {
    const float bound = float_at_or_below(sweeps[k].zmin);
    for (int f = 0; f < nf; f++) {
      const float c = raw_bound(bound, sd[f]);
      if (sweeps[k].sign >= 0) hi[f] = std::min(hi[f], c);
      if (sweeps[k].sign <= 0) lo[f] = std::max(lo[f], -c);
    }
  }
}

template <typename Gather>
bool gather_or_report(const Gather &gather) {
  try {
    gather();
  } catch (const std::bad_alloc &) {
    velmora_block_error("Out of memory gathering the nodes above threshold");
    return false;
  }
  return true;
}

}  // namespace

bool velmora_gather_unit_rows(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w,
                              const velmora_rows &r, const double *sd_low, const double *mean, double *ss) {
  if (!rows_readable(r) || mean == nullptr || ss == nullptr) return false;
  w->unit_kept.resize(size_t(kLanes));
  for (std::vector<sweep_entry> &list : w->unit_kept) list.clear();
  w->kept_for_low = false;
  taking_sweep sweeps[3];
  const int n_sweeps = taking_sweeps(d, opts, w, sweeps);
  float lo[kLanes], hi[kLanes];
  bool usable = sd_low != nullptr && n_sweeps > 0;
  for (int f = 0; usable && f < r.nf; f++) usable = std::isfinite(sd_low[f]) && sd_low[f] > 0.0;
  if (usable) {
    bounds_for(sweeps, n_sweeps, sd_low, r.nf, lo, hi);
  } else {
    // Nothing is kept here: every value lies within.
    std::fill(lo, lo + kLanes, -std::numeric_limits<float>::infinity());
    std::fill(hi, hi + kLanes, std::numeric_limits<float>::infinity());
  }
  w->kept_for_low = usable;
  if (usable) std::copy(sd_low, sd_low + r.nf, w->kept_low);
  return gather_or_report([&] { gather_of_stride<true>(r, d->mask(), lo, hi, w->unit_kept.data(), mean, ss); });
}

bool velmora_take_unit_rows(const velmora_domain *d, const velmora_opts *opts, velmora_worker *w,
                            const velmora_rows &r, const double *sd) {
  if (!rows_readable(r) || sd == nullptr || w->unit_kept.size() < size_t(kLanes)) return false;
  taking_sweep sweeps[3];
  const int n_sweeps = taking_sweeps(d, opts, w, sweeps);
  w->unit_entries.resize(size_t(3 * kLanes));
  for (std::vector<sweep_entry> &list : w->unit_entries) list.clear();
  if (n_sweeps == 0) return true;
  // The nodes kept for the lower deviations are every node the sweeps can
  // take at the deviations themselves (a larger deviation takes fewer);
  // without them, or when a deviation came out lower, the rows are walked
  // again.
  bool covered = w->kept_for_low;
  for (int f = 0; covered && f < r.nf; f++) covered = w->kept_low[f] <= sd[f];
  if (!covered) {
    float lo[kLanes], hi[kLanes];
    bounds_for(sweeps, n_sweeps, sd, r.nf, lo, hi);
    for (std::vector<sweep_entry> &list : w->unit_kept) list.clear();
    if (!gather_or_report([&] { gather_of_stride<false>(r, d->mask(), lo, hi, w->unit_kept.data(), nullptr, nullptr); }))
      return false;
  }
  // Each kept node rescaled and taken as take_node takes it, in node order.
  return gather_or_report([&] {
    for (int f = 0; f < r.nf; f++)
      for (const sweep_entry &e : w->unit_kept[size_t(f)]) {
        const float q = float(double(e.value) / sd[f]);
        if (!std::isfinite(q)) continue;
        for (int k = 0; k < n_sweeps; k++) {
          const float v = signed_value(q, sweeps[k].sign);
          if (double(v) > sweeps[k].zmin)
            w->unit_entries[size_t(sweeps[k].index) * kLanes + size_t(f)].push_back(sweep_entry{v, e.node});
        }
      }
  });
}

bool velmora_measure_unit_field(velmora_domain *d, const velmora_opts *opts, velmora_worker *w, int k, int sim,
                                double *const area[VELMORA_N_MODES]) {
  const cluster_graph *g = d->graph;
  const float *na = d->node_areas.data();
  sim_scratch *s = w->scratch;
  if (g == nullptr || na == nullptr || s == nullptr || s->n_nodes < g->n_nodes || k < 0 || k >= 16 ||
      w->unit_entries.size() < 48)
    return refuse_field(sim);
  field_sweep sweeps[3];
  const int n_sweeps = field_sweeps(d, opts, w, area, sweeps);
  for (int j = 0; j < n_sweeps; j++) {
    const field_sweep &q = sweeps[size_t(j)];
    if (!list_ok(q.list_a, q.count_a, q.out_a) || !list_ok(q.list_b, q.count_b, q.out_b)) return refuse_field(sim);
    if (q.count_a == 0 && q.count_b == 0) continue;
    std::vector<sweep_entry> &list = w->unit_entries[size_t(j) * 16 + size_t(k)];
    sweep_entries(g, na, list.data(), int(list.size()), q.list_a, q.count_a, q.out_a, q.list_b, q.count_b, q.out_b,
                  s);
  }
  finish_field(opts, w, area);
  return true;
}
