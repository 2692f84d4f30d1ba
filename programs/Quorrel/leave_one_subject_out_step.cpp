// Leave-one-subject-out prediction (-loo) as a feature of the IS-RSA
// location loop.  It reads the neural matrix alone, so it runs before a
// dataset model can void the location's tests.
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/leave_one_subject_out.h"

namespace {

class loso_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override { rsa_loo_prepare(run, lp.R); }

  void neural(rsa_run &run, rsa_loop &lp, int l) override {
    rsa_loo_location(run, l, lp.neural, lp.set, lp.boot.subj, lp.work);
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_loso_feature() { return std::make_unique<loso_step>(); }
