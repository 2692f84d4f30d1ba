// Volume-to-surface mapping: options and map table, the segment filters,
// the engine against a numpy oracle on a nibabel volume between two flat
// surfaces, its refusals, and the output files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/load.h"
#include "dataset/open_dataset.h"
#include "dataset/records.h"
#include "dataset/series/series.h"
#include "markup/ni_element.h"
#include "runtime/prefilter.h"
#include "surface/vol2surf/vol2surf_engine.h"
#include "surface/vol2surf/vol2surf_filters.h"
#include "surface/vol2surf/vol2surf_options.h"
#include "surface/vol2surf/vol2surf_outputs.h"
#include "tests/support/oracle.h"

namespace {

// ---------------------------------------------------------------- helpers
struct TestSurface {
  // s.ixyz points into this vector, so it must not grow or be reassigned once the constructor has
  // run. A copy of s shares the same nodes and is usable only while this object lives.
  std::vector<PLIV_ixyz> nodes;
  std::vector<float> norms;
  PLIV_surface s{};
  // Takes a flat list x0 y0 z0 x1 y1 z1 and so on; six floats make two nodes with ids 0 and 1. The
  // normals pointer stays null from the zeroed record until a test sets it.
  TestSurface(const std::vector<float> &xyz, const char *label) {
    const int n = static_cast<int>(xyz.size() / 3);
    for (int i = 0; i < n; i++) nodes.push_back({i, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    s.type = PLIV_SURFACE_TYPE;
    // Both counts get the same value because is_valid_PLIV_surface refuses a surface where they
    // differ.
    s.num_ixyz = s.nall_ixyz = n;
    // Ids were given out as 0, 1, 2 in order, which is what these flags and the zeroed seqbase
    // state; the surface check wants both flags set and a base of 0.
    s.seq = s.sorted = 1;
    s.ixyz = nodes.data();
    std::snprintf(s.label, sizeof(s.label), "%s", label);
  }
};

// Kept voxels with one series per entry.
struct Kept {
  // Owns the images; res below borrows the pointer array of this vector and must not be used after
  // the object is gone.
  std::vector<MRI_IMAGE *> ims;
  range_3dmm_res res{};
  // Each inner vector becomes one float image of n by 1, where the position along the row is the
  // sub-brick index. An empty outer list gives a record with zero kept voxels, which the filter
  // has to refuse.
  explicit Kept(const std::vector<std::vector<float>> &series) {
    for (const auto &v : series) {
      MRI_IMAGE *im = mri_new(static_cast<int>(v.size()), 1, MRI_float);
      std::memcpy(mri_float_ptr(im), v.data(), v.size() * sizeof(float));
      ims.push_back(im);
    }
    res.ims.num = res.ims.nall = static_cast<int>(ims.size());
    // Taken after the last push_back, since growth of the vector would move its storage and leave
    // this pointer dangling.
    res.ims.imarr = ims.data();
  }
  ~Kept() {
    for (MRI_IMAGE *im : ims) mri_free(im);
  }
};

// Gives each value its own one-element series, so {3, 1, 2} stands for three kept voxels of a
// dataset with one sub-brick, all read at index 0.
std::vector<std::vector<float>> single(const std::vector<float> &v) {
  std::vector<std::vector<float>> out;
  for (float x : v) out.push_back({x});
  return out;
}

// Starts from the two-surface defaults and then widens the output: sub-bricks are not narrowed to
// one, no column is skipped, no debug node is followed, and a node outside the volume still gets a
// row with voxel index -1 and value 0. Tests change single fields afterwards.
tvk_opts_t velmora_like_options(const char *map, int steps, int f_index) {
  tvk_opts_t o;
  // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in a
  // function that returns a value.
  EXPECT_EQ(tvk_fill_sopt_default(&o, 2), 0);
  o.map = tvk_map_type(map);
  o.gp_index = -1;
  o.dnode = -1;
  o.skip_cols = 0;
  o.f_index = f_index;
  o.f_steps = steps;
  o.oob.show = 1;
  o.oob.index = -1;
  o.oob.value = 0.0f;
  return o;
}

// The volume, node file and oracle rows written by the python oracle.
struct Fixture {
  ornu_test::TempDir dir{"vol2surf"};
  std::string oracle_out;
  THD_3DIM_DATASET *dset = nullptr;
  std::vector<float> a, b;
  Fixture() {
    // The script leaves vol.nii and nodes.txt in the temporary directory and prints the expected
    // rows, which are kept as text and parsed by the engine test.
    const auto r =
        ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/vol2surf_oracle.py", {dir.path()});
    EXPECT_TRUE(r.ok());
    oracle_out = r.out;
    // A failed open leaves a null pointer here instead of stopping; each test that uses the
    // fixture therefore asserts on dset before going on.
    dset = THD_open_dataset(dir.file("vol.nii").c_str());
    if (dset != nullptr) DSET_load(dset);
    std::ifstream in(dir.file("nodes.txt"));
    float v[6];
    // A row holds a node of the first surface followed by its partner on the second. Reading six
    // numbers at a time keeps a and b equally long, as the engine needs equal node counts; an
    // incomplete last row is dropped.
    while (in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
      a.insert(a.end(), v, v + 3);
      b.insert(b.end(), v + 3, v + 6);
    }
  }
  ~Fixture() {
    if (dset != nullptr) DSET_delete(dset);
  }
};

// The static is built on first use, so the python script runs once per process and the tests share
// one loaded dataset. Tests should treat it as read-only and build their own surfaces from a and
// b.
Fixture &fixture() {
  static Fixture f;
  return f;
}

// ---------------------------------------------------------------- options
TEST(Vol2SurfOptions, DefaultsAndBadParameters) {
  tvk_opts_t o;
  ASSERT_EQ(tvk_fill_sopt_default(&o, 1), 0);
  EXPECT_EQ(o.map, TVK_MAP_MASK);
  EXPECT_EQ(o.gp_index, -1);
  EXPECT_EQ(o.no_head, 1);
  // 0x7e is binary 0111 1110: bit 0 is clear and bits 1 to 6 are set. The later tests show the
  // effect: the node column stays, the voxel index column is gone and one value column is left.
  EXPECT_EQ(o.skip_cols, 0x7e);
  EXPECT_EQ(o.f_steps, 1);
  EXPECT_EQ(o.dnode, 0);
  // Filling the same record again with a count of 2 shows that the default map depends on the
  // number of surfaces.
  ASSERT_EQ(tvk_fill_sopt_default(&o, 2), 0);
  EXPECT_EQ(o.map, TVK_MAP_MIDPOINT);
  // A value the defaults would overwrite, so the check after the refused call can tell that the
  // record was left alone.
  o.debug = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tvk_fill_sopt_default(&o, 3), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("** FSAD: bad params ("), std::string::npos);
  EXPECT_EQ(o.debug, 7);  // untouched
  EXPECT_EQ(tvk_fill_sopt_default(nullptr, 2), 1);
}

TEST(Vol2SurfOptions, MapNamesAndAcceptance) {
  // The lookup is by exact, case-sensitive name and returns 0 for anything it does not accept:
  // "ave" gives 4 while "AVE" gives 0.
  EXPECT_EQ(tvk_map_type("ave"), 4);
  EXPECT_EQ(tvk_map_type("count"), 0);
  EXPECT_EQ(tvk_map_type("none"), 0);
  EXPECT_EQ(tvk_map_type("AVE"), 0);
  EXPECT_EQ(tvk_map_type("nzmax"), 15);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tvk_map_type(nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing map_str"), std::string::npos);
  struct Case {
    int code, flag, good;
  };
  // Each row is map code, flag and expected answer. Code 9 passes with flag 0 but not with flag 1,
  // while code 1 passes with flag 1; -1 and 16 lie just outside the table, and 0, 3 and 5 are
  // refused although they lie inside it.
  const Case cases[] = {{9, 0, 1},  {9, 1, 0},  {0, 0, 0}, {3, 0, 0}, {5, 0, 0},
                        {16, 0, 0}, {-1, 0, 0}, {1, 1, 1}, {15, 0, 1}};
  for (const Case &c : cases) EXPECT_EQ(tvk_good_map_index(c.code, c.flag), c.good) << c.code << "," << c.flag;
  EXPECT_EQ(tvk_map_over_steps(9), 1);
  EXPECT_EQ(tvk_map_over_steps(4), 0);
}

// ---------------------------------------------------------------- filters
TEST(Vol2SurfFilters, ValuesAndChosenPositions) {
  struct Case {
    const char *map;
    std::vector<float> v;
    float value;
    // Index, among the kept voxels, of the one the filter reports as its source.
    int pos;
  };
  // Rows fix the ties and edge cases. An even median averages the two middle values but reports
  // the lower one: {4, 1, 3, 2} sorts to 1 2 3 4, giving 2.5 and position 3, where the 2 sits.
  // max_abs keeps the sign and the first of equals, so -5 wins over 5. A tied mode takes the
  // smaller value: in {5, 2, 5, 2, 9} both 5 and 2 occur twice, giving 2 at position 1. The nz
  // forms skip zeros, so {0, 5, 3} averages to 8 / 2 = 4, and an input of zeros alone gives 0 at
  // position 0.
  const Case cases[] = {
      {"min", {3, 1, 2}, 1, 1},
      {"max", {3, 1, 2}, 3, 0},
      {"ave", {3, 1, 2}, 2, 0},
      {"median", {3, 1, 2}, 2, 2},
      {"median", {4, 1, 3, 2}, 2.5f, 3},
      {"max_abs", {2, -5, 5}, -5, 1},
      {"mode", {1, 1, 2, 2}, 1, 0},
      {"mode", {0, 0, 0, 7}, 0, 0},
      {"nzmode", {0, 0, 0, 7}, 7, 3},
      {"nzmin", {0, 5, 3}, 3, 2},
      {"nzmax", {0, 5, 3}, 5, 1},
      {"nzave", {0, 5, 3}, 4, 0},
      {"nzave", {0, 0, 0}, 0, 0},
      {"nzmin", {0, 0, 0}, 0, 0},
      {"nzmax", {0, 0}, 0, 0},
      {"nzmode", {0, 0, 0}, 0, 0},
      {"mask", {6, 1}, 6, 0},
      {"midpoint", {6, 1}, 6, 0},
      {"min", {2, 1, 1}, 1, 1},
      {"mode", {5, 2, 5, 2, 9}, 2, 1},
  };
  for (const Case &c : cases) {
    Kept k(single(c.v));
    tvk_opts_t o;
    ASSERT_EQ(tvk_fill_sopt_default(&o, 2), 0);
    o.map = tvk_map_type(c.map);
    // -7 is no valid position, so a filter that forgot to store its choice would fail the check
    // below.
    int pos = -7;
    EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 0, &pos), c.value) << c.map;
    EXPECT_EQ(pos, c.pos) << c.map;
  }
}

TEST(Vol2SurfFilters, SegValsInvalidAndEmpty) {
  // Three kept voxels with two sub-bricks each: voxel 0 holds 1 and 10, voxel 1 holds 2 and 20,
  // voxel 2 holds 3 and 30.
  Kept k({{1, 10}, {2, 20}, {3, 30}});
  tvk_opts_t o;
  ASSERT_EQ(tvk_fill_sopt_default(&o, 2), 0);
  o.map = TVK_MAP_SEG_VALS;
  o.gp_index = -1;
  // For this map the index argument selects the kept voxel and gp_index the sub-brick. With
  // gp_index -1 sub-brick 0 is read, so index 2 gives 3; with gp_index 1 and index 0 the answer is
  // 10.
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 2, nullptr), 3.0f);
  o.gp_index = 1;
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 0, nullptr), 10.0f);
  o.map = TVK_MAP_MAX;
  // For the other maps the index argument is the sub-brick, so 1 compares 10, 20 and 30. gp_index
  // is still 1 here and makes no difference.
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 1, nullptr), 30.0f);
  o.map = TVK_MAP_MASK2;
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 0, nullptr), 0.0f);
  // refusals keep the position untouched and never read past a series
  int pos = 42;
  o.map = TVK_MAP_MAX;
  testing::internal::CaptureStderr();
  // Below, index 2 is out of range for max, as there are two sub-bricks, although the same index
  // was valid for seg_vals, which counts the three voxels.
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, -1, &pos), 0.0f);
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 2, &pos), 0.0f);  // only 2 sub-bricks
  EXPECT_FLOAT_EQ(tvk_apply_filter(nullptr, &o, 0, &pos), 0.0f);
  o.map = TVK_MAP_SEG_VALS;
  EXPECT_FLOAT_EQ(tvk_apply_filter(&k.res, &o, 3, &pos), 0.0f);  // only 3 kept voxels
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** tvk_cm2: invalid params"), std::string::npos);
  EXPECT_EQ(pos, 42);
  // With no kept voxels the image array may be null, so the count has to be tested before anything
  // is read.
  Kept none({});
  EXPECT_FLOAT_EQ(tvk_apply_filter(&none.res, &o, 0, &pos), 0.0f);
  EXPECT_EQ(pos, 42);
}

// ---------------------------------------------------------------- engine vs numpy
TEST(Vol2SurfEngine, MapFunctionsMatchNumpyBetweenTwoFlatSurfaces) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  // The oracle rows carry exactly three values each, so a different sub-brick count would throw
  // the parsing below out of step.
  ASSERT_EQ(DSET_NVALS(f.dset), 3);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  std::istringstream in(f.oracle_out);
  std::string tag, map;
  int steps = 0, f_index = 0, nrows = 0, ncases = 0;
  // A case starts with the letter C, the map name, the step count, the f_index and the number of
  // rows; that many rows of nine numbers follow. Reading stops at the end of the text.
  while (in >> tag >> map >> steps >> f_index >> nrows) {
    ASSERT_EQ(tag, "C");
    ncases++;
    // Options are built anew for each case because opt_tarvish writes into them, for example the
    // recorded command.
    tvk_opts_t o = velmora_like_options(map.c_str(), steps, f_index);
    tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
    ASSERT_NE(r, nullptr) << map;
    ASSERT_EQ(r->nused, nrows) << map;
    ASSERT_EQ(r->max_vals, 3);
    // After compaction the arrays are cut down to the rows in use, so the two counts must agree.
    EXPECT_EQ(r->nalloc, r->nused);
    const std::string where = map + " steps " + std::to_string(steps) + " f_index " + std::to_string(f_index);
    for (int row = 0; row < nrows; row++) {
      // Columns are node, 1-D voxel index, i, j, k, number of values used, then one value for each
      // of the three sub-bricks.
      double e[9];
      for (double &x : e) in >> x;
      EXPECT_EQ(r->nodes[row], static_cast<int>(e[0])) << where;
      // A voxel index of -9 in the oracle row means that voxel and i, j, k are not compared for
      // this node; the node number, count and values still are. This differs from -1, which is
      // compared like any other index.
      if (e[1] != -9) {
        EXPECT_EQ(r->volind[row], static_cast<int>(e[1])) << where << " node " << e[0];
        EXPECT_EQ(r->i[row], static_cast<int>(e[2])) << where;
        EXPECT_EQ(r->j[row], static_cast<int>(e[3])) << where;
        EXPECT_EQ(r->k[row], static_cast<int>(e[4])) << where;
      }
      EXPECT_EQ(r->nvals[row], static_cast<int>(e[5])) << where << " node " << e[0];
      for (int c = 0; c < 3; c++)
        EXPECT_NEAR(r->vals[c][row], e[6 + c], 1e-6) << where << " node " << e[0] << " col " << c;
    }
    free_tvk_results(r);
  }
  // Without this count an oracle that printed nothing, or stopped early, would pass because the
  // loop had less to compare.
  EXPECT_EQ(ncases, 48);
}

// Compares two ways of reading a voxel's time series, the engine's own reader and the library's
// extraction, on files that carry a scale factor.
TEST(Vol2SurfEngine, FastSeriesReadsEqualExtractedSeries) {
  ornu_test::TempDir dir("vol2surf_series");
  // Both images are 4 by 3 by 2 voxels. The float one has three values per voxel, slope 2, a NaN,
  // an infinity and 3e38, which doubled to 6e38 no longer fits a float. The short one has two
  // values per voxel and slope 0.5, so its stored -7 to 16 stand for -3.5 to 8.
  const std::string code = R"(
import sys, numpy as np, nibabel as nib
d = np.arange(4*3*2*3, dtype=np.float32).reshape(4,3,2,3) - 20
d[1,1,1,0] = np.nan; d[2,0,1,2] = np.inf; d[0,2,0,1] = 3e38
img = nib.Nifti1Image(d, np.eye(4)); img.header.set_slope_inter(2.0, 0.0)
nib.save(img, sys.argv[1] + '/scaled.nii')
s = (np.arange(24, dtype=np.int16).reshape(4,3,2,1) - 7).repeat(2, axis=3)
img = nib.Nifti1Image(s, np.eye(4)); img.header.set_slope_inter(0.5, 0.0)
nib.save(img, sys.argv[1] + '/short.nii')
)";
  ASSERT_TRUE(ornu_test::run_python(code, {dir.path()}).ok());
  for (const char *name : {"scaled.nii", "short.nii"}) {
    THD_3DIM_DATASET *ds = THD_open_dataset(dir.file(name).c_str());
    ASSERT_NE(ds, nullptr) << name;
    DSET_load(ds);
    const int nv = DSET_NVALS(ds);
    // The reader writes one float per sub-brick into the caller's buffer, so it must hold nv of
    // them.
    std::vector<float> got(static_cast<size_t>(nv));
    for (int64_t v = 0; v < DSET_NVOX(ds); v++) {
      ASSERT_EQ(tvk_read_voxel_series(ds, v, got.data()), 0);
      MRI_IMAGE *im = THD_extract_series(v, ds, 0);
      ASSERT_NE(im, nullptr);
      // The comparison is exact. A NaN is unequal to itself, so this also demands that both
      // readers turn the NaN in the float file into an ordinary number.
      for (int c = 0; c < nv; c++) EXPECT_EQ(got[c], mri_float_ptr(im)[c]) << name << " voxel " << v;
      mri_free(im);
    }
    // Valid voxel indices are 0 to 23 here, so 24 is the first one past the end and must be
    // refused with -1.
    EXPECT_EQ(tvk_read_voxel_series(ds, DSET_NVOX(ds), got.data()), -1);
    DSET_delete(ds);
  }
}

TEST(Vol2SurfEngine, SegmentGeometryOptions) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  // one surface without normals: one step, the voxel holding the node,
  // which is the first voxel of the two-surface segment
  tvk_opts_t one = velmora_like_options("mask", 10, 0);
  tvk_results *r1 = opt_tarvish(f.dset, &one, &sa.s, nullptr, nullptr);
  ASSERT_NE(r1, nullptr);
  // Ten steps were asked for; opt_tarvish lowers that to 1 in the caller's own record, since one
  // surface without normals gives no second end for a segment.
  EXPECT_EQ(one.f_steps, 1);
  tvk_opts_t two = velmora_like_options("mask", 1, 0);
  // With one step the segment is sampled at its start on the first surface, so both runs should
  // land in the same voxel for each node.
  tvk_results *r2 = opt_tarvish(f.dset, &two, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r2, nullptr);
  ASSERT_EQ(r1->nused, r2->nused);
  for (int row = 0; row < r1->nused; row++) EXPECT_EQ(r1->volind[row], r2->volind[row]);
  free_tvk_results(r1);
  free_tvk_results(r2);

  // normals along z (DICOM z = RAS z here): norm_dir 2 with length 2 is
  // length -2; a tiny normal collapses onto the node
  std::vector<float> up(f.a.size(), 0.0f);
  // Entry 3n+2 is the z part of node n, which turns the zeroed list into unit vectors along z.
  for (size_t n = 0; n < up.size() / 3; n++) up[3 * n + 2] = 1.0f;
  // The surface borrows the vector's storage; the pointer is reset to null further down before the
  // surface is used without normals.
  sa.s.norm = up.data();
  // Maps along the normals with five steps and folds value and voxel index into one number per
  // row, value + 1000 * index, so that a change of voxel shows up in the comparison. A failed run
  // gives an empty vector.
  auto run_norm = [&](float len, int dir) {
    tvk_opts_t o = velmora_like_options("max", 5, 1);
    o.use_norms = 1;
    o.norm_len = len;
    o.norm_dir = dir;
    tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, nullptr, nullptr);
    std::vector<float> out;
    if (r != nullptr)
      for (int row = 0; row < r->nused; row++) out.push_back(r->vals[0][row] + 1000.0f * r->volind[row]);
    free_tvk_results(r);
    return out;
  };
  // The three runs are: length 6 reversed by direction 2, length -6 as given, and length 6 as
  // given. The first two must agree.
  const auto rev = run_norm(6.0f, 2), neg = run_norm(-6.0f, 0), pos = run_norm(6.0f, 0);
  // Two failed runs would both be empty and compare equal, so an empty result has to be ruled out
  // first.
  ASSERT_FALSE(rev.empty());
  EXPECT_EQ(rev, neg);
  // Shows that the direction matters on this volume; otherwise the equality above would prove
  // little.
  EXPECT_NE(rev, pos);
  // Normals of length zero cannot be scaled to 6 mm, so each segment shrinks to its node and the
  // five steps fall on one point.
  std::vector<float> tiny(up.size(), 0.0f);
  sa.s.norm = tiny.data();
  const auto collapsed = run_norm(6.0f, 0);
  sa.s.norm = nullptr;
  // The reference for the collapsed case: no normals, one step, same map and same f_index of 1,
  // with values folded the same way as in run_norm.
  tvk_opts_t o = velmora_like_options("max", 1, 1);
  tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(static_cast<int>(collapsed.size()), r->nused);
  for (int row = 0; row < r->nused; row++) EXPECT_FLOAT_EQ(collapsed[row], r->vals[0][row] + 1000.0f * r->volind[row]);
  free_tvk_results(r);

  // moving the start by a fraction has priority over millimetres; the
  // midpoint map with one step samples the middle of the segment
  tvk_opts_t mid = velmora_like_options("midpoint", 1, 0);
  tvk_opts_t frac = velmora_like_options("mask", 1, 0);
  // A start moved by 0.5 of the segment lies at its middle, where the mask map then samples. The 3
  // mm set on the next line has to be ignored for this run to match the midpoint run.
  frac.f_p1_fr = 0.5f;
  frac.f_p1_mm = 3.0f;
  tvk_results *rm = opt_tarvish(f.dset, &mid, &sa.s, &sb.s, nullptr);
  tvk_results *rf = opt_tarvish(f.dset, &frac, &sa.s, &sb.s, nullptr);
  ASSERT_NE(rm, nullptr);
  ASSERT_NE(rf, nullptr);
  ASSERT_EQ(rm->nused, rf->nused);
  for (int row = 0; row < rm->nused; row++) EXPECT_EQ(rm->volind[row], rf->volind[row]);
  free_tvk_results(rm);
  free_tvk_results(rf);
}

TEST(Vol2SurfEngine, MaskedSegmentsAndNodeRange) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  // One byte per voxel, each zero, so no voxel may be used and each segment inside the volume ends
  // up with nothing kept.
  std::vector<unsigned char> nothing(static_cast<size_t>(DSET_NVOX(f.dset)), 0);
  tvk_opts_t o = velmora_like_options("ave", 10, 0);
  tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nothing.data());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nused, 1);  // only the out-of-bounds row without oom.show
  free_tvk_results(r);
  o = velmora_like_options("ave", 10, 0);
  // Now nodes whose segment lies wholly outside the mask also get a row, filled with this value.
  o.oom.show = 1;
  o.oom.value = 5.0f;
  // An unmasked one-step run supplies the first voxel of each segment, which is what a fully
  // masked row is expected to report.
  tvk_opts_t first = velmora_like_options("mask", 1, 0);
  r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nothing.data());
  tvk_results *rfirst = opt_tarvish(f.dset, &first, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(rfirst, nullptr);
  ASSERT_EQ(r->nused, rfirst->nused);
  for (int row = 0; row < r->nused; row++) {
    // Negative voxel indices mark the node outside the volume; its row carries the out-of-bounds
    // settings and not the 5 checked here.
    if (rfirst->volind[row] < 0) continue;  // out of bounds
    EXPECT_EQ(r->volind[row], rfirst->volind[row]);
    EXPECT_EQ(r->k[row], rfirst->k[row]);
    EXPECT_FLOAT_EQ(r->vals[2][row], 5.0f);
  }
  free_tvk_results(r);
  free_tvk_results(rfirst);

  o = velmora_like_options("ave", 4, 0);
  // Both ends of the range are included: 3 to 6 gives the rows 3, 4, 5 and 6.
  o.first_node = 3;
  o.last_node = 6;
  r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nused, 4);
  EXPECT_EQ(r->nodes[0], 3);
  EXPECT_EQ(r->nodes[3], 6);
  free_tvk_results(r);
  o = velmora_like_options("ave", 4, 0);
  // A last node of 0 stands for the end of the surface; the run stores the real index, 22 for 23
  // nodes, back into the options.
  o.last_node = 0;
  o.skip_cols = 0x7e;
  r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(o.last_node, sa.s.num_ixyz - 1);
  // Skipping the extra value columns leaves the first one, and a skipped column such as volind
  // comes back as a null pointer, so users of the results must test for that.
  EXPECT_EQ(r->max_vals, 1);
  EXPECT_EQ(r->volind, nullptr);
  EXPECT_NE(r->nodes, nullptr);
  free_tvk_results(r);
}

TEST(Vol2SurfEngine, Refusals) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  // Dropping three floats removes one node, giving 22 against the 23 of the first surface.
  std::vector<float> shorter(f.b.begin(), f.b.end() - 3);
  TestSurface sc(shorter, "short");
  // A case alters the options or its private copy of the first surface, and names a piece of the
  // message it must cause. use_c puts the shorter surface in second place.
  struct Case {
    const char *what;
    const char *message;
    void (*change)(tvk_opts_t &, PLIV_surface &);
    bool use_c = false;
  };
  const Case cases[] = {
      {"first > last", "first_node (5) > last_node (3)",
       [](tvk_opts_t &o, PLIV_surface &) {
         o.first_node = 5;
         o.last_node = 3;
       }},
      {"gp_index", "gp_index (3) > max grid_parent index (2)", [](tvk_opts_t &o, PLIV_surface &) { o.gp_index = 3; }},
      {"count", "mapping index failure for 5", [](tvk_opts_t &o, PLIV_surface &) { o.map = 5; }},
      {"map 16", "invalid mapping index 16", [](tvk_opts_t &o, PLIV_surface &) { o.map = 16; }},
      {"f_steps", "invalid f_steps = 10000", [](tvk_opts_t &o, PLIV_surface &) { o.f_steps = 10000; }},
      {"fewer allocated", "invalid num_ixyz = 23, nall_ixyz = 22",
       [](tvk_opts_t &, PLIV_surface &s) { s.nall_ixyz = s.num_ixyz - 1; }},
      {"kind", "invalid type 7", [](tvk_opts_t &, PLIV_surface &s) { s.type = 7; }},
      {"base", "invalid seq, sort or base (1, 1, 1)", [](tvk_opts_t &, PLIV_surface &s) { s.seqbase = 1; }},
      {"normals", "missing surface normals for surface 'flat_A'",
       [](tvk_opts_t &o, PLIV_surface &) { o.use_norms = 1; }},
      {"seg_vals skipping values", "cannot compute results over steps",
       [](tvk_opts_t &o, PLIV_surface &) {
         // These options get through validate_tvk_inputs, which does not look at skip_cols; the
         // refusal comes from a later step of the run.
         o.map = TVK_MAP_SEG_VALS;
         o.skip_cols = TVK_SKIP_VALS;
       }},
      {"node counts", "different # nodes (23,22)", [](tvk_opts_t &, PLIV_surface &) {}, true},
  };
  for (const Case &c : cases) {
    // Each case starts from options that are accepted, so the one change made is what causes the
    // refusal.
    tvk_opts_t o = velmora_like_options("ave", 4, 0);
    // A shallow copy: count and flag changes stay in this case, while the node array is still
    // shared with sa.
    PLIV_surface a = sa.s;
    c.change(o, a);
    testing::internal::CaptureStderr();
    tvk_results *r = opt_tarvish(f.dset, &o, &a, c.use_c ? &sc.s : &sb.s, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << c.what;
    // Checking the text as well as the null result makes sure the run was refused for the intended
    // reason and not by an earlier check.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    free_tvk_results(r);
  }
  // a record with more nodes allocated than in use is refused too
  PLIV_surface roomy = sa.s;
  // 23 + 5 = 28 nodes allocated. The function returns the number of defects, so 1 means that
  // nothing else was wrong with the record.
  roomy.nall_ixyz = roomy.num_ixyz + 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(is_valid_PLIV_surface(&roomy), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid num_ixyz = 23, nall_ixyz = 28"), std::string::npos);
  // "mask2" is not ready: rows of zeros with a message per node
  tvk_opts_t o = velmora_like_options("mask", 4, 0);
  // Set by number after a valid start. Unlike the cases above this one passes validation and
  // returns a result, so a caller cannot detect it by a null pointer.
  o.map = TVK_MAP_MASK2;
  testing::internal::CaptureStderr();
  tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(r, nullptr);
  EXPECT_NE(err.find("** tvk_ae: mapping 3 not ready"), std::string::npos);
  for (int row = 0; row < r->nused; row++) EXPECT_EQ(r->vals[1][row], 0.0f);
  free_tvk_results(r);
}

TEST(Vol2SurfEngine, DebugNodeReportsAndPluginEntry) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  // the default debug node is node 0
  tvk_opts_t o;
  // These defaults are used unchanged, so the debug node is 0 and its report appears even though
  // the debug level was not raised here.
  ASSERT_EQ(tvk_fill_sopt_default(&o, 2), 0);
  testing::internal::CaptureStderr();
  tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(r, nullptr);
  EXPECT_NE(err.find("===== processing debug node 0 =====\n"), std::string::npos);
  EXPECT_NE(err.find("===== finished with debug node =====\n"), std::string::npos);
  free_tvk_results(r);
  // every dump of a verbose run, for a node inside and the node outside
  for (int dnode : {5, 21}) {
    tvk_opts_t v = velmora_like_options("median", 4, 0);
    // Level 3 is needed: opt_tarvish prints the options above level 2, while the parameter and
    // result dumps in tarvish appear above level 1.
    v.debug = 3;
    v.dnode = dnode;
    testing::internal::CaptureStderr();
    r = opt_tarvish(f.dset, &v, &sa.s, &sb.s, nullptr);
    err = testing::internal::GetCapturedStderr();
    ASSERT_NE(r, nullptr);
    free_tvk_results(r);
    // The last string counts one node out of bounds and none outside the mask among the 23, as no
    // mask was passed.
    for (const char *want :
         {"-- tvk options: tvk_opts_t struct at", "-d post alloc_output_mem : tvk_param_t struct", "gpar  : vcheck",
          ": valid", "-d dset bounding box:", "-d post surf creation : tvk_results @",
          "-d out-of-bounds, o-o-mask counts : 1, 0 (of 23)"})
      EXPECT_NE(err.find(want), std::string::npos) << want;
    // Node 5 lies in the volume, so its segment and raw series are dumped; node 21 is outside and
    // gets a report of its result row instead.
    if (dnode == 5) {
      EXPECT_NE(err.find("+d i3mm_seg_imarr results: range_3dmm_res struct at"), std::string::npos);
      EXPECT_NE(err.find("+d raw data: mri_imarr struct at"), std::string::npos);
      EXPECT_NE(err.find("-d seg step  3, vindex"), std::string::npos);
    } else {
      EXPECT_NE(err.find("-d debug node, out-of-bounds : tvk_results vals for sd_index 21, node 21 :"),
                std::string::npos)
          << err;
    }
  }
  // the plug-in entry with defaults maps one sub-brick, labelled after it
  gtvk_plug_opts.sopt.dnode = -1;
  // The final 1 asks for fresh defaults, yet debug and dnode are still taken from the global
  // plug-in options, which is why dnode was set there just before.
  r = ornu_tarvish(f.dset, 1, &sa.s, &sb.s, nullptr, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->max_vals, 1);
  EXPECT_EQ(r->nlab, 1);
  const char *lab = DSET_BRICK_LAB(f.dset, 1);
  // The label of the chosen sub-brick is used when there is one; otherwise the text is "vol 1"
  // with a line break at its end.
  EXPECT_STREQ(r->labels[0], (lab != nullptr && lab[0] != '\0') ? lab : "vol 1\n");
  free_tvk_results(r);
  // The global options outlive this test, so a value of -1 left here would carry over into later
  // plug-in calls.
  gtvk_plug_opts.sopt.dnode = 0;
}

// ---------------------------------------------------------------- outputs
TEST(Vol2SurfOutputs, CommandRecord) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  // Zeroed and then given just the dataset and surfaces; the command is built from these and the
  // options without running a mapping.
  tvk_param_t p{};
  p.gpar = f.dset;
  p.nsurf = 2;
  p.surf[0] = sa.s;
  p.surf[1] = sb.s;
  tvk_opts_t o = velmora_like_options("ave", 10, 1);
  o.last_node = sa.s.num_ixyz - 1;  // the last node: not echoed
  o.f_pn_mm = 1.5f;
  // A threshold sub-brick set in the global plug-in options is what adds the -cmask argument:
  // index 1 and threshold 0 become [1] and astep(a,0.000000).
  gtvk_plug_opts.gpt_index = 1;
  gtvk_plug_opts.gpt_thresh = 0.0f;
  ASSERT_EQ(tvk_make_command(&o, &p), 0);
  // Put back at once, because opt_tarvish builds a command too and would otherwise add this mask
  // in later tests.
  gtvk_plug_opts.gpt_index = -1;
  // Copied into strings so the checks do not depend on argv, which tvk_free_cmd releases further
  // down.
  std::vector<std::string> args(o.cmd.argv, o.cmd.argv + o.cmd.argc);
  // Marks a command built by the code; opt_tarvish looks at this flag to decide whether to release
  // it.
  EXPECT_EQ(o.cmd.fake, 1);
  auto has = [&](const std::string &a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  auto after = [&](const std::string &a) {
    auto it = std::find(args.begin(), args.end(), a);
    return (it != args.end() && it + 1 != args.end()) ? *(it + 1) : std::string("<none>");
  };
  EXPECT_EQ(args[0], "Quennet");
  EXPECT_EQ(after("-spec"), "NO_SPEC_FILE");
  EXPECT_EQ(after("-surf_B"), "flat_B");
  EXPECT_EQ(after("-sv"), "UNKNOWN_SURF_VOL");
  EXPECT_EQ(after("-map_func"), "ave");
  // The numeric f_index of 1 is written back as the word the command line takes.
  EXPECT_EQ(after("-f_index"), "nodes");
  EXPECT_EQ(after("-f_pn_mm"), "1.5");
  // Settings equal to what a run would use anyway are left out: the last node of the surface, an
  // out-of-bounds index of -1 and a value of 0.
  EXPECT_FALSE(has("-last_node"));
  EXPECT_FALSE(has("-oob_index"));
  EXPECT_FALSE(has("-oob_value"));
  EXPECT_TRUE(has("-outcols_ornu_NSD"));
  EXPECT_EQ(after("-dnode"), "-1");
  const std::string mask = after("-cmask");
  // rfind with start 0 tests for a prefix: it can match at position 0 and nowhere else.
  EXPECT_EQ(mask.rfind("-a ", 0), 0u);
  EXPECT_NE(mask.find("[1] -expr astep(a,0.000000)"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(disp_tvk_command(&o), 0);
  const std::string shown = testing::internal::GetCapturedStdout();
  // The mask argument contains spaces, so the printed command has to quote it to stay one
  // argument.
  EXPECT_NE(shown.find("'" + mask + "' "), std::string::npos);
  EXPECT_NE(shown.find("+d applying tarvish similar to the following command:\nQuennet -spec"), std::string::npos);
  tvk_free_cmd(&o);
  // After the release the record reads as empty, and showing it is refused with 1 instead of
  // touching freed strings.
  EXPECT_EQ(o.cmd.argc, 0);
  EXPECT_EQ(o.cmd.argv, nullptr);
  EXPECT_EQ(disp_tvk_command(&o), 1);
}

TEST(Vol2SurfOutputs, FilesAndTheOverwriteRule) {
  Fixture &f = fixture();
  ASSERT_NE(f.dset, nullptr);
  TestSurface sa(f.a, "flat_A"), sb(f.b, "flat_B");
  ornu_test::TempDir dir("vol2surf_out");
  const std::string t1 = dir.file("plain.1D"), t2 = dir.file("head.1D"), nsd = dir.file("res.zarl.dset");
  const std::string seg = dir.file("seg.txt");
  // default columns, no header: node and one value per row
  tvk_opts_t o = velmora_like_options("max", 4, 0);
  // Leaves the node and one value per row, so a file of 23 rows holds 46 numbers, which the count
  // below relies on.
  o.skip_cols = 0x7e;
  o.no_head = 1;
  // The option fields are plain char pointers that borrow the names; the strings must outlive the
  // options.
  o.outfile_1D = const_cast<char *>(t1.c_str());
  o.outfile_zarl = const_cast<char *>(nsd.c_str());
  o.segc_file = const_cast<char *>(seg.c_str());
  tvk_results *r = opt_tarvish(f.dset, &o, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r, nullptr);
  const std::string text = ornu_test::read_file(t1);
  const std::vector<double> nums = ornu_test::parse_numbers(text);
  ASSERT_EQ(static_cast<int>(nums.size()), 2 * r->nused);
  for (int row = 0; row < r->nused; row++) {
    EXPECT_EQ(nums[2 * row], r->nodes[row]);
    EXPECT_FLOAT_EQ(static_cast<float>(nums[2 * row + 1]), r->vals[0][row]);
  }
  // opt_tarvish builds the command for the file history and frees it before returning.
  EXPECT_EQ(o.cmd.argc, 0);  // released again
  // the segment file: one line per node that kept voxels
  std::istringstream segs(ornu_test::read_file(seg));
  std::string line;
  int lines = 0;
  while (std::getline(segs, line)) lines++;
  EXPECT_EQ(lines, r->nused - 1);  // not the out-of-bounds node
  free_tvk_results(r);
  // the surface dataset: node indices and one float column
  NI_group *ngr = static_cast<NI_group *>(read_zarl_file(nsd.c_str(), 1));
  ASSERT_NE(ngr, nullptr);
  ASSERT_EQ(NI_element_type(ngr), NI_GROUP_TYPE);
  bool found = false;
  // The parts of the group are searched by name, so their order in the file does not matter.
  for (int c = 0; c < ngr->part_num; c++) {
    const char *nm = NI_element_name(ngr->part[c]);
    if (nm != nullptr && std::string(nm) == "SPARSE_DATA") {
      const NI_element *nel = static_cast<const NI_element *>(ngr->part[c]);
      // The data element has a row for each of the 23 nodes, including the one outside the volume.
      EXPECT_EQ(nel->vec_len, 23);
      EXPECT_EQ(nel->vec_num, 1);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  NI_free_element(ngr);
  // The command is stored in the dataset as its history, with a placeholder for the spec file that
  // a call from code does not have.
  EXPECT_NE(ornu_test::read_file(nsd).find("Tarvish_plugin -spec NO_SPEC_FILE -surf_A flat_A -surf_B flat_B"),
            std::string::npos);

  // existing files are not replaced without -overwrite
  const std::string before = ornu_test::read_file(t1);
  // A different map and a header are chosen so that a file replaced by mistake would no longer
  // match the text saved before.
  tvk_opts_t again = velmora_like_options("min", 4, 0);
  again.no_head = 0;
  again.outfile_1D = const_cast<char *>(t1.c_str());
  again.outfile_zarl = const_cast<char *>(nsd.c_str());
  again.segc_file = const_cast<char *>(seg.c_str());
  const std::string seg_before = ornu_test::read_file(seg);
  testing::internal::CaptureStderr();
  r = opt_tarvish(f.dset, &again, &sa.s, &sb.s, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  // Refused output files do not fail the run: the mapping is still computed and returned.
  ASSERT_NE(r, nullptr);
  free_tvk_results(r);
  EXPECT_EQ(ornu_test::read_file(t1), before);
  EXPECT_NE(err.find("** refusing to over-write '" + t1 + "'"), std::string::npos) << err;
  EXPECT_NE(err.find("** refusing to over-write '" + nsd + "'"), std::string::npos) << err;
  EXPECT_NE(err.find("** failed to open coord file '" + seg + "', continuing..."), std::string::npos) << err;
  EXPECT_EQ(ornu_test::read_file(seg), seg_before);
  // Without a segment file, the next run is about the two result files alone.
  again.segc_file = nullptr;
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  r = opt_tarvish(f.dset, &again, &sa.s, &sb.s, nullptr);
  err = testing::internal::GetCapturedStderr();
  // The overwrite switch is global and is cleared before the next ASSERT, which could leave the
  // test with the switch still on.
  THD_set_overwrite(0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(err.find("** over-writing 1D output file '" + t1 + "'"), std::string::npos);
  const std::string head = ornu_test::read_file(t1);
  // With no column skipped the header names node, voxel index, i, j, k and the value count,
  // followed by one column per sub-brick.
  const std::string want = std::string("# --------------------------------------------------\n") +
                           "# surface 'flat_A', 'min' :\n#\n#    node     1dindex    i    j    k     vals" +
                           "       v0   " + "       v1   " + "       v2   \n#   ------    ------- ";
  EXPECT_EQ(head.rfind(want, 0), 0u) << head;
  free_tvk_results(r);
  // the dataset's form follows its file name: a 1-D name gives a table
  tvk_opts_t one = velmora_like_options("max", 4, 0);
  const std::string oned = dir.file("res.1D.dset");
  one.outfile_zarl = const_cast<char *>(oned.c_str());
  r = opt_tarvish(f.dset, &one, &sa.s, &sb.s, nullptr);
  ASSERT_NE(r, nullptr);
  const std::string table = ornu_test::read_file(oned);
  EXPECT_EQ(table.rfind("# <SPARSE_DATA", 0), 0u) << table;  // the elements become comments
  EXPECT_NE(table.find("\n 3 1 3\n"), std::string::npos) << table;
  free_tvk_results(r);
  // the markup element writer
  tvk_opts_t z = velmora_like_options("ave", 4, 0);
  const std::string zf = dir.file("elem.niml");
  z.outfile_zarl = const_cast<char *>(zf.c_str());
  r = opt_tarvish(f.dset, &z, &sa.s, &sb.s, nullptr);  // also writes the dataset there
  ASSERT_NE(r, nullptr);
  // The run just above already wrote a dataset under this name, and the element writer refuses a
  // taken name while overwriting is off.
  std::remove(zf.c_str());
  EXPECT_EQ(tvk_write_outfile_zarl(&z, r, 0), 0);
  NI_element *nel = static_cast<NI_element *>(read_zarl_file(zf.c_str(), 1));
  ASSERT_NE(nel, nullptr);
  EXPECT_STREQ(nel->name, "Quennet_dataset");
  EXPECT_EQ(nel->vec_num, 4);
  EXPECT_EQ(nel->vec_len, r->nused);
  NI_free_element(nel);
  // A dangling link at an output name counts as taken; replacing a link,
  // under the overwrite switch, leaves its target alone.
  const std::string target = dir.file("target.niml"), link = dir.file("link.niml");
  // The target does not exist yet, so a check that follows the link would wrongly find the name
  // free.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  z.outfile_zarl = z.outfile_1D = const_cast<char *>(link.c_str());
  testing::internal::CaptureStderr();
  // The two writers report failure differently, 1 here and -1 for the table, so callers should
  // compare with 0.
  EXPECT_EQ(tvk_write_outfile_zarl(&z, r, 0), 1);
  EXPECT_EQ(tvk_write_outfile_1D(&z, r, "flat_A"), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** refusing to over-write '" + link + "'"), std::string::npos) << err;
  // The refused writes must not have created the target through the link.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  // The target now has known content, so a write that went through the link would change it and be
  // noticed at the end.
  ornu_test::write_file(target, "precious");
  THD_set_overwrite(1);
  EXPECT_EQ(tvk_write_outfile_1D(&z, r, "flat_A"), 0);
  EXPECT_NE(ornu_test::read_file(link).find("\n"), std::string::npos) << ornu_test::read_file(link);
  // This second write replaces what the table writer left at the link's name; the target is read
  // after both.
  EXPECT_EQ(tvk_write_outfile_zarl(&z, r, 0), 0);
  THD_set_overwrite(0);
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  nel = static_cast<NI_element *>(read_zarl_file(link.c_str(), 1));
  ASSERT_NE(nel, nullptr);
  EXPECT_EQ(nel->vec_len, r->nused);
  NI_free_element(nel);
  free_tvk_results(r);
}

}  // namespace
