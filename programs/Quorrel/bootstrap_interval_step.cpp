// Subject-bootstrap percentile intervals (-bootstrap) as a feature of the
// IS-RSA location loop: the resamples and interval maps, then the
// intervals of every model, contrast and commonality output per location.
#include "programs/Quorrel/feature_steps.h"

namespace {

class bootstrap_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override { rsa_boot_prepare_intervals(run, lp.block_code, lp.boot); }

  // While the location's own models exist.
  void location(rsa_run &run, rsa_loop &lp, int l) override {
    rsa_boot_intervals_location(run, lp.boot, l, lp.neural, lp.mrdm.data(), lp.work);
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_bootstrap_feature() { return std::make_unique<bootstrap_step>(); }
