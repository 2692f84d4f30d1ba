// Leave-one-subject-out prediction (-loo) as a feature of the IS-RSA
// location loop.  It reads the neural matrix alone, so it runs before a
// dataset model can void the location's tests.  Its results: header lines
// after the bootstrap lines, columns after the fitted models', bricks after
// the model maps, their family-wise z and the interval ends.
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/leave_one_subject_out.h"

namespace {

class loso_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override { rsa_loo_prepare(run, res_, lp.R); }

  bool concurrent(const rsa_run &run, const rsa_loop &) const override { return !run.opts->loo; }

  void neural(rsa_run &run, rsa_loop &lp, int l) override {
    rsa_loo_location(run, res_, l, lp.neural, lp.set, lp.boot.subj, lp.work, lp.kept);
  }

  void reduce(rsa_run &run) override { rsa_loo_reduce(run, res_); }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    if (at == RSA_LINES_BOOTSTRAP) rsa_loo_report_header(run, fp);
  }
  void report_columns(const rsa_run &run, FILE *fp) override { rsa_loo_report_columns(run, res_, fp); }
  void report_values(const rsa_run &run, FILE *fp, int l) override { rsa_loo_report_values(run, res_, fp, l); }

  int nbricks(const rsa_run &run) override { return rsa_loo_brick_count(run, res_); }
  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    if (at == RSA_BRICKS_MODELS) rsa_loo_bricks(run, res_, 2, put);
    if (at == RSA_BRICKS_MODEL_FWE) rsa_loo_bricks(run, res_, 3, put);
    if (at == RSA_BRICKS_INTERVALS) rsa_loo_bricks(run, res_, 7, put);
  }

 private:
  rsa_loso_maps res_;  // location maps, maximum null and intervals
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_loso_feature() { return std::make_unique<loso_step>(); }
