/*
 * Carries the contrast, commonality and interval steps of a classic-mode run by filling maps held
 * in the shared rsa_run record. The prepare step comes first: it sizes the maps and nulls and
 * builds the condition draws and work buffers that the later steps index directly. Calls per
 * location then write slot l of the maps and fold their null draws into a running maximum per
 * family. Once the locations are done, the reduction turns those maxima into family-wise p and z,
 * and the report and sub-brick writers read the finished maps.
 */
#include "programs/Quorrel/classic_contrast_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/perm_results.h"
#include "programs/Quorrel/condition_rdms.h"
#include "runtime/messages.h"

namespace {

// Marks a draw to which no location has contributed yet. The first real maximum replaces it, and
// reduce() finds leftovers by exact equality, so both uses must share this one constant.
const float kLowest = -3.4028235e38f;

// The starting values read as nothing found: p and pfwe are 1, z and zfwe are 0, and q is -1 for
// not computed. A location that is never visited enters the reduction with these. D may be 0,
// which leaves maxnull empty.
void make_family(rsa_family &f, int L, int D) {
  f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f);
  f.q.assign(L, -1.0f), f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
  f.maxnull.assign(D > 0 ? D : 0, kLowest);
}

bool classic(const rsa_run &run) { return run.opts->mode == RSA_MODE_CLASSIC; }
// With both bootstraps on, dual() holds and the joint interval takes over the mlo/mhi maps; with
// the condition bootstrap alone, cboot_cols() holds and mclo/mchi are used. The two can never be
// true together.
bool dual(const rsa_opts &o) { return o.bootstrap > 0 && o.cond_bootstrap > 0; }
bool cboot_cols(const rsa_opts &o) { return o.cond_bootstrap > 0 && o.bootstrap <= 0; }

// q-values (only with a relabelling null) and the exact max-statistic tail
// of one family: the tail is read at |stat[l]|, the z signed by sign[l].
void reduce(rsa_family &f, int L, int D, bool calibrated, const std::vector<float> &stat,
            const std::vector<float> &sign) {
  if (calibrated)
    THD_fdr_qvalues(L, f.p.data(), f.q.data());
  else
    std::fill(f.q.begin(), f.q.end(), -1.0f);
  // Without draws, pfwe and zfwe keep the 1 and 0 given by make_family().
  if (D <= 0 || f.maxnull.empty()) return;
  // Sorting works on a copy, so the family keeps its maxima in draw order.
  std::vector<float> row = f.maxnull;
  // A draw still at the marker had no valid location. Zero is the smallest possible magnitude, so
  // the draw stays in the row and the draw count does not shrink.
  for (float &v : row)
    if (v == kLowest) v = 0.0f;
  qsort(row.data(), row.size(), sizeof(float), [](const void *a, const void *b) {
    const float x = *(const float *)a, y = *(const float *)b;
    return x > y ? 1 : (x < y ? -1 : 0);  // unordered values compare equal
  });
  for (int l = 0; l < L; l++) {
    if (!std::isfinite(stat[l])) {  // never extreme
      f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      continue;
    }
    f.pfwe[l] = THD_perm_tail_fraction(row.data(), (int)row.size(), std::fabs(stat[l]));
    f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], sign[l]);
  }
}

}  // namespace

// Keeps subj_boot as a bare pointer, so the caller's set must outlive the later location calls,
// while the condition draws are owned by the run. Order matters inside: the work buffers at the
// end are sized from the condition draws made at the start.
void rsa_classic2_prepare(rsa_run &run, int K, const THD_perm_set *subj_perm, const THD_perm_set *cond_perm,
                          const THD_boot_set *subj_boot) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, L = (int)run.loc.size(), M = (int)run.models.size();
  const int NC = (int)run.contrasts.size();
  const uint64_t seed = (uint64_t)o.seed;

  run.classic_tests.classic_boot = subj_boot;
  // Condition bootstrap: resampled condition groups.
  if (o.cond_bootstrap > 0) {
    rsa_cond_boot_set *cb = rsa_cond_boot_build(o.cond_group, K, o.cond_bootstrap, seed);
    if (cb == nullptr) ERROR_exit("Quorrel: cannot build condition-bootstrap samples");
    run.classic_tests.cond_boot = std::shared_ptr<rsa_cond_boot_set>(cb);
    if (!o.quiet) {
      const int G = cb->ngroup;
      // The df shown repeats the rule of rsa_dual_boot_interval(): the smaller of subjects and
      // groups, less one. With 20 subjects and 12 groups it is 11.
      if (o.bootstrap > 0)
        INFO_message("Quorrel: %d synchronized subject x condition draws over %d condition group%s; %.3g%% "
                     "corrected-variance t CI (df=%d)%s",
                     o.cond_bootstrap, G, G == 1 ? "" : "s", (double)o.boot_ci, std::min(n, G) - 1,
                     cb->nusable < cb->ndraw ? "; invalid condition draws omitted" : "");
      else
        INFO_message("Quorrel: %d condition-bootstrap samples over %d group%s, %.3g%% percentile CI%s",
                     o.cond_bootstrap, G, G == 1 ? "" : "s", (double)o.boot_ci,
                     cb->nusable < cb->ndraw ? " (draws with <3 distinct conditions omitted)" : "");
    }
  }

  // The contrast null is the primary null of the run; commonality always
  // relabels conditions.
  const THD_perm_set *cset = o.classic_conditions ? cond_perm : subj_perm;
  // These counts double as switches: 0 means no null, and later code then skips null rows, pfwe
  // columns and FWE bricks. They can differ, since contrasts may flip subject signs while
  // commonality relabels conditions.
  run.classic_tests.cdraws = cset != nullptr ? cset->nperm : 0;
  run.classic_tests.kdraws = cond_perm != nullptr ? cond_perm->nperm : 0;
  run.families.cfam.resize(NC);
  for (auto &f : run.families.cfam) make_family(f, L, run.classic_tests.cdraws);
  // One family is made per commonality output, not per request. A two-model request yields 5
  // outputs and a three-model request 10, so one of each needs 15 families, addressed later as
  // c.first + k.
  int NK = 0;
  for (const auto &c : run.comm) NK += (int)c.names.size();
  run.families.kfam.resize(NK);
  for (auto &f : run.families.kfam) make_family(f, L, run.classic_tests.kdraws);
  run.classic_tests.crdiff.assign(NC, std::vector<float>(L, 0.0f));
  // The size of mlo stands for all six interval maps: if it already has M entries none is made
  // here, so code that makes mlo must make the contrast and commonality maps too.
  if (o.bootstrap > 0 && run.bootstrap.mlo.size() != (size_t)M) {  // normally made with the subject bootstrap
    run.bootstrap.mlo.assign(M, std::vector<float>(L, 0.0f)), run.bootstrap.mhi = run.bootstrap.mlo;
    run.bootstrap.clo.assign(NC, std::vector<float>(L, 0.0f)), run.bootstrap.chi = run.bootstrap.clo;
    run.bootstrap.klo.assign(NK, std::vector<float>(L, 0.0f)), run.bootstrap.khi = run.bootstrap.klo;
  }
  // These maps exist only when the condition bootstrap runs alone, so reads and writes of mclo and
  // mchi must stay behind cboot_cols().
  if (cboot_cols(o))
    run.classic_tests.mclo.assign(M, std::vector<float>(L, 0.0f)), run.classic_tests.mchi = run.classic_tests.mclo;

  auto w = std::make_shared<rsa_classic_work>();
  // K conditions give K(K-1)/2 pairs, for example 10 for K = 5. The last argument reserves ten
  // component rows, the output count of a three-model commonality request.
  w->size(n, K * (K - 1) / 2, run.classic_tests.classic_boot, run.classic_tests.cond_boot.get(), 10);
  // Joint fits on resampled conditions need room for maxpos items rather than K: when groups
  // differ in size, a draw that repeats a large group has more positions than there are
  // conditions.
  if (o.model_joint && run.classic_tests.cond_boot != nullptr) {
    w->cwork = THD_rdm_work_new(std::max(run.classic_tests.cond_boot->maxpos, 2), std::max(M, 1));
    if (w->cwork == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  }
  run.classic_tests.classic_work = w;
}

namespace {

// Gathers borrowed pointers and options for one call; nothing here is owned. A boot_ci of 95
// becomes an alpha of 0.05.
rsa_classic_sets sets_of(const rsa_run &run, const THD_perm_set *subj_perm) {
  const rsa_opts &o = *run.opts;
  rsa_classic_sets s;
  s.subj_perm = subj_perm;
  s.subj_boot = run.classic_tests.classic_boot;
  s.cond_boot = run.classic_tests.cond_boot.get();
  s.alpha = 1.0f - o.boot_ci / 100.0f;
  s.signedrank = o.group_signedrank != 0;
  return s;
}

}  // namespace

// Leaves the maps alone when there is no condition bootstrap. Otherwise it writes either the dual
// interval into mlo/mhi or the condition-bootstrap interval into mclo/mchi, never both.
void rsa_classic2_model_intervals(rsa_run &run, int l, const rsa_classic_loc &loc, const float *model_tri,
                                  const float *zs, const float *coef) {
  const rsa_opts &o = *run.opts;
  if (o.cond_bootstrap <= 0) return;
  rsa_classic_work &w = *run.classic_tests.classic_work;
  const rsa_classic_state &cs = *run.classic;
  // No relabelling set is passed, because intervals draw on the bootstrap sets alone.
  const rsa_classic_sets sets = sets_of(run, nullptr);
  const int M = (int)run.models.size(), P = loc.P;
  const bool b = o.bootstrap > 0;
  if (o.model_joint && coef != nullptr) {
    std::vector<const float *> mt(M);
    // The joint fit takes one pointer per model, so the M x P block is split into its row starts.
    for (int m = 0; m < M; m++) mt[m] = model_tri + (size_t)m * P;
    std::vector<float> lo(M, 0.0f), hi(M, 0.0f), clo(M, 0.0f), chi(M, 0.0f);
    rsa_classic_joint_intervals(loc, M, mt.data(), coef, sets, w.cwork, w, lo.data(), hi.data(), clo.data(),
                                chi.data());
    for (int m = 0; m < M; m++) {
      if (b) run.bootstrap.mlo[m][l] = lo[m], run.bootstrap.mhi[m][l] = hi[m];
      if (cboot_cols(o)) run.classic_tests.mclo[m][l] = clo[m], run.classic_tests.mchi[m][l] = chi[m];
    }
    return;
  }
  for (int m = 0; m < M; m++) {
    // The size test must come before the lookup, as the per-subject list may hold fewer than M
    // entries; an empty entry means that the model has one fixed triangle.
    const bool per_subject = (size_t)m < cs.subj_model_tri.size() && !cs.subj_model_tri[m].empty();
    const float *mt = per_subject ? cs.subj_model_tri[m].data() : model_tri + (size_t)m * P;
    // The zeros matter: rsa_dual_boot_interval() returns without writing when it cannot form an
    // interval, and 0, 0 is then what the maps show.
    float lo = 0.0f, hi = 0.0f, clo = 0.0f, chi = 0.0f;
    rsa_classic_model_interval(loc, mt, per_subject, zs + (size_t)m * loc.n, sets, w, &lo, &hi, &clo, &chi);
    if (b) run.bootstrap.mlo[m][l] = lo, run.bootstrap.mhi[m][l] = hi;
    if (cboot_cols(o)) run.classic_tests.mclo[m][l] = clo, run.classic_tests.mchi[m][l] = chi;
  }
}

// Handles one location for all contrasts and commonality requests. The work buffers belong to the
// run and are overwritten by each call, so two locations of one run must not be processed at the
// same time.
void rsa_classic2_location(rsa_run &run, int l, const rsa_classic_loc &loc, const float *model_tri,
                           const float *model_m2, THD_rdm_work *work, const THD_perm_set *subj_perm,
                           const THD_perm_set *cond_perm, const rsa_contrast_condtest &condtest) {
  const rsa_opts &o = *run.opts;
  rsa_classic_work &w = *run.classic_tests.classic_work;
  const rsa_classic_sets sets = sets_of(run, subj_perm);
  const int P = loc.P, KK = loc.K * loc.K;
  const bool b = o.bootstrap > 0;

  // Model contrasts: subject differences of clipped Fisher z, tested over
  // subjects (or by the shared condition relabelling).
  std::vector<float> nullrow(std::max(run.classic_tests.cdraws, 1));
  for (size_t c = 0; c < run.contrasts.size(); c++) {
    const int a = run.contrasts[c].a, bm = run.contrasts[c].b;
    const float *sa = model_m2 != nullptr ? model_m2 + (size_t)a * KK : nullptr;
    const float *sb = model_m2 != nullptr ? model_m2 + (size_t)bm * KK : nullptr;
    float *nr = run.classic_tests.cdraws > 0 ? nullrow.data() : nullptr;
    THD_rdm_test ct{};
    // With condition relabelling, condtest supplies the statistic, p, z and null row, and the
    // contrast adds only its effects and interval. Otherwise the contrast runs its own
    // subject-level test and fills the null row itself.
    const bool condnull = o.classic_conditions != 0 && condtest;
    if (condnull) ct = condtest(a, bm, nr);
    rsa_contrast_result r;
    rsa_classic_contrast(loc, model_tri + (size_t)a * P, sa, model_tri + (size_t)bm * P, sb, sets,
                         condnull ? &ct : nullptr, condnull ? nullptr : nr, w, r);
    rsa_family &f = run.families.cfam[c];
    // The effect is the mean z difference and second is the test statistic; the reduction reads
    // the size from second and the sign from effect.
    f.effect[l] = r.zdiff, f.second[l] = r.stat, f.p[l] = r.p, f.z[l] = r.z;
    run.classic_tests.crdiff[c][l] = r.rdiff;
    if (b) run.bootstrap.clo[c][l] = r.lo, run.bootstrap.chi[c][l] = r.hi;
    // Each draw keeps its largest magnitude over locations: stored maxima 2.1 and 3.0 meeting a
    // row of 2.5 and 1.4 become 2.5 and 3.0. A location without a finite statistic stays out of
    // the null.
    if (nr != nullptr && std::isfinite(r.stat)) THD_float_max_into(run.classic_tests.cdraws, f.maxnull.data(), nr);
  }

  // Commonality over subjects: one condition relabelling for all subjects.
  std::vector<float> val(10), pv(10), zv(10), lo(10), hi(10);
  std::vector<float> knull((size_t)10 * std::max(run.classic_tests.kdraws, 1));
  for (const auto &c : run.comm) {
    const int S = (int)c.names.size();
    const THD_rdm *A = run.models[c.m[0]].rdm, *B = run.models[c.m[1]].rdm;
    const THD_rdm *C = c.nmodel == 3 ? run.models[c.m[2]].rdm : nullptr;
    const THD_perm_set *set = run.classic_tests.kdraws > 0 ? cond_perm : nullptr;
    const int bad = rsa_classic_commonality(loc, c.nmodel, A, B, C, set, sets, work, w, val.data(), pv.data(),
                                            zv.data(), set != nullptr ? knull.data() : nullptr, lo.data(), hi.data());
    for (int k = 0; k < S; k++) {
      rsa_family &f = run.families.kfam[c.first + k];
      f.effect[l] = val[k];
      f.second[l] = val[k];
      // A failed output gets p = 1 when a relabelling null exists, and -1 as the mark of no test
      // when there is none. Its null row is not folded in.
      if (bad || !std::isfinite(val[k])) {
        f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
      } else {
        f.p[l] = pv[k], f.z[l] = zv[k];
        // Null rows lie one after another by output: with 1000 draws, the row of output 3 starts
        // at 3000.
        if (set != nullptr)
          THD_float_max_into(run.classic_tests.kdraws, f.maxnull.data(),
                             knull.data() + (size_t)k * run.classic_tests.kdraws);
      }
      // Written for failed locations too, since rsa_classic_commonality() zeroes lo and hi before
      // it reports failure.
      if (b) run.bootstrap.klo[c.first + k][l] = lo[k], run.bootstrap.khi[c.first + k][l] = hi[k];
    }
  }
}

// Must run after the last location, because the maxima are final only then. Contrasts are judged
// by their test statistic and signed by the mean difference; commonality outputs use their own
// value for both.
void rsa_classic2_reduce(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const int L = (int)run.loc.size();
  const bool cal = o.nperm > 0;
  for (auto &f : run.families.cfam) reduce(f, L, run.classic_tests.cdraws, cal, f.second, f.effect);
  for (auto &f : run.families.kfam) reduce(f, L, run.classic_tests.kdraws, cal, f.effect, f.effect);
}

void rsa_classic2_report_contrast_lines(FILE *fp, const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (!classic(run) || run.contrasts.empty()) return;
  fprintf(fp, "# contrast estimand: zDiff=mean subject Fisher-z difference; rDiff=mean subject raw-correlation "
              "difference\n");
  if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY)
    fprintf(fp, "# contrast null construction: paired subject %s (equal-performance null)\n",
            o.group_signedrank ? "signed-rank sign flips" : "sign flips");
  else if (o.contrast_hyp == RSA_CONTRAST_ALIGNMENT)
    fprintf(fp, "# contrast null construction: shared condition-label relabeling (sharp alignment null; not an "
                "equal-performance null)\n");
  else
    fprintf(fp, "# contrast null construction: legacy mode-dependent relabeling/sign-flip behavior\n");
}

void rsa_classic2_report_boot_lines(FILE *fp, const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (!classic(run)) return;
  const rsa_cond_boot_set *cb = run.classic_tests.cond_boot.get();
  if (dual(o) && cb != nullptr) {
    fprintf(fp,
            "# dual_bootstrap: %d synchronized subject x condition draws; groups: %d; usable condition draws: %d; "
            "corrected variance t CI: %.6g%%; df: %d\n",
            o.bootstrap, cb->ngroup, cb->nusable, (double)o.boot_ci, std::min(run.nsubj, cb->ngroup) - 1);
    fprintf(fp, "# dual estimator: finite-sample corrected Vs + Vc - interaction; bounded by corrected one-axis "
                "variances and simultaneous Vsc; scale: %s\n",
            o.model_joint ? "standardized beta" : "Fisher z (tanh endpoints)");
  } else if (o.bootstrap > 0) {
    fprintf(fp, "# bootstrap: %d   percentile CI: %.6g%%\n", o.bootstrap, (double)o.boot_ci);
  }
  if (cboot_cols(o) && cb != nullptr)
    fprintf(fp, "# cond_bootstrap: %d   groups: %d   usable: %d   percentile CI: %.6g%%\n", o.cond_bootstrap,
            cb->ngroup, cb->nusable, (double)o.boot_ci);
}

// Header and value branches must print the same columns in the same order, so a new column needs
// both. Both header formats take the same two names, which lets one call serve either.
void rsa_classic2_model_cols(FILE *fp, const rsa_run &run, int m, int l) {
  const rsa_opts &o = *run.opts;
  if (!classic(run)) return;
  const char *nm = run.models[m].name.c_str();
  if (o.bootstrap > 0) {
    if (l < 0)
      fprintf(fp, dual(o) ? " %14s_dualLo %14s_dualHi" : " %14s_bootLo %14s_bootHi", nm, nm);
    else
      fprintf(fp, " %20.6f %20.6f", run.bootstrap.mlo[m][l], run.bootstrap.mhi[m][l]);
  }
  if (cboot_cols(o)) {
    if (l < 0)
      fprintf(fp, " %14s_cbootLo %14s_cbootHi", nm, nm);
    else
      fprintf(fp, " %20.6f %20.6f", run.classic_tests.mclo[m][l], run.classic_tests.mchi[m][l]);
  }
}

// Has no mode test of its own, so the contrast families must already exist. With a null and a
// subject bootstrap it prints seven columns: four fixed, one pfwe and two interval limits.
void rsa_classic2_contrast_cols(FILE *fp, const rsa_run &run, int c, int l) {
  const rsa_opts &o = *run.opts;
  const char *nm = run.contrasts[c].name.c_str();
  const rsa_family &f = run.families.cfam[c];
  if (l < 0) {
    fprintf(fp, " %13s_rDiff %13s_zDiff %14s_p %14s_q", nm, nm, nm, nm);
    if (run.classic_tests.cdraws > 0) fprintf(fp, " %11s_pfwe", nm);
    if (o.bootstrap > 0)
      fprintf(fp, dual(o) ? " %14s_zDiff_dualLo %14s_zDiff_dualHi" : " %14s_zDiff_bootLo %14s_zDiff_bootHi", nm, nm);
    return;
  }
  fprintf(fp, " %18.6f %18.6f %16.6g %16.6g", run.classic_tests.crdiff[c][l], f.effect[l], f.p[l], f.q[l]);
  if (run.classic_tests.cdraws > 0) fprintf(fp, " %16.6g", f.pfwe[l]);
  if (o.bootstrap > 0) fprintf(fp, " %20.6f %20.6f", run.bootstrap.clo[c][l], run.bootstrap.chi[c][l]);
}

void rsa_classic2_comm_interval_cols(FILE *fp, const rsa_run &run, int k, const char *name, int l) {
  if (!classic(run) || run.opts->bootstrap <= 0) return;
  if (l < 0)
    fprintf(fp, " %14s_bootLo %14s_bootHi", name, name);
  else
    fprintf(fp, " %20.6f %20.6f", run.bootstrap.klo[k][l], run.bootstrap.khi[k][l]);
}

// Must agree with what rsa_classic2_put_contrasts() emits: two contrasts give 6 bricks without a
// null and 8 with one.
int rsa_classic2_contrast_bricks(const rsa_run &run) {
  const int D = (int)run.contrasts.size();
  return 3 * D + (run.classic_tests.cdraws > 0 ? D : 0);
}

// The flag passed to put is true for the z maps and false for effects. The precision in each label
// format cuts long names so that the suffix always fits in the buffer.
void rsa_classic2_put_contrasts(const rsa_run &run, const rsa_put_brick &put) {
  char lab[512];
  for (size_t c = 0; c < run.contrasts.size(); c++) {
    const char *nm = run.contrasts[c].name.c_str();
    snprintf(lab, sizeof lab, "%.148s_rDiff", nm);
    put(run.classic_tests.crdiff[c], lab, false);
    snprintf(lab, sizeof lab, "%.148s_zDiff", nm);
    put(run.families.cfam[c].effect, lab, false);
    snprintf(lab, sizeof lab, "%.147s_Zstat", nm);
    put(run.families.cfam[c].z, lab, true);
  }
  if (run.classic_tests.cdraws > 0)
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      snprintf(lab, sizeof lab, "%.146s_ZdiffFWE", run.contrasts[c].name.c_str());
      put(run.families.cfam[c].zfwe, lab, true);
    }
}

// Each interval takes two bricks. With 3 models, 1 contrast and 5 commonality outputs the subject
// bootstrap gives 18; the condition bootstrap alone gives 6, as only models have such maps.
int rsa_classic2_interval_bricks(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (!classic(run)) return 0;
  const int M = (int)run.models.size(), D = (int)run.contrasts.size(), K = (int)run.families.kfam.size();
  return (o.bootstrap > 0 ? 2 * (M + D + K) : 0) + (cboot_cols(o) ? 2 * M : 0);
}

void rsa_classic2_put_intervals(const rsa_run &run, const rsa_put_brick &put) {
  const rsa_opts &o = *run.opts;
  if (!classic(run)) return;
  char lab[512];
  const char *lo = dual(o) ? "dualLo" : "bootLo", *hi = dual(o) ? "dualHi" : "bootHi";
  if (o.bootstrap > 0) {
    for (size_t m = 0; m < run.models.size(); m++) {
      snprintf(lab, sizeof lab, "%.137s_%s", run.models[m].name.c_str(), lo);
      put(run.bootstrap.mlo[m], lab, false);
      snprintf(lab, sizeof lab, "%.137s_%s", run.models[m].name.c_str(), hi);
      put(run.bootstrap.mhi[m], lab, false);
    }
    // Walks the flat output index over all requests in order. These labels stay bootLo and bootHi
    // even in a dual run, because commonality intervals resample subjects only.
    int k = 0;
    for (const auto &c : run.comm)
      for (const auto &nm : c.names) {
        snprintf(lab, sizeof lab, "%.216s_bootLo", nm.c_str());
        put(run.bootstrap.klo[k], lab, false);
        snprintf(lab, sizeof lab, "%.216s_bootHi", nm.c_str());
        put(run.bootstrap.khi[k], lab, false);
        k++;
      }
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      snprintf(lab, sizeof lab, "%.151s_zDiff_%s", run.contrasts[c].name.c_str(), lo);
      put(run.bootstrap.clo[c], lab, false);
      snprintf(lab, sizeof lab, "%.151s_zDiff_%s", run.contrasts[c].name.c_str(), hi);
      put(run.bootstrap.chi[c], lab, false);
    }
  }
  if (cboot_cols(o))
    for (size_t m = 0; m < run.models.size(); m++) {
      snprintf(lab, sizeof lab, "%.136s_cbootLo", run.models[m].name.c_str());
      put(run.classic_tests.mclo[m], lab, false);
      snprintf(lab, sizeof lab, "%.136s_cbootHi", run.models[m].name.c_str());
      put(run.classic_tests.mchi[m], lab, false);
    }
}
