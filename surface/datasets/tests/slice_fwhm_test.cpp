// Slicing a surface with parallel planes and the slice-wise FWHM estimator:
// strips against an independent count of crossed edges, closure, and the
// estimate against a numpy version that orders each cut's crossings by
// angle around the axis (the icosphere is convex, so every cut is one
// loop); the dataset routine with the slice-wise switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/mesh/edge_list.h"
#include "surface/smoothing/plane_slicing.h"
#include "surface/smoothing/surface_fwhm.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// dlist_destroy releases the elements but not the list header. The lists from PLIV_SliceAlongPlane
// have a heap-allocated header, so it is freed separately here. A list on the stack must get
// dlist_destroy alone.
void free_list(DList *l) {
  if (l == nullptr) return;
  dlist_destroy(l);
  std::free(l);
}

// Builds a repeatable field from node coordinates alone, so the C++ estimate and the numpy one see
// the same data without a random seed. The waves have periods of about 44, 57 and 31 coordinate
// units along x, y and z.
std::vector<float> smooth_field(const PLIV_SurfaceObject *SO) {
  std::vector<float> v(SO->N_Node);
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = SO->NodeList + 3 * i;
    v[i] = std::sin(p[0] / 7.0f) + std::cos(p[1] / 9.0f) + 0.3f * std::sin(p[2] / 5.0f + 1.0f);
  }
  return v;
}

TEST(SliceAlongPlane, StripsCoverEveryCrossedEdgeAndClose) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  ASSERT_NE(SO, nullptr);
  // The plane is a, b, c, d in ax + by + cz + d = 0. Setting d to minus the centre's y puts it
  // through the centre, and the slicing call then overwrites d, as the last check on plane[3]
  // relies on.
  float plane[4] = {0.0f, 1.0f, 0.0f, -SO->Center[1]};
  DList *strips = PLIV_SliceAlongPlane(SO.get(), plane, 30.0f);
  ASSERT_NE(strips, nullptr);
  int crossings = 0;
  for (DListElmt *e = strips->head; e != nullptr; e = e->next) {
    const auto *s = static_cast<const PLIV_EDGE_STRIP *>(e->data);
    ASSERT_EQ(s->Edges->size, s->Points->size);
    // A strip with a single edge is reported as open, so closure is asked for from two edges up.
    if (s->Edges->size >= 2) {
      EXPECT_TRUE(PLIV_isEdgeStripClosed(s->Edges, SO.get()));
    }
    crossings += s->Edges->size;
    // Edges and Points run in parallel: the k-th point lies on the k-th edge. That is why the
    // sizes are compared first and both lists are walked in step.
    for (DListElmt *a = s->Edges->head, *p = s->Points->head; a != nullptr; a = a->next, p = p->next) {
      // The edge index is stored in the data pointer itself, not in memory it points to, so it is
      // cast back and must not be dereferenced.
      const int r = static_cast<int>(reinterpret_cast<intptr_t>(a->data));
      // A point holds four floats: x, y, z and the fraction of the way from the edge's first node
      // to its second. With a fraction of 0.25 the point must lie a quarter of the way from A to
      // B.
      const float *pt = static_cast<const float *>(p->data);
      const float *A = SO->NodeList + 3 * SO->EL->EL[r][0], *B = SO->NodeList + 3 * SO->EL->EL[r][1];
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pt[k], A[k] + pt[3] * (B[k] - A[k]), 1e-3);
    }
  }
  // Independent count: planes y + d = 0 from the top node down, 30 apart.
  const auto r = ornu_test::run_python(
      R"(
import sys, numpy as np
X = np.array(sys.argv[1].split(), dtype=np.float32).reshape(-1, 3)
F = np.array(sys.argv[2].split(), dtype=int).reshape(-1, 3)
d = -np.float32(sys.argv[3])
E = np.unique(np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1), axis=0)
s0 = X[:, 1] + d
end = np.float32(d - s0.min()); dd = np.float32(d - s0.max()); n = 0
while True:
    s = X[:, 1] + dd
    n += int(np.sum((s[E[:, 0]] < 0) != (s[E[:, 1]] < 0)))
    dd = np.float32(dd + np.float32(30.0))
    if dd > end: break
print(n, dd)
)",
      {as_text(SO->NodeList, 3 * static_cast<size_t>(SO->N_Node)),
       as_text(SO->FaceSetList, 3 * static_cast<size_t>(SO->N_FaceSet)), as_text(&SO->Center[1], 1)});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 2u);
  // An edge left out of the strips or listed twice would shift this total. In the count, a node
  // lying exactly on the plane belongs to the non-negative side, so the first plane, through the
  // top node, still cuts the edges below it.
  EXPECT_EQ(crossings, static_cast<int>(want[0]));
  // The plane is left at the first offset beyond the range. If y ran from -50 to 50 around a zero
  // centre, offsets -50, -20, 10 and 40 would be cut and plane[3] would end at 70.
  EXPECT_NEAR(plane[3], want[1], 1e-3);
  free_list(strips);
}

TEST(SliceAlongPlane, ClosureTestAndRefusals) {
  auto SO = smoothing_test::icosphere(1, 1.0f);
  DList one;
  // The list holds plain edge numbers cast to pointers, so it gets no destroy callback; one that
  // freed its data would be handed addresses that were never allocated.
  dlist_init(&one, nullptr);
  dlist_ins_next(&one, nullptr, reinterpret_cast<void *>(intptr_t{0}));
  EXPECT_FALSE(PLIV_isEdgeStripClosed(&one, SO.get()));
  // An edge number far beyond this small mesh's edge count must be refused with a message before
  // it is used to index the edge list.
  dlist_ins_next(&one, one.tail, reinterpret_cast<void *>(intptr_t{1} << 30));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isEdgeStripClosed(&one, SO.get()));
  EXPECT_FALSE(PLIV_isEdgeStripClosed(nullptr, SO.get()));
  float plane[4] = {1, 0, 0, 0};
  EXPECT_EQ(PLIV_SliceAlongPlane(nullptr, plane, 1.0f), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is >= than SO->EL->N_EL"), std::string::npos) << err;
  EXPECT_NE(err.find("Null input edgestrip"), std::string::npos);
  EXPECT_NE(err.find("NULL input"), std::string::npos);
  dlist_destroy(&one);
}

// A plane whose cut fails (here it crosses an edge of three triangles)
// adds nothing; the other planes' strips are kept.
TEST(SliceAlongPlane, AFailedCutAddsNothing) {
  std::vector<float> nodes;
  std::vector<int> faces;
  const int n = 6;
  // Nodes go row by row, so the node at column j of row i has index i * n + j. The 36 grid nodes
  // take 0 to 35, which leaves 36 and 37 (n * n and n * n + 1) for the fin tips.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) nodes.insert(nodes.end(), {static_cast<float>(j), static_cast<float>(i), 0.0f});
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      // The corners of one cell: a and b in this row, c and d above them. Both triangles share the
      // diagonal from a to d and wind the same way.
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      faces.insert(faces.end(), {a, b, d, a, d, c});
    }
  // Two fins on the edge from node 0 to node 1 (x from 0 to 1).
  nodes.insert(nodes.end(), {0.3f, 0.0f, 1.0f, 0.3f, 0.0f, -1.0f});
  // The edge from node 0 to node 1 lies on the grid's border and has one grid triangle, 0-1-7. The
  // two fins raise that to three.
  faces.insert(faces.end(), {0, 1, n * n, 0, 1, n * n + 1});
  auto SO = smoothing_test::make_surface(nodes, faces);
  ASSERT_NE(SO, nullptr);
  ASSERT_NE(SO->EL, nullptr);
  float plane[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  testing::internal::CaptureStderr();
  // With x from 0 to 5 and a step of 0.5, the plane at x = 0.5 separates nodes 0 and 1 and so
  // meets the three-triangle edge. Planes at larger x, such as 4.5, cut the flat grid alone and
  // supply the strips that must survive.
  DList *strips = PLIV_SliceAlongPlane(SO.get(), plane, 0.5f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface not 2 manifold"), std::string::npos) << err;
  ASSERT_NE(strips, nullptr) << err;
  EXPECT_GT(strips->size, 0);
  free_list(strips);
}

// Slice-wise estimate, each cut's crossings ordered by angle round the axis.
const char kSliceOracle[] = R"(
import sys, numpy as np
X = np.array(sys.argv[1].split(), dtype=np.float32).reshape(-1, 3)
F = np.array(sys.argv[2].split(), dtype=int).reshape(-1, 3)
v = np.array(sys.argv[3].split(), dtype=np.float32).astype(np.float64)
C = np.array(sys.argv[4].split(), dtype=np.float32)
step = np.float32(sys.argv[5])
E = np.unique(np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1), axis=0)
var = v.var(ddof=1)
out = []
for k in range(3):
    o = [a for a in range(3) if a != k]
    d = np.float32(-C[k]); s0 = X[:, k] + d
    end = np.float32(d - s0.min()); dd = np.float32(d - s0.max())
    cnt = 0; L = 0.0; S = 0.0; SS = 0.0
    while True:
        s = X[:, k] + dd
        cut = E[(s[E[:, 0]] < 0) != (s[E[:, 1]] < 0)]
        if len(cut) >= 2:
            i, j = cut[:, 0], cut[:, 1]
            f = (-s[i] / (s[j] - s[i])).astype(np.float32)
            P = (X[i] + f[:, None] * (X[j] - X[i])).astype(np.float32)
            w = (np.sqrt(((P - X[i]) ** 2).sum(1)) / np.sqrt(((X[j] - X[i]) ** 2).sum(1))).astype(np.float64)
            val = (1 - w) * v[i] + w * v[j]
            ang = np.arctan2(P[:, o[1]] - C[o[1]], P[:, o[0]] - C[o[0]])
            idx = np.argsort(ang)
            P, val = P[idx], val[idx]
            nxt = np.roll(np.arange(len(P)), -1)
            dist = np.sqrt(((P[nxt] - P) ** 2).sum(1, dtype=np.float32))
            dv = val[nxt] - val
            cnt += len(P); L += dist.astype(np.float64).sum(); S += dv.sum(); SS += (dv * dv).sum()
        dd = np.float32(dd + step)
        if dd > end: break
    varss = (SS - S * S / cnt) / (cnt - 1)
    arg = 1 - 0.5 * varss / var
    out.append(2.35482 * np.sqrt(-1 / (4 * np.log(arg))) * (L / cnt))
print(' '.join('%.9g' % x for x in out + [np.mean(out)]))
)";

// The estimate per axis is 2.35482 * sqrt(-1 / (4 ln(1 - varss / (2 var)))) times the mean
// distance between neighbouring crossings, where varss is the variance of the differences between
// them. For varss / var = 0.5 and a mean distance of 2, this gives about 4.39.
TEST(SliceFWHM, MatchesAngularOrderOracle) {
  auto SO = smoothing_test::icosphere(4, 50.0f);
  ASSERT_NE(SO, nullptr);
  const std::vector<float> v = smooth_field(SO.get());
  // The starting values are negative, so an axis the estimator failed to fill could not pass the
  // comparison with the oracle.
  float xyz[3] = {-5, -5, -5};
  testing::internal::CaptureStderr();
  // No mask means all nodes take part, and no strip lists means the estimator slices the surface
  // itself. The return value is the mean of the three values put in xyz.
  const float fwhm = PLIV_estimate_slice_FWHM_1dif(SO.get(), v.data(), nullptr, 0, xyz, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_GT(fwhm, 0.0f) << err;
  const auto r = ornu_test::run_python(
      kSliceOracle, {as_text(SO->NodeList, 3 * static_cast<size_t>(SO->N_Node)),
                     as_text(SO->FaceSetList, 3 * static_cast<size_t>(SO->N_FaceSet)), as_text(v.data(), v.size()),
                     as_text(SO->Center, 3), as_text(&SO->EL->AvgLe, 1)});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], want[k], 1e-3 * want[k]) << "cut " << k;
  EXPECT_NEAR(fwhm, want[3], 1e-3 * want[3]);

  // Strips made once and handed in give the same estimate and stay intact.
  DList *lists[3];
  for (int k = 0; k < 3; ++k) {
    // The normal is the unit vector of axis k and the offset passes through the centre; k = 1
    // gives 0, 1, 0, -Center[1]. The normal and the AvgLe spacing must match what the estimator
    // uses by itself, or the exact comparison below fails.
    float plane[4] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, -SO->Center[k]};
    lists[k] = PLIV_SliceAlongPlane(SO.get(), plane, SO->EL->AvgLe);
    ASSERT_NE(lists[k], nullptr);
  }
  // The length of the last strip is noted before the call, so that an estimator which extended or
  // consumed the caller's strips would be noticed.
  const int before =
      lists[0]->head != nullptr ? static_cast<const PLIV_EDGE_STRIP *>(lists[0]->tail->data)->Edges->size : 0;
  testing::internal::CaptureStderr();
  // Equality is exact because the same strips go through the same arithmetic. This call also shows
  // that xyz may be null.
  EXPECT_EQ(PLIV_estimate_slice_FWHM_1dif(SO.get(), v.data(), nullptr, 0, nullptr, lists), fwhm);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(static_cast<const PLIV_EDGE_STRIP *>(lists[0]->tail->data)->Edges->size, before);
  for (DList *l : lists) free_list(l);
}

TEST(SliceFWHM, TooFewDataAndTheDatasetSwitch) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  const int N = SO->N_Node;
  const std::vector<float> v = smooth_field(SO.get());
  std::vector<unsigned char> few(N, 0);
  // The mask keeps eight nodes, too few for an estimate, and the answer is -1 rather than a width
  // computed from almost nothing.
  for (int i = 0; i < 8; ++i) few[i] = 1;
  float xyz[3] = {7, 7, 7};
  EXPECT_EQ(PLIV_estimate_slice_FWHM_1dif(SO.get(), v.data(), few.data(), 0, xyz, nullptr), -1.0f);
  // A constant field has zero variance, which the formula would divide by, so this too must end in
  // -1.
  const std::vector<float> flat(N, 2.0f);
  EXPECT_EQ(PLIV_estimate_slice_FWHM_1dif(SO.get(), flat.data(), nullptr, 0, xyz, nullptr), -1.0f);
  // Neither failed call may touch the caller's per-axis values.
  EXPECT_EQ(xyz[0], 7.0f);

  std::vector<int> nodes(N);
  // Row i stands for node i, so the dataset estimate covers the same values on the same nodes as
  // the direct call.
  for (int i = 0; i < N; ++i) nodes[i] = i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", N);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, const_cast<float *>(v.data()), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  // The values were added before the node indices, so they are column 0.
  const int col = 0;
  testing::internal::CaptureStderr();
  const float direct = PLIV_estimate_slice_FWHM_1dif(SO.get(), v.data(), nullptr, 0, nullptr, nullptr);
  // The switch is global state that outlives the call. It has to be turned off again before the
  // edge-based estimate, and so that later tests don't inherit it.
  PLIV_FWHM_set_slicewise(1);
  float *est = PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, nullptr, 1);
  PLIV_FWHM_set_slicewise(0);
  float *edge = PLIV_estimate_dset_FWHM_1dif(SO.get(), d, &col, 1, nullptr, 1);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(est, nullptr);
  ASSERT_NE(edge, nullptr);
  // Exact equality shows that the dataset routine went through the slice-wise estimator, and the
  // inequality that follows shows that switching it off really selects another one.
  EXPECT_EQ(est[0], direct);
  EXPECT_NE(edge[0], direct);
  EXPECT_NEAR(edge[0], direct, 0.35 * direct);  // two estimators of one smoothness
  std::free(est);
  std::free(edge);
  PLIV_FreeDset(d);
}

}  // namespace
