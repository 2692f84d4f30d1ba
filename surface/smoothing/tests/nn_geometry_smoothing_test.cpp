// Nearest-neighbour smoothing: the plain engine against a sparse-matrix
// oracle (with a mask, strict and not), nodes in no triangle, refusals,
// projection onto a reference sphere, blending toward the initial
// positions, and the in-place wrapper.
#include "surface/smoothing/nn_geometry_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/link/link_streams.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Fixed seed, so a failure can be repeated. The script and the engine are given the same vector,
// so the test does not depend on the exact numbers drawn.
std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> v(n);
  for (auto &x : v) x = g(gen);
  return v;
}

// N passes of the neighbour mean as a sparse matrix product per pass.
const char kOracle[] = R"(
import sys, numpy as np, scipy.sparse as sp
X = np.array(sys.argv[1].split(), dtype=np.float32).reshape(-1, 3)
F = np.array(sys.argv[2].split(), dtype=int).reshape(-1, 3)
v = np.array(sys.argv[3].split(), dtype=np.float32)
m = np.array(sys.argv[4].split(), dtype=int).astype(bool)
strict, npass, vpn = int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
N = len(X)
E = np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]])
A = sp.coo_matrix((np.ones(len(E)), (E[:, 0], E[:, 1])), shape=(N, N)).tocsr()
A = ((A + A.T) > 0).astype(float)
if strict:
    A = A.multiply(m[None, :].astype(float)).tocsr()
W = A + sp.identity(N)
W = sp.diags(1.0 / np.asarray(W.sum(axis=1)).ravel()) @ W
x = v.reshape(N, vpn).astype(np.float64)
for _ in range(npass):
    y = W @ x
    x = np.where(m[:, None], y, x)
print(' '.join('%.9g' % t for t in x.ravel()))
)";

// Compares four passes on two values per node in three settings: no mask, a mask that only freezes
// nodes, and a strict mask that also hides the frozen nodes from their neighbours.
TEST(NNGeomSmooth, PlainEngineMatchesSparseOracle) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  ASSERT_NE(SO, nullptr);
  const int N = SO->N_Node, vpn = 2;
  const std::vector<float> v = noise(static_cast<size_t>(N) * vpn, 3);
  std::vector<unsigned char> mask(N);
  // Every third node, starting with 0, is outside the mask.
  for (int i = 0; i < N; ++i) mask[i] = (i % 3) != 0;
  const std::string nodes = as_text(SO->NodeList, 3 * static_cast<size_t>(N));
  const std::string faces = as_text(SO->FaceSetList, 3 * static_cast<size_t>(SO->N_FaceSet));
  std::string mtext, ones;
  // The script expects a mask in each case, so the run without one is given all ones.
  for (int i = 0; i < N; ++i) mtext += mask[i] ? "1 " : "0 ", ones += "1 ";
  struct Case {
    bool use_mask;
    unsigned char strict;
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{true, 1}}) {
    float *out = PLIV_NN_GeomSmooth(SO.get(), 4, v.data(), vpn, PLIV_ROW_MAJOR, nullptr, nullptr,
                                    c.use_mask ? mask.data() : nullptr, c.strict);
    ASSERT_NE(out, nullptr);
    // The literal "4" and "2" repeat the pass count and vpn of the engine call and have to change
    // with them. In the script, strict zeroes the columns of masked-out nodes before the identity
    // is added, so a node still counts itself in its mean.
    const auto r = ornu_test::run_python(kOracle, {nodes, faces, as_text(v.data(), v.size()), c.use_mask ? mtext : ones,
                                                   std::to_string(c.strict), "4", "2"});
    ASSERT_TRUE(r.ok()) << r.err;
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(want.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(out[i], want[i], 1e-5) << "mask " << c.use_mask << " strict " << int(c.strict) << " at " << i;
      // Values are row major, so i / vpn is the node: value 7 belongs to node 3. Frozen nodes are
      // compared exactly, because they must be copied through and not averaged.
      if (c.use_mask && !mask[i / vpn]) {
        EXPECT_EQ(out[i], v[i]);
      }
    }
    std::free(out);
  }
}

// A node that belongs to no triangle keeps its values instead of reading 0.
TEST(NNGeomSmooth, NodeInNoTriangleKeepsItsValue) {
  // Five nodes and two triangles; node 4 at (5, 5, 5) is used by neither and so has no neighbours.
  auto SO = smoothing_test::make_surface({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 5, 5}, {0, 1, 3, 0, 3, 2});
  ASSERT_NE(SO, nullptr);
  ASSERT_NE(SO->FN, nullptr);
  const std::vector<float> v = {0, 3, 6, 9, 42};
  // The -1 filling shows up if a node is never written: node 4 must read 42, and the others must
  // be above 0.
  std::vector<float> out(5, -1.0f);
  // When the caller gives an output buffer, the returned pointer is that same buffer and nothing
  // has to be freed.
  ASSERT_EQ(PLIV_NN_GeomSmooth(SO.get(), 2, v.data(), 1, PLIV_ROW_MAJOR, out.data(), nullptr, nullptr, 0), out.data());
  EXPECT_EQ(out[4], 42.0f);
  // Node 0 starts at 0 but is averaged with nodes 1, 2 and 3: (0 + 3 + 6 + 9) / 4 = 4.5 after the
  // first pass.
  for (int i = 0; i < 4; ++i) EXPECT_GT(out[i], 0.0f);
}

// Each row breaks one rule of the plain engine and names the message it should cause. The three
// calls after the loop do the same for the projecting engines.
TEST(NNGeomSmooth, RefusesBadArguments) {
  auto SO = smoothing_test::icosphere(1, 1.0f);
  auto Ref = smoothing_test::icosphere(1, 2.0f);
  const int N = SO->N_Node;
  std::vector<float> v(3 * static_cast<size_t>(N), 1.0f);
  struct Case {
    const char *what;
    int N_iter, vpn, order;
    bool same_out;
    const char *message;
  };
  const Case cases[] = {{"odd", 3, 3, PLIV_ROW_MAJOR, false, "N_iter must be an even number"},
                        {"vpn", 2, 0, PLIV_ROW_MAJOR, false, "vpn < 1"},
                        {"alias", 2, 3, PLIV_ROW_MAJOR, true, "fout_final_user == fin_orig"},
                        {"column", 2, 3, PLIV_COLUMN_MAJOR, false, "Column Major not implemented"},
                        {"order", 2, 3, 7, false, "Bad Major, very bad."},
                        {"zero", 0, 3, PLIV_ROW_MAJOR, false, ""}};
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    // With same_out set, the input array is also offered as output, which has to be refused since
    // the input must not change.
    float *out = PLIV_NN_GeomSmooth(SO.get(), c.N_iter, v.data(), c.vpn, c.order, c.same_out ? v.data() : nullptr,
                                    nullptr, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr) << c.what;
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    std::free(out);
  }
  testing::internal::CaptureStderr();
  // The projecting engines work on coordinates, so two values per node are refused with "No no
  // no".
  EXPECT_EQ(PLIV_NN_GeomSmooth2(SO.get(), 2, v.data(), 2, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 2, Ref.get(),
                                nullptr, nullptr),
            nullptr);
  // Anchor locations are given without anchor weights, which this engine does not accept.
  EXPECT_EQ(PLIV_NN_GeomSmooth2(SO.get(), 2, v.data(), 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 2, Ref.get(),
                                v.data(), nullptr),
            nullptr);
  // Here the reference surface to project onto is null.
  EXPECT_EQ(PLIV_NN_GeomSmooth3(SO.get(), 2, v.data(), 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 2, nullptr,
                                nullptr, nullptr),
            nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No no no"), std::string::npos);
  EXPECT_NE(err.find("If anchor_loc, then need anchor_wght"), std::string::npos);
  EXPECT_NE(err.find("NULL SO"), std::string::npos);
}

// With a talking viewer link the input goes out before N_iter 0 gives no
// result (here the send fails: no viewer); a refused data order or a vpn the
// projecting engines refuse sends nothing.
TEST(NNGeomSmooth, InitialSendComesBeforeTheIterationTest) {
  // The order of the checks matters to the viewer: data order and vpn are tested before the first
  // send, the iteration count after it. The send attempt is recognised by its failure message.
  auto SO = smoothing_test::icosphere(1, 1.0f);
  auto Ref = smoothing_test::icosphere(1, 2.0f);
  std::vector<float> v(SO->NodeList, SO->NodeList + 3 * static_cast<size_t>(SO->N_Node));
  struct Case {
    const char *what;
    int N_iter, vpn, order;
    bool projecting, sends;
  };
  for (const Case &c : {Case{"zero", 0, 3, PLIV_ROW_MAJOR, false, true}, Case{"zero2", 0, 3, PLIV_ROW_MAJOR, true, true},
                        Case{"column", 0, 3, PLIV_COLUMN_MAJOR, false, false},
                        Case{"order", 2, 3, 7, false, false}, Case{"vpn", 0, 2, PLIV_ROW_MAJOR, true, false}}) {
    // Each case gets its own link structure, so a failed send in one case cannot influence the
    // next.
    PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
    ASSERT_NE(cs, nullptr);
    // Marks the link as talking although no connection was opened, so an attempt to send has to
    // fail and leave its message.
    cs->Send = 1;
    testing::internal::CaptureStderr();
    float *out = c.projecting ? PLIV_NN_GeomSmooth2(SO.get(), c.N_iter, v.data(), c.vpn, c.order, nullptr, cs, nullptr,
                                                    2, Ref.get(), nullptr, nullptr)
                              : PLIV_NN_GeomSmooth(SO.get(), c.N_iter, v.data(), c.vpn, c.order, nullptr, cs, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr) << c.what;
    // Compares two truth values: the failure message must be there exactly when the case is
    // expected to send.
    EXPECT_EQ(err.find("Failed in PLIV_SendToPliv") != std::string::npos, c.sends) << c.what << ": " << err;
    std::free(out);
    PLIV_Free_CommSrtuct(cs);
  }
  // A caller's output buffer stays the caller's when N_iter 0 gives no result.
  float *mine = static_cast<float *>(std::malloc(v.size() * sizeof(float)));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(PLIV_NN_GeomSmooth(SO.get(), 0, v.data(), 3, PLIV_ROW_MAJOR, mine, nullptr, nullptr, 0), nullptr);
  // Writing to the buffer and then freeing it would fail in a memory-checked run if the engine had
  // released it on its early return.
  mine[0] = 1.0f;
  std::free(mine);
}

// Distance from the origin of the three floats at p. It serves as the sphere radius because the
// test spheres are centred there.
double radius(const float *p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// The last projection (K = 1) puts every masked node on the reference
// sphere; unmasked nodes are back at their input positions.
TEST(NNGeomSmooth, ProjectionLandsOnReferenceSurface) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  auto Ref = smoothing_test::icosphere(3, 20.0f);
  const int N = SO->N_Node;
  std::vector<unsigned char> mask(N, 1);
  mask[0] = mask[5] = 0;
  // Both projecting engines run ten passes with projection interval 5, and must meet the same
  // bounds.
  for (int eng = 2; eng <= 3; ++eng) {
    testing::internal::CaptureStderr();
    float *out = eng == 2 ? PLIV_NN_GeomSmooth2(SO.get(), 10, SO->NodeList, 3, PLIV_ROW_MAJOR, nullptr, nullptr,
                                                mask.data(), 5, Ref.get(), nullptr, nullptr)
                          : PLIV_NN_GeomSmooth3(SO.get(), 10, SO->NodeList, 3, PLIV_ROW_MAJOR, nullptr, nullptr,
                                                mask.data(), 5, Ref.get(), nullptr, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(out, nullptr) << err;
    // "No hits" is the report of a node whose projection missed the reference, so it must not
    // appear even though the call succeeded.
    EXPECT_EQ(err.find("No hits"), std::string::npos) << err;
    for (int n = 0; n < N; ++n) {
      if (mask[n]) {
        // The reference is a polyhedron inscribed in the sphere of radius 20.
        EXPECT_GT(radius(out + 3 * n), 19.0) << "engine " << eng << " node " << n;
        EXPECT_LE(radius(out + 3 * n), 20.0 + 1e-3) << "engine " << eng << " node " << n;
      } else {
        // Nodes 0 and 5 are neither smoothed nor projected, so their coordinates must be bit for
        // bit those of the input.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * n + c], SO->NodeList[3 * n + c]);
      }
    }
    std::free(out);
  }
}

// Blend weights of 1 hold every node at its initial position, also without
// projection (interval 0).
TEST(NNGeomSmooth, BlendWeightsHoldInitialPositions) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  auto Ref = smoothing_test::icosphere(2, 20.0f);
  const int N = SO->N_Node;
  // One weight per node, not per coordinate.
  std::vector<float> w(N, 1.0f);
  // PLIV_NN_GeomSmooth3 takes the per-node blend weights in the argument after the reference
  // surface, where PLIV_NN_GeomSmooth2 takes anchor locations. The two calls are therefore not
  // interchangeable once these arguments are set.
  float *out = PLIV_NN_GeomSmooth3(SO.get(), 6, SO->NodeList, 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 0,
                                   Ref.get(), w.data(), nullptr);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 3 * N; ++i) EXPECT_FLOAT_EQ(out[i], SO->NodeList[i]);
  std::free(out);
}

TEST(NNGeomSmooth, WrapperReplacesCoordinatesAndRefreshes) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  const int N = SO->N_Node;
  // A copy is needed because the wrapper replaces the coordinates, and the radius check at the end
  // compares old with new.
  std::vector<float> before(SO->NodeList, SO->NodeList + 3 * N);
  // The expected result has to be computed before the wrapper runs, while NodeList still holds the
  // input. It uses 100 passes, which is what the wrapper does when it is given a count of 0.
  float *want = PLIV_NN_GeomSmooth(SO.get(), 100, SO->NodeList, 3, PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(want, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_NN_GeomSmooth_SO(SO.get(), nullptr, 0, 0));
  testing::internal::GetCapturedStderr();
  double mx = 0;
  for (int i = 0; i < 3 * N; ++i) {
    EXPECT_EQ(SO->NodeList[i], want[i]);
    mx = std::max(mx, static_cast<double>(std::fabs(SO->NodeList[i])));
  }
  std::free(want);
  // The drawing pointer must be the same array as NodeList after the replacement; otherwise it
  // would still refer to the earlier coordinates.
  EXPECT_EQ(SO->glar_NodeList, SO->NodeList);
  EXPECT_NE(SO->NodeNormList, nullptr);
  // aMaxDims has to be refreshed from the new coordinates: it is the largest absolute coordinate
  // value, collected in mx above.
  EXPECT_NEAR(SO->aMaxDims, mx, 1e-4);
  EXPECT_LT(radius(SO->NodeList), radius(before.data()));  // plain averaging shrinks the sphere
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_NN_GeomSmooth_SO(nullptr, nullptr, 0, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
}

// The debug node is state shared by the whole process, with -1 as its initial value. The first
// check relies on no earlier test having left another value, and the last line restores -1 for the
// tests that follow.
TEST(GeomSmoothDebugNode, SetsTheSmoothingDebugNode) {
  EXPECT_EQ(PLIV_Get_GeomSmoothDebugNode(), -1);
  PLIV_Set_GeomSmoothDebugNode(12);
  EXPECT_EQ(PLIV_Get_GeomSmoothDebugNode(), 12);
  PLIV_Set_GeomSmoothDebugNode(-1);
}

}  // namespace
