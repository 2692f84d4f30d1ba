// Reduction and output of the fitted component models and their contrasts.
#include "programs/Quorrel/fitted_model_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/intervals.h"
#include "analysis/monte_carlo_tail.h"
#include "analysis/perm_results.h"
#include "programs/Quorrel/models.h"

namespace {

// Sorted maxima with untouched entries read as 0.
std::vector<float> sorted_row(const std::vector<float> &maxnull) {
  // The family's own maxima stay in draw order, since only this copy is changed and sorted.
  std::vector<float> row = maxnull;
  // The constant is the lowest finite float and is matched exactly. It has to go before the sort,
  // or those draws would sit at the far negative end instead of among the zeros.
  for (float &v : row)
    if (v == -3.4028235e38f) v = 0.0f;
  qsort(row.data(), row.size(), sizeof(float), rsa_float_order);
  return row;
}

// Fills q, pfwe and zfwe of one family from its effects, p-values and per-draw maxima. Results are
// written by index, so the vectors must already hold L entries.
void reduce(rsa_family &f, int L, bool calibrated, int N, bool monte_carlo) {
  if (calibrated) {
    // A refused test (p -1: no subject with a fold valid for both fitted
    // models) is left out of the family and keeps q -1.
    std::vector<unsigned char> tested(L);
    // Written as a negation so that just a p below 0 drops out: p 0 and even a NaN p stay in the
    // family.
    for (int l = 0; l < L; l++) tested[l] = !(f.p[l] < 0.0f);
    THD_fdr_qvalues_mask(L, f.p.data(), tested.data(), f.q.data());
    // Restores the marker whatever the masked routine left there. With p = {0.01, -1, 0.2} the
    // q-values come from the first and third tests and the middle one reads -1.
    for (int l = 0; l < L; l++)
      if (!tested[l]) f.q[l] = -1.0f;
  } else
    std::fill(f.q.begin(), f.q.end(), -1.0f);
  // The maxima must number exactly N. Otherwise the function stops here, with q done and pfwe and
  // zfwe left as the caller set them.
  if (N <= 0 || (int)f.maxnull.size() != N) return;
  const std::vector<float> row = sorted_row(f.maxnull);
  for (int l = 0; l < L; l++) {
    const float s = f.effect[l];
    // A non-finite effect cannot be ranked against the maxima, so it gets the least significant
    // result.
    if (!std::isfinite(s)) {
      f.pfwe[l] = 1.0f, f.zfwe[l] = 0.0f;
      continue;
    }
    // The lookup is two-sided: effects of -0.3 and 0.3 get the same p, and the signed effect is
    // handed on to THD_perm_p2z.
    const float x = std::fabs(s);
    f.pfwe[l] = monte_carlo ? THD_monte_carlo_tail_fraction(row.data(), N, x) : THD_perm_tail_fraction(row.data(), N, x);
    f.zfwe[l] = THD_perm_p2z(0, f.pfwe[l], s);
  }
}

bool contrast_has_null(const rsa_fitted_maps &maps) { return maps.nboot > 0 || maps.nnull > 0; }
// The bootstrap takes precedence over the relabelings. The count has to match the length of the
// contrasts' maxnull, or reduce leaves their FWE values alone.
int contrast_draws(const rsa_fitted_maps &maps) { return maps.nboot > 0 ? maps.nboot : maps.nnull; }

}  // namespace

// Fitted models are always ranked against the relabelings with the permutation tail. Contrasts use
// the Monte-Carlo tail when bootstrap draws exist. Whether q-values are made depends on -nperm,
// not on the number of maxima.
void rsa_fitted_reduce(const rsa_run &run, rsa_fitted_maps &maps) {
  const int L = (int)run.loc.size();
  const bool calibrated = run.opts->nperm > 0;
  for (auto &f : maps.ffam) reduce(f, L, calibrated, maps.nnull, false);
  for (auto &g : maps.gfam) reduce(g, L, calibrated, contrast_draws(maps), maps.nboot > 0);
}

void rsa_fitted_report_contrast_lines(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp) {
  const rsa_opts &o = *run.opts;
  if (run.fitted.contrasts.empty() || !run.contrasts.empty()) return;
  fprintf(fp, "# contrast hypothesis: %s\n", rsa_contrast_hyp_word(o.contrast_hyp));
  // Superiority gets no construction line here; rsa_fitted_report_lines prints it along with the
  // tail calculation.
  if (o.contrast_hyp == RSA_CONTRAST_ALIGNMENT)
    fprintf(fp, o.mode == RSA_MODE_CLASSIC
                    ? "# contrast null construction: shared condition-label relabeling (sharp alignment null; not an "
                      "equal-performance null)\n"
                    : "# contrast null construction: shared subject-label/temporal relabeling (sharp alignment null; "
                      "not an equal-performance null)\n");
  else if (o.contrast_hyp == RSA_CONTRAST_LEGACY)
    fprintf(fp, "# contrast null construction: legacy mode-dependent relabeling/sign-flip behavior\n");
}

void rsa_fitted_report_lines(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp) {
  const rsa_opts &o = *run.opts;
  if (run.fitted.fits.empty()) return;
  const bool perm = o.nperm > 0;
  fprintf(fp, "# fitted models: nonnegative ridge components; ridge %.7g; %s\n", (double)o.fit_ridge,
          run.fitted.have_condfold ? "strict held-subject x held-condition fit and scoring" : "leave-one-subject-out fit and scoring");
  if (run.fitted.have_condfold) {
    fprintf(fp, "# fitted condition folds: %s; train=train/train, test=held/held; cross-boundary dyads excluded\n",
            o.fit_condfold);
    fprintf(fp, "# fitted fold labels/sizes:");
    for (int f = 0; f < run.fitted.condfold.nfold(); f++)
      fprintf(fp, " %s:%d", run.fitted.condfold.label[f].c_str(), run.fitted.condfold.size[f]);
    fprintf(fp, "\n");
  }
  const bool sup = o.contrast_hyp == RSA_CONTRAST_SUPERIORITY;
  // With superiority contrasts this line is dropped, because the contrast null is then described
  // below as a bootstrap, or as none under -nperm 0.
  if (!(sup && !run.fitted.contrasts.empty()))
    fprintf(fp, "# fitted null: %s; the complete nested fit is repeated per relabeling%s\n",
            o.mode == RSA_MODE_CLASSIC ? "joint condition-label relabeling" : "joint subject-label relabeling",
            perm ? "" : " (point estimates only)");
  if (run.fitted.contrasts.empty()) return;
  fprintf(fp, "# fitted contrasts: paired mean held-fold Fisher-z accuracy differences; same folds valid for both models\n");
  for (const auto &c : run.fitted.contrasts)
    fprintf(fp, "# fitted contrast sign: %s -> %s\n", c.name.c_str(), rsa_contrast_sign_text(run, c, true).c_str());
  if (sup && perm) {
    fprintf(fp, "# fitted contrast null construction: centered paired outer-subject bootstrap of common-valid held-fold "
                "effects (equal-performance null)\n");
    // By this formula 199 draws without an exceedance give 1/200 = 0.005, so p never reaches 0.
    fprintf(fp, "# fitted contrast tail calculation: Monte-Carlo (1 + exceedances)/(1 + draws); max-FWE uses "
                "synchronized centered draws over space\n");
  } else if (sup) {
    fprintf(fp, "# fitted contrast null construction: none (-nperm 0; point estimate only)\n");
  } else {
    fprintf(fp, "# fitted contrast null construction: same shared relabeling and complete refit for both models%s\n",
            perm ? "" : " (point estimates only)");
  }
}

// Column order and conditions must mirror rsa_fitted_report_row. A fit of three components has 3 +
// 3 columns, or 7 with the FWE column.
void rsa_fitted_report_header(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp) {
  for (const auto &f : run.fitted.fits) {
    const char *nm = f.name.c_str();
    fprintf(fp, " %13s_cvR %14s_cvP %14s_cvQ", nm, nm, nm);
    if (maps.nnull > 0) fprintf(fp, " %11s_cvPfwe", nm);
    for (int c : f.comp) fprintf(fp, " %12s_w_%s", nm, run.models[c].name.c_str());
  }
  for (const auto &g : run.fitted.contrasts) {
    const char *nm = g.name.c_str();
    fprintf(fp, " %11s_cvDiff %14s_cvP %14s_cvQ", nm, nm, nm);
    if (contrast_has_null(maps)) fprintf(fp, " %11s_cvPfwe", nm);
  }
}

void rsa_fitted_report_row(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp, int l) {
  for (size_t i = 0; i < run.fitted.fits.size(); i++) {
    const rsa_family &f = maps.ffam[i];
    fprintf(fp, " %17.6f %17.6g %17.6g", f.effect[l], f.p[l], f.q[l]);
    if (maps.nnull > 0) fprintf(fp, " %17.6g", f.pfwe[l]);
    // The weights of all fits share one list of maps, and first_weight is where this fit's run of
    // slots begins.
    for (size_t k = 0; k < run.fitted.fits[i].comp.size(); k++)
      fprintf(fp, " %17.6f", maps.weight[run.fitted.fits[i].first_weight + k][l]);
  }
  for (const auto &g : maps.gfam) {
    fprintf(fp, " %18.6f %17.6g %17.6g", g.effect[l], g.p[l], g.q[l]);
    if (contrast_has_null(maps)) fprintf(fp, " %17.6g", g.pfwe[l]);
  }
}

// Must equal the number of put calls in rsa_fitted_bricks. Two fits with 5 weights in all and one
// contrast, both with a null, give 4 + 2 + 5 + 2 + 1 = 14.
int rsa_fitted_nbricks(const rsa_run &run, const rsa_fitted_maps &maps) {
  const int F = (int)run.fitted.fits.size(), G = (int)run.fitted.contrasts.size();
  return 2 * F + 2 * G + run.fitted.nweight + (maps.nnull > 0 ? F : 0) + (contrast_has_null(maps) ? G : 0);
}

void rsa_fitted_bricks(const rsa_run &run, const rsa_fitted_maps &maps,
                       const std::function<void(const std::vector<float> &, const std::string &, bool)> &put) {
  const bool perm = run.opts->nperm > 0;
  // Without permutations the z maps are labelled FZ and passed with a false mark, so they are not
  // presented as calibrated z-scores.
  const char *zw = perm ? "Z" : "FZ";
  // The precisions in the formats cap the names, so the longest label is 190 + 4 = 194 characters
  // and its suffix is never cut off.
  char lab[512];
  for (size_t f = 0; f < run.fitted.fits.size(); f++) {
    const char *nm = run.fitted.fits[f].name.c_str();
    snprintf(lab, sizeof lab, "%.190s_cvR", nm);
    put(maps.ffam[f].effect, lab, false);
    snprintf(lab, sizeof lab, "%.188s_cv%s", nm, zw);
    put(maps.ffam[f].z, lab, perm);
  }
  // The FWE maps come in a pass of their own, so fit f's effect and z are put at positions 2f and
  // 2f + 1 with or without a null.
  if (maps.nnull > 0)
    for (size_t f = 0; f < run.fitted.fits.size(); f++) {
      snprintf(lab, sizeof lab, "%.184s_cvZFWE", run.fitted.fits[f].name.c_str());
      put(maps.ffam[f].zfwe, lab, true);
    }
  for (const auto &fit : run.fitted.fits)
    for (size_t k = 0; k < fit.comp.size(); k++) {
      snprintf(lab, sizeof lab, "%.80s_w_%.100s", fit.name.c_str(), run.models[fit.comp[k]].name.c_str());
      put(maps.weight[fit.first_weight + k], lab, false);
    }
  for (size_t g = 0; g < run.fitted.contrasts.size(); g++) {
    const char *nm = run.fitted.contrasts[g].name.c_str();
    snprintf(lab, sizeof lab, "%.185s_cvDiff", nm);
    put(maps.gfam[g].effect, lab, false);
    snprintf(lab, sizeof lab, "%.181s_cv%sdiff", nm, zw);
    put(maps.gfam[g].z, lab, perm);
  }
  if (contrast_has_null(maps))
    for (size_t g = 0; g < run.fitted.contrasts.size(); g++) {
      snprintf(lab, sizeof lab, "%.177s_cvZdiffFWE", run.fitted.contrasts[g].name.c_str());
      put(maps.gfam[g].zfwe, lab, true);
    }
}
