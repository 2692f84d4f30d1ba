// Atlas and searchlight domains, the scatter of results, and the series and
// patterns read at a location, on small in-memory datasets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "analysis/domain.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "image/integer_lists.h"
#include "markup/ni_dtable.h"
#include "tests/support/memory_growth.h"

namespace {

THD_3DIM_DATASET *make_dset(int nx, int ny, int nz, const std::vector<int> &kinds) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, (int)kinds.size(), EKV_prefix, "adom", EKV_none);
  for (size_t k = 0; k < kinds.size(); k++) EDIT_substitute_brick(ds, (int)k, kinds[k], nullptr);
  return ds;
}

void free_dset(THD_3DIM_DATASET *ds) {
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

template <class T>
T *arr(THD_3DIM_DATASET *ds, int t) {
  return (T *)DSET_ARRAY(ds, t);
}

TEST(AnalysisDomain, AtlasLabelsRoundToEvenAndFollowSelection) {
  THD_3DIM_DATASET *ds = make_dset(4, 1, 1, {MRI_float});
  float *a = arr<float>(ds, 0);
  a[0] = 0;
  a[1] = 1.4f;
  a[2] = 1.6f;
  a[3] = 2.5f;
  THD_roi_domain *d = THD_roi_domain_from_atlas(ds, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->nroi, 2);
  EXPECT_EQ(d->label[0], 1);
  EXPECT_EQ(d->label[1], 2);
  EXPECT_EQ(d->vlist[1].nvox, 2);
  EXPECT_EQ(d->vlist[1].ijk[0], 2);
  EXPECT_EQ(d->vlist[1].ijk[1], 3);
  EXPECT_EQ(d->center[0], -1);
  EXPECT_EQ(d->name[0], nullptr);
  EXPECT_EQ(THD_roi_domain_maxsize(d), 2);
  std::vector<float> map(4, -7.0f);
  const float vals[2] = {10, 20};
  THD_roi_domain_scatter(map.data(), d, vals);
  EXPECT_EQ(map, (std::vector<float>{-7, 10, 20, 20}));
  THD_roi_domain_free(d);
  free_dset(ds);

  ds = make_dset(5, 1, 1, {MRI_short});
  short *s = arr<short>(ds, 0);
  for (int i = 0; i < 5; i++) s[i] = (short)i;  // labels 0..4
  d = THD_roi_domain_from_atlas(ds, "2,4");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->nroi, 2);
  EXPECT_EQ(d->label[0], 2);
  EXPECT_EQ(d->label[1], 4);
  THD_roi_domain_free(d);
  EXPECT_EQ(THD_roi_domain_from_atlas(ds, "2,5"), nullptr);
  // scale factor 0.5 with stored 2 and 4 gives labels 1 and 2
  s[0] = 2;
  s[1] = 4;
  s[2] = s[3] = s[4] = 0;
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 0.5, EKV_none);
  d = THD_roi_domain_from_atlas(ds, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nroi, 2);
  EXPECT_EQ(d->label[1], 2);
  EXPECT_EQ(d->vlist[1].ijk[0], 1);
  THD_roi_domain_free(d);
  s[0] = s[1] = 0;
  EXPECT_EQ(THD_roi_domain_from_atlas(ds, nullptr), nullptr);  // no label above 0
  free_dset(ds);
}

// One voxel labelled 300000000 makes one region, in memory in proportion to
// the labels present rather than to the largest label.
TEST(AnalysisDomain, AtlasMemoryFollowsTheLabelsPresent) {
  THD_3DIM_DATASET *ds = make_dset(4, 1, 1, {MRI_float});
  float *a = arr<float>(ds, 0);
  a[0] = 0;
  a[1] = 300000000.0f;
  a[2] = 7;
  a[3] = 300000000.0f;
  const long mb = ornu_test::peak_growth_mb([ds] {
    THD_roi_domain *d = THD_roi_domain_from_atlas(ds, nullptr);
    if (d == nullptr || d->nroi != 2 || d->label[0] != 7 || d->label[1] != 300000000 || d->vlist[1].nvox != 2 ||
        d->vlist[1].ijk[1] != 3)
      _exit(2);
    THD_roi_domain_free(d);
    d = THD_roi_domain_from_atlas(ds, "300000000");
    if (d == nullptr || d->nroi != 1 || d->label[0] != 300000000) _exit(3);
    THD_roi_domain_free(d);
  });
  EXPECT_GE(mb, 0) << "the domain was wrong or the build failed";
  EXPECT_LT(mb, 64) << "memory sized by the largest label";
  free_dset(ds);
}

// The labels a selection names and the atlas lacks, against the parsed list
// itself: each once, the first 20 in increasing order and their count, for
// steps either way, overlaps and repeats; the domain keeps the ones held.
TEST(AnalysisDomain, AbsentLabelsOfASelectionMatchItsList) {
  THD_3DIM_DATASET *ds = make_dset(6, 1, 1, {MRI_short});
  short *s = arr<short>(ds, 0);
  const std::vector<int> held = {1, 2, 5, 9, 10, 60};
  for (size_t i = 0; i < held.size(); i++) s[i] = (short)held[i];
  for (const char *sel : {"0-60", "1-60(2)", "60..1(3)", "$..0(4),3-7,5-9(2)", "1,1,3", "3", "2,5", "7-50(7),14-49(7),3-40(5)",
                          "0-59(2),1-60(3),30-40", "[1..$]", "count -seed 2 1 60 S7"}) {
    int *list = THD_intlist_parse(61, sel);
    ASSERT_NE(list, nullptr) << sel;
    std::vector<int> want, kept;
    for (int i = 1; i <= list[0]; i++) {
      if (list[i] < 1) continue;
      const bool in_atlas = std::find(held.begin(), held.end(), list[i]) != held.end();
      (in_atlas ? kept : want).push_back(list[i]);
    }
    free(list);
    for (std::vector<int> *v : {&want, &kept}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    const THD_roi_absent got = THD_roi_selection_absent(ds, sel);
    EXPECT_EQ(got.count, (int64_t)want.size()) << sel;
    want.resize(std::min<size_t>(want.size(), 20));
    EXPECT_EQ(got.first, want) << sel;
    THD_roi_domain *d = THD_roi_domain_from_atlas(ds, sel);
    std::vector<int> labels;
    for (int r = 0; d != nullptr && r < d->nroi; r++) labels.push_back(d->label[r]);
    EXPECT_EQ(labels, kept) << sel;
    THD_roi_domain_free(d);
  }
  free_dset(ds);
}

// A range as wide as the labels allow costs no memory in proportion to its
// width, in the domain and in the count of the labels it names and the
// atlas lacks (as a list it would take 8 GB).
TEST(AnalysisDomain, WideSelectionRangesCostNoMemoryInTheirWidth) {
  THD_3DIM_DATASET *ds = make_dset(4, 1, 1, {MRI_float});
  float *a = arr<float>(ds, 0);
  a[0] = 1;
  a[1] = 7;
  a[2] = 2e9f;
  a[3] = 0;
  const int status = ornu_test::run_with_allocation_limit(64, [ds] {
    const THD_roi_absent all = THD_roi_selection_absent(ds, "0-2000000000");
    std::vector<int> first = {2, 3, 4, 5, 6};
    for (int v = 8; v <= 22; v++) first.push_back(v);
    if (all.count != 1999999997 || all.first != first) _exit(2);
    const std::string text = THD_roi_selection_absent_text("-roi_sel", "0-2000000000", all, "atlas 'a.nii'");
    if (text != "-roi_sel '0-2000000000' names labels 2,3,4,5,6,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,... "
                "(1999999997 in all), which atlas 'a.nii' does not hold: no ROI for them")
      _exit(3);
    // Down from the largest label by 3: 2000000000, ..., 5, 2 (7 is named by itself).
    const THD_roi_absent down = THD_roi_selection_absent(ds, "$..0(-3),7,1999999999");
    if (down.count != 666666667 || down.first.size() != 20 || down.first[0] != 2 || down.first[19] != 59) _exit(4);
    THD_roi_domain *d = THD_roi_domain_from_atlas(ds, "0-2000000000");
    if (d == nullptr || d->nroi != 3 || d->label[2] != 2000000000) _exit(5);
    THD_roi_domain_free(d);
    d = THD_roi_domain_from_atlas(ds, "$..0(-3),7");
    if (d == nullptr || d->nroi != 2 || d->label[0] != 7 || d->label[1] != 2000000000) _exit(6);
    THD_roi_domain_free(d);
  });
  EXPECT_EQ(status, 0) << "2-6: a wrong result; " << ornu_test::kAllocationTooLarge
                       << ": an allocation in proportion to the range";
  free_dset(ds);
}

TEST(AnalysisDomain, AtlasNamesFromTheLabelTable) {
  THD_3DIM_DATASET *ds = make_dset(3, 1, 1, {MRI_byte});
  unsigned char *b = arr<unsigned char>(ds, 0);
  b[0] = 1;
  b[1] = 3;
  b[2] = 3;
  Dtable *dt = Dtable_new(4);
  Dtable_add_pair("1", "Left_Thing", dt);
  Dtable_add_pair("2", "Empty_Region", dt);
  char *txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
  ASSERT_NE(txt, nullptr);
  THD_set_string_atr(ds->dblk, "VALUE_LABEL_DTABLE", txt);
  free(txt);
  Dtable_destroy(dt);
  THD_roi_domain *d = THD_roi_domain_from_atlas(ds, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->nroi, 2);  // label 2 has a name but no voxels
  ASSERT_NE(d->name[0], nullptr);
  EXPECT_STREQ(d->name[0], "Left_Thing");
  EXPECT_EQ(d->label[1], 3);
  EXPECT_EQ(d->name[1], nullptr);
  THD_roi_domain_free(d);
  free_dset(ds);
}

TEST(AnalysisDomain, SearchlightsClipToGridAndMask) {
  THD_3DIM_DATASET *ds = make_dset(3, 3, 1, {MRI_float});
  float *m = arr<float>(ds, 0);
  for (int i = 0; i < 9; i++) m[i] = 1;
  m[1] = 0;       // (1,0) out of the mask
  m[4] = NAN;     // a NaN voxel is in the mask
  // centre first, then the four in-plane face neighbours
  const short di[5] = {0, -1, 1, 0, 0}, dj[5] = {0, 0, 0, -1, 1}, dk[5] = {0, 0, 0, 0, 0};
  THD_roi_domain *d = THD_roi_domain_searchlight_pts(ds, 5, di, dj, dk);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->nroi, 8);
  EXPECT_EQ(d->center[0], 0);
  EXPECT_EQ(d->label[1], 2);
  // corner voxel 0: itself and (0,1) = 3; (1,0) is out of the mask
  ASSERT_EQ(d->vlist[0].nvox, 2);
  EXPECT_EQ(d->vlist[0].ijk[0], 0);
  EXPECT_EQ(d->vlist[0].ijk[1], 3);
  // centre voxel 4: 3, 5, 7 (1 is out of the mask)
  ASSERT_EQ(d->vlist[3].nvox, 4);
  EXPECT_EQ(d->vlist[3].ijk[0], 4);
  EXPECT_EQ(d->vlist[3].ijk[1], 3);
  EXPECT_EQ(d->vlist[3].ijk[3], 7);
  EXPECT_EQ(THD_roi_domain_maxsize(d), 4);
  std::vector<float> map(9, -1.0f), vals(8);
  for (int r = 0; r < 8; r++) vals[r] = (float)(100 + r);
  THD_roi_domain_scatter(map.data(), d, vals.data());
  EXPECT_EQ(map[0], 100.0f);
  EXPECT_EQ(map[1], -1.0f);  // no location there
  EXPECT_EQ(map[2], 101.0f);
  THD_roi_domain_free(d);
  for (int i = 0; i < 9; i++) m[i] = 0;
  EXPECT_EQ(THD_roi_domain_searchlight_pts(ds, 5, di, dj, dk), nullptr);
  m[8] = 2;
  d = THD_roi_domain_searchlight_pts(ds, 5, di, dj, dk);
  ASSERT_EQ(d->nroi, 1);
  ASSERT_EQ(d->vlist[0].nvox, 1);
  EXPECT_EQ(d->vlist[0].ijk[0], 8);
  THD_roi_domain_free(d);
  EXPECT_EQ(THD_roi_domain_searchlight_pts(ds, 0, di, dj, dk), nullptr);
  free_dset(ds);
}

TEST(RoiSeries, ScaledMeansFlagsDetrendAndPatterns) {
  THD_3DIM_DATASET *ds = make_dset(3, 1, 1, {MRI_short, MRI_short, MRI_float, MRI_rgb});
  short *s0 = arr<short>(ds, 0), *s1 = arr<short>(ds, 1);
  s0[0] = 100;
  s0[1] = 300;
  s0[2] = 5;
  s1[0] = s1[1] = 0;
  s1[2] = 9;
  float *f2 = arr<float>(ds, 2);
  f2[0] = NAN;
  f2[1] = 0;
  rgbyte *c3 = arr<rgbyte>(ds, 3);
  c3[0] = rgbyte{255, 0, 0};
  c3[1] = rgbyte{0, 0, 0};
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 0.01, EKV_none);
  ASSERT_NE(ds->dblk->brick_fac, nullptr);
  ds->dblk->brick_fac[1] = -2.0f;  // a negative factor counts as 1
  int ijk[2] = {0, 1};
  THD_roi_vlist vl{2, ijk};
  float ser[4];
  unsigned char ok[4];
  THD_roi_mean_series_valid(ds, &vl, -1, ser, ok);
  EXPECT_FLOAT_EQ(ser[0], 2.0f);
  EXPECT_FLOAT_EQ(ser[1], 0.0f);
  EXPECT_TRUE(std::isnan(ser[2]));
  EXPECT_EQ(ser[3], 0.0f);  // colour kinds contribute nothing to a mean
  EXPECT_EQ(ok[0], 1);
  EXPECT_EQ(ok[1], 0);
  EXPECT_EQ(ok[2], 1);  // NaN counts as non-zero
  EXPECT_EQ(ok[3], 0);

  float pat[8];
  THD_roi_patterns(ds, &vl, pat);
  EXPECT_FLOAT_EQ(pat[0], 1.0f);
  EXPECT_FLOAT_EQ(pat[1], 3.0f);
  EXPECT_NEAR(pat[6], 76.245f, 1e-3);
  EXPECT_EQ(pat[7], 0.0f);

  // a negative factor leaves values unscaled; a one-voxel pattern is the series
  int one[1] = {2};
  THD_roi_vlist v1{1, one};
  float p1[4];
  THD_roi_patterns(ds, &v1, p1);
  EXPECT_FLOAT_EQ(p1[1], 9.0f);
  // a voxel list from a bigger grid reads nothing
  int far[1] = {99};
  THD_roi_vlist vf{1, far};
  THD_roi_mean_series(ds, &vf, -1, ser);
  EXPECT_EQ(ser[0], 0.0f);
  free_dset(ds);

  // detrend order 0 removes the mean, order -1 keeps the raw means
  THD_3DIM_DATASET *ts = make_dset(1, 1, 1, {MRI_float, MRI_float, MRI_float, MRI_float});
  for (int t = 0; t < 4; t++) arr<float>(ts, t)[0] = (float)(t * t);
  int z[1] = {0};
  THD_roi_vlist vz{1, z};
  THD_roi_mean_series(ts, &vz, 0, ser);
  EXPECT_NEAR(ser[0] + ser[1] + ser[2] + ser[3], 0.0f, 1e-5);
  EXPECT_NEAR(ser[3], 9.0f - 3.5f, 1e-5);
  THD_roi_mean_series(ts, &vz, -1, ser);
  EXPECT_EQ(ser[3], 9.0f);
  free_dset(ts);
}

// THD_roi_mean_series_lists over the lists gives, list by list, the bits
// of THD_roi_mean_series.
void expect_lists_match_one_at_a_time(THD_3DIM_DATASET *ds, std::vector<std::vector<int>> &ijk, int polort,
                                      const std::string &what) {
  const int T = DSET_NVALS(ds);
  std::vector<THD_roi_vlist> vl;
  for (auto &l : ijk) vl.push_back({(int)l.size(), l.data()});
  std::vector<std::vector<float>> got(vl.size(), std::vector<float>(T, -1.0f)), want = got;
  std::vector<float *> out;
  for (auto &g : got) out.push_back(g.data());
  THD_roi_mean_series_lists(ds, (int)vl.size(), vl.data(), polort, out.data());
  for (size_t i = 0; i < vl.size(); i++) {
    THD_roi_mean_series(ds, &vl[i], polort, want[i].data());
    EXPECT_EQ(0, std::memcmp(got[i].data(), want[i].data(), sizeof(float) * T))
        << "list " << i << " " << what << " polort " << polort;
  }
}
}  // namespace

// Many lists read at once give THD_roi_mean_series's values bit for bit:
// float bricks (gathered path: lists sharing voxels, NaN, repeated voxels,
// a list off the grid, an empty list, detrending), and a scaled brick (list
// by list); series lengths that fill whole vectors of eight, part of one,
// and more than one block of 64.
TEST(RoiSeries, ListsMatchOneListAtATime) {
  const int nx = 6, ny = 5, nz = 4, nvox = nx * ny * nz;
  for (int T : {1, 8, 37, 64, 130})
    for (int scaled = 0; scaled < 2; scaled++)
      for (int polort = -1; polort <= 1; polort++) {
        THD_3DIM_DATASET *ds = make_dset(nx, ny, nz, std::vector<int>(T, MRI_float));
        unsigned s = 7;
        for (int t = 0; t < T; t++)
          for (int v = 0; v < nvox; v++) {
            s = s * 1103515245u + 12345u;
            arr<float>(ds, t)[v] = (float)(s >> 8) * 1e-4f - 800.0f + 0.37f * (float)t;
          }
        arr<float>(ds, std::min(5, T - 1))[17] = NAN;
        if (scaled) {
          EDIT_dset_items(ds, EKV_brick_fac_one + std::min(3, T - 1), 0.25, EKV_none);
          ASSERT_NE(ds->dblk->brick_fac, nullptr);
        }
        std::vector<std::vector<int>> ijk = {
            {0, 1, 2, 3}, {17, 4, 17, 90, 33}, {}, {5, 1000}, {119, 0, 60, 61, 62, 63, 64}};
        for (int v = 0; v < nvox; v += 3) ijk[0].push_back(v);
        for (int w = 0; w < 30; w++) {  // overlapping windows, as spheres share voxels
          ijk.emplace_back();
          for (int v = 0; v < 10; v++) ijk.back().push_back((2 * w + 7 * v) % 70);
        }
        expect_lists_match_one_at_a_time(ds, ijk, polort,
                                         "T " + std::to_string(T) + " scaled " + std::to_string(scaled));
        free_dset(ds);
      }
}

// The ROIs of an atlas (disjoint lists in increasing voxel order) are swept
// brick by brick and still give THD_roi_mean_series's values bit for bit:
// runs of neighbours and scattered voxels, NaN and infinity, a scaled
// brick, an empty list, a list off the grid, a brick count that is not a
// multiple of the sweep's block; lists out of order, sharing a voxel, or a
// short brick among the floats take the other paths with the same values.
TEST(RoiSeries, AtlasListsMatchOneListAtATime) {
  const int nx = 7, ny = 5, nz = 3, nvox = nx * ny * nz, T = 21;
  enum { kAtlas, kScaled, kUnordered, kShared, kShortBrick };
  for (int variant = kAtlas; variant <= kShortBrick; variant++)
    for (int polort = -1; polort <= 1; polort++) {
      std::vector<int> kinds(T, MRI_float);
      if (variant == kShortBrick) kinds[9] = MRI_short;
      THD_3DIM_DATASET *ds = make_dset(nx, ny, nz, kinds);
      unsigned s = 11;
      for (int t = 0; t < T; t++)
        for (int v = 0; v < nvox; v++) {
          s = s * 1103515245u + 12345u;
          if (kinds[t] == MRI_short)
            arr<short>(ds, t)[v] = (short)((s >> 16) % 2000) - 1000;
          else
            arr<float>(ds, t)[v] = (float)(s >> 8) * 1e-3f - 8000.0f + 0.31f * (float)t;
        }
      arr<float>(ds, 4)[23] = NAN;
      arr<float>(ds, 17)[60] = INFINITY;
      if (variant == kScaled) {
        EDIT_dset_items(ds, EKV_brick_fac_one + 12, 0.125, EKV_none);
        ASSERT_NE(ds->dblk->brick_fac, nullptr);
      }
      // Labels 0..5 by blocks of neighbours, 6 scattered; voxel 3 unlabelled.
      std::vector<std::vector<int>> ijk(9);
      for (int v = 0; v < nvox; v++) {
        if (v == 3) continue;
        ijk[v % 13 == 0 ? 6 : (v / 5) % 6].push_back(v);
      }
      ijk[8] = {nvox + 4};  // off the grid; ijk[7] empty
      if (variant == kUnordered) std::swap(ijk[2][0], ijk[2][1]);
      if (variant == kShared) ijk[1].insert(ijk[1].begin(), 0);
      expect_lists_match_one_at_a_time(ds, ijk, polort, "variant " + std::to_string(variant));
      free_dset(ds);
    }
}
