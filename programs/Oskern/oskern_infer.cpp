#include "programs/Oskern/oskern_infer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "analysis/condition_null_checks.h"
#include "analysis/null_ties.h"
#include "programs/Oskern/oskern_support.h"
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

trdm_inference *trdm_temporal_inference(const std::vector<std::vector<THD_rdm *>> &cells, const trdm_observations &ob,
                                        int K, const THD_rdm *model, int compare, int null_kind, int nperm,
                                        int64_t seed, const std::string &model_mat, const std::string &model_conditions,
                                        const char *family, bool quiet) {
  ENTRY("trdm_temporal_inference");
  const int S = ob.nsubj(), C = ob.ncond();
  if (C < 3) ERROR_exit("Oskern: temporal model inference needs at least 3 conditions");
  if (null_kind == TRDM_NULL_SUBJECTS && S < 2) ERROR_exit("Oskern: -temporal_null subjects needs at least 2 subjects");
  const int d = C * (C - 1) / 2;
  std::vector<float> v(d), x(d), w1(d), w2(d);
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
  for (int s = 0; s < S; s++)
    for (int c = 0; c < K; c++) {
      THD_rdm_to_vector(cells[s][c], x.data());
      float f = THD_rdm_compare(d, x.data(), v.data(), compare, w1.data(), w2.data());
      inf->fit[(size_t)s * K + c] = f;
      inf->fisher_z[(size_t)s * K + c] = trdm_fisher_z(f);
    }
  for (int c = 0; c < K; c++) {
    double sum = 0;
    for (int s = 0; s < S; s++) sum += inf->fisher_z[(size_t)s * K + c];
    inf->effect[c] = tanhf(float(sum / S));
  }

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
  // folded in as soon as they are known.
  std::vector<float> W(R, 0.0f), nul(R), z(S);
  for (int c = 0; c < K; c++) {
    float G;
    if (null_kind == TRDM_NULL_CONDITIONS) {
      double sum = 0;
      for (int s = 0; s < S; s++) sum += inf->fisher_z[(size_t)s * K + c];
      inf->stat[c] = float(sum / S);
      G = fabsf(inf->stat[c]);
      for (int j = 0; j < R; j++) {
        const int *perm = set->perm + (size_t)j * set->n;
        double zs = 0;
        for (int s = 0; s < S; s++) {
          THD_rdm_to_vector_perm(cells[s][c], perm, x.data());
          zs += trdm_fisher_z(THD_rdm_compare(d, x.data(), v.data(), compare, w1.data(), w2.data()));
        }
        nul[j] = fabsf(float(zs / S));
      }
      // Relabelings that reproduce the observed statistic up to float
      // rounding (mirror images of the identity) count as ties.
      const float floor_g = THD_null_reach_floor(G);
      int cnt = 0;
      for (int j = 0; j < R; j++)
        if (nul[j] >= floor_g) cnt++;
      inf->p[c] = float(cnt) / float(R);
    } else {
      for (int s = 0; s < S; s++) z[s] = inf->fisher_z[(size_t)s * K + c];
      THD_rdm_test tt = THD_group_signflip_ttest(S, z.data(), set, nul.data());
      inf->stat[c] = tt.stat;
      inf->p[c] = tt.p;
      G = fabsf(tt.stat);
    }
    // A statistic that is not a number is never extreme.
    if (!std::isfinite(G)) inf->p[c] = 1.0f;
    THD_float_max_into(R, W.data(), nul.data());
  }
  for (int c = 0; c < K; c++) {
    float G = fabsf(inf->stat[c]);
    if (!std::isfinite(G)) {
      inf->pfwe[c] = 1.0f;
      continue;
    }
    const float floor_g = THD_null_reach_floor(G);  // ties count, as above
    int cnt = 0;
    for (int j = 0; j < R; j++)
      if (W[j] >= floor_g) cnt++;
    inf->pfwe[c] = float(cnt) / float(R);
  }
  THD_fdr_qvalues(K, inf->p.data(), inf->q.data());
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
