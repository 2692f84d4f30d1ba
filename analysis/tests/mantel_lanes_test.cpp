// The Mantel nulls, cached and uncached, are computed several relabelling
// rows at a time; every null value must still be bit-identical to the
// one-row formula (row counts that fill no block, some blocks and a tail),
// and so must the ROI-mean series, whose bricks are summed side by side.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "dataset/series/correlation.h"
#include "numpy_fixtures.h"

namespace {

// Mean removal with its sum of squares, in index order.
float centre(int P, float *v) {
  // The sums run in float from first to last, because another order or precision could round
  // differently and spoil the bitwise comparison. For 1, 2, 6 the sum is 9 and the mean 3, which
  // leaves -2, -1, 3 and returns 14.
  float s = 0.0f;
  for (int k = 0; k < P; k++) s += v[k];
  const float mean = s / (float)P;
  float ss = 0.0f;
  for (int k = 0; k < P; k++) {
    v[k] -= mean;
    ss += v[k] * v[k];
  }
  return ss;
}

// One-row null value of model under row map against the neural triangle yv.
float reference_null(int metric, int P, const std::vector<float> &yv, const THD_rdm *model, const int *map) {
  // prep is a copy because centring and ranking work in place, while the caller uses yv again for
  // the next row.
  std::vector<float> prep = yv, rel(P);
  THD_rdm_to_vector_perm(model, map, rel.data());
  if (metric == 2) {
    const float S = centre(P, prep.data()), B = centre(P, rel.data());
    // A side without spread gives 0 here, which avoids dividing 0 by 0.
    if (S <= 0.0f || B <= 0.0f) return 0.0f;
    float s = 0.0f;
    for (int k = 0; k < P; k++) s += rel[k] * prep[k];
    return s / std::sqrt(B * S);
  }
  const float S = THD_spearman_prepare(P, prep.data());
  if (metric == 1) return THD_spearman_corr_prepared(P, rel.data(), prep.data(), S);
  THD_spearman_prepare(P, rel.data());
  double s = 0.0;
  for (int k = 0; k < P; k++) s += (double)prep[k] * (double)rel[k];
  // The divisor depends on P alone, so ties are not made up for, whereas metric 1 is handed the
  // sum of squares S. With centred ranks -1, 0, 1 on both sides, P = 3 and s = 2, giving 12 * 2 /
  // (8 * 3) = 1.
  return (float)(12.0 * s / (((double)P * P - 1.0) * P));
}

// The fixed seed repeats the same rows on each run. The scheme is freed as soon as the set is
// built; the set belongs to the caller, who checks it for null and frees it.
THD_perm_set *random_set(int n, int nperm) {
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  s->prefer_exact = 0;
  s->nperm = nperm;
  s->seed = 3;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  return set;
}

}  // namespace

TEST(MantelLanes, NullsBitIdenticalToOneRowFormula) {
  std::mt19937 g(17);
  const int n = 9, P = n * (n - 1) / 2;
  THD_rdm *neural = btest::random_rdm(g, n), *A = btest::random_rdm(g, n), *B = btest::random_rdm(g, n);
  // Pair (0,3) takes the value of pair (0,1), and pair (2,5) does so below, which ties three
  // pairs. Both halves are written so that the matrix stays symmetric.
  neural->mat[3] = neural->mat[3 * n] = neural->mat[1];  // ties in the neural triangle
  neural->mat[2 * n + 5] = neural->mat[5 * n + 2] = neural->mat[1];
  // A takes in a share of the neural values and B does not, so the contrast further down sets a
  // related model against an unrelated one.
  for (int k = 0; k < n * n; k++) A->mat[k] += 0.3f * neural->mat[k];
  B->mat[1] = B->mat[n] = B->mat[2];  // a tie in B's triangle
  std::vector<float> yv(P);
  THD_rdm_to_vector(neural, yv.data());
  THD_rdm *models[] = {A, B};
  THD_rdm_work *w = THD_rdm_work_new(n, 2);
  for (int nperm : {5, 16, 37, 300}) {
    THD_perm_set *set = random_set(n, nperm);
    ASSERT_NE(set, nullptr);
    // Sizes and loops follow the count the set reports, not the number asked for.
    const int R = set->nperm;
    std::vector<float> u(R), c(R), cu(R), cc(R);
    for (int metric : {1, 2, 7}) {
      THD_rdm_mantel_cache *cache = THD_rdm_mantel_cache_new(2, models, metric, set);
      ASSERT_NE(cache, nullptr);
      // Each of the 2 models holds, per row, P floats and one sum of squares, at 4 bytes each,
      // plus a fixed 48. With n = 9, P is 36, so R = 37 gives 4 * 2 * 37 * 37 + 48 = 11000.
      EXPECT_EQ(THD_rdm_mantel_cache_bytes(cache), 4LL * 2 * R * (P + 1) + 48);
      // Filled on several threads: the same bytes.
      THD_rdm_mantel_cache *threaded = THD_rdm_mantel_cache_new(2, models, metric, set, 4);
      ASSERT_NE(threaded, nullptr);
      EXPECT_EQ(0, std::memcmp(cache->vecs, threaded->vecs, sizeof(float) * 2 * R * P)) << "metric " << metric;
      EXPECT_EQ(0, std::memcmp(cache->ss, threaded->ss, sizeof(float) * 2 * R)) << "metric " << metric;
      THD_rdm_mantel_cache_free(threaded);
      for (int slot = 0; slot < 2; slot++) {
        const THD_rdm_test tu = THD_rdm_mantel(neural, models[slot], metric, set, w, u.data());
        const THD_rdm_test tc = THD_rdm_mantel_cached(neural, models[slot], cache, slot, w, c.data());
        // With a null store no nulls are handed back, yet p must come out the same as when they
        // are.
        const THD_rdm_test tn = THD_rdm_mantel_cached(neural, models[slot], cache, slot, w, nullptr);
        int count = 0;
        for (int r = 0; r < R; r++) {
          // Nulls are stored as absolute values, so the test is two-sided. Row r's relabelling
          // starts at r * n in perm, and the cast keeps that product out of int range limits.
          const float want = std::fabs(reference_null(metric, P, yv, models[slot], set->perm + (size_t)r * n));
          EXPECT_EQ(c[r], want) << "cached metric " << metric << " nperm " << nperm << " row " << r;
          // For metric 2 the uncached nulls are not held to the one-row bits; its p and observed
          // value are still compared with the cached ones below.
          if (metric != 2) {
            EXPECT_EQ(u[r], want) << "uncached metric " << metric << " row " << r;
          }
          if (want >= std::fabs(tc.stat)) count++;
        }
        // A null equal to the observed size counts, and nothing is added to count or R: 15 of 300
        // rows gives 0.05.
        EXPECT_EQ(tc.p, (float)count / (float)R);
        EXPECT_EQ(tu.p, tc.p);
        EXPECT_EQ(tn.p, tc.p);
        EXPECT_EQ(tu.stat, tc.stat);
        // Blocks of rows give the same nulls, and their summed counts the
        // same test; a range off the block grid is refused.
        const int blk = 2 * THD_rdm_mantel_row_block();
        // No absolute value can be -1, so a row that no block wrote shows up in the comparison
        // below.
        std::vector<float> rb(R, -1.0f);
        int total = 0;
        float st = 0.0f;
        // Each range starts on a multiple of blk, and the last may stop short at R. Every call
        // gets the start of rb and fills only its own rows, so the pieces join into the full
        // array.
        for (int k0 = 0; k0 < R; k0 += blk) {
          const int got = THD_rdm_mantel_cached_rows(neural, models[slot], cache, slot, w, k0, std::min(R, k0 + blk),
                                                     rb.data(), &st);
          // A count cannot be negative, which leaves -1 free to mark a refusal.
          ASSERT_GE(got, 0);
          total += got;
        }
        EXPECT_EQ(0, std::memcmp(rb.data(), c.data(), sizeof(float) * (size_t)R)) << "metric " << metric;
        const THD_rdm_test tb = THD_rdm_test_from_count(st, total, R);
        EXPECT_EQ(tb.stat, tc.stat);
        EXPECT_EQ(tb.p, tc.p);
        EXPECT_EQ(tb.z, tc.z);
        EXPECT_EQ(THD_rdm_mantel_cached_rows(neural, models[slot], cache, slot, w, 1, R, rb.data(), &st), -1);
        // A model other than the cached one gets its own observed value.
        const THD_rdm_test to = THD_rdm_mantel_cached(neural, models[1 - slot], cache, slot, w, nullptr);
        // With no permutation set, only the observed value matters here.
        EXPECT_EQ(to.stat, THD_rdm_mantel(neural, models[1 - slot], metric, nullptr, w, nullptr).stat);
      }
      const THD_rdm_test ku = THD_rdm_contrast_permtest(neural, A, B, metric, set, w, cu.data());
      const THD_rdm_test kc = THD_rdm_contrast_cached(neural, A, B, cache, 0, 1, w, cc.data());
      for (int r = 0; r < R; r++) {
        const int *map = set->perm + (size_t)r * n;
        // Both models go through the same relabelling, and the absolute value is taken after
        // subtracting the signed nulls: 0.3 and -0.2 give 0.5, not 0.1.
        const float want = std::fabs(reference_null(metric, P, yv, A, map) - reference_null(metric, P, yv, B, map));
        EXPECT_EQ(cc[r], want) << "cached contrast metric " << metric << " row " << r;
        if (metric != 2) {
          EXPECT_EQ(cu[r], want) << "uncached contrast metric " << metric << " row " << r;
        }
      }
      EXPECT_EQ(ku.p, kc.p);
      THD_rdm_mantel_cache_free(cache);
    }
    THD_perm_set_free(set);
  }
  // The observed value from ready ranks is the comparison's, bit for bit.
  std::vector<float> av(P), ra(P), s1(P), s2(P);
  THD_rdm_to_vector(A, av.data());
  THD_rdm_rank(P, av.data(), ra.data());
  std::vector<float> ry(P);
  THD_rdm_rank(P, yv.data(), ry.data());
  for (int metric : {1, 7}) {
    const float want = THD_rdm_compare(P, yv.data(), av.data(), metric, s1.data(), s2.data());
    // With null for the first side's ranks, they have to be worked out in the scratch array s1.
    EXPECT_EQ(THD_rdm_compare_ranked(P, yv.data(), av.data(), nullptr, ra.data(), metric, s1.data()), want);
    // Both sides' ranks given: no scratch needed.
    EXPECT_EQ(THD_rdm_compare_ranked(P, yv.data(), av.data(), ry.data(), ra.data(), metric, nullptr), want);
  }
  // Metric 2 does not work on ranks, so ready ranks are refused with NaN; so is a call lacking
  // both the first side's ranks and the scratch to make them.
  EXPECT_TRUE(std::isnan(THD_rdm_compare_ranked(P, yv.data(), av.data(), nullptr, ra.data(), 2, s1.data())));
  EXPECT_TRUE(std::isnan(THD_rdm_compare_ranked(P, yv.data(), av.data(), nullptr, ra.data(), 1, nullptr)));
  // The ranks in ra were made before this NaN was put in, so the result can be NaN only if the raw
  // values are looked at as well.
  av[3] = NAN;
  EXPECT_TRUE(std::isnan(THD_rdm_compare_ranked(P, yv.data(), av.data(), ry.data(), ra.data(), 1, s1.data())));
  THD_rdm_work_free(w);
  THD_rdm_free(neural);
  THD_rdm_free(A);
  THD_rdm_free(B);
}

TEST(MantelLanes, RoiMeanSeriesBitIdenticalToSequentialSums) {
  // 23 sub-bricks: float bricks with and without factors, a short brick in
  // the middle (which breaks the brick blocks there), NaN and zeros; read
  // with and without the validity flags.
  const int nx = 7, ny = 5, nz = 3, nvox = nx * ny * nz;
  std::vector<int> kinds(23, MRI_float);
  kinds[14] = MRI_short;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 dims{{nx, ny, nz}};
  EDIT_dset_items(ds, EKV_nxyz, dims, EKV_nvals, (int)kinds.size(), EKV_prefix, "lanes", EKV_none);
  // A null array has the brick allocated, and the loops below write straight into it.
  for (size_t k = 0; k < kinds.size(); k++) EDIT_substitute_brick(ds, (int)k, kinds[k], nullptr);
  std::mt19937 g(23);
  std::normal_distribution<float> nd(0.0f, 3.0f);
  for (int t = 0; t < (int)kinds.size(); t++) {
    if (kinds[t] == MRI_short) {
      short *a = (short *)DSET_ARRAY(ds, t);
      for (int v = 0; v < nvox; v++) a[v] = (short)(v % 17 - 8);
      continue;
    }
    float *a = (float *)DSET_ARRAY(ds, t);
    // Brick 2 is zero throughout, the one case whose validity flag must be 0.
    for (int v = 0; v < nvox; v++) a[v] = t == 2 ? 0.0f : nd(g) * 1000.0f + 0.1f * (float)v;
  }
  ((float *)DSET_ARRAY(ds, 9))[40] = NAN;
  ((float *)DSET_ARRAY(ds, 19))[40] = NAN;
  // Setting one factor through the editor brings the factor array into being; the assertion
  // confirms it before the other factors are written directly.
  EDIT_dset_items(ds, EKV_brick_fac_one + 1, 0.37, EKV_none);
  ASSERT_NE(ds->dblk->brick_fac, nullptr);
  ds->dblk->brick_fac[4] = 1.7f;
  ds->dblk->brick_fac[14] = 0.5f;
  ds->dblk->brick_fac[8] = -3.0f;  // a negative factor counts as 1
  std::vector<int> ijk;
  // This takes voxels 3, 7, ... 103, which are 26. Voxel 40, which holds the NaN, is not among
  // them and is added after, then voxel 1, so the 28 indices are also out of ascending order.
  for (int v = 3; v < nvox; v += 4) ijk.push_back(v);
  ijk.push_back(40);
  ijk.push_back(1);
  // The list borrows ijk's storage, so ijk must not grow from here on.
  THD_roi_vlist vl{(int)ijk.size(), ijk.data()};
  std::vector<float> ser(kinds.size()), plain(kinds.size());
  std::vector<unsigned char> ok(kinds.size());
  THD_roi_mean_series_valid(ds, &vl, -1, ser.data(), ok.data());
  THD_roi_mean_series(ds, &vl, -1, plain.data());
  for (int t = 0; t < (int)kinds.size(); t++) {
    // Brick 8's factor of -3 becomes 1, while brick 14's 0.5 turns a stored 4 into 2.
    const float f = DSET_BRICK_FACTOR(ds, t), fac = f <= 0.0f ? 1.0f : f;
    double sum = 0.0;
    bool any = false;
    for (int q : ijk) {
      float x = kinds[t] == MRI_short ? (float)((short *)DSET_ARRAY(ds, t))[q] : ((float *)DSET_ARRAY(ds, t))[q];
      // The test is made on the stored value before scaling, and NaN is not equal to 0, so bricks
      // 9 and 19 still count as valid.
      any |= !(x == 0.0f);
      // The product is rounded to float before it joins the double sum; multiplying in double
      // would give other bits.
      if (fac != 1.0f) x *= fac;
      sum += x;
    }
    // The mean divides by the full list length, so zero voxels pull it down instead of being
    // skipped.
    const float want = (float)(sum / (double)ijk.size());
    // NaN never compares equal, so these two bricks need a check of their own.
    if (t == 9 || t == 19) {
      EXPECT_TRUE(std::isnan(ser[t]) && std::isnan(plain[t])) << "brick " << t;
    } else {
      EXPECT_EQ(ser[t], want) << "brick " << t;
      EXPECT_EQ(plain[t], want) << "brick " << t;
    }
    EXPECT_EQ(ok[t], any ? 1 : 0) << "brick " << t;
  }
  EXPECT_EQ(ok[2], 0);
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

// A model without spread: every relabelled copy has no sum of squares, so
// every cached null is +0 (the wide path included), as the one-row form.
TEST(MantelLanes, FlatModelNullsAreZeroOnEveryPath) {
  std::mt19937 g(29);
  const int n = 9, P = n * (n - 1) / 2;
  THD_rdm *neural = btest::random_rdm(g, n), *flat = btest::random_rdm(g, n);
  // Any relabelling of a constant triangle is the same triangle. Its sum is exactly 36 * 0.75 = 27
  // and the mean exactly 0.75, so centring leaves true zeros rather than rounding residue.
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) flat->mat[a * n + b] = a == b ? 0.0f : 0.75f;
  std::vector<float> yv(P);
  THD_rdm_to_vector(neural, yv.data());
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  THD_perm_set *set = random_set(n, 300);
  ASSERT_NE(set, nullptr);
  // Starting at -1 makes a row that is never written differ from the expected 0.
  std::vector<float> c(set->nperm, -1.0f);
  for (int metric : {1, 2}) {
    THD_rdm_mantel_cache *cache = THD_rdm_mantel_cache_new(1, &flat, metric, set);
    ASSERT_NE(cache, nullptr);
    (void)THD_rdm_mantel_cached(neural, flat, cache, 0, w, c.data());
    for (int r = 0; r < set->nperm; r++) {
      const float want = std::fabs(reference_null(metric, P, yv, flat, set->perm + (size_t)r * n));
      // Bytes are compared because == takes -0 and +0 as equal.
      EXPECT_EQ(std::memcmp(&c[r], &want, sizeof want), 0) << "metric " << metric << " row " << r;
    }
    THD_rdm_mantel_cache_free(cache);
  }
  THD_perm_set_free(set);
  THD_rdm_work_free(w);
  THD_rdm_free(neural);
  THD_rdm_free(flat);
}

TEST(MantelLanes, SeveralNeuralRdmsAtOnceMatchOneAtATime) {
  // A flat neural RDM (scale 0) among ordinary ones; sets with and without
  // whole groups of blocks, and rows after the last block.
  std::mt19937 g(41);
  const int n = 9;
  THD_rdm *model = btest::random_rdm(g, n);
  std::vector<THD_rdm *> neurals;
  for (int i = 0; i < 4; i++) neurals.push_back(btest::random_rdm(g, n));
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) neurals[2]->mat[a * n + b] = a == b ? 0.0f : 0.5f;
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  for (int nperm : {37, 300}) {
    THD_perm_set *set = random_set(n, nperm);
    ASSERT_NE(set, nullptr);
    const int R = set->nperm;
    for (int metric : {1, 2, 7}) {
      THD_rdm_mantel_cache *cache = THD_rdm_mantel_cache_new(1, &model, metric, set);
      ASSERT_NE(cache, nullptr);
      // The arrays for the joint call start at -1, so a row it skips cannot pass for a null.
      std::vector<std::vector<float>> one(4, std::vector<float>(R)), many(4, std::vector<float>(R, -1.0f));
      std::vector<float *> stores;
      for (auto &v : many) stores.push_back(v.data());
      std::vector<THD_rdm_test> tests(4);
      // One call serves the four neural RDMs, each with its own store and result at the same
      // index. The flat one sits at index 2, between ordinary ones, so its zero scale must not
      // leak into its neighbours.
      ASSERT_EQ(THD_rdm_mantel_cached_many(4, neurals.data(), model, cache, 0, w, stores.data(), tests.data()), 0);
      for (int i = 0; i < 4; i++) {
        const THD_rdm_test t = THD_rdm_mantel_cached(neurals[i], model, cache, 0, w, one[i].data());
        EXPECT_EQ(0, std::memcmp(one[i].data(), many[i].data(), sizeof(float) * (size_t)R))
            << "metric " << metric << " nperm " << nperm << " neural " << i;
        // The whole result is compared byte for byte, so signed zeros and NaN must match too.
        EXPECT_EQ(0, std::memcmp(&t, &tests[i], sizeof t)) << "metric " << metric << " neural " << i;
      }
      const THD_rdm *none[] = {neurals[0], nullptr};
      // Refused with -1: a null RDM even after a good one, an empty list, and slot 1 of a cache
      // built for a single model.
      EXPECT_EQ(THD_rdm_mantel_cached_many(2, none, model, cache, 0, w, stores.data(), tests.data()), -1);
      EXPECT_EQ(THD_rdm_mantel_cached_many(0, neurals.data(), model, cache, 0, w, stores.data(), tests.data()), -1);
      EXPECT_EQ(THD_rdm_mantel_cached_many(1, neurals.data(), model, cache, 1, w, stores.data(), tests.data()), -1);
      THD_rdm_mantel_cache_free(cache);
    }
    THD_perm_set_free(set);
  }
  THD_rdm_work_free(w);
  for (THD_rdm *r : neurals) THD_rdm_free(r);
  THD_rdm_free(model);
}
