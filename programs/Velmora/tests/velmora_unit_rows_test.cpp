// A fixed-mode unit kept in the rows of its smoothing (noise drawn into
// the rows, deviations and cluster entries taken from them) against the
// field-by-field stages it stands in for: the same bits, areas and
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "programs/Velmora/tests/velmora_test_sphere.h"
#include "programs/Velmora/velmora_clusters.h"
#include "programs/Velmora/velmora_noise.h"

namespace {

// A 10,242-node icosphere (large enough for the fused passes) with its
// kernel, cluster graph, node areas and z thresholds, as a run's domain
// holds them; every mode on.
struct unit_setup {
  PLIV_SurfaceObject *SO = nullptr;
  velmora_domain d;
  velmora_opts o{};
  std::vector<double> pthr = {0.05, 0.01, 0.001};
  velmora_worker *w = nullptr;
  bool ok = false;
  unit_setup() {
    SO = velmora_test_icosphere(5, 60.0f);
    if (SO == nullptr || !velmora_make_kernel(SO, 1.0, &d.kernel)) return;
    d.surf_a = SO;
    d.n_nodes = SO->N_Node;
    d.n_in_mask = d.n_nodes;
    d.graph = build_cluster_graph(SO, -1.0f);
    d.node_areas.resize(size_t(d.n_nodes));
    for (int i = 0; i < d.n_nodes; i++) d.node_areas[size_t(i)] = 0.5f + float(i % 7) * 0.25f;
    o.on_surface = 1;
    o.n_passes = 9;
    o.seed = 1234;
    o.pthr = pthr.data();
    o.n_pthr = int(pthr.size());
    for (int &on : o.mode_on) on = 1;
    velmora_make_z_thresholds(o.pthr, o.n_pthr, &d.z_one, &d.z_half);
    w = velmora_new_worker(&d, &o);
    ok = d.graph != nullptr && w != nullptr;
  }
  ~unit_setup() {
    velmora_free_worker(w);
    free_cluster_graph(d.graph);
    if (SO != nullptr) PLIV_Free_Surface_Object(SO);
  }
  // Keeps the nodes below a plane out, and some others.
  void set_mask() {
    d.node_mask.assign(size_t(d.n_nodes), 1);
    for (int i = 0; i < d.n_nodes; i++)
      if (SO->NodeList[3 * i + 2] < -20.0f || i % 11 == 0) d.node_mask[size_t(i)] = 0;
    d.n_in_mask = 0;
    for (uint8_t m : d.node_mask) d.n_in_mask += m;
  }
};

// Areas of field k of the unit, every mode, in one vector.
std::vector<double> areas_of(const velmora_opts &o, bool rows, velmora_domain *d, velmora_worker *w, int k,
                             const float *field) {
  const size_t np = size_t(o.n_pthr);
  std::vector<double> store(VELMORA_N_MODES * np, -1.0);
  double *area[VELMORA_N_MODES];
  for (int m = 0; m < VELMORA_N_MODES; m++) area[m] = store.data() + size_t(m) * np;
  const bool ok = rows ? velmora_measure_unit_field(d, &o, w, k, 100 + k, area)
                       : velmora_measure_field(d, &o, w, field, 100 + k, area);
  EXPECT_TRUE(ok) << (rows ? "rows" : "field") << " " << k;
  return store;
}

}  // namespace

// Noise drawn into the rows and smoothed there is what the fields give
// through heat_smooth_block; the deviations are those of the rescale; the
// clusters measured from the rows are those of the rescaled fields.
TEST(VelmoraUnitRows, UnitInRowsEqualsFieldByField) {
  unit_setup u;
  ASSERT_TRUE(u.ok);
  const int n = u.d.n_nodes;
  velmora_block_buffers rows_bufs, field_bufs;
  for (const bool masked : {false, true}) {
    if (masked) u.set_mask();
    const uint8_t *mask = u.d.mask();
    for (const int nf : {3, 8, 13, 16})
      for (const int passes : {2, 9, 30}) {
        ASSERT_TRUE(velmora_noise_rows_possible(&u.d.kernel, passes, nf));
        std::vector<uint64_t> states(static_cast<size_t>(nf));
        std::vector<std::vector<float>> fields(static_cast<size_t>(nf), std::vector<float>(size_t(n)));
        std::vector<float *> ptr;
        for (int f = 0; f < nf; f++) {
          states[size_t(f)] = velmora_stream_state(u.o.seed, 40 + f);
          white_noise_field(fields[size_t(f)].data(), n, mask, u.o.seed, 40 + f);
          ptr.push_back(fields[size_t(f)].data());
        }
        const std::vector<uint64_t> kept = states;
        velmora_rows r;
        ASSERT_TRUE(velmora_smooth_noise_rows(&u.d.kernel, passes, states.data(), nf, mask, &rows_bufs, &r));
        EXPECT_EQ(states, kept);  // read, not advanced
        ASSERT_TRUE(heat_smooth_block(&u.d.kernel, passes, ptr.data(), nf, mask, &field_bufs));
        ASSERT_EQ(r.nf, nf);
        ASSERT_GE(r.stride, size_t(nf));
        for (int i = 0; i < n; i++)
          for (int f = 0; f < int(r.stride); f++) {
            const float want = f < nf ? fields[size_t(f)][size_t(i)] : 0.0f;
            ASSERT_EQ(0, std::memcmp(&want, r.data + r.row(i) * r.stride + size_t(f), sizeof want))
                << nf << " fields, " << passes << " passes, node " << i << " lane " << f << (masked ? ", masked" : "");
          }
        // The deviations from the two walks over the rows (the second
        // also keeping nodes) are those of the rescale, to the bit.
        double sd[16], sd_fields[16];
        bool ok_fields[16];
        ASSERT_TRUE(velmora_rescale_fields(ptr.data(), nf, n, mask, nullptr, ok_fields, sd_fields));
        double sum[16], squares[16], mean[16], low[16], ss[16];
        ASSERT_TRUE(velmora_row_sums(r, mask, sum, squares));
        const long long m = u.d.n_in_mask;
        for (size_t f = 0; f < r.stride; f++) mean[f] = sum[f] / double(m);
        for (int f = 0; f < nf; f++) low[f] = sd_fields[f] * 0.999;
        ASSERT_TRUE(velmora_gather_unit_rows(&u.d, &u.o, u.w, r, low, mean, ss));
        for (int f = 0; f < nf; f++) {
          sd[f] = velmora_deviation(ss[f], m);
          EXPECT_EQ(0, std::memcmp(&sd[f], &sd_fields[f], sizeof(double))) << f;
          EXPECT_EQ(velmora_can_rescale(sd[f]), ok_fields[f]);
        }
        if (passes != 9) continue;
        ASSERT_TRUE(velmora_take_unit_rows(&u.d, &u.o, u.w, r, sd));
        for (int k = 0; k < nf; k++)
          EXPECT_EQ(areas_of(u.o, true, &u.d, u.w, k, nullptr), areas_of(u.o, false, &u.d, u.w, k, ptr[size_t(k)]))
              << nf << " fields, field " << k << (masked ? ", masked" : "");
      }
  }
}

// Smoothed values one float either side of every level once rescaled,
// ties, signed zeros, values that overflow when rescaled, NaN, and values
// at nodes outside the mask: the rows keep exactly the nodes the rescaled
// field's sweep keeps.
TEST(VelmoraUnitRows, EntriesAtTheLevelsAsTheRescaledField) {
  unit_setup u;
  ASSERT_TRUE(u.ok);
  u.set_mask();
  const int n = u.d.n_nodes, nf = 16;
  const size_t st = 16;
  std::vector<float> rows(size_t(n) * st, 0.0f);
  std::vector<std::vector<float>> fields(static_cast<size_t>(nf), std::vector<float>(size_t(n)));
  double sd[nf];
  const float inf = std::numeric_limits<float>::infinity();
  for (int f = 0; f < nf; f++) {
    sd[f] = f == 15 ? 1e-30 : 0.37 + 0.21 * f;  // the last lane overflows float when rescaled
    std::vector<float> special;
    for (const std::vector<double> *z : {&u.d.z_one, &u.d.z_half})
      for (const double level : *z) {
        float x = float(level * sd[f]);
        for (int s = 0; s < 6; s++) x = std::nextafter(x, -inf);
        for (int s = 0; s < 13; s++, x = std::nextafter(x, inf)) special.push_back(x), special.push_back(-x);
      }
    for (const float x : {0.0f, -0.0f, 3.0e38f, -3.0e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN()})
      special.push_back(x);
    for (int i = 0; i < n; i++) {
      // Runs of neighbouring nodes share a value (ties in the sweep order).
      const float x = special[size_t((i / 3 + f * 7) % int(special.size()))];
      rows[size_t(i) * st + size_t(f)] = x;
      fields[size_t(f)][size_t(i)] = float(double(x) / sd[f]);
    }
  }
  // Rows in node order: the walk reads them through the row of each node.
  // The nodes are kept for deviations a little below (then filtered), for
  // none (a second walk), and for one lane above its deviation (a second
  // walk too).
  const velmora_rows r{rows.data(), st, nullptr, n, nf};
  double mean[nf] = {}, ss[nf], below[nf], above[nf];
  for (int f = 0; f < nf; f++) below[f] = sd[f] * 0.999, above[f] = sd[f] * (f == 7 ? 1.001 : 0.999);
  for (const double *low : {static_cast<const double *>(below), static_cast<const double *>(nullptr),
                            static_cast<const double *>(above)}) {
    ASSERT_TRUE(velmora_gather_unit_rows(&u.d, &u.o, u.w, r, low, mean, ss));
    ASSERT_TRUE(velmora_take_unit_rows(&u.d, &u.o, u.w, r, sd));
    for (int k = 0; k < nf; k++)
      EXPECT_EQ(areas_of(u.o, true, &u.d, u.w, k, nullptr),
                areas_of(u.o, false, &u.d, u.w, k, fields[size_t(k)].data()))
          << "field " << k << (low == nullptr ? ", nothing kept" : low == above ? ", one lane kept too little" : "");
  }

  // Rows of other widths, and no modes but one.
  velmora_opts one = u.o;
  for (int &on : one.mode_on) on = 0;
  one.mode_on[1] = 1;
  const velmora_rows narrow{rows.data(), st, nullptr, n, 3};
  ASSERT_TRUE(velmora_gather_unit_rows(&u.d, &one, u.w, narrow, below, mean, ss));
  ASSERT_TRUE(velmora_take_unit_rows(&u.d, &one, u.w, narrow, sd));
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(areas_of(one, true, &u.d, u.w, k, nullptr), areas_of(one, false, &u.d, u.w, k, fields[size_t(k)].data()));
  EXPECT_FALSE(velmora_gather_unit_rows(&u.d, &u.o, u.w, velmora_rows{rows.data(), 6, nullptr, n, 3}, below, mean, ss));
  EXPECT_FALSE(velmora_gather_unit_rows(&u.d, &u.o, u.w, velmora_rows{nullptr, st, nullptr, n, 3}, below, mean, ss));
  EXPECT_FALSE(velmora_take_unit_rows(&u.d, &u.o, u.w, velmora_rows{nullptr, st, nullptr, n, 3}, sd));
}

// Rows of a width the walks do not read are refused; no rows can be made
// for a kernel too small for the fused passes.
TEST(VelmoraUnitRows, Refusals) {
  const int n = 40;
  std::vector<float> rows(size_t(n) * 16, 1.0f);
  double sum[16], squares[16];
  EXPECT_TRUE(velmora_row_sums(velmora_rows{rows.data(), 4, nullptr, n, 4}, nullptr, sum, squares));
  EXPECT_EQ(sum[0], 40.0);
  EXPECT_FALSE(velmora_row_sums(velmora_rows{rows.data(), 6, nullptr, n, 4}, nullptr, sum, squares));
  EXPECT_FALSE(velmora_row_sums(velmora_rows{rows.data(), 4, nullptr, n, 5}, nullptr, sum, squares));
  EXPECT_FALSE(velmora_can_rescale(0.0));
  EXPECT_FALSE(velmora_can_rescale(std::numeric_limits<double>::quiet_NaN()));

  PLIV_SurfaceObject *SO = velmora_test_icosphere(2, 10.0f);
  ASSERT_NE(SO, nullptr);
  velmora_kernel k;
  ASSERT_TRUE(velmora_make_kernel(SO, 1.0, &k));
  EXPECT_FALSE(velmora_noise_rows_possible(&k, 9, 16));
  const uint64_t states[16] = {};
  velmora_block_buffers bufs;
  velmora_rows r;
  EXPECT_FALSE(velmora_smooth_noise_rows(&k, 9, states, 16, nullptr, &bufs, &r));
  PLIV_Free_Surface_Object(SO);
}
