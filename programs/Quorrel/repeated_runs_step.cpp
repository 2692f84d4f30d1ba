// Repeated runs analysed run by run (-run_analysis separate or mean) as a
// feature of the IS-RSA location loop: its maps and accumulators, then at
// every location the run-specific tests that replace the ordinary ones.
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/repeated_runs.h"

namespace {

class runs_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    if (run.runs.resolved) rsa_runs_prepare(run, lp.set);
  }

  void location(rsa_run &run, rsa_loop &lp, int l) override { rsa_runs_location(run, l, lp.set); }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_repeated_runs_feature() { return std::make_unique<runs_step>(); }
