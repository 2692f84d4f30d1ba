// The noise ceiling of classic RSA (-noise_ceiling) as a feature of its
// location loop: at every location each subject's condition vector against
// the mean of the other subjects' (the lower bound) and against the mean of
// all (the upper bound), plain means of the comparisons.  The maps stay in
// the classic state, where the report and the dataset read them next to
// IS-RSA's split-half reliability.
#include <vector>

#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/feature_steps.h"

namespace {

class noise_ceiling_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    if (!run.opts->noise_ceiling) return;
    rsa_classic_state &cs = *run.classic;
    cs.nc_low.assign(lp.L, 0.0f), cs.nc_high.assign(lp.L, 0.0f);
    const int K = cs.K, KK = cov(run) ? K * K : 1;
    gmean_.assign(cs.P, 0.0f), loo_.assign(cs.P, 0.0f), gm2_.assign(KK, 0.0f), lm2_.assign(KK, 0.0f);
  }

  void location(rsa_run &run, rsa_loop &, int l) override {
    const rsa_opts &o = *run.opts;
    if (!o.noise_ceiling) return;
    rsa_classic_state &cs = *run.classic;
    const int n = cs.nloc, K = cs.K, P = cs.P;
    const bool sm = cov(run);
    for (int q = 0; q < P; q++) {
      float sum = 0.0f;
      for (int s = 0; s < n; s++) sum += cs.tri[(size_t)s * P + q];
      gmean_[q] = sum * (1.0f / (float)n);
    }
    if (sm) THD_rdm_to_second_moment(K, gmean_.data(), o.metric == RDM_CMP_CORR_COV, gm2_.data());
    double lo = 0.0, hi = 0.0;
    for (int s = 0; s < n; s++) {
      const float *x = cs.tri.data() + (size_t)s * P;
      for (int q = 0; q < P; q++) loo_[q] = (gmean_[q] * (float)n - x[q]) / (float)(n - 1);
      if (sm) THD_rdm_to_second_moment(K, loo_.data(), o.metric == RDM_CMP_CORR_COV, lm2_.data());
      const float *xm = sm ? cs.m2.data() + (size_t)s * K * K : nullptr;
      lo += rsa_classic_compare(o, K, P, x, loo_.data(), xm, lm2_.data(), cs.work);
      hi += rsa_classic_compare(o, K, P, x, gmean_.data(), xm, gm2_.data(), cs.work);
    }
    cs.nc_low[l] = (float)(lo / n);
    cs.nc_high[l] = (float)(hi / n);
  }

 private:
  std::vector<float> gmean_, loo_, gm2_, lm2_;  // group mean, leave-one-out mean and their second moments

  static bool cov(const rsa_run &run) {
    return run.opts->metric == RDM_CMP_CORR_COV || run.opts->metric == RDM_CMP_COSINE_COV;
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_classic_noise_ceiling_feature() { return std::make_unique<noise_ceiling_step>(); }
