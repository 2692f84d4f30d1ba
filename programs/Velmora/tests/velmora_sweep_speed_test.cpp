// The fast cluster sweep and the block rescale give, bit for bit, what the
// straightforward forms give: the sweep against a plain sort-and-join copy
// (and the flood), the block rescale against unit_sd_rescale field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "programs/Velmora/velmora_clusters.h"
#include "programs/Velmora/velmora_fields.h"
#include "programs/Velmora/tests/velmora_test_sphere.h"
#include "programs/Velmora/velmora_noise.h"

namespace {

// The sweep in its plain form: a fresh flag array, every node tested in
// turn, qsort with cmp_sweep_entry, then the same joins.
void plain_sweep(const cluster_graph *g, const float *areas, const float *field, const uint8_t *mask, int sign,
                 const double *list_a, int count_a, double *out_a, const double *list_b, int count_b, double *out_b) {
  const int n = g->n_nodes;
  double zmin = count_a > 0 ? list_a[0] : std::numeric_limits<double>::max();
  if (count_b > 0) zmin = std::min(zmin, list_b[0]);
  std::vector<uint8_t> active(static_cast<size_t>(n), 0);
  std::vector<sweep_entry> entries;
  for (int i = 0; i < n; i++) {
    if ((mask != nullptr && mask[i] == 0) || !std::isfinite(field[i])) continue;
    const float v = sign > 0 ? field[i] : (sign < 0 ? -field[i] : std::fabs(field[i]));
    if (double(v) > zmin) entries.push_back(sweep_entry{v, i});
  }
  qsort(entries.data(), entries.size(), sizeof(sweep_entry), cmp_sweep_entry);
  std::vector<int> parent(static_cast<size_t>(n));
  std::vector<double> carea(static_cast<size_t>(n));
  auto root = [&parent](int x) {
    while (parent[size_t(x)] != x) x = parent[size_t(x)];
    return x;
  };
  int ia = count_a - 1, ib = count_b - 1;
  size_t pos = 0;
  double max_area = 0.0;
  while (ia >= 0 || ib >= 0) {
    const double t = ib < 0 ? list_a[ia] : (ia < 0 ? list_b[ib] : std::max(list_a[ia], list_b[ib]));
    for (; pos < entries.size() && double(entries[pos].value) > t; pos++) {
      const int v = entries[pos].node;
      active[size_t(v)] = 1;
      parent[size_t(v)] = v;
      carea[size_t(v)] = double(areas[v]);
      max_area = std::max(max_area, carea[size_t(v)]);
      for (int e = g->offsets[v]; e < g->offsets[v + 1]; e++) {
        const int m = g->links[e];
        if (!active[size_t(m)]) continue;
        int ra = root(v), rb = root(m);
        if (ra != rb) {
          if (ra > rb) std::swap(ra, rb);
          parent[size_t(rb)] = ra;
          carea[size_t(ra)] += carea[size_t(rb)];
        }
        max_area = std::max(max_area, carea[size_t(ra)]);
      }
    }
    while (ia >= 0 && list_a[ia] == t) out_a[ia--] = max_area;
    while (ib >= 0 && list_b[ib] == t) out_b[ib--] = max_area;
  }
}

// A 2562-node icosphere, its first-neighbour cluster graph and its kernel.
struct sphere {
  PLIV_SurfaceObject *SO = nullptr;
  cluster_graph *g = nullptr;
  velmora_kernel k;
  bool ok = false;
  sphere() {
    SO = velmora_test_icosphere(4, 50.0f);
    if (SO != nullptr) g = build_cluster_graph(SO, -1.0f);
    ok = g != nullptr && velmora_make_kernel(SO, 1.5, &k);
  }
  ~sphere() {
    free_cluster_graph(g);
    if (SO != nullptr) PLIV_Free_Surface_Object(SO);
  }
  int n() const { return SO->N_Node; }
};

// Smooth random fields with the awkward values a sweep must order the same
// way: repeated values (ties go by node), -0.0 beside 0.0, values one float
// either side of a threshold, and (from field kFiniteFields on) non-finite
// values, which the sweep leaves out and the flood does not.
constexpr int kFiniteFields = 3;

std::vector<std::vector<float>> awkward_fields(const sphere &s, int count, const std::vector<double> &thresholds) {
  const int n = s.n();
  std::vector<std::vector<float>> fields(size_t(count), std::vector<float>(static_cast<size_t>(n)));
  std::vector<float *> ptr;
  for (int f = 0; f < count; f++) {
    white_noise_field(fields[size_t(f)].data(), n, nullptr, 1234, f);
    ptr.push_back(fields[size_t(f)].data());
  }
  EXPECT_TRUE(heat_smooth_many(&s.k, 4, ptr.data(), count, nullptr));
  std::mt19937 rng(5);
  for (int f = 0; f < count; f++) {
    std::vector<float> &v = fields[size_t(f)];
    double sd = masked_sd(v.data(), n, nullptr);
    for (float &x : v) x = float(double(x) / sd);
    if (f % 2 == 1)
      for (float &x : v) x = std::round(x * 4.0f) / 4.0f;  // many exact ties
    for (int j = 0; j < 40; j++) {
      const size_t i = size_t(rng() % unsigned(n));
      const float t = float(thresholds[size_t(j) % thresholds.size()]);
      const float pick[] = {t, std::nextafter(t, 0.0f), std::nextafter(t, 10.0f), -t, 0.0f, -0.0f};
      v[i] = pick[j % 6];
    }
    if (f < kFiniteFields) continue;
    v[size_t(7 + f)] = std::numeric_limits<float>::infinity();
    v[size_t(8 + f)] = -std::numeric_limits<float>::infinity();
    v[size_t(9 + f)] = std::numeric_limits<float>::quiet_NaN();
  }
  return fields;
}

bool same_bits(const double *a, const double *b, int count) {
  return count == 0 || std::memcmp(a, b, sizeof(double) * size_t(count)) == 0;
}

}  // namespace

TEST(VelmoraSweepSpeed, SweepMatchesThePlainSweepBitForBit) {
  const sphere s;
  ASSERT_TRUE(s.ok);
  const int n = s.n();
  std::vector<float> areas(static_cast<size_t>(n));
  std::mt19937 rng(11);
  // Areas over many binades, so that their double sums round and depend on
  // the order of the joins.
  std::uniform_real_distribution<float> log_area(-30.0f, 12.0f);
  for (float &a : areas) a = std::exp(log_area(rng));
  std::vector<uint8_t> mask(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; i++) mask[size_t(i)] = (i % 5 == 0 || (i / 97) % 4 == 1) ? 0 : 1;

  struct lists {
    std::vector<double> a, b;
  };
  const std::vector<lists> cases = {
      {{0.0, 0.5, 1.0, 1.0, 1.75}, {0.25, 1.2, 2.5}},
      {{1.5, 2.326347874040841, 3.0}, {}},
      {{}, {0.75, 2.0}},
      {{2.0}, {2.0}},
      {{0.1, 1.2}, {0.3}},                          // lowest level just below its float
      {{2.326347874040841}, {2.5758293035489004}},  // lowest level just above its float
  };
  std::vector<double> all;
  for (const lists &c : cases)
    all.insert(all.end(), c.a.begin(), c.a.end()), all.insert(all.end(), c.b.begin(), c.b.end());
  const auto fields = awkward_fields(s, 6, all);

  sim_scratch *sc = new_sim_scratch(n);
  ASSERT_NE(sc, nullptr);
  for (size_t f = 0; f < fields.size(); f++)
    for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())})
      for (int sign = -1; sign <= 1; sign++)
        for (const lists &c : cases) {
          const int na = int(c.a.size()), nb = int(c.b.size());
          std::vector<double> fast_a(c.a.size(), -1), fast_b(c.b.size(), -1), want_a(c.a.size(), -2),
              want_b(c.b.size(), -2);
          // Whatever an earlier user left in the labels changes nothing.
          for (int i = 0; i < n; i++) sc->labels[i] = int(rng() % unsigned(n + 8)) - 4;
          ASSERT_TRUE(sweep_max_cluster_areas(s.g, areas.data(), fields[f].data(), mk, sign, c.a.data(), na,
                                              fast_a.data(), c.b.data(), nb, fast_b.data(), sc));
          plain_sweep(s.g, areas.data(), fields[f].data(), mk, sign, c.a.data(), na, want_a.data(), c.b.data(), nb,
                      want_b.data());
          const char *where = mk ? " masked" : "";
          EXPECT_TRUE(same_bits(fast_a.data(), want_a.data(), na)) << "field " << f << " sign " << sign << where;
          EXPECT_TRUE(same_bits(fast_b.data(), want_b.data(), nb)) << "field " << f << " sign " << sign << where;
          for (int j = 0; j < na && int(f) < kFiniteFields; j++)
            EXPECT_NEAR(fast_a[size_t(j)],
                        bfs_max_cluster_area(s.g, areas.data(), fields[f].data(), mk, sign, sc, c.a[size_t(j)]),
                        1e-9 * (1.0 + fast_a[size_t(j)]));
          // Neither the sweep nor the flood leaves a flag set for the next call.
          ASSERT_EQ(std::count(sc->active, sc->active + n, uint8_t(1)), 0);
        }
  free_sim_scratch(sc);
}

// The order of the sweep keeps ties by node and -0.0 level with 0.0.
TEST(VelmoraSweepSpeed, EntryOrderTiesByNode) {
  const sweep_entry a{0.0f, 3}, b{-0.0f, 1}, c{2.0f, 9}, d{2.0f, 4};
  EXPECT_GT(cmp_sweep_entry(&a, &b), 0);
  EXPECT_LT(cmp_sweep_entry(&b, &a), 0);
  EXPECT_LT(cmp_sweep_entry(&c, &a), 0);
  EXPECT_LT(cmp_sweep_entry(&d, &c), 0);
  EXPECT_EQ(cmp_sweep_entry(&d, &d), 0);
}

TEST(VelmoraSweepSpeed, BlockRescaleMatchesOneFieldAtATime) {
  const sphere s;
  ASSERT_TRUE(s.ok);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Node counts with and without a tail of fewer than four nodes; block
  // sizes of one lane, part of a vector, several vectors and more than one
  // walk.
  for (const int n : {s.n(), s.n() - 3})
    for (const int nf : {1, 3, 10, 17}) {
      std::vector<uint8_t> mask(static_cast<size_t>(n), 1);
      for (int i = 0; i < n; i++) mask[size_t(i)] = (i % 7 == 3 || (i / 50) % 3 == 2) ? 0 : 1;
      for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())})
        for (const bool given : {false, true}) {
          std::vector<std::vector<float>> block(static_cast<size_t>(nf)), alone;
          for (int f = 0; f < nf; f++) {
            block[size_t(f)].resize(static_cast<size_t>(n));
            white_noise_field(block[size_t(f)].data(), n, mk, 31, f);
            for (float &x : block[size_t(f)]) x = x * 3.0f + 10.0f;  // a mean far from zero
          }
          if (nf > 2) {
            std::fill(block[1].begin(), block[1].end(), 2.5f);  // no spread: refused
            block[2][0] = nan;                                  // NaN at node 0
          }
          if (nf > 9) block[9][3] = nan;      // out of the mask when there is one
          if (nf > 16) block[16][5] = 3e38f;  // the deviation stays finite in double
          std::vector<double> sums(static_cast<size_t>(nf), 0.0);
          for (int f = 0; f < nf; f++)
            for (int i = 0; i < n; i++)
              if (mk == nullptr || mk[i] != 0) sums[size_t(f)] += double(block[size_t(f)][size_t(i)]);
          alone = block;
          std::vector<float *> ptr;
          for (auto &v : block) ptr.push_back(v.data());
          std::unique_ptr<bool[]> ok(new bool[size_t(nf)]);
          std::vector<double> sd(static_cast<size_t>(nf), -1.0);
          const bool all =
              velmora_rescale_fields(ptr.data(), nf, n, mk, given ? sums.data() : nullptr, ok.get(), sd.data());
          bool want_all = true;
          for (int f = 0; f < nf; f++) {
            double want_sd = -2.0;
            const bool want =
                unit_sd_rescale(alone[size_t(f)].data(), n, mk, &want_sd, given ? &sums[size_t(f)] : nullptr);
            want_all = want_all && want;
            EXPECT_EQ(ok[size_t(f)], want) << "field " << f << " of " << nf;
            // The deviation shows the order of the additions, which the
            // rescaled values seldom do.
            EXPECT_EQ(0, std::memcmp(&sd[size_t(f)], &want_sd, sizeof want_sd)) << "field " << f << " of " << nf;
            EXPECT_EQ(0, std::memcmp(block[size_t(f)].data(), alone[size_t(f)].data(), sizeof(float) * size_t(n)))
                << "field " << f << " of " << nf << (mk ? " masked" : "") << (given ? " given sums" : "");
          }
          EXPECT_EQ(all, want_all);
        }
    }
}

TEST(VelmoraSweepSpeed, BlockRescaleRefusals) {
  float a[3] = {1, 2, 4}, b[3] = {5, 5, 5};
  float *two[2] = {a, b};
  bool ok[2] = {true, true};
  // Too few values in the mask: nothing changes and every field fails.
  const uint8_t one[3] = {0, 1, 0};
  EXPECT_FALSE(velmora_rescale_fields(two, 2, 3, one, nullptr, ok));
  EXPECT_FALSE(ok[0]);
  EXPECT_FALSE(ok[1]);
  EXPECT_EQ(a[2], 4.0f);
  // A constant field fails alone; the other is rescaled.
  EXPECT_FALSE(velmora_rescale_fields(two, 2, 3, nullptr, nullptr, ok));
  EXPECT_TRUE(ok[0]);
  EXPECT_FALSE(ok[1]);
  EXPECT_EQ(b[0], 5.0f);
  EXPECT_NE(a[2], 4.0f);
  float *missing[2] = {a, nullptr};
  EXPECT_FALSE(velmora_rescale_fields(missing, 2, 3, nullptr, nullptr, nullptr));
  EXPECT_FALSE(velmora_rescale_fields(nullptr, 1, 3, nullptr, nullptr, nullptr));
  EXPECT_TRUE(velmora_rescale_fields(two, 0, 3, nullptr, nullptr, nullptr));
}

// The division of the rescale gives the bits of the plain quotient: over
// values of every size (tiny, huge, zeros, non-finite) and for quotients on
// and around the midpoints between two floats, where a rounding that took
// another way would show.
TEST(VelmoraSweepSpeed, DivisionMatchesThePlainQuotient) {
  std::mt19937_64 rng(21);
  auto random_float = [&rng]() {
    const uint32_t bits = uint32_t(rng());
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  };
  auto check = [](std::vector<float> x, double sd) {
    std::vector<float> want(x.size());
    for (size_t i = 0; i < x.size(); i++) want[i] = float(double(x[i]) / sd);
    velmora_divide_field(x.data(), int(x.size()), sd);
    for (size_t i = 0; i < x.size(); i++)
      if (std::memcmp(&x[i], &want[i], sizeof(float)) != 0) {
        ADD_FAILURE() << "value " << i << " over " << sd << ": " << x[i] << " vs " << want[i];
        return;
      }
  };
  for (const double sd : {1.0, 3.0, 0.7071067811865476, 2.220446049250313e-15, 1e30, 123.456}) {
    std::vector<float> x(4099);
    for (float &v : x) v = random_float();
    x[0] = 0.0f, x[1] = -0.0f, x[2] = std::numeric_limits<float>::infinity();
    x[3] = std::numeric_limits<float>::denorm_min(), x[4] = std::numeric_limits<float>::max();
    check(x, sd);
  }
  // sd chosen so that x / sd falls within a few units of a float midpoint
  // (between two normal floats, two subnormal ones, or past the largest
  // float, where rounding overflows), then moved a unit at a time through
  // the region the product cannot settle.
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  for (int trial = 0; trial < 300; trial++) {
    std::vector<float> x(8);
    for (float &v : x) v = float(unit(rng) * 4.0);
    double mid;
    if (trial % 3 == 0) {
      const float lo = float(unit(rng));
      mid = (double(lo) + double(std::nextafter(lo, 4.0f))) / 2.0;
    } else if (trial % 3 == 1) {
      mid = (double(rng() % 1000) + 0.5) * double(std::numeric_limits<float>::denorm_min());
    } else {
      mid = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    }
    double sd = double(x[0]) / mid;
    for (int k = 0; k < 40; k++) sd = std::nextafter(sd, 0.0);
    for (int k = 0; k < 80; k++, sd = std::nextafter(sd, 10.0)) check(x, sd);
  }
}
