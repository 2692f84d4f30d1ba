// Leave-one-subject-out prediction of data-table behaviour from the neural
// subject-by-subject matrix of every location.  Models built from the same
// columns (and, for one column, the same choice of the typicality form)
// predict the same thing, so only the first of them is computed and the
// others copy its results; each such family has one row of the maximum
// null that the family-wise correction reads.
#include "programs/Quorrel/leave_one_subject_out.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "analysis/interval_sizes.h"
#include "analysis/intervals.h"
#include "analysis/loso.h"
#include "analysis/loso_interval.h"
#include "analysis/perm_results.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/options.h"
#include "runtime/messages.h"

namespace {

const float kLowest = -3.4028235e38f;
const int kRuleAnnak = 1, kRuleMatch = 5;

// Unordered values (NaN) compare equal, so qsort never sees an
// inconsistent answer for them.
// The data-table columns a -model rule text is built from: the pieces of
// a profile's column list, the one column of a scalar numeric rule, and
// none for a categorical match.  The model itself was already built from
// the same text, so every column is known to exist.
std::vector<int> target_columns(const THD_datatable *dt, const char *text, int rule) {
  std::vector<int> cols;
  const char *colon = strrchr(text, ':');
  if (colon == nullptr) return cols;
  const std::string column(text, colon - text);
  if (column.find(',') == std::string::npos) {
    if (rule == kRuleMatch) return cols;
    const int c = THD_datatable_colindex(dt, column.c_str());
    if (c >= 0) cols.push_back(c);
    return cols;
  }
  for (const std::string &piece : rsa_split_columns(column)) {
    const int c = THD_datatable_colindex(dt, piece.c_str());
    if (c >= 0) cols.push_back(c);
  }
  return cols;
}

}  // namespace

void rsa_loo_families(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  const int M = (int)run.models.size();
  const int ncolumn_models = (int)o.model_label.size();
  run.loso.rep.assign(M, -1);
  run.loso.fam.assign(M, -1);
  run.loso.cols.assign(M, {});
  run.loso.ntarget = run.loso.nfamily = run.loso.maxcols = 0;
  // The column models come first in the model list, in option order.
  for (int m = 0; m < M && m < ncolumn_models; m++) {
    if (run.models[m].kind != RSA_MODEL_COLUMN) continue;
    std::vector<int> cols = target_columns(o.table, o.model_rule[m], run.models[m].rule);
    if (cols.empty()) continue;
    run.loso.ntarget++;
    if ((int)cols.size() > run.loso.maxcols) run.loso.maxcols = (int)cols.size();
    const bool annak = cols.size() == 1 && run.models[m].rule == kRuleAnnak;
    for (int e = 0; e < m && run.loso.rep[m] < 0; e++) {
      if (run.loso.rep[e] != e || run.loso.cols[e] != cols) continue;
      const bool eannak = cols.size() == 1 && run.models[e].rule == kRuleAnnak;
      if (eannak == annak) run.loso.rep[m] = e, run.loso.fam[m] = run.loso.fam[e];
    }
    if (run.loso.rep[m] < 0) run.loso.rep[m] = m, run.loso.fam[m] = run.loso.nfamily++;
    run.loso.cols[m] = std::move(cols);
  }
  if (!o.quiet && run.loso.nfamily < run.loso.ntarget)
    INFO_message("Quorrel: -loo: %d model outputs share %d distinct target/estimand families", run.loso.ntarget,
                 run.loso.nfamily);
  // Either rule's limits held 0.90 of simulated studies only from a measured group size.
  bool said[2] = {false, false};
  if (o.mode == RSA_MODE_ISRSA && o.bootstrap > 0)
    for (int m = 0; m < M; m++) {
      if (run.loso.rep[m] != m) continue;
      const bool annak = run.loso.cols[m].size() == 1 && run.models[m].rule == kRuleAnnak;
      if (!said[annak])
        THD_interval_size_warn(
            "Quorrel", annak ? "-loo -bootstrap limits (AnnaK rule)" : "-loo -bootstrap limits (neighbour rule)",
            run.nsubj);
      said[annak] = true;
    }
}

void rsa_loo_warn_no_target(const rsa_run &run) {
  if (run.opts->loo && run.loso.ntarget == 0)
    WARNING_message("Quorrel: -loo has no data-table -model target to predict\n"
                    "       (model_mat and model_dset are skipped)");
}

double rsa_loo_memory(const rsa_run &run, int part, double V) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return 0.0;
  const double n = run.nsubj, L = (double)run.loc.size(), M = (double)run.models.size();
  const double O = run.loso.ntarget, Fm = run.loso.nfamily, P = o.nperm > 0 ? o.nperm : 0;
  const bool boot = o.bootstrap > 0;
  if (part == 0) return 4 * L * (M * (4 + (P > 0 ? 2 : 0)) + (boot ? 2 * O : 0)) + 4 * P * Fm;
  if (part == 1) return (2 * O + (P > 0 ? O : 0) + (boot ? 2 * O : 0)) * V * 4;
  // One target at a time: the predictor's arrays, the null row, and with
  // -bootstrap the predictions, gather buffers and draw values.
  double big = 4 * n;
  for (size_t m = 0; m < run.models.size(); m++) {
    const double k = (double)run.loso.cols[m].size();
    if (k == 0) continue;
    const double need = k > 1 ? 2 * k + 2 * k * n + 2 * n : (run.models[m].rule == kRuleAnnak ? n * n + 4 * n : 4 * n);
    big = std::max(big, need);
  }
  const double kmax = run.loso.maxcols > 0 ? run.loso.maxcols : 1;
  double w = 4 * big + Fm * 4 * P;
  if (boot) w += (kmax * n + 2 * n) * 4 + 8 * kmax;
  return w;
}

void rsa_loo_prepare(const rsa_run &run, rsa_loso_maps &res, int R) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  const int L = (int)run.loc.size(), M = (int)run.models.size();
  res.maps.assign(M, rsa_family{});
  for (auto &f : res.maps) {
    f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, -1.0f), f.z.assign(L, 0.0f);
    f.q.assign(L, -1.0f), f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
  }
  res.nnull = R > 0 && run.loso.ntarget > 0 ? R : 0;
  res.null.assign(res.nnull > 0 ? run.loso.nfamily : 0, std::vector<float>(res.nnull, kLowest));
  if (o.bootstrap <= 0) return;
  res.lo.assign(M, std::vector<float>(L, 0.0f));
  res.hi.assign(M, std::vector<float>(L, 0.0f));
}

void rsa_loo_location(const rsa_run &run, rsa_loso_maps &res, int l, const THD_rdm *neural, const THD_perm_set *set,
                      const THD_boot_set *subj_boot, THD_rdm_work *work, const int *kept) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  const THD_datatable *dt = o.table;
  const int M = (int)run.models.size();
  const int D = res.nnull;
  const THD_boot_set *bs = o.bootstrap > 0 ? subj_boot : nullptr;
  const int B = bs != nullptr ? bs->nboot : 0;
  std::vector<float> nullrow(D > 0 ? D : 1);
  std::vector<const float *> cols;
  std::vector<std::vector<float>> own;  // the kept subjects' scores
  const double alpha = 1.0 - (double)o.boot_ci / 100.0;
  for (int m = 0; m < M; m++) {
    rsa_family &f = res.maps[m];
    if (run.loso.cols[m].empty()) {  // not a data-table behaviour
      f.effect[l] = f.second[l] = 0.0f, f.p[l] = -1.0f, f.z[l] = 0.0f;
      continue;
    }
    const int rep = run.loso.rep[m];
    if (rep != m) {  // the same prediction as an earlier model
      const rsa_family &g = res.maps[rep];
      f.effect[l] = g.effect[l], f.second[l] = g.second[l], f.p[l] = g.p[l], f.z[l] = g.z[l];
      if (B > 0) res.lo[m][l] = res.lo[rep][l], res.hi[m][l] = res.hi[rep][l];
      continue;
    }
    if (neural == nullptr) {  // nothing to predict from: never extreme
      f.effect[l] = f.second[l] = std::numeric_limits<float>::quiet_NaN();
      f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
      continue;
    }
    const int k = (int)run.loso.cols[m].size();
    cols.clear();
    own.assign(kept != nullptr ? run.loso.cols[m].size() : 0, std::vector<float>((size_t)neural->n));
    for (size_t j = 0; j < run.loso.cols[m].size(); j++) {
      const float *v = dt->numcol[run.loso.cols[m][j]];
      if (kept != nullptr) {
        for (int a = 0; a < neural->n; a++) own[j][(size_t)a] = v[kept[a]];
        v = own[j].data();
      }
      cols.push_back(v);
    }
    float *nr = D > 0 ? nullrow.data() : nullptr;
    THD_rdm_test t;
    if (k == 1)
      t = run.models[m].rule == kRuleAnnak ? THD_rdm_loo_annak(neural, cols[0], o.metric, set, work, nr, nullptr)
                                           : THD_rdm_loo_neighbor(neural, cols[0], o.metric, set, work, nr, nullptr);
    else
      t = THD_rdm_loo_profile(neural, k, cols.data(), o.metric, set, work, nr, nullptr);
    f.effect[l] = f.second[l] = t.stat, f.p[l] = t.p, f.z[l] = t.z;

    // The accuracy over resampled subjects, each draw predicting its subjects again.
    if (B > 0)
      THD_rdm_loo_boot_interval(neural, k == 1 && run.models[m].rule == kRuleAnnak, k, cols.data(), o.metric, bs, alpha,
                                t.stat, work, &res.lo[m][l], &res.hi[m][l]);
    if (D > 0) THD_float_max_into(D, res.null[run.loso.fam[m]].data(), nullrow.data());
  }
}

void rsa_loo_reduce(const rsa_run &run, rsa_loso_maps &res) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  const int L = (int)run.loc.size(), M = (int)run.models.size();
  const bool perm = o.nperm > 0 && run.nrelabel > 0;
  for (int m = 0; m < M; m++) {
    rsa_family &f = res.maps[m];
    const int rep = run.loso.rep[m];
    if (!perm || rep < 0)
      std::fill(f.q.begin(), f.q.end(), -1.0f);
    else if (rep == m)
      THD_fdr_qvalues(L, f.p.data(), f.q.data());
    else
      f.q = res.maps[rep].q;
  }
  const int D = res.nnull;
  if (!perm || D <= 0) return;
  // A relabelling no location reached keeps kLowest, below every accuracy.
  for (auto &row : res.null) qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
  for (int m = 0; m < M; m++) {
    rsa_family &f = res.maps[m];
    const int rep = run.loso.rep[m];
    if (rep < 0) continue;
    if (rep != m) {
      f.pfwe = res.maps[rep].pfwe, f.zfwe = res.maps[rep].zfwe;
      continue;
    }
    const std::vector<float> &row = res.null[run.loso.fam[m]];
    for (int l = 0; l < L; l++) {
      const float s = f.effect[l];
      if (!std::isfinite(s)) {  // never extreme
        f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
        continue;
      }
      // One-sided over the largest relabelled accuracies, as each location's p.
      f.pfwe[l] = THD_perm_tail_fraction(row.data(), D, s);
      f.zfwe[l] = THD_perm_p2z(1, f.pfwe[l], s);
    }
  }
}

void rsa_loo_report_header(const rsa_run &run, FILE *fp) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  fprintf(fp,
          "# loo      : %d model output%s from %d distinct target/estimand famil%s\n"
          "# loo estimands: AnnaK=foldwise neural typicality regression; scalar NN=rank-weighted neighbors; "
          "profile=mean measure-wise correlation\n",
          run.loso.ntarget, run.loso.ntarget == 1 ? "" : "s", run.loso.nfamily, run.loso.nfamily == 1 ? "y" : "ies");
  if (o.bootstrap > 0)
    // The draws predict again (the held-fixed predictions gave limits that missed a real accuracy).
    fprintf(fp,
            "# loo bootstrap: every draw predicts its subjects again from its other subjects (a held subject's "
            "copies left out); limits moved onto the estimate by the draws' median\n");
}

void rsa_loo_report_columns(const rsa_run &run, const rsa_loso_maps &res, FILE *fp) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  for (size_t m = 0; m < run.models.size(); m++) {
    if (run.loso.cols[m].empty()) continue;
    const char *nm = run.models[m].name.c_str();
    fprintf(fp, " %12s_looR %13s_looP %13s_looQ", nm, nm, nm);
    if (res.nnull > 0) fprintf(fp, " %10s_looPfwe", nm);
    if (o.bootstrap > 0) fprintf(fp, " %10s_looBootLo %10s_looBootHi", nm, nm);
  }
}

void rsa_loo_report_values(const rsa_run &run, const rsa_loso_maps &res, FILE *fp, int l) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  for (size_t m = 0; m < run.models.size(); m++) {
    if (run.loso.cols[m].empty()) continue;
    const rsa_family &f = res.maps[m];
    fprintf(fp, " %17.6f %17.6g %17.6g", f.effect[l], f.p[l], f.q[l]);
    if (res.nnull > 0) fprintf(fp, " %17.6g", f.pfwe[l]);
    if (o.bootstrap > 0) fprintf(fp, " %20.6f %20.6f", res.lo[m][l], res.hi[m][l]);
  }
}

int rsa_loo_brick_count(const rsa_run &run, const rsa_loso_maps &res) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return 0;
  const int E = run.loso.ntarget;
  return 2 * E + (res.nnull > 0 ? E : 0) + (o.bootstrap > 0 ? 2 * E : 0);
}

void rsa_loo_bricks(const rsa_run &run, const rsa_loso_maps &res, int block, const rsa_loo_put &put) {
  const rsa_opts &o = *run.opts;
  if (!o.loo) return;
  const bool calibrated = o.nperm > 0 && run.nrelabel > 0;
  char lab[512];
  for (size_t m = 0; m < run.models.size(); m++) {
    if (run.loso.cols[m].empty()) continue;
    const char *nm = run.models[m].name.c_str();
    if (block == 2) {
      snprintf(lab, sizeof lab, "%.135s_looR", nm);
      put(res.maps[m].effect, lab, false);
      snprintf(lab, sizeof lab, "%.134s_loo%s", nm, calibrated ? "Z" : "FZ");
      put(res.maps[m].z, lab, calibrated);
    } else if (block == 3 && res.nnull > 0) {
      snprintf(lab, sizeof lab, "%.130s_looZFWE", nm);
      put(res.maps[m].zfwe, lab, true);
    } else if (block == 7 && o.bootstrap > 0) {
      snprintf(lab, sizeof lab, "%.132s_looBootLo", nm);
      put(res.lo[m], lab, false);
      snprintf(lab, sizeof lab, "%.132s_looBootHi", nm);
      put(res.hi[m], lab, false);
    }
  }
}
