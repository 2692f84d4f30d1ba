#include "programs/Oskern/oskern_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "programs/Oskern/oskern_similarity_rdm.h"
#include "programs/Oskern/oskern_support.h"
#include "programs/Oskern/oskern_window_data.h"
#include "programs/Oskern/oskern_workers.h"
#include "runtime/large_buffer.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

void free_subject_store(trdm_stores &st) {
  st.sw.clear();
  st.sw_records.clear();
  st.sw_gaps.clear();
  st.sw_kept.clear();
  ORNU_large_buffer_free(st.sw_mats);
  st.sw_mats = nullptr;
}

void free_neighborhood_store(trdm_stores &st) {
  st.snw.clear();
  st.snw_records.clear();
  st.snw_gaps.clear();
  st.snw_kept.clear();
  ORNU_large_buffer_free(st.snw_mats);
  st.snw_mats = nullptr;
}

// count C x C distance records (is_dist 1) whose matrices are consecutive
// in one large block; the matrices are left for their builders to fill.
// False when memory runs out.
bool make_records(size_t count, int C, std::vector<THD_rdm> &recs, float *&mats) {
  const size_t cc = (size_t)C * (size_t)C;
  if (count == 0) return true;
  if (cc > SIZE_MAX / sizeof(float) / count) return false;
  mats = static_cast<float *>(ORNU_large_buffer_alloc(count * cc * sizeof(float)));
  if (mats == nullptr) return false;
  try {
    recs.resize(count);
  } catch (const std::bad_alloc &) {
    ORNU_large_buffer_free(mats);
    mats = nullptr;
    return false;
  }
  for (size_t i = 0; i < count; i++) {
    recs[i].n = C;
    recs[i].mat = mats + i * cc;
    recs[i].is_dist = 1;
  }
  return true;
}

}  // namespace

void trdm_free_stores(trdm_stores &st) {
  free_subject_store(st);
  free_neighborhood_store(st);
}

namespace {
int out_features(const trdm_options &o, int nsel) { return nsel * (o.reduce == TRDM_REDUCE_CONCAT ? o.window_width : 1); }

// Refuses the subject sign-flip test over patterns of too few features.
// Fits over a handful of features are skewed and discrete (with corr and 2
// features every correlation is +-1), and sign flips assume fits symmetric
// about 0. The samples of one window are alike, so a concatenated window
// counts the features, not the output features.
void check_signflip_features(const trdm_options &o, int nconditions, const char *what, const std::string &name,
                             int nfeat) {
  const int need = trdm_signflip_min_features(o.metric, o.compare, nconditions);
  if (nfeat < need)
    ERROR_exit("Oskern: %s%s has %d features; -temporal_null subjects needs at least %d with -metric %s, -compare "
               "%s and %d conditions to hold its level: use -temporal_null conditions",
               what, name.c_str(), nfeat, need, o.metric_name.c_str(), trdm_compare_name(o.compare), nconditions);
}
}  // namespace

int trdm_signflip_min_features(int metric, int compare, int nconditions) {
  // Family-wise rate at 0.05 on null data, 12 subjects, families of 16
  // cells (bench/oskern/neighborhood_null.py, 1000-2000 studies a figure):
  //   spearman, features   2      4      8      12     16     24
  //   corr    4 conds     0.32   0.069  0.058  -      -      -
  //   corr    6 conds     0.29   0.17   0.081  0.071  0.056  0.068
  //   corr    8 conds     -      -      0.12   0.084  0.067  0.060
  //   cosine  6 conds     0.22   0.13   0.088  0.066  0.052  0.066
  //   cosine  8 conds     -      -      0.11   0.088  0.072  0.054
  //   euclid  6 conds     0.16   0.11   0.070  0.075  0.057  0.053
  //   euclid  8 conds     -      -      0.092  0.080  0.055  0.071
  //   3 conditions: 0.027-0.047 from 4 features on (corr with 2: 0.25);
  //   10 conditions: 0.064-0.069 at 20 features, 0.054 at 30.
  //   pearson, 6 conditions: 0.063-0.076 at 12 features, 0.081 at 18,
  //   0.036-0.040 at 36, 0.053-0.062 at 72; 4 conditions: 0.053-0.063 at
  //   12, 0.058-0.072 at 24.
  //   crossnobis held 0.037-0.055 from 1 feature on, with 4 to 8 conditions.
  // The ordinary metrics hold from 3 features a condition on with the rank
  // comparison, and from 6 with the linear one.
  if (metric == TRDM_CROSSNOBIS) return 1;
  return (compare == 2 ? 6 : 3) * nconditions;
}

void trdm_check_signflip_sizes(const trdm_options &o, const trdm_feature_axis &fx, const trdm_neighborhoods *nb,
                               int nconditions) {
  ENTRY("trdm_check_signflip_sizes");
  // Departs from the model test, which flips the signs of any pattern's fits:
  // below the size each metric needs, the flips reject a true null too often.
  if (o.has_model() && o.temporal_null == TRDM_NULL_SUBJECTS) {
    if (nb == nullptr) check_signflip_features(o, nconditions, "the feature axis", "", fx.n);
    else
      for (int k = 0; k < nb->n; k++)
        check_signflip_features(o, nconditions, "neighborhood ", "'" + nb->name[k] + "'",
                                int(nb->members[k].size()));
  }
  EXRETURN;
}

void trdm_check_window_axes(const trdm_options &o, const trdm_time_axis &tx, const trdm_feature_axis &fx,
                            const trdm_neighborhoods *nb) {
  ENTRY("trdm_check_window_axes");
  if (o.window_width > tx.n) ERROR_exit("Oskern: window width %d exceeds %d input samples", o.window_width, tx.n);
  if (2147483647 / o.window_width < fx.n)
    ERROR_exit("Oskern: window_width x feature count exceeds the supported integer range");
  if (o.ordinary) {
    if (out_features(o, fx.n) < 2) ERROR_exit("Oskern: ordinary RDM metrics need at least 2 output features");
    if (nb != nullptr)
      for (int k = 0; k < nb->n; k++)
        if (out_features(o, int(nb->members[k].size())) < 2)
          ERROR_exit("Oskern: neighborhood '%s' has too few output features for an ordinary RDM", nb->name[k].c_str());
  }
  EXRETURN;
}

void trdm_make_windows(const trdm_options &o, const trdm_time_axis &tx, trdm_windows &win) {
  ENTRY("trdm_make_windows");
  win.n = (tx.n - o.window_width) / o.window_step + 1;
  for (int w = 0; w < win.n; w++) {
    int s = w * o.window_step, e = s + o.window_width - 1;
    double sum = 0;
    for (int t = s; t <= e; t++) sum += tx.value[t];
    win.start.push_back(s);
    win.end.push_back(e);
    win.value.push_back(sum / o.window_width);
    if (o.window_width == 1) {
      win.label.push_back(tx.label[s]);
    } else {
      char buf[32];
      snprintf(buf, sizeof buf, "w%04d", w);
      win.label.push_back(buf);
    }
  }
  EXRETURN;
}

void trdm_check_window_requests(const trdm_options &o, const trdm_observations &ob, const trdm_windows &win,
                                const trdm_neighborhoods *nb) {
  ENTRY("trdm_check_window_requests");
  if (nb != nullptr && 2147483647 / win.n < nb->n)
    ERROR_exit("Oskern: neighborhood x window cell count exceeds the supported integer range");
  if (o.model_series != TRDM_SERIES_NONE) {
    if (win.n < 2) ERROR_exit("Oskern: -model_series_out needs at least 2 output windows for Quorrel -model_series");
    if (nb != nullptr)
      ERROR_exit("Oskern: -model_series_out is an all-feature bridge and cannot be combined with "
                 "-feature_neighborhoods");
    if (o.model_series != TRDM_SERIES_INDEPENDENT && ob.nsubj() < 2)
      ERROR_exit("Oskern: paired/loo model series need at least 2 subjects");
    if (o.model_series == TRDM_SERIES_PAIRED && !o.subject_matrices)
      ERROR_exit("Oskern: paired model series need -subject_matrices yes");
    // The manifest quotes blanks and "#", but Quorrel's matrix reader takes
    // "[" and "{" in a file name for selectors, and no line holds a break.
    for (const char *bad : {"[", "{", "\n"})
      if (o.prefix.find(bad) != std::string::npos)
        ERROR_exit("Oskern: -prefix '%s' holds %s, which Quorrel cannot read back from a\n"
                   "       -model_series_out manifest",
                   o.prefix.c_str(), bad[0] == '\n' ? "a line break" : bad[0] == '[' ? "'['" : "'{'");
  }
  if (o.dynamics) {
    if (win.n < 2) ERROR_exit("Oskern: -rdm_dynamics needs at least 2 output windows");
    if (ob.ncond() < 3) ERROR_exit("Oskern: -rdm_dynamics needs at least 3 conditions");
  }
  if (o.cross_time && win.n < 2) ERROR_exit("Oskern: -cross_time_crossnobis needs at least 2 output windows");
  EXRETURN;
}

void trdm_window_vector(const float *mat, int nfeat, int start, int width, int reduce, const int *feat,
                        int nsel, float *out) {
  // A one-sample mean is the sample itself (x / 1.0 is x), so it is copied.
  if (reduce == TRDM_REDUCE_CONCAT || width == 1) {
    for (int j = 0; j < width; j++) {
      const float *row = mat + (size_t)(start + j) * nfeat;
      for (int k = 0; k < nsel; k++) out[(size_t)j * nsel + k] = row[feat ? feat[k] : k];
    }
    return;
  }
  // Each feature's sum runs over the window's samples in order; the samples
  // are the outer loop so that the features' sums advance side by side.
  thread_local std::vector<double> sum;
  sum.assign((size_t)nsel, 0.0);
  double *sp = sum.data();
  for (int j = 0; j < width; j++) {
    const float *row = mat + (size_t)(start + j) * nfeat;
    if (feat != nullptr) {
      for (int k = 0; k < nsel; k++) sp[k] += row[feat[k]];
    } else {
      for (int k = 0; k < nsel; k++) sp[k] += row[k];
    }
  }
  for (int k = 0; k < nsel; k++) out[k] = float(sp[k] / double(width));
}

namespace {

// Sums the subject's window vectors into condition rows of pats (one matrix
// per partition when by_partition), in the visiting order, then turns sums
// into means with the float reciprocal of each count and centres them.
void accumulate_means(const trdm_observations &ob, const std::vector<int> &list, int subj, int start, int width, int reduce, bool center,
                      int nfeat, const int *feat, int nsel, int n, bool by_partition,
                      std::vector<std::vector<float>> &pats) {
  const int C = ob.ncond();
  const int R = by_partition ? int(ob.partitions[subj].size()) : 1;
  pats.assign(R, std::vector<float>((size_t)C * n, 0.0f));
  std::vector<std::vector<int>> count(R, std::vector<int>(C, 0));
  std::vector<float> vec(n);
  for (int i : list) {
    const trdm_observation &o = ob.obs[i];
    int r = by_partition ? o.partition_index : 0;
    trdm_window_vector(o.mat.data(), nfeat, start, width, reduce, feat, nsel, vec.data());
    float *row = pats[r].data() + (size_t)o.condition * n;
    for (int k = 0; k < n; k++) row[k] += vec[k];
    count[r][o.condition]++;
  }
  for (int r = 0; r < R; r++) {
    for (int c = 0; c < C; c++) {
      int m = count[r][c];
      if (m <= 0) continue;
      float inv = 1.0f / float(m);
      float *row = pats[r].data() + (size_t)c * n;
      for (int k = 0; k < n; k++) row[k] *= inv;
    }
    if (center) {
      float *p = pats[r].data();
      for (int k = 0; k < n; k++) {
        double sum = 0;
        for (int c = 0; c < C; c++) sum += p[(size_t)c * n + k];
        float mean = float(sum / double(C));
        for (int c = 0; c < C; c++) p[(size_t)c * n + k] -= mean;
      }
    }
  }
}

// Observation indices of each subject, in the visiting order.
std::vector<std::vector<int>> subject_lists(const trdm_observations &ob) {
  std::vector<std::vector<int>> lists(ob.nsubj());
  for (int i : ob.order) lists[ob.obs[i].subject].push_back(i);
  return lists;
}

std::vector<int> subject_list(const trdm_observations &ob, int subj) {
  std::vector<int> list;
  for (int i : ob.order)
    if (ob.obs[i].subject == subj) list.push_back(i);
  return list;
}

// Fills dst (a C x C record) with the subject's window RDM, from the
// subject's observation list; false on failure (dst's entries are then
// unspecified).  Prints nothing, so it may run on a worker thread.
bool fill_window_rdm(const trdm_observations &ob, const std::vector<int> &list, int subj, int start, int width,
                     int reduce, int metric, int centering, int nfeat, const int *feat, int nsel, THD_rdm *dst) {
  const int C = ob.ncond();
  if (dst->n != C) return false;
  // (where the vector pass declines, the general path below makes the same matrix, or fails)
  if ((metric == TRDM_CORR || metric == TRDM_COSINE) && trdm_similarity_kernel_ready() &&
      trdm_similarity_window_rdm(ob, list, start, width, reduce, metric == TRDM_CORR,
                                 centering == TRDM_CENTER_SUBJECT, nfeat, feat, nsel, dst->mat)) {
    dst->is_dist = 1;
    return true;
  }
  int n = nsel * (reduce == TRDM_REDUCE_CONCAT ? width : 1);
  std::vector<std::vector<float>> pats;
  THD_rdm *r = nullptr;
  if (metric == TRDM_CROSSNOBIS) {
    accumulate_means(ob, list, subj, start, width, reduce, centering == TRDM_CENTER_PARTITION, nfeat, feat, nsel, n,
                     true, pats);
    std::vector<const float *> ptr;
    for (auto &p : pats) ptr.push_back(p.data());
    r = THD_rdm_crossnobis(C, int(ptr.size()), n, ptr.data());
  } else {
    accumulate_means(ob, list, subj, start, width, reduce, centering == TRDM_CENTER_SUBJECT, nfeat, feat, nsel, n,
                     false, pats);
    r = THD_rdm_from_patterns(C, n, pats[0].data(), metric);
    if (r != nullptr && (metric == TRDM_CORR || metric == TRDM_COSINE)) {
      for (int a = 0; a < C; a++)
        for (int b = 0; b < C; b++) {
          float &v = r->mat[(size_t)a * C + b];
          v = (a == b) ? 0.0f : 1.0f - v;
        }
    }
  }
  if (r == nullptr) return false;
  bool ok = r->n == C;
  for (size_t k = 0; ok && k < (size_t)C * C; k++) ok = std::isfinite(r->mat[k]);  // a distance beyond a float
  if (ok) {
    std::memcpy(dst->mat, r->mat, (size_t)C * C * sizeof(float));
    dst->is_dist = metric == TRDM_CROSSNOBIS ? r->is_dist : 1;
  }
  THD_rdm_free(r);
  return ok;
}

// One store entry: the subject's state at the window (into gap) and, where
// it has data, its window RDM; without data, the no-data mark.  Where a
// condition of the subject holds 0 throughout the window at some feature
// (zeros: trdm_find_zero_cells), its patterns are formed over the features
// that hold every condition (their count into kept).  False on a failed
// RDM.
bool fill_cell(const trdm_options &o, const trdm_observations &ob, const std::vector<int> &list, int subj, int start,
               int nfeat, const int *feat, int nsel, const trdm_zero_cells &zeros, THD_rdm *dst, unsigned char &gap,
               int &kept) {
  gap = (unsigned char)trdm_window_data(ob, list, o.crossnobis, start, o.window_width, nfeat, feat, nsel);
  kept = nsel;
  thread_local std::vector<int> with;
  if (gap == TRDM_WINDOW_DATA && trdm_window_may_lack(zeros, subj, start, o.window_width, feat, nsel)) {
    gap = (unsigned char)trdm_window_features(ob, list, start, o.window_width, nfeat, feat, nsel, with);
    kept = (int)with.size();
  }
  if (!trdm_window_used(gap)) {
    trdm_mark_no_data(dst);
    return true;
  }
  if (gap == TRDM_WINDOW_FEATURES)
    return fill_window_rdm(ob, list, subj, start, o.window_width, o.reduce, o.metric, o.centering, nfeat, with.data(),
                           kept, dst);
  return fill_window_rdm(ob, list, subj, start, o.window_width, o.reduce, o.metric, o.centering, nfeat, feat, nsel,
                         dst);
}

}  // namespace

namespace {

// Ends the run on a window RDM that could not be made (`where`: "window 3",
// "neighborhood front window 3"), naming its cause: with finite data, a
// dissimilarity beyond single precision, and the remedy.
[[noreturn]] void refuse_rdm(const trdm_options &o, const trdm_observations &ob, int subj, const std::string &where) {
  float big = 0.0f;
  for (const trdm_observation &x : ob.obs)
    if (x.subject == subj)
      for (float v : x.mat) big = std::max(big, std::fabs(v));
  ERROR_exit("Oskern: RDM construction failed for subject %s %s: a %s dissimilarity lies beyond single\n"
             "       precision (the subject's values reach %g in magnitude); divide the observation matrices\n"
             "       by a constant (a power of ten) to bring them nearer 1: correlation and rank statistics\n"
             "       do not change, distances scale with it",
             ob.subjects[(size_t)subj].c_str(), where.c_str(), o.metric_name.c_str(), double(big));
}

}  // namespace

THD_rdm *trdm_window_rdm(const trdm_observations &ob, int subj, int start, int width, int reduce, int metric,
                         int centering, int nfeat, const int *feat, int nsel) {
  ENTRY("trdm_window_rdm");
  THD_rdm *r = THD_rdm_new(ob.ncond());
  if (r != nullptr && !fill_window_rdm(ob, subject_list(ob, subj), subj, start, width, reduce, metric, centering,
                                       nfeat, feat, nsel, r)) {
    THD_rdm_free(r);
    r = nullptr;
  }
  RETURN(r);
}

std::vector<std::vector<float>> trdm_partition_patterns(const trdm_observations &ob, int subj, int start,
                                                        int width, int reduce, int centering, int nfeat,
                                                        const int *feat, int nsel, int *n_out) {
  int n = nsel * (reduce == TRDM_REDUCE_CONCAT ? width : 1);
  std::vector<std::vector<float>> pats;
  accumulate_means(ob, subject_list(ob, subj), subj, start, width, reduce, centering == TRDM_CENTER_PARTITION, nfeat,
                   feat, nsel, n, true, pats);
  if (n_out) *n_out = n;
  return pats;
}

void trdm_build_subject_store(const trdm_options &o, const trdm_observations &ob, const trdm_feature_axis &fx,
                              const trdm_windows &win, trdm_stores &st) {
  ENTRY("trdm_build_subject_store");
  const int S = ob.nsubj(), W = win.n, C = ob.ncond();
  free_subject_store(st);
  if (!make_records((size_t)S * W, C, st.sw_records, st.sw_mats))
    ERROR_exit("Oskern: cannot allocate the %d subject x %d window RDM store", S, W);
  st.sw.assign(S, std::vector<THD_rdm *>(W, nullptr));
  for (int s = 0; s < S; s++)
    for (int w = 0; w < W; w++) st.sw[s][w] = &st.sw_records[(size_t)s * W + w];
  const std::vector<std::vector<int>> lists = subject_lists(ob);
  const trdm_zero_cells zeros = trdm_find_zero_cells(ob, fx.n);
  std::vector<unsigned char> ok((size_t)S * W, 0);
  st.sw_gaps.assign((size_t)S * W, TRDM_WINDOW_DATA);
  st.sw_kept.assign((size_t)S * W, fx.n);
  // Each worker item is a run of consecutive windows of one subject, so that
  // a worker reads each observation matrix forward, sample after sample.
  const int run = 8, runs = (W + run - 1) / run;
  trdm_for_cells(
      o.jobs, S * runs,
      [&](int item) {
        const int s = item / runs, w0 = item % runs * run, w1 = std::min(W, w0 + run);
        for (int w = w0; w < w1; w++) {
          const size_t i = (size_t)s * W + w;
          ok[i] = fill_cell(o, ob, lists[s], s, win.start[w], fx.n, nullptr, fx.n, zeros, st.sw[s][w], st.sw_gaps[i],
                            st.sw_kept[i]);
        }
      },
      o.quiet ? nullptr : "subject window RDMs (runs of 8 windows)");
  for (int s = 0; s < S; s++)
    for (int w = 0; w < W; w++)
      if (!ok[(size_t)s * W + w]) refuse_rdm(o, ob, s, "window " + std::to_string(w));
  EXRETURN;
}

void trdm_build_neighborhood_store(const trdm_options &o, const trdm_observations &ob,
                                   const trdm_feature_axis &fx, const trdm_neighborhoods &nb,
                                   const trdm_windows &win, trdm_stores &st) {
  ENTRY("trdm_build_neighborhood_store");
  const int S = ob.nsubj(), K = nb.n, W = win.n, C = ob.ncond();
  free_neighborhood_store(st);
  if (!make_records((size_t)S * K * W, C, st.snw_records, st.snw_mats))
    ERROR_exit("Oskern: cannot allocate the %d subject x %d neighborhood x %d window RDM store", S, K, W);
  st.snw.assign(S, std::vector<std::vector<THD_rdm *>>(K, std::vector<THD_rdm *>(W, nullptr)));
  for (int s = 0; s < S; s++)
    for (int k = 0; k < K; k++)
      for (int w = 0; w < W; w++) st.snw[s][k][w] = &st.snw_records[((size_t)s * K + k) * W + w];
  const std::vector<std::vector<int>> lists = subject_lists(ob);
  const trdm_zero_cells zeros = trdm_find_zero_cells(ob, fx.n);
  std::vector<unsigned char> ok((size_t)S * K * W, 0);
  st.snw_gaps.assign((size_t)S * K * W, TRDM_WINDOW_DATA);
  st.snw_kept.assign((size_t)S * K * W, 0);
  trdm_for_cells(
      o.jobs, S * K * W,
      [&](int cell) {
        const int s = cell / (K * W), k = cell / W % K, w = cell % W;
        const std::vector<int> &m = nb.members[k];
        ok[(size_t)cell] = fill_cell(o, ob, lists[s], s, win.start[w], fx.n, m.data(), int(m.size()), zeros,
                                     st.snw[s][k][w], st.snw_gaps[(size_t)cell], st.snw_kept[(size_t)cell]);
      },
      o.quiet ? nullptr : "neighborhood window RDMs");
  for (int s = 0; s < S; s++)
    for (int k = 0; k < K; k++)
      for (int w = 0; w < W; w++)
        if (!ok[((size_t)s * K + k) * W + w])
          refuse_rdm(o, ob, s, "neighborhood " + nb.name[k] + " window " + std::to_string(w));
  EXRETURN;
}
