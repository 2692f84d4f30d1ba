// Box smoothing over geodesic neighbourhoods: against a sparse-matrix
// oracle on a flat grid (a limit below every edge length keeps the first
// ring, as the layered neighbourhoods keep the ring that first reaches
// past the limit), the whole-mesh box, refusals and the obsolete dataset
// entry point.
#include "surface/smoothing/offset_smoothing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// A fixed seed makes a run repeatable on one standard library. The tests compute their expected
// values from the same vector, so they don't depend on which numbers come out.
std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (auto &x : v) x = u(gen);
  return v;
}

// Box means over the node and its first ring, as a sparse matrix.
const char kOracle[] = R"(
import sys, numpy as np, scipy.sparse as sp
F = np.array(sys.argv[2].split(), dtype=int).reshape(-1, 3)
v = np.array(sys.argv[3].split(), dtype=np.float64)
npass, vpn = int(sys.argv[5]), int(sys.argv[6])
N = len(v) // vpn
E = np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]])
A = sp.coo_matrix((np.ones(len(E)), (E[:, 0], E[:, 1])), shape=(N, N)).tocsr()
B = (((A + A.T) > 0).astype(float) + sp.identity(N)).tocsr()
B = sp.diags(1.0 / np.asarray(B.sum(axis=1)).ravel()) @ B
x = v.reshape(N, vpn)
for _ in range(npass):
    x = B @ x
print(' '.join('%.9g' % t for t in x.ravel()))
)";

// Two values per node in row-major order: node i owns v[2i] and v[2i+1], and each of the two
// columns is smoothed on its own. The oracle reshapes the flat vector to N rows by vpn columns to
// match.
TEST(OffsetGeomSmooth, FirstRingBoxesMatchSparseOracle) {
  auto SO = smoothing_test::flat_grid(7);
  ASSERT_NE(SO, nullptr);
  const int N = SO->N_Node, vpn = 2;
  const std::vector<float> v = noise(static_cast<size_t>(N) * vpn, 11);
  for (const float lim : {0.5f}) {
    testing::internal::CaptureStderr();
    // With a null output pointer the smoother returns a buffer of its own, which the test releases
    // with std::free.
    float *out = PLIV_Offset_GeomSmooth(SO.get(), 2, v.data(), vpn, PLIV_ROW_MAJOR, nullptr, lim, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(out, nullptr) << err;
    EXPECT_NE(err.find("PLIV_Offset_GeomSmooth: Smoothing at dist"), std::string::npos);
    // The oracle reads faces, values, pass count and vpn from argv[2], [3], [5] and [6]. The nodes
    // and the limit only hold places 1 and 4, so the order of this list matters. The pass count
    // "2" must equal the N_iter given to the smoother. A node with six neighbours gets weight 1/7
    // for itself and for each neighbour.
    const auto r = ornu_test::run_python(kOracle, {as_text(SO->NodeList, 3 * static_cast<size_t>(N)),
                                                   as_text(SO->FaceSetList, 3 * static_cast<size_t>(SO->N_FaceSet)),
                                                   as_text(v.data(), v.size()), std::to_string(lim), "2", "2"});
    ASSERT_TRUE(r.ok()) << r.err;
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(want.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-5) << "limit " << lim << " at " << i;
    std::free(out);
  }
}

// When the limit spans the whole mesh, the first pass gives every node the plain mean and the
// second averages equal values, so two passes still end at the mean.
TEST(OffsetGeomSmooth, WholeMeshBox) {
  auto SO = smoothing_test::flat_grid(4);
  const int N = SO->N_Node;
  const std::vector<float> v = noise(static_cast<size_t>(N), 2);
  double mean = 0;
  for (float x : v) mean += x;
  mean /= N;
  std::vector<float> out(N);
  testing::internal::CaptureStderr();
  // Given a caller's buffer, the smoother must return that same pointer, so there is nothing to
  // free here.
  ASSERT_EQ(PLIV_Offset_GeomSmooth(SO.get(), 2, v.data(), 1, PLIV_ROW_MAJOR, out.data(), 100.0f, nullptr), out.data());
  testing::internal::GetCapturedStderr();
  for (float x : out) EXPECT_NEAR(x, mean, 1e-5);
}

// Each case breaks one argument of an otherwise valid call: an odd pass count, no values per node,
// output aliasing input, column-major order, and zero passes. All must return null.
TEST(OffsetGeomSmooth, RefusesBadArguments) {
  auto SO = smoothing_test::flat_grid(4);
  std::vector<float> v(SO->N_Node, 1.0f);
  struct Case {
    int N_iter, vpn, order;
    bool alias;
    const char *message;
  };
  for (const Case c :
       {Case{3, 1, PLIV_ROW_MAJOR, false, "N_iter must be an even number"},
        Case{2, 0, PLIV_ROW_MAJOR, false, "vpn < 1"}, Case{2, 1, PLIV_ROW_MAJOR, true, "fout_final_user == fin_orig"},
        Case{2, 1, PLIV_COLUMN_MAJOR, false, "Column Major not implemented"}, Case{0, 1, PLIV_ROW_MAJOR, false, ""}}) {
    testing::internal::CaptureStderr();
    float *out = PLIV_Offset_GeomSmooth(SO.get(), c.N_iter, v.data(), c.vpn, c.order, c.alias ? v.data() : nullptr,
                                        2.0f, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    std::free(out);
  }
  testing::internal::CaptureStderr();
  // The dataset form returns null even for plausible arguments, and its three messages must all
  // appear in one call.
  EXPECT_EQ(PLIV_Offset_Smooth_dset(SO.get(), 4.0f, 2.0f, 2, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *m :
       {"Niter is not treated properly", "No useful weighting in place", "Useless and obsolete. DO NOT USE"})
    EXPECT_NE(err.find(m), std::string::npos) << m;
}

}  // namespace
