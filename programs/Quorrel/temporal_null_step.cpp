// Temporal nulls as a feature of the IS-RSA location loop: the worker's
// buffers for the run's shift or phase draws (one set per worker), and at
// every location the models' and contrasts' effects under those draws.  The
// draws themselves are the run's null (location_inputs.cpp).
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/temporal_nulls.h"

namespace {

class temporal_step : public rsa_feature {
 public:
  // A scratch of the worker's buffers and outputs per worker (nothing unless a temporal null is active).
  void prepare(rsa_run &run, rsa_loop &lp) override {
    scratch_.clear();
    if (lp.temporal.ndraw > 0)
      for (int w = 0; w < lp.nworkers; w++)
        scratch_.push_back(std::make_unique<rsa_temporal_scratch>(run, lp.temporal, lp.n));
  }

  bool concurrent(const rsa_run &, const rsa_loop &) const override { return true; }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    if (lp.temporal.ndraw < 1) return;
    if (lp.kept == nullptr) {
      rsa_temporal_location(run, lp, l, *scratch_[lp.worker]);
      return;
    }
    // Fewer subjects with data here: buffers of their size.
    rsa_temporal_scratch own(run, lp.temporal, lp.n);
    rsa_temporal_location(run, lp, l, own);
  }

 private:
  std::vector<std::unique_ptr<rsa_temporal_scratch>> scratch_;
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_temporal_feature() { return std::make_unique<temporal_step>(); }
