// Per-subject condition RDMs at a location and the second-order subject
// matrix built from them.
#include "programs/Quorrel/condition_rdms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "analysis/rdm_vector.h"
#include "analysis/roi_series.h"
#include "analysis/no_data.h"
#include "analysis/subject_subsets.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/condition_signal_check.h"
#include "programs/Quorrel/series_conditions.h"

rsa_classic_state::~rsa_classic_state() {
  THD_perm_set_free(subj_perm);
  THD_perm_set_free(cond_perm);
  THD_boot_set_free(subj_boot);
  THD_rdm_work_free(work);
}

THD_rdm *rsa_condition_rdm_from_patterns(int K, int p, float *pat, int metric, int center) {
  if (K < 2 || p < 1 || pat == nullptr) return nullptr;
  // Removing each voxel's mean over the conditions changes no Euclidean
  // distance, so it is skipped there.
  if (center && metric != RDM_NEURAL_EUCLID)
    for (int v = 0; v < p; v++) {
      double sum = 0.0;
      for (int k = 0; k < K; k++) sum += pat[(size_t)k * p + v];
      const float mean = (float)(sum / K);
      for (int k = 0; k < K; k++) pat[(size_t)k * p + v] -= mean;
    }
  return THD_rdm_from_patterns(K, p, pat, metric);
}

int rsa_patterns_with_data(int K, int p, float *pat, rsa_pattern_state &st) {
  st = rsa_pattern_state();
  st.voxels = st.kept = p;
  if (K < 1 || p < 1 || pat == nullptr) return st.kept;
  const size_t n = (size_t)K * p;
  if (THD_values_flat(n, pat)) {
    st.flat = true;
    return st.kept;
  }
  // One voxel: one value per condition whatever the data; the values of clean data need no judging.
  if (p < 2 || (p >= 3 && !THD_values_may_lack_data(n, pat))) return st.kept;
  thread_local std::vector<unsigned char> flags;
  flags.resize(n);
  if (THD_patterns_no_data((size_t)K, (size_t)p, pat, flags.data()) == 0) return st.kept;
  for (int k = 0; k < K && !st.flat_condition; k++) st.flat_condition = (flags[(size_t)k * p] & THD_NODATA_FLAT) != 0;
  if (st.flat_condition) {
    st.flat = true;
    return st.kept;
  }
  // The voxels where every condition holds data, each condition's pattern compacted to them.
  thread_local std::vector<int> keep;
  keep.clear();
  for (int v = 0; v < p; v++) {
    bool all = true;
    for (int k = 0; k < K; k++)
      if (flags[(size_t)k * p + v] != 0) all = false, st.values++;
    if (all) keep.push_back(v);
  }
  st.kept = (int)keep.size();
  if (st.kept < std::min(p, 3)) {
    st.flat = true;
    return st.kept;
  }
  for (int k = 0; k < K; k++) {
    float *row = pat + (size_t)k * p;
    for (int j = 0; j < st.kept; j++) pat[(size_t)k * st.kept + j] = row[keep[(size_t)j]];
  }
  return st.kept;
}

bool rsa_patterns_without_data(int K, int p, const float *patterns, bool *condition_only, rsa_pattern_state *st) {
  thread_local std::vector<float> copy;
  rsa_pattern_state mine;
  if (K >= 1 && p >= 1 && patterns != nullptr) {
    copy.assign(patterns, patterns + (size_t)K * p);
    rsa_patterns_with_data(K, p, copy.data(), mine);
  }
  if (condition_only != nullptr) *condition_only = mine.flat_condition;
  if (st != nullptr) *st = mine;
  return mine.flat;
}

namespace {

// The condition RDM of the K x p patterns in w.pattern over the voxels that
// hold every condition (rsa_patterns_with_data), with w's state; where the
// subject has no data there (it takes no part), over the patterns as they
// are, which the judgement leaves unchanged then.
THD_rdm *judged_condition_rdm(int K, int p, int metric, int center, const std::vector<int> *map, rsa_cond_work &w) {
  rsa_pattern_state st;
  const int kept = rsa_patterns_with_data(K, p, w.pattern.data(), st);
  w.flat = st.flat, w.flat_condition = st.flat_condition;
  w.voxels = p, w.voxels_kept = kept, w.values_out = st.values;
  const int used = st.flat ? p : kept;
  if (w.cond_power != nullptr) rsa_pattern_log_power(K, used, w.pattern.data(), metric, map, w.cond_power, w.cond_share);
  return rsa_condition_rdm_from_patterns(K, used, w.pattern.data(), metric, center);
}

}  // namespace

THD_rdm *rsa_subject_condition_rdm(const rsa_run &run, int s, int l, int K, int metric, rsa_cond_work &w) {
  const rsa_opts &o = *run.opts;
  w.flat = w.flat_condition = false;
  if (o.runwise_table != nullptr) return rsa_subject_crossnobis_rdm(run, s, l, K, w);
  if (l < -1 || l >= (int)run.vox.size() || K < 2) return nullptr;
  const std::vector<int> &vox = l < 0 ? run.seed_vox : run.vox[l];
  const int p = (int)vox.size();
  if (p < 1) return nullptr;
  w.pattern.resize((size_t)K * p);
  const rsa_classic_state *cs = run.classic.get();
  if (cs != nullptr && !cs->dsets.empty()) {
    THD_roi_vlist vl;
    vl.nvox = p;
    vl.ijk = const_cast<int *>(vox.data());
    if (cs->rows_per_subject == 1) {
      (void)THD_roi_patterns(cs->dsets[(size_t)s], &vl, w.pattern.data());
      // A subject whose sub-bricks are in another condition order: its RDM
      // is taken into the run's order by the subject's own labels.
      if ((size_t)s < cs->input_brick.size() && !cs->input_brick[(size_t)s].empty()) {
        THD_rdm *r = judged_condition_rdm(K, p, metric, o.center_subject, &cs->input_brick[(size_t)s], w);
        rsa_series_reorder(r, cs->input_brick[(size_t)s]);
        return r;
      }
    } else {
      for (int k = 0; k < K; k++)
        (void)THD_roi_patterns(cs->dsets[(size_t)s * K + k], &vl, w.pattern.data() + (size_t)k * p);
    }
  } else {
    if (l < 0) return nullptr;  // the seed is read from the datasets only
    const std::vector<float> &x = run.series[(size_t)l];
    const size_t nf = (size_t)K * p;
    if (x.size() < (size_t)(s + 1) * nf) return nullptr;
    std::memcpy(w.pattern.data(), x.data() + (size_t)s * nf, nf * sizeof(float));
  }
  return judged_condition_rdm(K, p, metric, o.center_subject, nullptr, w);
}

namespace {

// Row s of tri: the dissimilarity triangle of a subject's condition RDM.
void put_triangle(const THD_rdm *r, float *row, int P) {
  THD_rdm_to_vector(r, row);
  if (!r->is_dist)
    for (int q = 0; q < P; q++) row[q] = 1.0f - row[q];
}

}  // namespace

THD_rdm *rsa_second_order_rdm(const rsa_run &run, int l, int K, int cmetric, int nmetric, std::vector<float> &tri,
                              rsa_cond_work &w) {
  const int n = run.nsubj, P = K * (K - 1) / 2;
  tri.resize((size_t)n * P);
  for (int s = 0; s < n; s++) {
    THD_rdm *r = rsa_subject_condition_rdm(run, s, l, K, cmetric, w);
    if (r == nullptr) return nullptr;
    put_triangle(r, tri.data() + (size_t)s * P, P);
    THD_rdm_free(r);
  }
  return THD_rdm_from_patterns(n, P, tri.data(), nmetric);
}

THD_rdm *rsa_second_order_from_patterns(int n, int K, int p, const float *data, int cmetric, int nmetric,
                                        int center, std::vector<float> &tri) {
  if (n < 2 || K < 2 || p < 1 || data == nullptr) return nullptr;
  const int P = K * (K - 1) / 2;
  tri.resize((size_t)n * P);
  std::vector<float> pat((size_t)K * p);
  rsa_pattern_state st;
  for (int s = 0; s < n; s++) {
    std::memcpy(pat.data(), data + (size_t)s * K * p, pat.size() * sizeof(float));
    // Each subject's conditions over its voxels that hold every condition (a subject without data there, which
    // takes no part, as they are).
    const int kept = rsa_patterns_with_data(K, p, pat.data(), st);
    THD_rdm *r = rsa_condition_rdm_from_patterns(K, st.flat ? p : kept, pat.data(), cmetric, center);
    if (r == nullptr) return nullptr;
    put_triangle(r, tri.data() + (size_t)s * P, P);
    THD_rdm_free(r);
  }
  return THD_rdm_from_patterns(n, P, tri.data(), nmetric);
}
