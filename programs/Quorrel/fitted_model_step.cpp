// Fitted component models as a feature of the IS-RSA location loop: the
// outer-subject superiority bootstrap, the fitted families and scratch, and
// the nested fits of every location under the shared subject relabellings.
#include "analysis/resample_sets.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/fitted_models.h"

namespace {

class fitted_step : public rsa_feature {
 public:
  ~fitted_step() override { THD_boot_set_free(boot_); }

  // Fitted-model superiority draws, before the location null.
  void draw(rsa_run &run, rsa_loop &lp) override {
    boot_ = rsa_fitted_boot(run, lp.n, lp.block_code.empty() ? nullptr : lp.block_code.data());
  }

  void prepare(rsa_run &run, rsa_loop &lp) override { rsa_fitted_setup(run, loop_, 1, lp.n, 0, lp.set, boot_); }

  // Before the location's dataset-model RDMs go.
  void location(rsa_run &run, rsa_loop &lp, int l) override {
    rsa_fitted_location(run, loop_, l, nullptr, lp.neural, lp.mrdm.data());
  }

 private:
  THD_boot_set *boot_ = nullptr;
  rsa_fitted_loop loop_;
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_fitted_feature() { return std::make_unique<fitted_step>(); }
