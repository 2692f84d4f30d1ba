// Taubin smoothing: the coefficient solver's pairs and refusals, the
// transfer function, a noisy sphere keeping its radius where plain
// neighbour averaging shrinks it (every weight scheme), one pass checked by
// hand, masks (including a node with no neighbour left to count), and the
// engine's argument checks.
#include "surface/link/link_streams.h"
#include "surface/smoothing/taubin_smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

// Radii are measured from the origin, not from a surface's centre, and n must be positive. The
// spread is the standard deviation, taken from the mean of the squares less the square of the
// mean.
double mean_radius(const float *X, int n, double *spread = nullptr) {
  double s = 0, s2 = 0;
  for (int i = 0; i < n; ++i) {
    const double r = std::hypot(X[3 * i], X[3 * i + 1], X[3 * i + 2]);
    s += r;
    s2 += r * r;
  }
  const double m = s / n;
  // For nearly equal radii, rounding can make the difference slightly negative; the clamp keeps
  // the square root from returning NaN.
  if (spread != nullptr) *spread = std::sqrt(std::max(0.0, s2 / n - m * m));
  return m;
}

// An icosphere of radius 50 (edges of about 4) whose nodes are moved
// radially by up to +-2.
smoothing_test::Surface noisy_sphere() {
  auto SO = smoothing_test::icosphere(4, 50.0f);
  // The fixed seed gives the same noise on each run, so the smoothing schemes are compared on
  // identical input.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  for (int i = 0; i < SO->N_Node; ++i) {
    // One factor between 0.96 and 1.04 multiplies all three coordinates, so a node moves along its
    // own radius and ends between 48 and 52.
    const float f = 1.0f + u(gen) / 50.0f;
    for (int c = 0; c < 3; ++c) SO->NodeList[3 * i + c] *= f;
  }
  return SO;
}

// The pair satisfies 1/l + 1/m = k with m < -l < 0. For k = 1 that is 1/0.5 + 1/(-1) = 2 - 1 = 1.
TEST(TaubinSmoothing, CoefficientsAndRefusals) {
  float l = 0, m = 0;
  ASSERT_TRUE(PLIV_Taubin_Smooth_Coef(0.1f, &l, &m));
  EXPECT_NEAR(l, 0.45075, 1e-5);
  EXPECT_NEAR(m, -0.47203, 1e-5);
  EXPECT_NEAR(1.0 / l + 1.0 / m, 0.1, 1e-5);
  ASSERT_TRUE(PLIV_Taubin_Smooth_Coef(1.0f, &l, &m));
  EXPECT_FLOAT_EQ(l, 0.5f);
  EXPECT_FLOAT_EQ(m, -1.0f);
  // Each refused k is tied to its own message. At k = 0 the relation forces m = -l, which fails
  // the strict inequality; the larger values fail either for lack of a usable root or on a
  // negative discriminant.
  const struct {
    float k;
    const char *msg;
  } bad[] = {{0.0f, "Solution did not meet m < -l < 0"},
             {1.7f, "No good solutions found."},
             {2.0f, "No good solutions found."},
             {3.0f, "Delta is < 0 for specified k"},
             {-1.0f, "k < 0"}};
  for (const auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Taubin_Smooth_Coef(b.k, &l, &m)) << b.k;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(b.msg), std::string::npos) << b.k;
  }
}

TEST(TaubinSmoothing, TransferFunction) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  ASSERT_TRUE(PLIV_Taubin_Smooth_TransferFunc(0.5f, -1.0f, 2, f));
  // The stream must be closed before buf and len are read, since open_memstream brings them up to
  // date only on a flush or close. The buffer then belongs to the caller, hence the free below.
  std::fclose(f);
  const std::string s(buf, len);
  std::free(buf);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 100);
  // Each line holds a frequency and its response. At frequency 0 the response is 1, so a constant
  // passes unchanged. The line is 8 + 1 + 8 + 1 = 18 characters long, which is why the next one is
  // read from offset 18.
  EXPECT_EQ(s.substr(0, 18), "0.000000 1.000000\n");
  EXPECT_EQ(s.substr(18, 9), "0.010000 ");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Taubin_Smooth_TransferFunc(0.5f, -1.0f, 3, f));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("N_iter must be even"), std::string::npos);
}

TEST(TaubinSmoothing, NoisySphereKeepsRadiusWhileLaplacianShrinks) {
  auto SO = noisy_sphere();
  ASSERT_TRUE(SO);
  double spread0 = 0;
  mean_radius(SO->NodeList, SO->N_Node, &spread0);
  float l = 0, m = 0;
  ASSERT_TRUE(PLIV_Taubin_Smooth_Coef(0.1f, &l, &m));
  const std::vector<float> before(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  float *t =
      PLIV_Taubin_Smooth(SO.get(), nullptr, l, m, SO->NodeList, 100, 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 0);
  float *lap =
      PLIV_Taubin_Smooth(SO.get(), nullptr, l, l, SO->NodeList, 100, 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(lap, nullptr);
  // Both calls return newly allocated arrays, and the input coordinates must survive, or the
  // second call would have started from smoothed nodes.
  EXPECT_EQ(std::vector<float>(SO->NodeList, SO->NodeList + 3 * SO->N_Node), before);
  double spread = 0;
  EXPECT_NEAR(mean_radius(t, SO->N_Node, &spread), 50.0, 0.5);
  EXPECT_LT(spread, 0.5 * spread0);
  EXPECT_LT(mean_radius(lap, SO->N_Node), 49.0);
  // The same passes by numpy over the mesh's edge graph.
  ornu_test::TempDir dir;
  const std::string nf = dir.file("nodes"), ff = dir.file("faces");
  ASSERT_TRUE(ornu_test::write_file(nf, smoothing_test::as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(ff, smoothing_test::as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  // The reference works on the whole array at once, so each pass reads only values of the previous
  // pass. An edge shared by two triangles is summed to 2 in the sparse matrix; resetting the data
  // to 1 restores equal weights. Even passes use l and odd passes m.
  auto r = ornu_test::run_python(
      "import sys, numpy as np, scipy.sparse as sp\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3); F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)\n"
      "e = np.vstack([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]); e = np.vstack([e, e[:, ::-1]])\n"
      "A = sp.coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(len(X), len(X))).tocsr()\n"
      "A.data[:] = 1.0; d = np.asarray(A.sum(1)).ravel()\n"
      "for i in range(100):\n"
      "    f = float(sys.argv[3]) if i % 2 == 0 else float(sys.argv[4])\n"
      "    X = X + f * ((A @ X) / d[:, None] - X)\n"
      "print(' '.join('%.9g' % v for v in X.ravel()))\n",
      {nf, ff, std::to_string(l), std::to_string(m)});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), static_cast<size_t>(3 * SO->N_Node));
  // The tolerance covers single against double precision over 100 passes, and the coefficients
  // that reached the script as text with six decimals.
  for (int i = 0; i < 3 * SO->N_Node; ++i) ASSERT_NEAR(t[i], ref[i], 2e-3) << i;
  std::free(t);
  std::free(lap);
}

// The wrapper smooths the surface in place and leaves its scheme behind as the current weight
// setting, which outlasts the call.
TEST(TaubinSmoothing, SurfaceWrapperWithEachScheme) {
  for (int scheme : {PLIV_EQUAL_WEIGHTS, PLIV_FUJIWARA_WEIGHTS, PLIV_DESBRUN_WEIGHTS}) {
    auto SO = noisy_sphere();
    ASSERT_TRUE(SO);
    double spread0 = 0, spread = 0;
    mean_radius(SO->NodeList, SO->N_Node, &spread0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_Taubin_Smooth_SO(SO.get(), scheme, nullptr, 0, 0, 0.0f)) << scheme;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PLIV_Get_Taubin_Weights(), scheme);
    EXPECT_NEAR(mean_radius(SO->NodeList, SO->N_Node, &spread), 50.0, 0.5) << scheme;
    EXPECT_LT(spread, 0.5 * spread0) << scheme;
    EXPECT_NEAR(SO->Center[0], 0.0, 0.5);
    EXPECT_NE(SO->FaceNormList, nullptr);
    // The two normal pointers must stay aliases of one array; if only one were updated when the
    // normals are rebuilt, the other would point at stale or freed memory.
    EXPECT_EQ(SO->glar_NodeNormList, SO->NodeNormList);
    EXPECT_NE(SO->PolyArea, nullptr);
  }
  // Without first neighbours the weight builders fail; only the engine
  // (equal weights) builds them.
  for (int scheme : {PLIV_FUJIWARA_WEIGHTS, PLIV_DESBRUN_WEIGHTS}) {
    auto bare = smoothing_test::icosphere(1, 1.0f);
    PLIV_Free_FirstNeighb(bare->FN);
    // Clearing the pointer marks the lists as absent and keeps the surface's later release from
    // freeing them twice.
    bare->FN = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Taubin_Smooth_SO(bare.get(), scheme, nullptr, 0, 0, 0.0f));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(scheme == PLIV_FUJIWARA_WEIGHTS ? "Failed to compute Fujiwara weights."
                                                       : "Failed to compute Desbrun weights."),
              std::string::npos)
        << err;
    // A failed builder must not leave neighbour lists behind as a side effect.
    EXPECT_EQ(bare->FN, nullptr);
  }
  {
    // Equal weights reach the engine, which asks for the lists once; an edge
    // list already made counts as made, so none come and the engine refuses.
    auto bare = smoothing_test::icosphere(1, 1.0f);
    PLIV_Free_FirstNeighb(bare->FN);
    bare->FN = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Taubin_Smooth_SO(bare.get(), PLIV_EQUAL_WEIGHTS, nullptr, 0, 0, 0.0f));
    const std::string err = testing::internal::GetCapturedStderr();
    // Both messages are expected: the engine gives the cause, and the wrapper adds its own on
    // passing the failure up.
    EXPECT_NE(err.find("NULL SO->FN"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to Taubin smooth"), std::string::npos) << err;
  }
  auto SO = smoothing_test::icosphere(1, 1.0f);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Taubin_Smooth_SO(SO.get(), 7, nullptr, 0, 0, 0.0f));
  EXPECT_FALSE(PLIV_Taubin_Smooth_SO(nullptr, 1, nullptr, 0, 0, 0.0f));
  testing::internal::GetCapturedStderr();
}

TEST(TaubinSmoothing, TwoPassesByHandAndMasks) {
  auto SO = smoothing_test::flat_grid(4);
  ASSERT_TRUE(SO);
  const int N = SO->N_Node;
  std::vector<float> v(N);
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>((i * 7) % 5);
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  // Recomputes one pass independently of the engine. Reading from in and writing to out keeps a
  // node's new value from reaching its neighbours within the same pass. Node 0 starts at 0 with
  // neighbours 2, 3 and 0, so L = 5, c = 3, and a factor of 0.5 gives 0.8333.
  auto pass = [&](const std::vector<float> &in, float f, const unsigned char *mask, bool strict) {
    std::vector<float> out(in);
    for (int n = 0; n < N; ++n) {
      // A node outside the mask keeps its value, as out began as a copy of in.
      if (mask && !mask[n]) continue;
      float L = 0;
      int c = 0;
      for (int j = 0; j < FN->N_Neighb[n]; ++j) {
        const int p = FN->FirstNeighb[n][j];
        // Only the strict mask drops outside neighbours; otherwise they still pull on the nodes
        // inside while staying fixed themselves.
        if (mask && strict && !mask[p]) continue;
        L += in[p] - in[n];
        ++c;
      }
      // With no neighbour counted, the division would be 0 / 0 and put a NaN in the result.
      out[n] = c ? in[n] + (f * L) / c : in[n];
    }
    return out;
  };
  // Node 0's neighbours (1, 4, 5) are outside the mask, node 0 inside: under
  // the strict mask it has no neighbour to count and keeps its value.
  std::vector<unsigned char> mask(N, 1);
  mask[1] = mask[4] = mask[5] = 0;
  const struct {
    const unsigned char *mask;
    bool strict;
  } cases[] = {{nullptr, false}, {mask.data(), false}, {mask.data(), true}};
  // Under the plain mask, node 0 goes from 0 to 0.8333. Its frozen neighbours then give L = 5 -
  // 2.5 = 2.5, and the factor -0.6 brings it to 0.3333. Under the strict mask it stays at 0.
  for (const auto &c : cases) {
    const std::vector<float> orig(v);
    float *out = PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 2, 1, PLIV_ROW_MAJOR, nullptr, nullptr,
                                    c.mask, c.strict);
    ASSERT_NE(out, nullptr);
    // The inner call runs first, so the factors apply as 0.5 and then -0.6, the order of the
    // engine's two passes.
    const auto ref = pass(pass(v, 0.5f, c.mask, c.strict), -0.6f, c.mask, c.strict);
    for (int n = 0; n < N; ++n) {
      EXPECT_FLOAT_EQ(out[n], ref[n]) << "node " << n << " strict " << c.strict;
      EXPECT_TRUE(std::isfinite(out[n]));
    }
    if (c.mask) {
      EXPECT_EQ(out[1], v[1]);
    }
    if (c.strict) {
      EXPECT_EQ(out[0], v[0]);
    }
    EXPECT_EQ(v, orig);
    std::free(out);
  }
}

// Each refused call differs from a usable one in a single argument, so its message can be traced
// to that argument: an odd pass count, an output array that is also the input, an unknown storage
// order, or no values per node.
TEST(TaubinSmoothing, EngineArgumentChecksAndZeroWeights) {
  auto SO = smoothing_test::flat_grid(3);
  ASSERT_TRUE(SO);
  std::vector<float> v(3 * SO->N_Node, 1.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 3, 3, 1, nullptr, nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 2, 3, 1, v.data(), nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 2, 3, 5, nullptr, nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 2, 0, 1, nullptr, nullptr, nullptr, 0),
            nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *m :
       {"N_iter must be an even number", "fout_final_user == fin_orig", "Bad Major, very bad.", "vpn < 1"})
    EXPECT_NE(err.find(m), std::string::npos) << m;
  // Zero is even but still refused: no pass would run, and the caller gets null rather than a copy
  // of the input.
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 0, 3, 1, nullptr, nullptr, nullptr, 0),
            nullptr);
  // The order and pass count are checked after the column-major warning.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 0, 3, 2, nullptr, nullptr, nullptr, 0),
            nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_COLUMN_MAJOR has not been thoroughly tested."),
            std::string::npos);
  // A talking link on column-major values that are not coordinates hears both warnings.
  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  // Two values per node cannot be coordinates, so the engine has to stop talking. The pass count
  // of 0 in the call below ends it right after the warnings, before smoothing begins.
  cs->Send = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Taubin_Smooth(SO.get(), nullptr, 0.5f, -0.6f, v.data(), 0, 2, 2, nullptr, cs, nullptr, 0), nullptr);
  const std::string talk = testing::internal::GetCapturedStderr();
  EXPECT_NE(talk.find("It does not look like you are smoothing coordinates!\nCommunication halted."),
            std::string::npos) << talk;
  EXPECT_NE(talk.find("Talking with PLIV_COLUMN_MAJOR has not been tested."), std::string::npos) << talk;
  // The engine clears the flag in the caller's own structure, so the link stays silent after the
  // call returns.
  EXPECT_EQ(cs->Send, 0);
  PLIV_Free_CommSrtuct(cs);
  // A weight rebuild that fails reports its own error; "Weights not set" is
  // only for a scheme setting that names no builder.
  float **cot = PLIV_Taubin_Desbrun_Smooth_Weights(SO.get(), nullptr, nullptr);
  ASSERT_NE(cot, nullptr);
  // The weight scheme is global state. It is saved here and put back after the loop, so that the
  // scheme set there does not carry over into later smoothing.
  const unsigned char setting = PLIV_Get_Taubin_Weights();
  // The surface still owns the edge list; the pointer is only set aside, and must go back before
  // the surface is released.
  auto *edges = SO->EL;
  SO->EL = nullptr;  // the cotangent builder needs the edge list
  struct Rebuild {
    unsigned char scheme;
    bool not_set;
  } rebuilds[] = {{PLIV_DESBRUN_WEIGHTS, false}, {1, true}};
  for (const Rebuild &r : rebuilds) {
    PLIV_Set_Taubin_Weights(r.scheme);
    testing::internal::CaptureStderr();
    // Passing weights with four passes makes the engine rebuild them along the way, using the
    // builder named by the global setting and not the one that made cot. That is how the two
    // settings reach different errors.
    float *out = PLIV_Taubin_Smooth(SO.get(), cot, 0.5f, -0.6f, v.data(), 4, 3, 1, nullptr, nullptr, nullptr, 0);
    const std::string rebuilt = testing::internal::GetCapturedStderr();
    // Freeing null does nothing, so this holds whether the engine returned an array or gave up.
    std::free(out);
    EXPECT_EQ(rebuilt.find("Weights not set") != std::string::npos, r.not_set) << rebuilt;
    if (!r.not_set) {
      EXPECT_NE(rebuilt.find("Failed to find incident triangles!"), std::string::npos) << rebuilt;
    }
  }
  SO->EL = edges;
  PLIV_Set_Taubin_Weights(setting);
  // The table is an array of row pointers, one per node, so the row count is needed to free it.
  PLIV_free2D(cot, SO->N_Node);
  // All neighbours on the node itself: inverse-length weights stay 0.
  std::vector<float> same(3 * SO->N_Node, 2.0f);
  testing::internal::CaptureStderr();
  // The coordinates passed in take the place of the surface's own nodes, so every edge has length
  // 0 although the mesh itself is sound. The inverse length would be infinite; the builder logs a
  // message and still returns a full table of finite weights.
  float **w = PLIV_Taubin_Fujiwara_Smooth_Weights(SO.get(), same.data(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FUJIWARA!!!!"), std::string::npos);
  ASSERT_NE(w, nullptr);
  for (int n = 0; n < SO->N_Node; ++n)
    for (int j = 0; j < SO->FN->N_Neighb[n]; ++j) EXPECT_EQ(w[n][j], 0.0f);
  PLIV_free2D(w, SO->N_Node);
}

}  // namespace
