// Commonality analysis of two or three models at an IS-RSA location: the
// unique and shared parts of the explained variance of the neural RDM,
// their relabelling p and z, and the running spatial maxima of their nulls.
#include <cmath>
#include <limits>

#include "analysis/commonality.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "programs/Quorrel/feature_steps.h"

namespace {

class commonality_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    int NK = 0;
    for (const auto &c : run.comm) NK += (int)c.names.size();
    run.families.kfam.resize(NK);
    for (auto &f : run.families.kfam) rsa_make_family(f, lp.L, lp.R);
    if (run.comm.empty()) return;  // the scratch serves commonality tests only
    ws_.resize(lp.nworkers);
    for (auto &w : ws_) {
      w.kval.assign(10, 0.0f), w.kp.assign(10, 0.0f), w.kz.assign(10, 0.0f);
      w.knull.assign((size_t)10 * (lp.R > 0 ? lp.R : 1), 0.0f);
    }
  }

  bool concurrent(const rsa_run &, const rsa_loop &) const override { return true; }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    const THD_perm_set *set = lp.set;
    const int R = lp.R;
    if (run.comm.empty()) return;
    scratch &w = ws_[lp.worker];
    for (const auto &c : run.comm) {
      const int S = (int)c.names.size();
      int bad = 1;
      bool all = lp.neural != nullptr;  // a model without variance here (null): no parts
      for (int k = 0; k < c.nmodel; k++) all = all && lp.mrdm[c.m[k]] != nullptr;
      if (all) {
        THD_rdm *A = lp.mrdm[c.m[0]], *B = lp.mrdm[c.m[1]];
        float *kn = set ? w.knull.data() : nullptr;
        bad = c.nmodel == 2 ? THD_commonality2_permtest(lp.neural, A, B, lp.rank_mode, set, lp.work, w.kval.data(),
                                                        w.kp.data(), w.kz.data(), kn)
                            : THD_commonality3_permtest(lp.neural, A, B, lp.mrdm[c.m[2]], lp.rank_mode, set, lp.work,
                                                        w.kval.data(), w.kp.data(), w.kz.data(), kn);
      }
      for (int k = 0; k < S; k++) {
        rsa_family &f = run.families.kfam[c.first + k];
        const float v = bad ? std::numeric_limits<float>::quiet_NaN() : w.kval[k];
        f.effect[l] = v;
        if (!std::isfinite(v)) {
          f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
          continue;
        }
        f.p[l] = set != nullptr ? w.kp[k] : -1.0f;
        f.z[l] = w.kz[k];
        if (set != nullptr) rsa_loop_max_into(lp, f, R, w.knull.data() + (size_t)k * R);
      }
    }
  }

 private:
  // Scratch of one worker.
  struct scratch {
    std::vector<float> kval, kp, kz, knull;
  };
  std::vector<scratch> ws_;  // per worker
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_commonality_feature() { return std::make_unique<commonality_step>(); }
