#include "programs/Quorrel/location_subjects.h"

#include <algorithm>
#include <limits>
#include <string>

#include "analysis/boot_valid.h"
#include "analysis/interval_sizes.h"
#include "analysis/model_rdm.h"
#include "analysis/subject_subsets.h"
#include "analysis/temporal_null.h"
#include "programs/Quorrel/bootstrap_sets.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/models.h"
#include "programs/Quorrel/output_set.h"
#include "programs/Quorrel/seed_subjects.h"
#include "runtime/messages.h"

rsa_location_subjects::~rsa_location_subjects() {
  for (THD_rdm *r : owned) THD_rdm_free(r);
  THD_perm_set_free(set);
  THD_shift_set_free(shift);
  THD_boot_set_free(boot);
  THD_boot_set_free(sup_boot);
  for (THD_boot_ranks *r : ranks) THD_boot_ranks_free(r);
  THD_rdm_work_free(work);
}

namespace {

[[noreturn]] void out_of_memory() { ERROR_exit("Quorrel: cannot allocate the matrices of the subjects with data"); }

THD_rdm *owned_rdm(rsa_location_subjects &ls, THD_rdm *r) {
  if (r == nullptr) out_of_memory();
  ls.owned.push_back(r);
  return r;
}

// The kept subjects' rows of an n-row block (empty when it has fewer than n values).
template <class T>
std::vector<T> kept_rows(const std::vector<T> &rows, int n, const std::vector<int> &kept) {
  std::vector<T> out;
  if (n < 1 || rows.size() < (size_t)n) return out;
  const size_t width = rows.size() / (size_t)n;
  out.resize(width * kept.size());
  for (size_t a = 0; a < kept.size(); a++)
    std::copy_n(rows.data() + (size_t)kept[a] * width, width, out.data() + a * width);
  return out;
}

// The neural matrix of the kept subjects: built from their rows of the
// location's features, or (second-order features) from their condition
// triangles, which building the whole group's matrix left in scr.
THD_rdm *kept_neural(rsa_run &run, int l, rsa_neural_scratch &scr, rsa_location_subjects &ls) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, nk = (int)ls.kept.size();
  if (o.featuretype == RSA_FEAT_RDM) {
    if (scr.tri2.size() < (size_t)n) return nullptr;
    const std::vector<float> tri = kept_rows(scr.tri2, n, ls.kept);
    return THD_rdm_from_patterns(nk, (int)(tri.size() / (size_t)nk), tri.data(), o.neural_metric);
  }
  const int nfeat = (int)(ls.series.size() / (size_t)nk);
  if (o.zcensor && !ls.common.empty()) scr.min_kept[(size_t)l] = nfeat;  // every kept pair's points
  if (o.zcensor && ls.common.empty()) {
    THD_rdm *r = THD_rdm_pairs_censored(nk, nfeat, ls.series.data(), ls.valid.data(), o.neural_metric,
                                        &scr.min_kept[(size_t)l]);
    if (r == nullptr)
      ERROR_exit("Quorrel: -zcensor retained fewer than 3 jointly\n"
                 "       valid TRs for a subject pair in ROI/searchlight %d",
                 run.loc[l].label);
    return r;
  }
  return THD_rdm_from_patterns(nk, nfeat, ls.series.data(), o.neural_metric);
}

const int *codes_or_null(const std::vector<int> &codes) { return codes.empty() ? nullptr : codes.data(); }

}  // namespace

THD_rdm *rsa_location_kept_model(const rsa_run &run, int m, const THD_rdm *rdm, const std::vector<int> &kept) {
  const rsa_model &mod = run.models[(size_t)m];
  const int nk = (int)kept.size();
  if (rdm == nullptr) return nullptr;
  // The values a rank model's matrix rdm was formed from: the model's own, or one labelled run's.
  const std::vector<float> *values = rdm == mod.rdm ? &mod.rank_values : nullptr;
  for (size_t k = 0; k < mod.run_rdms.size() && k < mod.run_rank_values.size() && values == nullptr; k++)
    if (rdm == mod.run_rdms[k]) values = &mod.run_rank_values[k];
  if (values != nullptr && values->size() == (size_t)run.nsubj) {
    std::vector<float> v((size_t)nk);
    for (int a = 0; a < nk; a++) v[(size_t)a] = (*values)[(size_t)kept[(size_t)a]];
    THD_rdm *r = THD_rdm_from_column(nk, v.data(), mod.rule);
    if (r != nullptr) {
      r->is_dist = rdm->is_dist;
      return r;
    }
  }
  THD_rdm *r = THD_rdm_restrict(rdm, nk, kept.data());
  if (r == nullptr) out_of_memory();
  return r;
}

bool rsa_location_find_kept(rsa_run &run, int l, const rsa_neural_scratch &scr, bool triangles,
                            rsa_location_subjects &ls) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj;
  std::vector<int> &kept = ls.kept;
  kept.clear();
  ls.common.clear();
  const std::vector<float> &x = run.series[(size_t)l];
  const size_t nf = n > 0 ? x.size() / (size_t)n : 0;
  // Second-order features: each subject's condition triangle (P values).
  const size_t P = triangles && o.featuretype == RSA_FEAT_RDM && n > 0 ? scr.tri2.size() / (size_t)n : 0;
  // Second-order features: each subject's K x p condition patterns, in which one flat condition is no data too.
  const int p = run.loc[(size_t)l].nvox;
  const auto conditions = [&](size_t width) {
    return o.featuretype == RSA_FEAT_RDM && p > 0 && width % (size_t)p == 0 ? (int)(width / (size_t)p) : 0;
  };
  const int K = conditions(nf);
  std::vector<unsigned char> out((size_t)n, 0);
  int condition_out = 0;
  for (int s = 0; s < n; s++) {
    bool flat = rsa_seed_left_out(run, s) || (nf > 0 && THD_values_flat(nf, x.data() + (size_t)s * nf));
    bool condition_only = false;
    if (!flat && K > 0) flat = rsa_patterns_without_data(K, p, x.data() + (size_t)s * nf, &condition_only);
    if (!flat && P > 1) flat = THD_values_flat(P, scr.tri2.data() + (size_t)s * P);
    out[(size_t)s] = flat;
    condition_out += condition_only;
  }
  if ((size_t)l < run.ncondition_out.size()) run.ncondition_out[(size_t)l] = condition_out;  // one worker's
  // A subject without data in a dataset model's series (or, second order, in one condition of it) here enters that
  // model's matrix at r 0: it takes no part either.  Where no subject has any, the model alone has no test here (its
  // matrix has no variance).
  for (rsa_model &mod : run.models) {
    if (mod.kind != RSA_MODEL_DSET || (size_t)l >= mod.loc_series.size() || n < 1) continue;
    const std::vector<float> &ms = mod.loc_series[(size_t)l];
    const size_t mf = ms.size() / (size_t)n;
    if (mf == 0) continue;
    const int mk = conditions(mf);
    std::vector<unsigned char> gone((size_t)n);
    int none = 0;
    for (int s = 0; s < n; s++) {
      const float *row = ms.data() + (size_t)s * mf;
      none += gone[(size_t)s] = THD_values_flat(mf, row) || (mk > 0 && rsa_patterns_without_data(mk, p, row, nullptr));
    }
    if (none == 0 || none == n) continue;
    for (int s = 0; s < n; s++)
      if (gone[(size_t)s]) out[(size_t)s] = 1;
    if ((size_t)l < mod.partial.size()) mod.partial[(size_t)l] = 1;  // each location is one worker's
  }
  // Values without data inside some series: the subjects whose gaps cost the others more than they bring leave
  // (under a temporal null every such subject: a shift or phase draw needs the whole timeline), and the others'
  // pairs are formed over the columns they all hold.
  bool columns = false;
  if ((size_t)l < run.gaps.size() && run.gaps[(size_t)l] && nf > 0) {
    rsa_points_choice pc;
    const bool intact = o.nperm > 0 && o.null_kind != RSA_NULL_LABELS;
    rsa_choose_points(n, (int)nf, x.data(), intact, kRsaLocationMinSubjects, out, pc);
    // each location is one worker's
    run.gap_series[(size_t)l] = pc.with_gaps, run.gap_values[(size_t)l] = pc.marked, run.gap_left[(size_t)l] = pc.left;
    run.gap_width[(size_t)l] = (int)nf;
    run.gap_columns[(size_t)l] = (int)pc.common.size();
    columns = pc.common.size() < nf;
    if (columns) ls.common = std::move(pc.common);
  }
  for (int s = 0; s < n; s++)
    if (!out[(size_t)s]) kept.push_back(s);
  return (int)kept.size() < n || columns;
}

void rsa_location_kept_loop(rsa_run &run, const rsa_loop &lp, int l, rsa_neural_scratch &scr,
                            rsa_location_subjects &ls, rsa_loop &sub) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, nk = (int)ls.kept.size();
  const int *kept = ls.kept.data();
  sub = lp;
  sub.n = nk;
  sub.kept = kept;
  if (ls.common.empty()) {
    ls.series = kept_rows(run.series[(size_t)l], n, ls.kept);
    if (o.zcensor && (size_t)l < run.valid.size()) ls.valid = kept_rows(run.valid[(size_t)l], n, ls.kept);
  } else {  // every value there holds data (-zcensor's flags need not be read)
    const std::vector<float> &x = run.series[(size_t)l];
    rsa_rows_at_columns(x.data(), (int)(x.size() / (size_t)n), ls.kept, ls.common, ls.series);
  }
  sub.series = ls.series.empty() ? nullptr : ls.series.data();
  sub.neural = kept_neural(run, l, scr, ls);
  if (o.noise_ceiling && !ls.series.empty())
    run.reliability[(size_t)l] =
        rsa_location_split_half(o, nk, (int)(ls.series.size() / (size_t)nk), ls.series.data());

  // Fixed models, nuisances, strata.
  for (int m = 0; m < sub.M; m++)
    if (run.models[(size_t)m].kind != RSA_MODEL_DSET && lp.mrdm[(size_t)m] != nullptr) {
      sub.mrdm[(size_t)m] = rsa_location_kept_model(run, m, lp.mrdm[(size_t)m], ls.kept);
      ls.owned.push_back(sub.mrdm[(size_t)m]);
    }
  for (size_t q = 0; q < lp.nuis.size(); q++) sub.nuis[q] = owned_rdm(ls, THD_rdm_restrict(lp.nuis[q], nk, kept));
  // A contrast's model of the other sense enters negated: the negation of its matrix here.
  sub.cneg.assign(2 * run.contrasts.size(), nullptr);
  for (size_t c = 0; c < run.contrasts.size(); c++) {
    const rsa_contrast &ct = run.contrasts[c];
    const int side[2] = {ct.a, ct.b};
    const bool neg[2] = {ct.neg_a != nullptr, ct.neg_b != nullptr};
    for (int k = 0; k < 2; k++) {
      const THD_rdm *m = sub.mrdm[(size_t)side[k]];
      if (!neg[k] || m == nullptr) continue;
      sub.cneg[2 * c + (size_t)k] = owned_rdm(ls, rsa_negated_rdm(m));
    }
  }
  if (!lp.block_code.empty()) {
    sub.block_code.resize((size_t)nk);
    for (int a = 0; a < nk; a++) sub.block_code[(size_t)a] = lp.block_code[(size_t)kept[a]];
  }

  // The run's null read on the kept subjects: draw r stays draw r.
  if (lp.set != nullptr && (sub.set = ls.set = THD_perm_set_restrict(lp.set, nk, kept)) == nullptr) out_of_memory();
  if (lp.temporal.shift_set != nullptr) {
    if ((ls.shift = THD_shift_set_restrict(lp.temporal.shift_set, nk, kept)) == nullptr) out_of_memory();
    sub.temporal.shift_set = ls.shift;
    sub.temporal.lag_needed.assign((size_t)nk * (nk - 1) / 2 * (size_t)run.T, 0);
    THD_shift_set_lags_needed(ls.shift, sub.temporal.lag_needed.data());
  }
  sub.mantel_cache = nullptr;  // its relabelled models are the whole group's
  std::fill(sub.mantel_slot.begin(), sub.mantel_slot.end(), -1);

  // Bootstrap draws over the kept subjects (within their strata).
  if (lp.boot.subj != nullptr) {
    if ((ls.boot = rsa_boot_draw_set(nk, lp.boot.subj->nboot, o, sub.block_code)) == nullptr) out_of_memory();
    sub.boot.subj = ls.boot;
    // (null for a model whose entries do not come from the group's ranks)
    auto ranks = [&](std::vector<THD_boot_ranks *> &v, int m, bool negate) {
      THD_boot_ranks *r = rsa_boot_model_ranks(run, m, negate, kept, nk);
      if (r != nullptr) ls.ranks.push_back(r);
      v.push_back(r);
    };
    sub.boot.mranks.clear(), sub.boot.cranks_a.clear(), sub.boot.cranks_b.clear();
    for (int m = 0; m < sub.M; m++) ranks(sub.boot.mranks, m, false);
    for (const rsa_contrast &ct : run.contrasts) {
      ranks(sub.boot.cranks_a, ct.a, ct.neg_a != nullptr);
      ranks(sub.boot.cranks_b, ct.b, ct.neg_b != nullptr);
    }
  }
  if (lp.boot.sup_boot != nullptr) {
    // Draws of fewer than 3 distinct subjects are left out, as for the group's.
    const int N = lp.boot.sup_boot->nboot;
    if ((ls.sup_boot = THD_boot_set_build_valid(nk, N, (uint64_t)o.seed, codes_or_null(sub.block_code))) == nullptr)
      ERROR_exit("Quorrel: cannot build %d valid paired subject-bootstrap null draws", N);
    sub.boot.sup_boot = ls.sup_boot;
  }
  sub.work = ls.work = rsa_loop_new_work(run, sub);
}

void rsa_location_save_kept(const rsa_run &run, int l, const rsa_location_subjects &ls, const THD_rdm *neural) {
  const rsa_opts &o = *run.opts;
  if (o.save_rdm == nullptr) return;
  const int n = run.nsubj, nk = (int)ls.kept.size();
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) out_of_memory();
  r->is_dist = neural != nullptr ? neural->is_dist : o.neural_metric == RDM_NEURAL_EUCLID;
  for (int a = 0; a < n; a++) r->mat[(size_t)a * n + a] = r->is_dist ? 0.0f : 1.0f;
  for (int a = 0; neural != nullptr && a < nk; a++)
    for (int b = 0; b < nk; b++)
      r->mat[(size_t)ls.kept[(size_t)a] * n + ls.kept[(size_t)b]] = neural->mat[(size_t)a * nk + b];
  char name[4096];
  snprintf(name, sizeof name, "%s_roi%04d.1D", o.save_rdm, run.loc[(size_t)l].label);
  rsa_save_matrix(name, r);
  THD_rdm_free(r);
}

bool rsa_location_kept_models(rsa_run &run, int l, rsa_location_subjects &ls, rsa_loop &sub) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, nk = (int)ls.kept.size();
  bool all = true;
  std::vector<float> tri;
  for (int m = 0; m < sub.M; m++) {
    rsa_model &mod = run.models[(size_t)m];
    if (mod.kind != RSA_MODEL_DSET) continue;
    const std::vector<float> rows = kept_rows(mod.loc_series[(size_t)l], n, ls.kept);
    const int nf = (int)(rows.size() / (size_t)nk), p = run.loc[l].nvox;
    THD_rdm *r = o.featuretype == RSA_FEAT_RDM
                     ? rsa_second_order_from_patterns(nk, p > 0 ? nf / p : 0, p, rows.data(), o.condition_metric,
                                                      o.neural_metric, o.center_subject, tri)
                     : THD_rdm_from_patterns(nk, nf, rows.data(), o.neural_metric);
    if (r == nullptr) {
      all = false;
    } else if (!rsa_rdm_varies(r)) {
      THD_rdm_free(r);
      r = nullptr;
      if ((size_t)l < mod.flat.size()) mod.flat[(size_t)l] = 1;  // each location is one worker's
    } else {
      ls.owned.push_back(r);
    }
    sub.mrdm[(size_t)m] = r;
  }
  return all;
}

void rsa_warn_interval_counts(const rsa_run &run, int need, const char *interval) {
  int least = run.nsubj;
  long long below = 0, with = 0;
  const int from = THD_interval_size_from(interval);
  for (size_t l = 0; l < run.loc.size(); l++) {
    const int used = rsa_location_nused(run, l);
    if (used < need) continue;  // no limits there
    with++, below += used < from, least = std::min(least, used);
  }
  if (least < run.nsubj)
    THD_interval_size_warn_data("Quorrel", interval, least, below, with,
                                run.searchlight ? "searchlight centres with limits" : "ROIs with limits");
}

void rsa_warn_left_out(const rsa_run &run, int need) {
  // Subjects without seed data are left out everywhere and have their own warning: these are the others.
  const int nsubj = run.nsubj - rsa_seed_left_out_count(run);
  int where = 0, fewest = nsubj, most = 0, few = 0, by_condition = 0;
  for (size_t l = 0; l < run.nused.size(); l++) {
    // (those left out for values without data inside their series have a warning of their own)
    const int out = nsubj - run.nused[l] - (l < run.gap_left.size() ? run.gap_left[l] : 0);
    if (out <= 0) continue;
    where++, fewest = std::min(fewest, out), most = std::max(most, out);
    if (run.nused[l] < need) few++;
    if (l < run.ncondition_out.size() && run.ncondition_out[l] > 0) by_condition++;
  }
  if (where == 0) return;
  const int L = (int)run.loc.size();
  const char *what = run.searchlight ? "searchlight centres" : "ROIs";
  std::string range = std::to_string(fewest);
  if (most > fewest) range.append(" to ").append(std::to_string(most));
  std::string none;
  if (few > 0)
    none.append(";\n       ").append(std::to_string(few)).append(" of them keep fewer than ").append(std::to_string(need))
        .append(" and have no test there (NaN)");
  if (by_condition > 0)
    none.append(";\n       at ")
        .append(std::to_string(by_condition))
        .append(
            " of them a subject lacks one condition only (its pattern there holds one\n"
            "       value: a condition without trials, an image masked otherwise) and is left out alike");
  if (nsubj < run.nsubj)
    none.append(";\n       counted over the ").append(std::to_string(nsubj)).append(" subjects with seed data");
  WARNING_message("Quorrel: at %d of %d %s some subjects have no data (every value of their\n"
                  "       series or patterns there is the same: outside their own mask, a cropped\n"
                  "       field of view, a zero-filled lesion): %s of the %d subjects %s left out\n"
                  "       there, and each such location's estimate, p and limits are over the\n"
                  "       subjects with data (the report's nsubj column%s gives their count)%s\n"
                  "       (docs/methods.md, section 'Where each subject has data')",
                  where, L, what, range.c_str(), nsubj, most == 1 ? "is" : "are",
                  run.searchlight ? " and the nsubj sub-brick" : "", none.c_str());
}
