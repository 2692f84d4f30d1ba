// The models of classic RSA as a feature of its location loop: at every
// location each model's effect over subjects (tanh of the mean clipped
// Fisher z, or with -model_joint the mean coefficient of each subject's
// joint regression) with its group test (sign flips, Student t, or the
// shared condition relabelling); the spatial maxima of the null statistics
// feed the family-wise step.  The subjects' z values and coefficients stay
// in the location block for the intervals and contrasts.
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/family_wise_counts.h"
#include "programs/Quorrel/feature_steps.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

void store(rsa_family &f, int l, float effect, const THD_rdm_test &t) {
  f.effect[l] = effect;
  f.second[l] = t.stat;
  f.p[l] = t.p;
  f.z[l] = t.z;
}

class classic_model_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    const rsa_classic_state &cs = *run.classic;
    const int D = cs.D, K = cs.K, M = lp.M;
    run.families.mfam.resize(M);
    for (auto &f : run.families.mfam) rsa_make_family(f, lp.L, D);
    const bool cov = run.opts->metric == RDM_CMP_CORR_COV || run.opts->metric == RDM_CMP_COSINE_COV;
    nullrow_.assign(D > 0 ? D : 1, 0.0f), vals_.assign(lp.n, 0.0f), wts_.assign(M > 0 ? M : 1, 0.0f);
    sa_.assign(cov ? K * K : 1, 0.0f), sb_.assign(cov ? K * K : 1, 0.0f);
    mptr_.assign(M, nullptr);
  }

  void location(rsa_run &run, rsa_loop &, int l) override {
    if (run.opts->model_joint)
      joint(run, l);
    else
      separate(run, l);
  }

 private:
  std::vector<float> nullrow_, vals_, wts_, sa_, sb_;  // null row, subject values, weights, relabelling scratch
  std::vector<const float *> mptr_;                    // per model its triangle for the current subject

  // The location's null row into the family's maxima, or where its sign flips cannot reach the level, the
  // location left out of them.
  void maxima(const rsa_run &run, rsa_family &f, int l, float stat) {
    const int D = run.classic->D;
    if (D <= 0 || !std::isfinite(stat)) return;
    if (run.classic->below_level)
      rsa_family_leave_out(f, (int)run.loc.size(), l);
    else
      rsa_family_raise(f, run.classic->nloc, D, nullrow_.data());
  }

  // Each subject's vector regressed on every model at once; the
  // coefficients are tested over subjects by sign flips or Student t.
  void joint(rsa_run &run, int l) {
    rsa_classic_state &cs = *run.classic;
    const int n = cs.nloc, P = cs.P, M = (int)run.models.size();
    const int rank_mode = run.opts->metric == RDM_CMP_SPEARMAN ? 1 : 2;
    for (int s = 0; s < n; s++) {
      float *c = cs.coef.data() + (size_t)s * M;
      const float *x = cs.tri.data() + (size_t)s * P;
      bool finite = true;
      for (int q = 0; q < P && finite; q++) finite = std::isfinite(x[q]);
      if (!finite) {
        for (int m = 0; m < M; m++) c[m] = kNaN;
        continue;
      }
      for (int m = 0; m < M; m++) wts_[m] = 0.0f, mptr_[m] = rsa_classic_model_vector(cs, m, s);
      // A vector without spread (or a failed fit) leaves zero weights.
      (void)THD_rdm_joint_regress(P, x, M, mptr_.data(), rank_mode, cs.work, wts_.data());
      for (int m = 0; m < M; m++) c[m] = wts_[m];
    }
    for (int m = 0; m < M; m++) {
      double sum = 0.0;
      for (int s = 0; s < n; s++) vals_[s] = cs.coef[(size_t)s * M + m], sum += vals_[s];
      const THD_rdm_test t = rsa_classic_subject_test(run, n, vals_.data(), false, nullrow_.data());
      store(run.families.mfam[m], l, (float)(sum / n), t);
      maxima(run, run.families.mfam[m], l, t.stat);
    }
  }

  // Each model compared with each subject's vector: the mean clipped Fisher
  // z over subjects.
  void separate(rsa_run &run, int l) {
    const rsa_opts &o = *run.opts;
    rsa_classic_state &cs = *run.classic;
    const int n = cs.nloc, K = cs.K, P = cs.P, M = (int)run.models.size(), D = cs.D;
    const bool condnull = o.classic_conditions != 0;
    const bool cov = o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV;
    for (int m = 0; m < M; m++) {
      float *z = cs.zs.data() + (size_t)m * n;
      const bool own = rsa_classic_model_per_subject(cs, m);
      double sum = 0.0;
      for (int s = 0; s < n; s++) {
        const float r = rsa_classic_compare(o, K, P, cs.tri.data() + (size_t)s * P, rsa_classic_model_vector(cs, m, s),
                                            cov ? cs.m2.data() + (size_t)s * K * K : nullptr,
                                            cov && !own ? cs.model_m2.data() + (size_t)m * K * K : nullptr, cs.work);
        z[s] = rsa_cz(r);
        sum += z[s];
      }
      const float zbar = (float)(sum / n);
      THD_rdm_test t;
      if (condnull && own)
        t = rsa_cond_relabel_test_subject(n, K, cs.tri.data(), cs.subj_model_tri[(size_t)m].data(), o.metric,
                                          cs.cond_perm, cs.work, D > 0 ? nullrow_.data() : nullptr);
      else if (condnull)
        t = rsa_cond_relabel_test(n, K, cs.tri.data(), cov ? cs.m2.data() : nullptr, run.models[m].rdm, nullptr,
                                  o.metric, cs.cond_perm, cs.work, sa_.data(), sb_.data(),
                                  D > 0 ? nullrow_.data() : nullptr);
      else
        t = rsa_classic_subject_test(run, n, z, false, nullrow_.data());
      store(run.families.mfam[m], l, std::tanh(zbar), t);
      maxima(run, run.families.mfam[m], l, t.stat);
    }
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_classic_model_feature() { return std::make_unique<classic_model_step>(); }
