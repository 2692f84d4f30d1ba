// Temporal nulls as a feature of the IS-RSA location loop: the worker's
// buffers for the run's shift or phase draws, and at every location the
// models' and contrasts' effects under those draws.  The draws themselves
// are the run's null (location_inputs.cpp).
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/temporal_nulls.h"

namespace {

class temporal_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    scratch_ = std::make_unique<rsa_temporal_scratch>(run, lp.temporal);  // nothing unless a temporal null is active
  }

  bool concurrent(const rsa_run &, const rsa_loop &lp) const override { return lp.temporal.ndraw == 0; }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    if (lp.temporal.ndraw > 0)
      rsa_temporal_location(run, lp.temporal, l, lp.neural, lp.mrdm.data(), lp.work, *scratch_);
  }

 private:
  std::unique_ptr<rsa_temporal_scratch> scratch_;
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_temporal_feature() { return std::make_unique<temporal_step>(); }
