// Gradients and extrema of node data: the three normalisations against
// numpy, masks and zero local means, the dataset form, ranked extrema with
// suppression, the report file, the refusals, and the geodesic cluster
// builder.
#include "surface/stats/node_gradients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// One row per entry of nodes, with the values first and the node indices through their own call. A
// column must be as long as nodes, since only its pointer is passed on. The caller frees the
// dataset.
PLIV_DSET *node_dset(const std::vector<int> &nodes, const std::vector<std::vector<float>> &cols) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", static_cast<int>(nodes.size()));
  for (const auto &c : cols) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

std::vector<int> all_nodes(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Owns the table made by PLIV_CalcNeighbDist for the length of a test. Freeing it needs the row
// count, which the destructor reads through SO->FN, so the surface must be declared first and
// still have FN when this object goes. It must not be copied, because both copies would free the
// same table.
struct Dists {
  const PLIV_SurfaceObject *SO;
  float **d;
  explicit Dists(const PLIV_SurfaceObject *S) : SO(S), d(PLIV_CalcNeighbDist(S)) {}
  ~Dists() { PLIV_free2D(d, SO->FN->N_Node); }
};

TEST(NodeGradients, NormalisationsAgreeWithNumpy) {
  auto SO = smoothing_test::icosphere(2, 20.0f);
  const int N = SO->N_Node;
  Dists D(SO.get());
  ASSERT_NE(D.d, nullptr);
  std::vector<float> v(N);
  // On a radius of 20 the values stay between 2 and 8, so the local and overall means used as
  // divisors are well away from zero.
  for (int i = 0; i < N; ++i) v[i] = 5.0f + SO->NodeList[3 * i] * 0.1f + std::sin(0.3f * SO->NodeList[3 * i + 1]);
  ornu_test::TempDir dir;
  const std::string nf = dir.file("n"), ff = dir.file("f"), vf = dir.file("v");
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * N)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  ASSERT_TRUE(ornu_test::write_file(vf, as_text(v.data(), N)));
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3); F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)\n"
      "v = np.loadtxt(sys.argv[3]); n = len(X)\n"
      "nb = [set() for _ in range(n)]\n"
      "for a, b, c in F:\n"
      "    nb[a] |= {b, c}; nb[b] |= {a, c}; nb[c] |= {a, b}\n"
      "g = np.zeros(n); lm = np.zeros(n)\n"
      "for i in range(n):\n"
      "    m = np.array(sorted(nb[i])); d = np.linalg.norm(X[m] - X[i], axis=1)\n"
      "    g[i] = np.mean((v[i] - v[m]) / d); lm[i] = (v[i] + v[m].sum()) / (len(m) + 1)\n"
      "for row in (g, g * 100 / lm, g / (v.mean() / 100)):\n"
      "    print(' '.join('%.9g' % z for z in row))\n",
      {nf, ff, vf});
  // The oracle's gradient is the mean over the neighbours of (own value - neighbour's value) /
  // distance, positive at a peak. The local mean counts the node itself too, so a node with 6
  // neighbours divides by 7.
  ASSERT_TRUE(r.ok()) << r.err;
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), 3u * N);
  // The mode picks the normalisation, in the order of numpy's rows: 0 is the plain gradient, 1 is
  // percent of the local mean, 2 is percent of the mean over the whole surface.
  for (int mode = 0; mode < 3; ++mode) {
    float *g = PLIV_AvgGradient(SO.get(), D.d, v.data(), nullptr, 0, mode);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < N; ++i) {
      const double e = ref[mode * N + i];
      // The tolerance is absolute plus relative: a reference of 10 allows 0.0011, and one near 0
      // still allows 0.0001.
      EXPECT_NEAR(g[i], e, 1e-4 + 1e-4 * std::fabs(e)) << "mode " << mode << " node " << i;
    }
    std::free(g);
  }
}

TEST(NodeGradients, MasksZerosAndZeroLocalMean) {
  auto SO = smoothing_test::flat_grid(5);
  const int N = SO->N_Node;
  Dists D(SO.get());
  std::vector<float> v(N);
  // The value is the column number, 0 to 4, so it changes along a row and is constant down a
  // column.
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>(i % 5);
  // Node 0's neighbours (1, 5, 6) out of the mask: its gradient is 0.
  std::vector<unsigned char> mask(N, 1);
  mask[1] = mask[5] = mask[6] = 0;
  float *g = PLIV_AvgGradient(SO.get(), D.d, v.data(), mask.data(), 0, 0);
  EXPECT_EQ(g[0], 0.0f);
  EXPECT_EQ(g[1], 0.0f);  // outside the mask
  std::free(g);
  // mask_zeros without a mask: nodes of value 0 (column 0) take no part.
  g = PLIV_AvgGradient(SO.get(), D.d, v.data(), nullptr, 1, 0);
  for (int i = 0; i < N; i += 5) EXPECT_EQ(g[i], 0.0f) << i;
  // Node 7 is in row 1, column 2, and none of its six neighbours is in the zero column, so all six
  // count. The straight terms give 1 - 1 + 0 + 0 and the diagonal ones cancel as well, so the
  // expected mean is 0.
  EXPECT_FLOAT_EQ(g[7], ((2.f - 1.f) + (2.f - 3.f) + (2.f - 2.f) + (2.f - 2.f) + (2.f - 3.f) / std::sqrt(2.f) +
                         (2.f - 1.f) / std::sqrt(2.f)) /
                            6.f);
  std::free(g);
  // Values summing to 0 around a node: percent of a zero local mean is the
  // division's own result, infinite (node 12: a gradient over a mean of 0)
  // or NaN (node 0: all zero), without a message.
  std::vector<float> w(N, 0.0f);
  // Around node 12 the sum is 1 - 1 + 0 = 0, while its gradient is (2 + 1 + 1 + 1 + 2 / sqrt(2)) /
  // 6, about 1.07, so the quotient is infinite. Around node 0 everything is 0, and 0 / 0 gives
  // NaN.
  w[12] = 1.0f;
  w[13] = -1.0f;
  testing::internal::CaptureStderr();
  g = PLIV_AvgGradient(SO.get(), D.d, w.data(), nullptr, 0, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isinf(g[12]));
  EXPECT_TRUE(std::isnan(g[0]));
  // Adds up each neighbourhood again, the node included: the result must be finite exactly where
  // that sum is not 0. The comparison with 0 can be exact because the values are only 0, 1 and -1.
  for (int i = 0; i < N; ++i) {
    float l = w[i];
    for (int k = 0; k < SO->FN->N_Neighb[i]; ++k) l += w[SO->FN->FirstNeighb[i][k]];
    EXPECT_EQ(std::isfinite(g[i]), l != 0.0f) << i;
  }
  EXPECT_EQ(err, "");
  std::free(g);
  testing::internal::CaptureStderr();
  // The array form needs the distance table and refuses a null one, whereas the dataset form below
  // is called with null in that place and still gives a result.
  EXPECT_EQ(PLIV_AvgGradient(SO.get(), nullptr, v.data(), nullptr, 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
}

TEST(NodeGradients, DatasetForm) {
  auto SO = smoothing_test::flat_grid(6);
  const int N = SO->N_Node;
  Dists D(SO.get());
  std::vector<float> a(N), b(N);
  for (int i = 0; i < N; ++i) a[i] = static_cast<float>(i * i % 7), b[i] = 3.0f * (i % 6);
  PLIV_DSET *d = node_dset(all_nodes(N), {a, b});
  // One gradient column comes out per value column, in the same order. The label is the source
  // label wrapped in "D[" and "]".
  PLIV_DSET *out = PLIV_DsetAvgGradient(SO.get(), nullptr, d, nullptr, 0, 0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->dnel->vec_num, 2);
  char *lab = PLIV_DsetColLabelCopy(out, 1, 0);
  EXPECT_EQ(std::string(lab).rfind("D[", 0), 0u);
  EXPECT_EQ(std::string(lab).back(), ']');
  std::free(lab);
  for (int c = 0; c < 2; ++c) {
    float *g = PLIV_AvgGradient(SO.get(), D.d, c ? b.data() : a.data(), nullptr, 0, 0);
    const float *col = static_cast<const float *>(out->dnel->vec[c]);
    // Exact equality holds because a column must give what the array form gives for the same
    // values, although here the dataset form was not handed D.d.
    for (int i = 0; i < N; ++i) EXPECT_EQ(col[i], g[i]) << c << " " << i;
    std::free(g);
  }
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetAvgGradient(SO.get(), nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad input"), std::string::npos);
}

TEST(NodeGradients, ExtremaRankAndSuppress) {
  auto SO = smoothing_test::flat_grid(20);
  const int N = SO->N_Node;
  // Two bumps, at (5, 5) and (14, 12), the first higher.
  std::vector<float> v(N);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      v[i * 20 + j] = 3.0f * std::exp(-((j - 5) * (j - 5) + (i - 5) * (i - 5)) / 8.0f) +
                      2.0f * std::exp(-((j - 14) * (j - 14) + (i - 12) * (i - 12)) / 8.0f);
  // The peaks are nodes 5 * 20 + 5 = 105 and 12 * 20 + 14 = 254. They are more than 11 apart, so
  // with a radius of 4 neither suppresses the other.
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  ornu_test::TempDir dir;
  const std::string rep = dir.file("ext.1D");
  // The thresholds of -1e9 let every node take part, so nodes on the flat ground far from both
  // bumps may be ranked as well. That is why the test does not expect exactly two ranks.
  PLIV_DSET *out = PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 4.0f, -1e9f, -1e9f, 1, rep.c_str());
  ASSERT_NE(out, nullptr);
  const int *rk = static_cast<const int *>(out->dnel->vec[0]);
  EXPECT_EQ(rk[5 * 20 + 5], 1);
  EXPECT_EQ(rk[12 * 20 + 14], 2);
  // These nodes lie 1, 1.41, 1 and 3 away from the first peak. They are inside the radius of 4 and
  // lose their rank to it, however high their own values are.
  for (int q : {5 * 20 + 6, 6 * 20 + 6, 4 * 20 + 5, 5 * 20 + 8}) EXPECT_EQ(rk[q], 0) << q;
  int ranked = 0, top = 0;
  for (int i = 0; i < N; ++i) {
    ranked += rk[i] > 0;
    top = std::max(top, rk[i]);
  }
  // The number of ranked nodes equals the highest rank, as it must when ranks run 1, 2, 3 without
  // a gap or a repeat.
  EXPECT_EQ(ranked, top);
  const std::string text = ornu_test::read_file(rep);
  EXPECT_EQ(text.rfind("#Output of Vembolt. Columns are comma separated.\n", 0), 0u);
  EXPECT_NE(text.find("#Col.3: Rank of max\n"), std::string::npos);
  // The second bump adds only 2 * exp(-130 / 8), about 0.0000002, at node 105, so the peak still
  // prints as 3.000000.
  EXPECT_NE(text.find("\n105 ,   , 1 , 3.000000 , "), std::string::npos);
  int rows = 0;
  // Counts the lines that follow a newline and do not start with '#'. The first line is a header
  // and has no newline before it, and the bounds test keeps the final newline from counting as a
  // row.
  for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos; ++p)
    if (p + 1 < text.size() && text[p + 1] != '#') ++rows;
  EXPECT_EQ(rows, ranked);
  // The report is not replaced without overwriting.
  testing::internal::CaptureStderr();
  // The report file from the first call is still there, and that alone makes the whole call fail
  // with a null result.
  EXPECT_EQ(PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 4.0f, -1e9f, -1e9f, 1, rep.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
  PLIV_FreeDset(out);
  // Refusals: a bad direction, r = 0 once a node is accepted; with nothing
  // accepted r = 0 is harmless.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 4.0f, 0, 0, 2, nullptr), nullptr);
  EXPECT_EQ(PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 0.0f, -1e9f, -1e9f, 1, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad news for dir 2"), std::string::npos);
  EXPECT_NE(err.find("Not ready to deal with negative r"), std::string::npos);
  // A threshold of 100 is above the highest value, 3, so no node is accepted and the radius of 0
  // is not reached as an error. The result is a valid dataset with rank 0 throughout.
  out = PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 0.0f, 100.0f, 0, 1, nullptr);
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < N; ++i) EXPECT_EQ(static_cast<const int *>(out->dnel->vec[0])[i], 0);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

TEST(NodeGradients, MinimaVisitFromTheTop) {
  auto SO = smoothing_test::flat_grid(20);
  const int N = SO->N_Node;
  std::vector<float> v(N, 0.0f), zero(N, 0.0f);
  const int a = 2 * 20 + 2, b = 10 * 20 + 10, c = 17 * 20 + 3;
  v[a] = 1.0f;
  v[b] = 2.0f;
  v[c] = 3.0f;
  // The mask leaves just these three nodes. The rest have value 0, which would pass the upper
  // limit of 2 used below and would be ranked too.
  std::vector<unsigned char> mask(N, 0);
  mask[a] = mask[b] = mask[c] = 1;
  PLIV_DSET *d = node_dset(all_nodes(N), {v}), *g = node_dset(all_nodes(N), {zero});
  // For minima the thresholds are upper limits: c with 3 is out, while b with exactly 2 stays in.
  // Among those left the higher value comes first, so b gets rank 1 and a rank 2. The nodes are
  // farther apart than the radius of 3, so none is suppressed.
  PLIV_DSET *out = PLIV_DsetExtrema(SO.get(), nullptr, d, g, mask.data(), 0, 3.0f, 2.0f, 1.0f, -1, nullptr);
  ASSERT_NE(out, nullptr);
  const int *rk = static_cast<const int *>(out->dnel->vec[0]);
  EXPECT_EQ(rk[c], 0);
  EXPECT_EQ(rk[b], 1);
  EXPECT_EQ(rk[a], 2);
  char *lab = PLIV_DsetColLabelCopy(out, 0, 0);
  EXPECT_EQ(std::string(lab).rfind("min[", 0), 0u);
  std::free(lab);
  PLIV_FreeDset(out);
  PLIV_FreeDset(g);
  // The gradients' first column is read as the values' is: a node without a
  // gradient row leaves the mask, so b is no longer ranked.
  g = node_dset({a, c}, {{0.0f, 0.0f}});
  out = PLIV_DsetExtrema(SO.get(), nullptr, d, g, mask.data(), 0, 3.0f, 2.0f, 1.0f, -1, nullptr);
  ASSERT_NE(out, nullptr);
  // rk pointed into the dataset freed above and has to be fetched again from the new one.
  rk = static_cast<const int *>(out->dnel->vec[0]);
  EXPECT_EQ(rk[b], 0);
  EXPECT_EQ(rk[a], 1);
  // The caller's mask is written to: b, which has no gradient row, is cleared in it, and a moves
  // up to rank 1.
  EXPECT_EQ(mask[b], 0);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
  PLIV_FreeDset(g);
}

// The surface metrics come first: a surface without neighbour lists gets
// them even when the direction is then refused; the gradient dataset gets them too.
TEST(NodeGradients, ExtremaMetricsBeforeTheDirectionTest) {
  auto SO = smoothing_test::flat_grid(4);
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {std::vector<float>(SO->N_Node, 1.0f)});
  // The edge list is dropped along with the neighbour lists, and both members are set to null, so
  // that the surface really has to be prepared again.
  ASSERT_TRUE(PLIV_Free_FirstNeighb(SO->FN));
  SO->FN = nullptr;
  PLIV_free_Edge_List(SO->EL);
  SO->EL = nullptr;
  testing::internal::CaptureStderr();
  // Direction 5 is refused, yet FN is filled afterwards. The call therefore changes the surface
  // even when it returns null.
  EXPECT_EQ(PLIV_DsetExtrema(SO.get(), nullptr, d, nullptr, nullptr, 0, 1.0f, 0, 0, 5, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad news for dir 5"), std::string::npos) << err;
  EXPECT_NE(SO->FN, nullptr) << err;
  // the gradient dataset computes them as well
  ASSERT_TRUE(PLIV_Free_FirstNeighb(SO->FN));
  SO->FN = nullptr;
  PLIV_free_Edge_List(SO->EL);
  SO->EL = nullptr;
  PLIV_DSET *g = PLIV_DsetAvgGradient(SO.get(), nullptr, d, nullptr, 0, 0);
  EXPECT_NE(g, nullptr);
  EXPECT_NE(SO->FN, nullptr);
  // A plain test instead of an assertion, so that d is still freed when no gradient dataset came
  // back.
  if (g != nullptr) PLIV_FreeDset(g);
  PLIV_FreeDset(d);
}

TEST(NodeGradients, GeodesicClusterFromSeed) {
  auto SO = smoothing_test::flat_grid(10);
  const int N = SO->N_Node;
  std::vector<float> v(N, 0.0f), areas(N, 1.0f);
  // A 3 by 3 block with values 4 to 8, lowest at node 22 and highest at node 44. With node 88 that
  // makes the 10 nonzero nodes counted in left.
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) v[i * 10 + j] = static_cast<float>(i + j);
  v[88] = 7.0f;  // apart
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  opt->Update = 0;
  opt->MinDistance = -1.0f;  // one ring
  // The builder sets the nodes it takes to 0 in the array it is given, so it works on a copy and v
  // stays intact for the second run.
  std::vector<float> work(v);
  int left = 10;
  // Grows from the seed, node 33, over neighbouring nonzero nodes. Nodes 24 and 42 are not direct
  // neighbours of 33 and are reached through nodes added before them. All 9 block nodes are taken,
  // left drops from 10 to 1, and node 88 is cut off by the zeros between.
  PLIV_CLUST_DATUM *cd = PLIV_Build_Cluster_From_Node_Extrema(33, work.data(), &left, areas.data(), SO.get(), opt);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->N_Node, 9);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(cd->NodeList[0], 33);
  EXPECT_FLOAT_EQ(cd->TotalArea, 9.0f);
  EXPECT_FLOAT_EQ(cd->MaxValue, 8.0f);
  EXPECT_EQ(cd->MaxNode, 44);
  EXPECT_EQ(cd->MinNode, 22);
  EXPECT_EQ(work[88], 7.0f);
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) EXPECT_EQ(work[i * 10 + j], 0.0f);
  PLIV_FreeClustDatum(cd);
  // A ring count between 0 and 1: the seed alone.
  opt->MinDistance = -0.5f;
  // The first run cleared the block and lowered left, so both must be restored before building
  // again.
  work = v;
  left = 10;
  cd = PLIV_Build_Cluster_From_Node_Extrema(33, work.data(), &left, areas.data(), SO.get(), opt);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->N_Node, 1);
  PLIV_FreeClustDatum(cd);
  testing::internal::CaptureStderr();
  // A negative seed gives a null result with a message, so there is no cluster to free.
  EXPECT_EQ(PLIV_Build_Cluster_From_Node_Extrema(-1, work.data(), &left, areas.data(), SO.get(), opt), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpected negative index."), std::string::npos);
  PLIV_free_Brenlow_Opt(opt);
}

}  // namespace
