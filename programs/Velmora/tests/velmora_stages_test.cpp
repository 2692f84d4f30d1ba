// The stage routines on hand-made graphs and kernels: the random stream,
// masked smoothing, rescaling, the cluster sweep against the flood, and
// the graph builder's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "programs/Velmora/velmora_clusters.h"
#include "programs/Velmora/tests/velmora_test_sphere.h"
#include "programs/Velmora/velmora_noise.h"

namespace {

// A path 0 - 1 - ... - (n-1).
struct path_graph {
  std::vector<int> offsets, links;
  cluster_graph g{};
  explicit path_graph(int n) {
    offsets.push_back(0);
    for (int i = 0; i < n; i++) {
      if (i > 0) links.push_back(i - 1);
      if (i + 1 < n) links.push_back(i + 1);
      offsets.push_back(int(links.size()));
    }
    g = {n, int(links.size()), offsets.data(), links.data()};
  }
};

struct scratch_holder {
  sim_scratch *s;
  explicit scratch_holder(int n) : s(new_sim_scratch(n)) {}
  ~scratch_holder() { free_sim_scratch(s); }
};

// A 642-node icosphere of radius 40 with its neighbour lists (freed with
// the holder) and its kernel for sigma 1.5, with its breadth-first rows
// (ordered) and without (plain); ok when all were made.
struct ico_surface {
  PLIV_SurfaceObject *SO = nullptr;
  velmora_kernel ordered, plain;
  bool ok = false;
  ico_surface() {
    SO = velmora_test_icosphere(3, 40.0f);
    ok = SO != nullptr && velmora_make_kernel(SO, 1.5, &ordered);
    plain = ordered;
    plain.pos.clear();
    plain.ordered.reset();
  }
  ~ico_surface() {
    if (SO != nullptr) PLIV_Free_Surface_Object(SO);
  }
};

}  // namespace

TEST(VelmoraStream, StateOfZeroSumAndIndependenceOfMask) {
  // seed chosen so that seed ^ (1 * C) + golden wraps to 0.
  const uint64_t x = 0ULL - 0x9E3779B97F4A7C15ULL;
  EXPECT_EQ(velmora_stream_state(x ^ 0xD1B54A32D192ED03ULL, 0), 0x9E3779B97F4A7C15ULL);
  EXPECT_NE(velmora_stream_state(7, 0), velmora_stream_state(7, 1));
  std::vector<float> all(50), masked(50);
  std::vector<uint8_t> mask(50, 1);
  for (int i = 0; i < 50; i += 3) mask[size_t(i)] = 0;
  white_noise_field(all.data(), 50, nullptr, 99, 12);
  white_noise_field(masked.data(), 50, mask.data(), 99, 12);
  for (int i = 0; i < 50; i++) EXPECT_EQ(masked[size_t(i)], mask[size_t(i)] ? all[size_t(i)] : 0.0f) << i;
}

TEST(VelmoraSmoothing, MaskedPassesRenormaliseOverInMaskNeighbours) {
  // Path of 3 nodes; every node weighs itself 0.5 and each neighbour 0.25.
  velmora_kernel k;
  k.n_nodes = 3;
  k.self = {0.5, 0.5, 0.5};
  k.offsets = {0, 1, 3, 4};
  k.nbr = {1, 0, 2, 1};
  k.w = {0.25, 0.25, 0.25, 0.25};
  scratch_holder sc(3);
  float f[3] = {1.0f, 2.0f, 8.0f};
  const uint8_t mask[3] = {1, 1, 0};
  ASSERT_TRUE(heat_smooth_passes(&k, 1, f, mask, sc.s));
  EXPECT_FLOAT_EQ(f[0], float((0.5 * 1 + 0.25 * 2) / 0.75));
  EXPECT_FLOAT_EQ(f[1], float((0.5 * 2 + 0.25 * 1) / 0.75));
  EXPECT_EQ(f[2], 8.0f);
  float g[3] = {1.0f, 2.0f, 8.0f};
  ASSERT_TRUE(heat_smooth_passes(&k, 0, g, nullptr, sc.s));
  EXPECT_EQ(g[2], 8.0f);
  EXPECT_FALSE(heat_smooth_passes(&k, -1, g, nullptr, sc.s));
  ASSERT_TRUE(heat_smooth_passes(&k, 2, g, nullptr, sc.s));
  // Two passes without a mask, in double: [1,2,8] -> [1,3.25,4.5] -> ...
  EXPECT_FLOAT_EQ(g[1], float(0.25 * 1 + 0.5 * 3.25 + 0.25 * 4.5));
}

// Fields smoothed together come out bit for bit as each smoothed alone,
// for every grouping of the fields (4, 2 and 1 at a time), with and
// without a mask.
TEST(VelmoraSmoothing, FieldsSmoothedTogetherEqualEachAlone) {
  // A ring of 12 nodes, each with its two neighbours and the node opposite.
  const int n = 12;
  velmora_kernel k;
  k.n_nodes = n;
  for (int i = 0; i < n; i++) {
    k.self.push_back(0.4 + 0.01 * i);
    k.offsets.push_back(int(k.nbr.size()));
    for (int j : {(i + 1) % n, (i + n - 1) % n, (i + n / 2) % n}) {
      k.nbr.push_back(j);
      k.w.push_back(0.1 + 0.013 * ((i * 7 + j) % 5));
    }
  }
  k.offsets.push_back(int(k.nbr.size()));
  std::vector<uint8_t> mask(n, 1);
  mask[3] = mask[8] = 0;
  scratch_holder sc(n);
  for (const uint8_t *m : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())})
    for (int nf : {1, 2, 3, 4, 7, 10, 16, 17, 35}) {
      std::vector<std::vector<float>> alone(static_cast<size_t>(nf)), together(static_cast<size_t>(nf));
      std::vector<float *> ptr;
      for (int f = 0; f < nf; f++) {
        alone[size_t(f)].resize(n);
        white_noise_field(alone[size_t(f)].data(), n, nullptr, 5, f);
        together[size_t(f)] = alone[size_t(f)];
        ptr.push_back(together[size_t(f)].data());
        ASSERT_TRUE(heat_smooth_passes(&k, 9, alone[size_t(f)].data(), m, sc.s));
      }
      ASSERT_TRUE(heat_smooth_many(&k, 9, ptr.data(), nf, m));
      for (int f = 0; f < nf; f++)
        EXPECT_EQ(0, std::memcmp(alone[size_t(f)].data(), together[size_t(f)].data(), sizeof(float) * n))
            << nf << " fields, field " << f << (m ? " masked" : "");
    }
  EXPECT_FALSE(heat_smooth_many(&k, -1, nullptr, 1, nullptr));
}

// The block buffers keep the nodes in breadth-first order; the passes, the
// adaptive search and its FWHM estimates give the same bits as in node
// order, with and without a node mask.
TEST(VelmoraSmoothing, BufferOrderChangesNoValue) {
  const ico_surface ico;
  ASSERT_TRUE(ico.ok);
  PLIV_SurfaceObject *SO = ico.SO;
  const velmora_kernel &ordered = ico.ordered, &plain = ico.plain;
  ASSERT_EQ(ordered.pos.size(), size_t(SO->N_Node));
  const int n = SO->N_Node, B = 10;
  std::vector<uint8_t> mask(size_t(n), 1);
  for (int i = 0; i < n; i += 7) mask[size_t(i)] = 0;
  for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())}) {
    std::vector<std::vector<float>> a(B), b(B);
    std::vector<float *> pa, pb;
    for (int f = 0; f < B; f++) {
      a[size_t(f)].resize(size_t(n));
      white_noise_field(a[size_t(f)].data(), n, mk, 77, f);
      b[size_t(f)] = a[size_t(f)];
      pa.push_back(a[size_t(f)].data());
      pb.push_back(b[size_t(f)].data());
    }
    float fa = 0.0f, fb = 0.0f;
    const int na = adaptive_block_smooth(SO, &ordered, pa.data(), B, mk, 400, 9.0, &fa, nullptr, nullptr);
    const int nb = adaptive_block_smooth(SO, &plain, pb.data(), B, mk, 400, 9.0, &fb, nullptr, nullptr);
    EXPECT_GT(na, 1);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(0, std::memcmp(&fa, &fb, sizeof fa));
    ASSERT_TRUE(heat_smooth_many(&ordered, 13, pa.data(), B, mk));
    ASSERT_TRUE(heat_smooth_many(&plain, 13, pb.data(), B, mk));
    for (int f = 0; f < B; f++)
      EXPECT_EQ(0, std::memcmp(pa[size_t(f)], pb[size_t(f)], sizeof(float) * size_t(n))) << f << (mk ? " masked" : "");
  }
}

// Passes fused tile by tile give the bits of whole passes: pass counts
// across the fused groups, tiles from one row to more than the mesh, block
// widths across a sweep's width, with and without a mask, on the
// breadth-first rows (small reach) and on node order (reach near the mesh).
TEST(VelmoraSmoothing, TiledPassesEqualWholePasses) {
  const ico_surface ico;
  ASSERT_TRUE(ico.ok);
  const velmora_kernel &ordered = ico.ordered, &plain = ico.plain;
  const int n = ico.SO->N_Node;
  std::vector<uint8_t> mask(size_t(n), 1);
  for (int i = 0; i < n; i += 5) mask[size_t(i)] = 0;
  velmora_block_buffers bufs;
  for (const velmora_kernel *k : {&ordered, &plain})
    for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())})
      for (int nf : {1, 10, 13, 16, 23})
        for (int passes : {2, 5, 17, 33})
          for (int tile : {1, 7, 64, 5000}) {
            std::vector<std::vector<float>> whole(static_cast<size_t>(nf)), tiled(static_cast<size_t>(nf));
            std::vector<float *> pw, pt;
            for (int f = 0; f < nf; f++) {
              whole[size_t(f)].resize(size_t(n));
              white_noise_field(whole[size_t(f)].data(), n, mk, 31, f);
              tiled[size_t(f)] = whole[size_t(f)];
              pw.push_back(whole[size_t(f)].data());
              pt.push_back(tiled[size_t(f)].data());
            }
            ASSERT_TRUE(heat_smooth_block(k, passes, pw.data(), nf, mk, &bufs, -1));
            ASSERT_TRUE(heat_smooth_block(k, passes, pt.data(), nf, mk, &bufs, tile));
            for (int f = 0; f < nf; f++)
              ASSERT_EQ(0, std::memcmp(pw[size_t(f)], pt[size_t(f)], sizeof(float) * size_t(n)))
                  << (k == &plain ? "node order, " : "") << nf << " fields, " << passes << " passes, tiles of " << tile
                  << (mk ? ", masked" : "") << ", field " << f;
          }
}

// The in-mask sums made while the smoothed values return to node order
// rescale every field to the bits of a rescale that sums them itself.
TEST(VelmoraSmoothing, SumsFromTheSmoothingRescaleAsAlone) {
  const ico_surface ico;
  ASSERT_TRUE(ico.ok);
  const int n = ico.SO->N_Node;
  std::vector<uint8_t> mask(size_t(n), 1);
  for (int i = 0; i < n; i += 3) mask[size_t(i)] = 0;
  velmora_block_buffers bufs;
  for (const velmora_kernel *k : {&ico.ordered, &ico.plain})
    for (const uint8_t *mk : {static_cast<const uint8_t *>(nullptr), static_cast<const uint8_t *>(mask.data())})
      for (const int nf : {12, 13, 16})
        for (const int tile : {0, 7}) {
          std::vector<std::vector<float>> own(static_cast<size_t>(nf)), given(static_cast<size_t>(nf));
          std::vector<float *> po, pg;
          for (int f = 0; f < nf; f++) {
            own[size_t(f)].resize(size_t(n));
            white_noise_field(own[size_t(f)].data(), n, mk, 77, f);
            given[size_t(f)] = own[size_t(f)];
            po.push_back(own[size_t(f)].data());
            pg.push_back(given[size_t(f)].data());
          }
          std::vector<double> sums(static_cast<size_t>(nf), -1.0);
          ASSERT_TRUE(heat_smooth_block(k, 9, po.data(), nf, mk, &bufs, tile));
          ASSERT_TRUE(heat_smooth_block(k, 9, pg.data(), nf, mk, &bufs, tile, sums.data()));
          for (int f = 0; f < nf; f++) {
            ASSERT_EQ(0, std::memcmp(po[size_t(f)], pg[size_t(f)], sizeof(float) * size_t(n)));
            double sd_own = 0, sd_given = 0;
            ASSERT_TRUE(unit_sd_rescale(po[size_t(f)], n, mk, &sd_own));
            ASSERT_TRUE(unit_sd_rescale(pg[size_t(f)], n, mk, &sd_given, &sums[size_t(f)]));
            EXPECT_EQ(0, std::memcmp(&sd_own, &sd_given, sizeof sd_own)) << f << (mk ? " masked" : "");
            EXPECT_EQ(0, std::memcmp(po[size_t(f)], pg[size_t(f)], sizeof(float) * size_t(n)))
                << f << (mk ? " masked" : "");
          }
        }
}

// A block buffer keeps its values as it grows from heap memory to a mapped
// region and from one mapped region to a larger one.
TEST(VelmoraSmoothing, BufferKeepsValuesAcrossGrowth) {
  velmora_buffer b;
  size_t filled = 0;
  for (size_t n : {size_t(1000), size_t(600000), size_t(1500000)}) {
    b.resize(n);
    for (size_t i = filled; i < n; i++) b[i] = double(i) * 0.5;
    filled = n;
    for (size_t i = 0; i < n; i += 997) ASSERT_EQ(b[i], double(i) * 0.5) << n;
  }
  velmora_buffer copy = b;
  b.clear();
  b.shrink_to_fit();
  EXPECT_EQ(copy[filled - 1], double(filled - 1) * 0.5);
}

TEST(VelmoraSmoothing, RescaleRefusesConstantAndTooFewValues) {
  float c[4] = {2, 2, 2, 2};
  EXPECT_FALSE(unit_sd_rescale(c, 4, nullptr, nullptr));
  float v[4] = {1, 3, 5, 100};
  const uint8_t one[4] = {0, 1, 0, 0};
  EXPECT_FALSE(unit_sd_rescale(v, 4, one, nullptr));
  const uint8_t three[4] = {1, 1, 1, 0};
  double sd = 0;
  ASSERT_TRUE(unit_sd_rescale(v, 4, three, &sd));
  EXPECT_DOUBLE_EQ(sd, 2.0);
  EXPECT_FLOAT_EQ(v[3], 50.0f);  // out-of-mask values are divided too, mean kept
  EXPECT_FLOAT_EQ(v[0], 0.5f);
}

TEST(VelmoraSweep, ThresholdsSignsAndTheFlood) {
  path_graph p(8);
  const std::vector<float> area = {1, 2, 3, 4, 5, 6, 7, 8};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Nodes 0-2 positive, 3-4 negative next to them, 6 exactly at 1.5, 7 NaN.
  const std::vector<float> f = {2.0f, 3.0f, 2.5f, -2.2f, -3.0f, 0.1f, 1.5f, nan};
  scratch_holder sc(8);
  const double z[3] = {1.5, 1.5, 2.4};
  double pos[3], abs_[3], neg[3];
  ASSERT_TRUE(sweep_max_cluster_areas(&p.g, area.data(), f.data(), nullptr, +1, z, 3, pos, nullptr, 0, nullptr, sc.s));
  EXPECT_DOUBLE_EQ(pos[0], 6.0);  // 0,1,2; node 6 equals the threshold and stays out
  EXPECT_DOUBLE_EQ(pos[1], 6.0);  // equal thresholds, equal areas
  EXPECT_DOUBLE_EQ(pos[2], 5.0);  // 1,2
  ASSERT_TRUE(sweep_max_cluster_areas(&p.g, area.data(), f.data(), nullptr, 0, z, 3, abs_, nullptr, 0, nullptr, sc.s));
  EXPECT_DOUBLE_EQ(abs_[0], 15.0);  // positive and negative nodes join in one excursion set
  ASSERT_TRUE(sweep_max_cluster_areas(&p.g, area.data(), f.data(), nullptr, -1, z, 3, neg, nullptr, 0, nullptr, sc.s));
  EXPECT_DOUBLE_EQ(neg[0], 9.0);
  EXPECT_DOUBLE_EQ(neg[2], 5.0);
  for (int sign = -1; sign <= 1; sign++)
    for (double t : {0.0, 1.5, 2.4, 2.9, 5.0}) {
      double a = -1;
      ASSERT_TRUE(
          sweep_max_cluster_areas(&p.g, area.data(), f.data(), nullptr, sign, &t, 1, &a, nullptr, 0, nullptr, sc.s));
      EXPECT_DOUBLE_EQ(a, bfs_max_cluster_area(&p.g, area.data(), f.data(), nullptr, sign, sc.s, t))
          << sign << " " << t;
    }
  // A mask keeps nodes out; list B gets its own outputs from the same sweep.
  const uint8_t mask[8] = {1, 0, 1, 1, 1, 1, 1, 1};
  const double zb[1] = {2.4};
  double a1[1], b1[1];
  ASSERT_TRUE(sweep_max_cluster_areas(&p.g, area.data(), f.data(), mask, 0, z, 1, a1, zb, 1, b1, sc.s));
  EXPECT_DOUBLE_EQ(a1[0], 12.0);  // 2,3,4
  EXPECT_DOUBLE_EQ(b1[0], 5.0);   // node 4 alone
}

TEST(VelmoraSweep, RefusedInputs) {
  path_graph p(3);
  const float area[3] = {1, 1, 1}, f[3] = {1, 2, 3};
  scratch_holder sc(3);
  double out[2];
  const double descending[2] = {2.0, 1.0}, negative[1] = {-1.0}, inf[1] = {INFINITY};
  EXPECT_FALSE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 2, descending, 1, out, nullptr, 0, nullptr, sc.s));
  EXPECT_FALSE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 1, descending, 2, out, nullptr, 0, nullptr, sc.s));
  EXPECT_FALSE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 1, negative, 1, out, nullptr, 0, nullptr, sc.s));
  EXPECT_FALSE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 1, inf, 1, out, nullptr, 0, nullptr, sc.s));
  EXPECT_FALSE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 1, nullptr, 0, out, negative, 1, nullptr, sc.s));
  EXPECT_TRUE(sweep_max_cluster_areas(&p.g, area, f, nullptr, 1, nullptr, 0, nullptr, nullptr, 0, nullptr, sc.s));
  EXPECT_EQ(bfs_max_cluster_area(&p.g, area, f, nullptr, 1, sc.s, -0.5), -1.0);
  EXPECT_EQ(new_sim_scratch(0), nullptr);
  EXPECT_EQ(build_cluster_graph(nullptr, -1.0f), nullptr);
}
