// Fitted component models as a feature of the IS-RSA location loop: the
// outer-subject superiority bootstrap, the fitted families and scratch, and
// the nested fits of every location under the shared subject relabellings;
// in stage 5 their reduction, report lines, columns and the last bricks.
// Classic RSA fits in its own loop and reports through these steps.
#include "analysis/boot_valid.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/fitted_model_output.h"
#include "programs/Quorrel/fitted_models.h"
#include "runtime/messages.h"

namespace {

class fitted_step : public rsa_feature {
 public:
  ~fitted_step() override { THD_boot_set_free(boot_); }

  // Fitted-model superiority draws, before the location null.
  void draw(rsa_run &run, rsa_loop &lp) override {
    boot_ = rsa_fitted_boot(run, lp.n, lp.block_code.empty() ? nullptr : lp.block_code.data());
  }

  // Subjects relabelled in IS-RSA, conditions in classic RSA.
  void prepare(rsa_run &run, rsa_loop &lp) override {
    if (lp.classic)
      rsa_fitted_setup(run, maps_, loop_, 0, lp.n, lp.nconditions, lp.cond_set, boot_);
    else
      rsa_fitted_setup(run, maps_, loop_, 1, lp.n, 0, lp.set, boot_);
  }

  bool concurrent(const rsa_run &run, const rsa_loop &) const override { return run.fitted.fits.empty(); }

  // Before the location's dataset-model RDMs go.
  void location(rsa_run &run, rsa_loop &lp, int l) override {
    // Where only some subjects have data the fits are over them: their matrix (or condition vectors), the
    // run's subject relabellings read on them, outer-subject draws of them.
    const int S = loop_.S;
    const THD_perm_set *set = loop_.set;
    const THD_boot_set *boot = loop_.boot;
    THD_boot_set *own = nullptr;
    if (lp.kept != nullptr) {
      loop_.S = lp.n;
      if (!lp.classic) loop_.set = lp.set;
      if (boot_ != nullptr) {
        own = THD_boot_set_build_valid(lp.n, boot_->nboot, (uint64_t)run.opts->seed,
                                       lp.block_code.empty() ? nullptr : lp.block_code.data());
        if (own == nullptr) ERROR_exit("Quorrel: cannot build %d paired outer-subject fitted-model bootstrap draws",
                                       boot_->nboot);
        loop_.boot = own;
      }
    }
    // A model without variance at this location (null) leaves the fits untested there.
    rsa_fitted_location(run, maps_, loop_, l, lp.cond_vectors, rsa_loop_all_models(lp) ? lp.neural : nullptr,
                        lp.mrdm.data());
    loop_.S = S, loop_.set = set, loop_.boot = boot;
    THD_boot_set_free(own);
  }

  void reduce(rsa_run &run) override { rsa_fitted_reduce(run, maps_); }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    if (at == RSA_LINES_CONTRASTS) rsa_fitted_report_contrast_lines(run, maps_, fp);
    if (at == RSA_LINES_SEED) rsa_fitted_report_lines(run, maps_, fp);
  }
  void report_columns(const rsa_run &run, FILE *fp) override { rsa_fitted_report_header(run, maps_, fp); }
  void report_values(const rsa_run &run, FILE *fp, int l) override { rsa_fitted_report_row(run, maps_, fp, l); }

  int nbricks(const rsa_run &run) override { return rsa_fitted_nbricks(run, maps_); }
  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    if (at == RSA_BRICKS_LAST) rsa_fitted_bricks(run, maps_, put);
  }

 private:
  THD_boot_set *boot_ = nullptr;
  rsa_fitted_loop loop_;
  rsa_fitted_maps maps_;  // fitted-model and fitted-contrast maps, component weights
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_fitted_feature() { return std::make_unique<fitted_step>(); }
