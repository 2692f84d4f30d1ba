// Fitted component models at each location: the observed nested fit, the
// complete refit under every relabelling of the run's set, the fitted
// contrasts (shared relabelling, or the paired outer-subject bootstrap with
// both models fitted again on every draw), and the absolute null rows that
// raise each family's spatial maximum.
#include "programs/Quorrel/fitted_models.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/boot_superiority.h"
#include "analysis/boot_valid.h"
#include "analysis/perm_results.h"
#include "runtime/messages.h"

namespace {

// The lowest finite float, so the first value compared with a fresh maximum-null slot replaces it.
const float kLowest = -3.4028235e38f;

// Sizes one family's maps for L locations, with neutral results: p and corrected p of 1, z of 0,
// and q of -1 until it is computed. The null row has one slot per relabelling or draw, and is
// empty when nnull is 0 or less.
void make_family(rsa_family &f, int L, int nnull) {
  f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f);
  f.q.assign(L, -1.0f), f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
  f.maxnull.assign(nnull > 0 ? nnull : 0, kLowest);
}

}  // namespace

// The caller owns the returned set; the fitted step frees it in its destructor. Failing to build
// it is fatal, so null only ever means that no bootstrap applies.
THD_boot_set *rsa_fitted_boot(const rsa_run &run, int nsubj, const int *block_code) {
  const rsa_opts &o = *run.opts;
  if (run.fitted.contrasts.empty() || o.contrast_hyp != RSA_CONTRAST_SUPERIORITY || o.nperm <= 0) return nullptr;
  // Draws of fewer than 3 distinct subjects leave no pairs to compare:
  // they are left out as for the fixed-model superiority draws.
  THD_boot_set *b = THD_boot_set_build_valid(nsubj, o.nperm, (uint64_t)o.seed, block_code);
  if (b == nullptr) ERROR_exit("Quorrel: cannot build %d paired outer-subject fitted-model bootstrap draws", o.nperm);
  if (!o.quiet)
    INFO_message("Quorrel: %d centered paired outer-subject bootstrap draws for fitted-model superiority", o.nperm);
  return b;
}

// Must run before the first rsa_fitted_location. The loop record only borrows set and boot, so
// both must outlive it. Scratch is sized for nsubj subjects: a location may lower lp.S for its
// fits, but must not raise it above nsubj.
void rsa_fitted_setup(const rsa_run &run, rsa_fitted_maps &maps, rsa_fitted_loop &lp, int mode, int nsubj, int ncond,
                      const THD_perm_set *set, const THD_boot_set *boot) {
  const int L = (int)run.loc.size(), NF = (int)run.fitted.fits.size();
  lp.mode = mode, lp.S = nsubj, lp.ncond = ncond;
  lp.F = (mode != 1 && run.fitted.have_condfold) ? run.fitted.condfold.nfold() : 1;
  lp.set = set, lp.boot = boot;
  lp.R = set != nullptr ? set->nperm : 0;
  lp.nboot = boot != nullptr ? boot->nboot : 0;
  maps.nnull = NF > 0 ? lp.R : 0;
  maps.nboot = run.fitted.contrasts.empty() ? 0 : lp.nboot;
  maps.ffam.resize(NF);
  for (auto &f : maps.ffam) make_family(f, L, lp.R);
  maps.gfam.resize(run.fitted.contrasts.size());
  // A contrast's null row is as long as whatever feeds it: bootstrap draws when there are any,
  // otherwise relabellings.
  for (auto &f : maps.gfam) make_family(f, L, lp.nboot > 0 ? lp.nboot : lp.R);
  maps.weight.assign(run.fitted.nweight, std::vector<float>(L, 0.0f));
  if (NF == 0) return;
  // Largest training and held dyad counts of any fold.
  int cap_train, cap_held;
  if (mode == 1) {
    // Holding out one subject leaves the pairs among the others for training and that subject's
    // own pairs for testing. With 20 subjects that is 19 * 18 / 2 = 171 training and 19 held
    // dyads.
    cap_train = (nsubj - 1) * (nsubj - 2) / 2;
    cap_held = nsubj - 1;
  } else {
    // Here each subject brings a whole condition triangle. With 6 conditions P is 15, so 20
    // subjects give 19 * 15 = 285 training and 15 held dyads.
    const int P = ncond * (ncond - 1) / 2;
    cap_train = (nsubj - 1) * P;
    cap_held = P;
  }
  cap_train = std::max(cap_train, 1), cap_held = std::max(cap_held, 1);
  lp.work.resize(NF);
  // At least one slot even without relabellings, because slot 0 always receives the observed
  // accuracy.
  lp.acc.assign(NF, std::vector<float>(lp.R > 0 ? lp.R : 1, 0.0f));
  lp.foldz.assign(NF, std::vector<float>((size_t)nsubj * lp.F, 0.0f));
  lp.foldok.assign(NF, std::vector<unsigned char>((size_t)nsubj * lp.F, 0));
  size_t kmax = 1;
  for (int f = 0; f < NF; f++) {
    if (!rsa_fit_work_init(lp.work[f], (int)run.fitted.fits[f].comp.size(), cap_train, cap_held))
      ERROR_exit("Quorrel: cannot allocate the fitted-model work space");
    kmax = std::max(kmax, run.fitted.fits[f].comp.size());
  }
  lp.wmean.assign(kmax, 0.0f);
  lp.bmean.assign(lp.nboot > 0 ? lp.nboot : 1, 0.0f);
  lp.bdev.assign(lp.nboot > 0 ? lp.nboot : 1, 0.0f);
  lp.drow.assign(lp.R > 0 ? lp.R : 1, 0.0f);
}

void rsa_fitted_location(const rsa_run &run, rsa_fitted_maps &maps, rsa_fitted_loop &lp, int l, const float *tri,
                         const THD_rdm *neural, const THD_rdm *const *models) {
  const int NF = (int)run.fitted.fits.size(), NG = (int)run.fitted.contrasts.size();
  if (NF == 0) return;
  const rsa_opts &o = *run.opts;
  const bool perm = lp.R > 0;
  const bool testable = lp.mode == 1 ? neural != nullptr : tri != nullptr;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const rsa_condfold *folds = (lp.mode != 1 && run.fitted.have_condfold) ? &run.fitted.condfold : nullptr;
  // Null rows are left alone here, so an untestable location cannot raise a spatial maximum. Its
  // effect is NaN, with p 1 under inference and -1 without.
  if (!testable) {
    for (auto &f : maps.ffam) f.effect[l] = f.second[l] = nan, f.p[l] = perm ? 1.0f : -1.0f, f.z[l] = 0.0f;
    for (auto &g : maps.gfam)
      g.effect[l] = g.second[l] = nan, g.p[l] = perm || lp.nboot > 0 ? 1.0f : -1.0f, g.z[l] = 0.0f;
    return;
  }

  // Fitted models: the observed fit (identity), then the complete nested
  // fit again under every other relabelling.
  for (int f = 0; f < NF; f++) {
    const rsa_fit &fit = run.fitted.fits[f];
    rsa_fit_work &w = lp.work[f];
    float *acc = lp.acc[f].data();
    // The null relabelling means identity. This call alone keeps the mean weights, fold z values
    // and fold flags; the superiority contrasts below read the fold values as their observed data.
    acc[0] = rsa_fit_model_cv(lp.mode, lp.S, lp.ncond, tri, neural, &fit, models, nullptr, folds, &w, lp.wmean.data(),
                              lp.foldz[f].data(), lp.foldok[f].data());
    for (size_t k = 0; k < fit.comp.size(); k++) maps.weight[fit.first_weight + k][l] = lp.wmean[k];
    // Starts at 1 because slot 0 holds the observed fit. The null output pointers keep the refits
    // from overwriting the observed weights and fold values.
    for (int r = 1; r < lp.R; r++)
      acc[r] = rsa_fit_model_cv(lp.mode, lp.S, lp.ncond, tri, neural, &fit, models, lp.set->perm + (size_t)r * lp.set->n,
                                folds, &w, nullptr, nullptr, nullptr);
    rsa_family &fm = maps.ffam[f];
    fm.effect[l] = fm.second[l] = acc[0];
    if (perm) {
      int count = 0;
      const float a0 = std::fabs(acc[0]);
      // Two-sided count that includes the observed fit itself, so a finite accuracy never gets p
      // below 1/R. If 24 of 999 other relabellings reach it, p is 25/1000 = 0.025.
      for (int r = 0; r < lp.R; r++) count += std::fabs(acc[r]) >= a0;
      fm.p[l] = (float)count / (float)lp.R;
      fm.z[l] = THD_perm_p2z(0, fm.p[l], acc[0]);
    } else {
      fm.p[l] = -1.0f;
      fm.z[l] = rsa_fit_cz(acc[0]);
    }
  }

  // Fitted contrasts.
  for (int g = 0; g < NG; g++) {
    const int A = run.fitted.contrasts[g].a, B = run.fitted.contrasts[g].b;
    rsa_family &fg = maps.gfam[g];
    if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY) {
      // Both models' complete nested fit on every draw of subjects.
      const rsa_fit_refit refit = [&](const int *row, float *za, unsigned char *fa, float *zb, unsigned char *fb) {
        // Fold results go to the buffers the bootstrap passes in, not to lp.foldz, which must keep
        // the observed values while draws are running. The last argument selects the drawn
        // subjects; there is no relabelling.
        rsa_fit_model_cv(lp.mode, lp.S, lp.ncond, tri, neural, &run.fitted.fits[A], models, nullptr, folds,
                         &lp.work[A], nullptr, za, fa, row);
        rsa_fit_model_cv(lp.mode, lp.S, lp.ncond, tri, neural, &run.fitted.fits[B], models, nullptr, folds,
                         &lp.work[B], nullptr, zb, fb, row);
      };
      const THD_rdm_test t =
          rsa_fit_contrast_boot(lp.S, lp.F, lp.foldz[A].data(), lp.foldok[A].data(), lp.foldz[B].data(),
                                lp.foldok[B].data(), lp.boot, lp.bmean.data(), lp.bdev.data(), refit);
      fg.effect[l] = fg.second[l] = t.stat, fg.p[l] = t.p, fg.z[l] = t.z;
      // A refused test (p -1 with draws present) leaves the maximum alone.
      if (lp.nboot > 0 && t.p >= 0.0f) THD_float_max_into(lp.nboot, fg.maxnull.data(), lp.bdev.data());
    } else if (perm) {
      const float *aa = lp.acc[A].data(), *ab = lp.acc[B].data();
      // Entry r of both models comes from the same relabelling, which keeps the difference paired.
      // The signed accuracies are needed here, so this must precede the absolute values taken at
      // the end of the function.
      for (int r = 0; r < lp.R; r++) lp.drow[r] = std::fabs(rsa_fit_cz(aa[r]) - rsa_fit_cz(ab[r]));
      const float d0 = rsa_fit_cz(aa[0]) - rsa_fit_cz(ab[0]);
      int count = 0;
      for (int r = 0; r < lp.R; r++) count += lp.drow[r] >= std::fabs(d0);
      fg.effect[l] = fg.second[l] = d0;
      fg.p[l] = (float)count / (float)lp.R;
      fg.z[l] = THD_perm_p2z(0, fg.p[l], d0);
      THD_float_max_into(lp.R, fg.maxnull.data(), lp.drow.data());
    } else {
      // Without inference the difference of the transformed accuracies serves as both effect and
      // z, and p of -1 marks that nothing was tested.
      const float d0 = rsa_fit_cz(lp.acc[A][0]) - rsa_fit_cz(lp.acc[B][0]);
      fg.effect[l] = fg.second[l] = d0, fg.p[l] = -1.0f, fg.z[l] = d0;
    }
  }

  // The fitted models' absolute accuracies raise their spatial maxima.
  if (perm)
    for (int f = 0; f < NF; f++) {
      // Overwrites the accuracies in place, which is allowed only once all contrasts are done; the
      // next testable location fills them again. Slot r of the maximum gathers relabelling r
      // across locations.
      for (int r = 0; r < lp.R; r++) lp.acc[f][r] = std::fabs(lp.acc[f][r]);
      THD_float_max_into(lp.R, maps.ffam[f].maxnull.data(), lp.acc[f].data());
    }
}

// Adds to the three totals and never resets them. Shared and worker are in bytes, bricks is a
// count.
void rsa_fitted_memory(const rsa_run &run, double S, double t, double P, bool h, double Q, double L, double &shared,
                       double &bricks, double &worker) {
  const double Y = (double)run.fitted.fits.size(), Yc = run.fitted.nweight, R = (double)run.fitted.contrasts.size();
  // Classic RSA fits condition triangles: t counts condition pairs there.
  if (run.opts->mode == RSA_MODE_CLASSIC && run.nitems > 1) t = (double)run.nitems * (run.nitems - 1) / 2;
  if (P > 0 && R > 0 && !(Q > 0 && h)) shared += S * P * 4;  // the outer-subject bootstrap
  shared += 4 * L * R * (4 + (P > 0 ? 2 : 0));
  if (Y > 0) shared += (R + Y) * 4 * P;
  // Effect and z for every fit and contrast, one brick per component weight, and one more per
  // family with inference. Two fits with 4 components in total and one contrast give 6 + 4 + 3 =
  // 13.
  bricks += 2 * (R + Y) + Yc + (P > 0 ? R + Y : 0);
  if (Y > 0) {
    // Held (a) and training (b) dyads per fold, the same counts rsa_fitted_setup uses as
    // capacities; keep the two in step.
    const double a = h ? S - 1 : t, b = h ? (S - 2) * (S - 1) / 2 : (S - 1) * t;
    worker += (2 * (R + Y) * P + 4 * Yc + 2 * Y * a + (2 * Y + Yc) * b) * 4;
  }
}
