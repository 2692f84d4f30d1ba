#include "programs/Oskern/oskern_infer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "analysis/condition_null_checks.h"
#include "analysis/null_ties.h"
#include "analysis/subject_subsets.h"
#include "programs/Oskern/oskern_support.h"
#include "programs/Oskern/oskern_window_data.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

THD_rdm *trdm_read_model(const trdm_options &o, const trdm_observations &ob) {
  ENTRY("trdm_read_model");
  const char *cpath = o.model_conditions.c_str();
  THD_datatable *t = trdm_read_table(cpath, "-model_conditions");
  int ci = THD_datatable_colindex(t, "ConditionIndex");
  int cc = THD_datatable_colindex(t, "Condition");
  if (t->ncol != 2 || ci < 0 || cc < 0 || ci == cc)
    ERROR_exit("Oskern: -model_conditions '%s' needs exactly ConditionIndex Condition", cpath);
  const int C = ob.ncond();
  if (t->nrow != C) ERROR_exit("Oskern: model condition axis has %d rows; observation axis has %d", t->nrow, C);
  std::vector<std::string> mcond;
  for (int r = 0; r < t->nrow; r++) {
    const char *s = t->cell[(size_t)r * t->ncol + ci];
    errno = 0;
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    if (*s == '\0' || end == s || *end != '\0' || errno != 0 || v != r)
      ERROR_exit("Oskern: model ConditionIndex row %d must be %d", r + 1, r);
    std::string c = t->cell[(size_t)r * t->ncol + cc];
    for (const std::string &e : mcond)
      if (e == c) ERROR_exit("Oskern: duplicate model Condition '%s'", c.c_str());
    mcond.push_back(c);
  }
  std::vector<int> map(C, -1);
  for (int c = 0; c < C; c++) {
    for (int m = 0; m < C; m++)
      if (mcond[m] == ob.conditions[c]) map[c] = m;
    if (map[c] < 0)
      ERROR_exit("Oskern: model condition axis is missing observation Condition '%s'", ob.conditions[c].c_str());
  }
  THD_rdm *raw = THD_rdm_read_1D(o.model_mat.c_str(), C);
  if (raw == nullptr) ERROR_exit("%s", THD_rdm_read_error());
  THD_rdm *m = THD_rdm_new(C);
  if (m == nullptr) ERROR_exit("Oskern: cannot allocate the realigned model");
  for (int a = 0; a < C; a++)
    for (int b = 0; b < C; b++) m->mat[(size_t)a * C + b] = raw->mat[(size_t)map[a] * C + map[b]];
  m->is_dist = 1;
  THD_rdm_free(raw);
  THD_datatable_free(t);
  RETURN(m);
}

void trdm_inference_free(trdm_inference *inf) { delete inf; }

float trdm_fisher_z(float fit) {
  const float lim = 0.99932897f;
  if (fit < -lim) return -4.0f;
  if (fit > lim) return 4.0f;
  return atanhf(fit);
}

namespace {

// The subjects with data in each cell, in subject order.
std::vector<std::vector<int>> cell_subjects(const std::vector<std::vector<THD_rdm *>> &cells, int S, int K) {
  std::vector<std::vector<int>> who((size_t)K);
  for (int c = 0; c < K; c++)
    for (int s = 0; s < S; s++)
      if (trdm_rdm_has_data(cells[(size_t)s][(size_t)c])) who[(size_t)c].push_back(s);
  return who;
}

// The run's sign-flip set read on the subjects with data in a cell: the
// run's own where every subject has data, else its restriction, made once
// for each set of subjects (so that row j is the same draw in every cell
// and the family maximum stays valid).
class restricted_sets {
 public:
  explicit restricted_sets(const THD_perm_set *set) : set_(set) {}
  restricted_sets(const restricted_sets &) = delete;
  restricted_sets &operator=(const restricted_sets &) = delete;
  ~restricted_sets() {
    for (auto &e : made_) THD_perm_set_free(e.second);
  }
  const THD_perm_set *get(const std::vector<int> &kept) {
    if ((int)kept.size() == set_->n) return set_;
    auto it = made_.find(kept);
    if (it != made_.end()) return it->second;
    THD_perm_set *r = THD_perm_set_restrict(set_, (int)kept.size(), kept.data());
    if (r == nullptr) ERROR_exit("Oskern: cannot build temporal inference relabelings");
    made_[kept] = r;
    return r;
  }

 private:
  const THD_perm_set *set_;
  std::map<std::vector<int>, THD_perm_set *> made_;
};

// Every subject's fit and Fisher z in every cell, not a number where the
// subject has no data there; each cell's effect over the subjects with data.
void fit_cells(trdm_inference &inf, const std::vector<std::vector<THD_rdm *>> &cells,
               const std::vector<std::vector<int>> &who, const std::vector<float> &v, int compare) {
  const int K = inf.K, d = int(v.size());
  std::vector<float> x(d), w1(d), w2(d);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::fill(inf.fit.begin(), inf.fit.end(), nan);
  std::fill(inf.fisher_z.begin(), inf.fisher_z.end(), nan);
  for (int c = 0; c < K; c++) {
    double sum = 0;
    for (int s : who[(size_t)c]) {
      THD_rdm_to_vector(cells[(size_t)s][(size_t)c], x.data());
      const float f = THD_rdm_compare(d, x.data(), v.data(), compare, w1.data(), w2.data());
      const size_t i = (size_t)s * K + c;
      inf.fit[i] = f;
      inf.fisher_z[i] = trdm_fisher_z(f);
      sum += inf.fisher_z[i];
    }
    inf.effect[(size_t)c] = who[(size_t)c].empty() ? nan : tanhf(float(sum / who[(size_t)c].size()));
  }
}

// The condition null of one cell over its subjects with data: Stat, P and
// each row's |mean z| into nul.
void condition_null_cell(trdm_inference &inf, int c, const std::vector<std::vector<THD_rdm *>> &cells,
                         const std::vector<int> &kept, const THD_perm_set *set, const std::vector<float> &v,
                         int compare, std::vector<float> &nul) {
  const int K = inf.K, R = set->nperm, d = int(v.size()), nk = int(kept.size());
  std::vector<float> x(d), w1(d), w2(d);
  double sum = 0;
  for (int s : kept) sum += inf.fisher_z[(size_t)s * K + c];
  inf.stat[(size_t)c] = float(sum / nk);
  const float G = fabsf(inf.stat[(size_t)c]);
  for (int j = 0; j < R; j++) {
    const int *perm = set->perm + (size_t)j * set->n;
    double zs = 0;
    for (int s : kept) {
      THD_rdm_to_vector_perm(cells[(size_t)s][(size_t)c], perm, x.data());
      zs += trdm_fisher_z(THD_rdm_compare(d, x.data(), v.data(), compare, w1.data(), w2.data()));
    }
    nul[(size_t)j] = fabsf(float(zs / nk));
  }
  // Relabelings that reproduce the observed statistic up to float
  // rounding (mirror images of the identity) count as ties.
  const float floor_g = THD_null_reach_floor(G);
  int cnt = 0;
  for (int j = 0; j < R; j++)
    if (nul[(size_t)j] >= floor_g) cnt++;
  inf.p[(size_t)c] = float(cnt) / float(R);
}

// PFWE of every cell in the family (against the rows' maxima W), Q over the
// cells with a test; the others NaN.
void family_results(trdm_inference &inf, const std::vector<float> &W, const std::vector<unsigned char> &tested,
                    const std::vector<unsigned char> &in_family) {
  const int K = inf.K, R = int(W.size());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int c = 0; c < K; c++) {
    const float G = fabsf(inf.stat[(size_t)c]);
    if (!in_family[(size_t)c]) {
      inf.pfwe[(size_t)c] = nan;
      continue;
    }
    if (!std::isfinite(G)) {
      inf.pfwe[(size_t)c] = 1.0f;
      continue;
    }
    const float floor_g = THD_null_reach_floor(G);  // ties count, as in each cell
    int cnt = 0;
    for (int j = 0; j < R; j++)
      if (W[(size_t)j] >= floor_g) cnt++;
    inf.pfwe[(size_t)c] = float(cnt) / float(R);
  }
  std::vector<int> idx;
  for (int c = 0; c < K; c++)
    if (tested[(size_t)c]) idx.push_back(c);
  if ((int)idx.size() == K) {
    THD_fdr_qvalues(K, inf.p.data(), inf.q.data());
    return;
  }
  std::vector<float> p, q(idx.size());
  for (int c : idx) p.push_back(inf.p[(size_t)c]);
  if (!idx.empty()) THD_fdr_qvalues(int(idx.size()), p.data(), q.data());
  std::fill(inf.q.begin(), inf.q.end(), nan);
  for (size_t k = 0; k < idx.size(); k++) inf.q[(size_t)idx[k]] = q[k];
}

}  // namespace

trdm_inference *trdm_temporal_inference(const std::vector<std::vector<THD_rdm *>> &cells, const trdm_observations &ob,
                                        int K, const THD_rdm *model, int compare, int null_kind, int nperm,
                                        int64_t seed, const std::string &model_mat, const std::string &model_conditions,
                                        const char *family, bool quiet) {
  ENTRY("trdm_temporal_inference");
  const int S = ob.nsubj(), C = ob.ncond();
  if (C < 3) ERROR_exit("Oskern: temporal model inference needs at least 3 conditions");
  if (null_kind == TRDM_NULL_SUBJECTS && S < 2) ERROR_exit("Oskern: -temporal_null subjects needs at least 2 subjects");
  const int d = C * (C - 1) / 2;
  std::vector<float> v(d);
  THD_rdm_to_vector(model, v.data());
  {
    double ss = 0, s = 0;
    for (float e : v) {
      ss += double(e) * e;
      s += e;
    }
    if (ss - s * s / d <= 1e-20) ERROR_exit("Oskern: -model_mat has a constant dissimilarity triangle");
  }
  auto *inf = new trdm_inference;
  inf->K = K;
  inf->null_kind = null_kind;
  inf->compare = compare;
  inf->model_mat = model_mat;
  inf->model_conditions = model_conditions;
  inf->effect.assign(K, 0);
  inf->stat.assign(K, 0);
  inf->p.assign(K, 1);
  inf->q.assign(K, 1);
  inf->pfwe.assign(K, 1);
  inf->fit.assign((size_t)S * K, 0);
  inf->fisher_z.assign((size_t)S * K, 0);
  // A subject without data in a cell takes no part there.
  const std::vector<std::vector<int>> who = cell_subjects(cells, S, K);
  fit_cells(*inf, cells, who, v, compare);

  THD_perm_scheme *sch = THD_perm_scheme_new(null_kind == TRDM_NULL_SUBJECTS ? S : C);
  if (sch == nullptr) ERROR_exit("Oskern: cannot build temporal inference scheme");
  sch->kind = null_kind == TRDM_NULL_SUBJECTS ? 2 : 1;
  sch->prefer_exact = 0;
  sch->nperm = nperm;
  sch->seed = (uint64_t)seed;
  THD_perm_set *set = THD_perm_set_build(sch);
  if (set == nullptr) ERROR_exit("Oskern: cannot build temporal inference relabelings");
  THD_perm_scheme_free(sch);
  const int R = set->nperm;
  inf->R = R;
  inf->exact = set->exact;
  // A model of few distinct relabellings (two groups of three conditions
  // have 10) cannot reach a small p: the run says how small it can be.
  if (null_kind == TRDM_NULL_CONDITIONS)
    THD_relabel_distinct_warn("Oskern", "the model",
                              THD_relabel_distinct_count(set, C, 1, v.data(), true, THD_RELABEL_DISTINCT_FLOOR), R);

  // Family maxima over the cells, one per relabeling; each cell's nulls are
  // folded in as soon as they are known.  A cell without enough subjects
  // with data has no test; one whose fewer subjects' sign flips cannot give
  // p <= 0.05 keeps its p but leaves the maximum, where its few subjects'
  // wide null would only make every other cell's family-wise p larger.
  std::vector<float> W(R, 0.0f), nul(R), z(S);
  std::vector<unsigned char> tested(K, 1), in_family(K, 1);
  restricted_sets flips(set);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int c = 0; c < K; c++) {
    const std::vector<int> &kept = who[(size_t)c];
    const int nk = int(kept.size());
    if (nk < (null_kind == TRDM_NULL_SUBJECTS ? 2 : 1)) {
      inf->stat[c] = inf->p[c] = nan;
      tested[c] = in_family[c] = 0;
      inf->untested++;
      continue;
    }
    if (null_kind == TRDM_NULL_CONDITIONS) {
      condition_null_cell(*inf, c, cells, kept, set, v, compare, nul);
    } else {
      for (int a = 0; a < nk; a++) z[a] = inf->fisher_z[(size_t)kept[a] * K + c];
      THD_rdm_test tt = THD_group_signflip_ttest(nk, z.data(), flips.get(kept), nul.data());
      inf->stat[c] = tt.stat;
      inf->p[c] = tt.p;
      if (nk < S && 2.0 / std::ldexp(1.0, nk) > 0.05) {
        in_family[c] = 0;
        inf->unreached++;
      }
    }
    // A statistic that is not a number is never extreme.
    if (!std::isfinite(fabsf(inf->stat[c]))) inf->p[c] = 1.0f;
    if (in_family[c]) THD_float_max_into(R, W.data(), nul.data());
  }
  family_results(*inf, W, tested, in_family);
  if (!quiet)
    INFO_message("Oskern: temporal %s null uses %d %s relabelings over %d-cell %s BH/max-FWE family",
                 null_kind == TRDM_NULL_SUBJECTS ? "subject" : "condition", R, inf->exact ? "exact" : "sampled", K,
                 family);
  THD_perm_set_free(set);
  RETURN(inf);
}

trdm_inference *trdm_model_inference(const trdm_options &opts, const trdm_observations &ob,
                                     const trdm_neighborhoods *nb, const trdm_windows &win, const trdm_stores &st,
                                     const THD_rdm *model) {
  if (nb == nullptr)
    return trdm_temporal_inference(st.sw, ob, win.n, model, opts.compare, opts.temporal_null, opts.nperm, opts.seed,
                                   opts.model_mat, opts.model_conditions, "time", opts.quiet);
  const int S = ob.nsubj(), K = nb->n * win.n;
  std::vector<std::vector<THD_rdm *>> cells(S);
  for (int s = 0; s < S; s++)
    for (int k = 0; k < nb->n; k++)
      for (int w = 0; w < win.n; w++) cells[s].push_back(st.snw[s][k][w]);
  return trdm_temporal_inference(cells, ob, K, model, opts.compare, opts.temporal_null, opts.nperm, opts.seed,
                                 opts.model_mat, opts.model_conditions, "time-x-neighborhood", opts.quiet);
}
