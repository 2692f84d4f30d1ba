// Neighbourhood point lists: shape builders checked against an independent
// numpy enumeration, the sorts, growth and the printer.
#include "dataset/editing/clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dataset/analysis.h"
#include "dataset/tests/tseries_util.h"

namespace {

// Checks the builders, sorts, growth and printing of KDX_CLUSTER point lists. The shape test
// gathers all cases into one Python script and reads back one line per case, so the script's calls
// and the loop over the builders must keep the same order. ClPtr owns most of the lists, and
// offsets() turns a list into a vector of triples that compares in order. Other tests pin known
// point counts, the order and distances of the sorted ball, and the use of a list by
// mri_load_nbhd_indices.
struct ClFree {
  void operator()(KDX_CLUSTER *c) const { KDX_free_cluster(c); }
};
using ClPtr = std::unique_ptr<KDX_CLUSTER, ClFree>;
using Off = std::tuple<int, int, int>;

// The list order is kept, so comparing two results tests the visiting order as well as the
// membership. The mags are left out and have to be checked apart.
std::vector<Off> offsets(const KDX_CLUSTER *cl) {
  std::vector<Off> v;
  for (int p = 0; p < cl->num_points; p++) v.emplace_back(cl->i[p], cl->j[p], cl->k[p]);
  return v;
}

// Shapes enumerated by numpy in float32 with the same visiting order
// (k outermost, i innermost); one output line per case: count then triples.
const char *kOracle = R"PY(
import numpy as np
f = np.float32
def grid(dx, dy, dz, r):
    if not r > 0: return f(1), f(1), f(1), f(1.01)
    return tuple(f(s) if s > 0 else f(1) for s in (dx, dy, dz)) + (f(r),)
def visit(ni, nj, nk, dx, dy, dz):
    for dk in range(-nk, nk + 1):
        for dj in range(-nj, nj + 1):
            for di in range(-ni, ni + 1):
                yield di, dj, dk, f(di) * dx, f(dj) * dy, f(dk) * dz
def halfw(r, d): return int(np.trunc(f(r) / d))
def ball(dx, dy, dz, r):
    dx, dy, dz, r = grid(dx, dy, dz, r)
    out = []
    for di, dj, dk, x, y, z in visit(halfw(r, dx), halfw(r, dy), halfw(r, dz), dx, dy, dz):
        d = x * x + (y * y + z * z)
        if d <= r * r and d > 0: out.append((di, dj, dk))
    return out
def box(dx, dy, dz, rx, ry, rz):
    s = [f(v) if v > 0 else f(1) for v in (dx, dy, dz)]
    h = [f(max(v, 0)) for v in (rx, ry, rz)]
    n = [halfw(h[a], s[a]) for a in range(3)]
    return [(0, 0, 0)] + [(a, b, c) for a, b, c, _, _, _ in visit(n[0], n[1], n[2], *s) if (a, b, c) != (0, 0, 0)]
def rhdd(dx, dy, dz, r):
    dx, dy, dz, r = grid(dx, dy, dz, r)
    out = [(0, 0, 0)]
    for di, dj, dk, x, y, z in visit(halfw(r, dx), halfw(r, dy), halfw(r, dz), dx, dy, dz):
        if (di, dj, dk) == (0, 0, 0): continue
        if all(abs(t) <= r for t in (y + x, x - y, z + x, x - z, z + y, y - z)): out.append((di, dj, dk))
    return out
def tohd(dx, dy, dz, r):
    dx, dy, dz, r = grid(dx, dy, dz, r)
    h = f(1.5) * r
    out = [(0, 0, 0)]
    for di, dj, dk, x, y, z in visit(halfw(r, dx), halfw(r, dy), halfw(r, dz), dx, dy, dz):
        if abs(z) > r or abs(y) > r or (di, dj, dk) == (0, 0, 0) or abs(x) > r: continue
        if all(abs(t) <= h for t in (z + (y + x), z + (x - y), (y + x) - z, (x - y) - z)): out.append((di, dj, dk))
    return out
def show(pts): print(len(pts), ' '.join('%d %d %d' % p for p in pts))
CASES
)PY";

// The two members spell out the same call twice, so a change to the arguments of one must be made
// in the other. build returns a new list that the caller frees.
struct Case {
  std::string py;                        // python call
  std::function<KDX_CLUSTER *()> build;  // our builder
};

// Besides plain grids the cases cover odd input. A voxel size of 0 or less counts as 1, so
// ball(2,-1,0,3) runs on a 2 by 1 by 1 grid. A radius of 0 or less gives a unit grid with radius
// 1.01. A negative half-width of a box counts as 0: box(1.5,2,0.7,3.2,-1,1.4) reaches 2, 0 and 2
// voxels and so has 5*1*5 = 25 points.
std::vector<Case> cases() {
  return {
      {"ball(1,1,1,1)", [] { return KDX_build_mask(1, 1, 1, 1); }},
      {"ball(1,1,1,1.5)", [] { return KDX_build_mask(1, 1, 1, 1.5f); }},
      {"ball(1,1,1,1.8)", [] { return KDX_build_mask(1, 1, 1, 1.8f); }},
      {"ball(1,1,3,1.5)", [] { return KDX_build_mask(1, 1, 3, 1.5f); }},
      {"ball(0.9,1.2,2.5,4.3)", [] { return KDX_build_mask(0.9f, 1.2f, 2.5f, 4.3f); }},
      {"ball(2,-1,0,3)", [] { return KDX_build_mask(2, -1, 0, 3); }},
      {"ball(3,3,3,-2)", [] { return KDX_build_mask(3, 3, 3, -2); }},
      {"box(1,1,1,1,1,0)", [] { return KDX_box_mask(1, 1, 1, 1, 1, 0); }},
      {"box(1.5,2,0.7,3.2,-1,1.4)", [] { return KDX_box_mask(1.5f, 2, 0.7f, 3.2f, -1, 1.4f); }},
      {"rhdd(1,1,1,1)", [] { return KDX_rhombic_dodecahedron_mask(1, 1, 1, 1); }},
      {"rhdd(1,1,1,2)", [] { return KDX_rhombic_dodecahedron_mask(1, 1, 1, 2); }},
      {"rhdd(1.1,0.8,1.7,4.1)", [] { return KDX_rhombic_dodecahedron_mask(1.1f, 0.8f, 1.7f, 4.1f); }},
      {"rhdd(2,2,2,0)", [] { return KDX_rhombic_dodecahedron_mask(2, 2, 2, 0); }},
      {"tohd(1,1,1,1)", [] { return KDX_truncated_octahedron_mask(1, 1, 1, 1); }},
      {"tohd(1,1,1,2)", [] { return KDX_truncated_octahedron_mask(1, 1, 1, 2); }},
      {"tohd(0.9,1.3,2.1,5.2)", [] { return KDX_truncated_octahedron_mask(0.9f, 1.3f, 2.1f, 5.2f); }},
      {"tohd(2,2,2,-1)", [] { return KDX_truncated_octahedron_mask(2, 2, 2, -1); }},
  };
}

TEST(KdxCluster, ShapesMatchNumpyEnumeration) {
  const auto cs = cases();
  std::string calls;
  for (const auto &c : cs) calls += "show(" + c.py + ")\n";
  std::string code = kOracle;
  // This replaces the first "CASES" in the script, so the word must not occur earlier in its text.
  code.replace(code.find("CASES"), 5, calls);
  std::istringstream out(tseries_test::run_python(code));
  for (const auto &c : cs) {
    SCOPED_TRACE(c.py);
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    const std::vector<double> v = tseries_test::parse_numbers(line);
    ASSERT_FALSE(v.empty());
    std::vector<Off> want;
    // A trailing incomplete triple is dropped here, and the count at the start of the line then
    // exposes the loss.
    for (size_t p = 1; p + 2 < v.size(); p += 3) want.emplace_back(int(v[p]), int(v[p + 1]), int(v[p + 2]));
    ASSERT_EQ(want.size(), size_t(v[0]));
    ClPtr cl(c.build());
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(offsets(cl.get()), want);
    EXPECT_GE(cl->num_allocated, cl->num_points);
    // The shape builders leave mag at 0; KDX_sorted_ball_mask is the one that stores distances in
    // it.
    for (int p = 0; p < cl->num_points; p++) EXPECT_EQ(cl->mag[p], 0.0f);
  }
}

TEST(KdxCluster, KnownCounts) {
  // A ball leaves out its centre. Radius 1 reaches the 6 face neighbours, 1.5 adds the 12 edge
  // neighbours at 1.414, and 1.8 adds the 8 corners at 1.732. With dz = 3 a radius of 1.5 stays in
  // the plane, which leaves 8. Radius 0 falls back to the unit grid, so the sizes 5, 7 and 9 have
  // no effect.
  const std::array<std::tuple<KDX_CLUSTER *, int>, 9> t{{
      {KDX_build_mask(1, 1, 1, 1), 6},
      {KDX_build_mask(1, 1, 1, 1.5f), 18},
      {KDX_build_mask(1, 1, 1, 1.8f), 26},
      {KDX_build_mask(1, 1, 3, 1.5f), 8},
      {KDX_build_mask(5, 7, 9, 0), 6},
      {KDX_rhombic_dodecahedron_mask(1, 1, 1, 1), 7},
      {KDX_rhombic_dodecahedron_mask(1, 1, 1, 2), 33},
      {KDX_truncated_octahedron_mask(1, 1, 1, 1), 7},
      {KDX_truncated_octahedron_mask(1, 1, 1, 2), 57},
  }};
  // The two other shapes count their centre, hence 7 and not 6 at radius 1. The truncated
  // octahedron of radius 2 takes offsets up to 2 on each axis whose absolute values add up to at
  // most 3: 1 + 6 + 18 + 32 = 57. The table holds raw pointers, so each list is freed here.
  for (const auto &[cl, n] : t) {
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->num_points, n);
    KDX_free_cluster(cl);
  }
  ClPtr box(KDX_box_mask(1, 1, 1, 2, 1, 3));
  EXPECT_EQ(box->num_points, 5 * 3 * 7);
  // The centre is put in front; in plain visiting order the corner (-2,-1,-3) would come first.
  EXPECT_EQ(offsets(box.get())[0], Off(0, 0, 0));
}

TEST(KdxCluster, BallBelowVoxelSizeIsNullAndSortedBallIsCentre) {
  // The radius is shorter than a voxel, so the centre is the only point visited, and a ball leaves
  // it out. The empty result comes back as null, which callers have to expect.
  EXPECT_EQ(KDX_build_mask(3, 3, 3, 2), nullptr);
  ClPtr c(KDX_sorted_ball_mask(3, 3, 3, 2));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(offsets(c.get()), std::vector<Off>{Off(0, 0, 0)});
  // Radius 0 gives the centre alone here, while KDX_build_mask gives 6 neighbours for the same
  // radius.
  ClPtr z(KDX_sorted_ball_mask(1, 1, 1, 0));
  EXPECT_EQ(z->num_points, 1);
}

TEST(KdxCluster, SortedBallShortListKeepsGenerationOrder) {
  ClPtr c(KDX_sorted_ball_mask(1, 1, 1, 1));
  // The six neighbours tie at distance 1, so after the centre they stand in visiting order, with k
  // outermost and i innermost.
  const std::vector<Off> want{Off(0, 0, 0), Off(0, 0, -1), Off(0, -1, 0), Off(-1, 0, 0),
                              Off(1, 0, 0), Off(0, 1, 0),  Off(0, 0, 1)};
  EXPECT_EQ(offsets(c.get()), want);
  EXPECT_EQ(c->mag[0], 0.0f);
  for (int p = 1; p < 7; p++) EXPECT_EQ(c->mag[p], 1.0f);
}

TEST(KdxCluster, SortedBallIsBallPlusCentreByDistance) {
  const float dx = 0.9f, dy = 1.2f, dz = 2.5f, r = 4.3f;
  ClPtr ball(KDX_build_mask(dx, dy, dz, r));
  ClPtr s(KDX_sorted_ball_mask(dx, dy, dz, r));
  ASSERT_EQ(s->num_points, ball->num_points + 1);
  const std::vector<Off> so = offsets(s.get());
  // Multisets ignore the order but keep repeats, so a point listed twice would still be noticed.
  std::multiset<Off> a, b(so.begin(), so.end());
  for (const auto &o : offsets(ball.get())) a.insert(o);
  a.insert(Off(0, 0, 0));
  EXPECT_EQ(a, b);
  EXPECT_EQ(offsets(s.get())[0], Off(0, 0, 0));
  for (int p = 0; p < s->num_points; p++) {
    const float x = s->i[p] * dx, y = s->j[p] * dy, z = s->k[p] * dz;
    // The distance is in the units of the voxel sizes, not in voxels. The comparison allows a few
    // units of rounding, since the terms may be added in another order.
    EXPECT_FLOAT_EQ(s->mag[p], std::sqrt(x * x + y * y + z * z));
    if (p > 0) {
      EXPECT_LE(s->mag[p - 1], s->mag[p]);
    }
  }
}

TEST(KdxCluster, GrowthRuleAndSorts) {
  ClPtr c(KDX_new_cluster());
  EXPECT_EQ(c->num_points, 0);
  EXPECT_EQ(c->num_allocated, 0);
  EXPECT_EQ(c->i, nullptr);
  // 40 points with decreasing mags: allocations 32 then 2*32+32 = 96.
  for (int p = 0; p < 40; p++) {
    // Point p has mag 40-p, so sorting by rising mag reverses the list: slot 0 gets point 39 with
    // mag 1, and slot p gets point 39-p. All four arrays have to move together for the checks
    // below to hold.
    KDX_add_point(c.get(), short(p), short(-p), short(p % 3), float(40 - p));
    if (p == 0) {
      EXPECT_EQ(c->num_allocated, 32);
    }
  }
  // The first point brought room for 32, and the 33rd made the list grow to 96.
  EXPECT_EQ(c->num_allocated, 96);
  KDX_sort_cluster(c.get());
  for (int p = 0; p < 40; p++) {
    EXPECT_EQ(c->mag[p], float(p + 1));
    EXPECT_EQ(c->i[p], 39 - p);
    EXPECT_EQ(c->j[p], p - 39);
    EXPECT_EQ(c->k[p], (39 - p) % 3);
  }
  // Radial sort: distance with dz = 0 treated as 1; mags travel with points.
  ClPtr r(KDX_new_cluster());
  KDX_add_point(r.get(), 0, 0, 3, 7.0f);  // distance 3
  KDX_add_point(r.get(), 2, 0, 0, 8.0f);  // distance 1 (dx = 0.5)
  KDX_add_point(r.get(), 0, 1, 0, 9.0f);  // distance 2 (dy = 2)
  // The mags 7, 8 and 9 don't follow the distances, so the order 8, 9, 7 afterwards proves that
  // the sort went by position.
  KDX_radsort_cluster(r.get(), 0.5f, 2.0f, 0.0f);
  EXPECT_EQ(offsets(r.get()), (std::vector<Off>{Off(2, 0, 0), Off(0, 1, 0), Off(0, 0, 3)}));
  EXPECT_EQ(r->mag[0], 8.0f);
  EXPECT_EQ(r->mag[1], 9.0f);
  EXPECT_EQ(r->mag[2], 7.0f);
  // One point and null lists are left alone.
  ClPtr one(KDX_new_cluster());
  KDX_add_point(one.get(), 1, 2, 3, 5.0f);
  KDX_sort_cluster(one.get());
  KDX_radsort_cluster(one.get(), 1, 1, 1);
  EXPECT_EQ(offsets(one.get()), std::vector<Off>{Off(1, 2, 3)});
  KDX_sort_cluster(nullptr);
  KDX_radsort_cluster(nullptr, 1, 1, 1);
  KDX_free_cluster(nullptr);
}

TEST(KdxCluster, ShowFormats) {
  char buf[512] = {};
  FILE *f = fmemopen(buf, sizeof buf, "w");
  ClPtr c(KDX_new_cluster());
  KDX_add_point(c.get(), -1, 0, 12, 1.5f);
  KDX_show_cluster(c.get(), "<", ">", f);
  KDX_show_cluster(nullptr, nullptr, nullptr, f);
  // Closing the stream flushes it into buf, so this must come before the comparison.
  fclose(f);
  // Offsets print with a sign and at least two digits, so -1 becomes -01. Null texts before and
  // after the list print nothing.
  EXPECT_STREQ(buf,
               "<Neighborhood of 1 voxels (32 allocated), with mag.\n"
               "Offset[I J K]: -01 +00 +12, Mag: 1.500000\n>NULL nbhd\n");
}

TEST(KdxCluster, WorksWithNeighbourhoodGatherer) {
  // The gatherer reads the list through its num_pt name.
  ClPtr c(KDX_sorted_ball_mask(1, 1, 1, 1));
  std::vector<int> ind(7);
  // All 7 offsets around voxel (1,1,1) fall inside the 3 by 3 by 3 grid. The centre comes first in
  // the list, so the first index is 1 + 3*1 + 9*1 = 13.
  EXPECT_EQ(mri_load_nbhd_indices(3, 3, 3, nullptr, 1, 1, 1, c.get(), ind.data()), 7);
  EXPECT_EQ(ind[0], 13);
}

}  // namespace
