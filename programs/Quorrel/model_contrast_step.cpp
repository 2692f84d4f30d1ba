// The model contrasts of an IS-RSA location: the relabelling test of the
// difference of two models' comparisons, or (-contrast_hypothesis
// superiority) the centred paired subject bootstrap; the running spatial
// maxima of their nulls.  Temporal nulls test plain contrasts themselves.
// In stage 5 the reduction of the contrast family (the Monte-Carlo tail of
// the superiority draws, or that of the relabelling null).
#include <cmath>
#include <limits>

#include "analysis/mantel.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "programs/Quorrel/feature_steps.h"

namespace {

class contrast_step : public rsa_feature {
 public:
  // The superiority draws come before the relabelling set.
  void draw(rsa_run &run, rsa_loop &lp) override { rsa_boot_prepare_superiority(run, lp.block_code, lp.boot); }

  void prepare(rsa_run &run, rsa_loop &lp) override {
    nsup_ = lp.boot.sup_boot != nullptr ? lp.boot.sup_boot->nboot : 0;
    run.families.cfam.resize(lp.K);
    for (auto &f : run.families.cfam) {
      rsa_make_family(f, lp.L, lp.R);
      // Temporal-null contrasts count their draws by a pivotal statistic, which the family-wise p compares.
      if (lp.temporal.ndraw > 0 && !lp.boot.superiority) f.pivot.assign(lp.L, std::numeric_limits<float>::quiet_NaN());
    }
    if (lp.K > 0) nullrow_.assign(lp.nworkers, std::vector<float>(lp.R > 0 ? lp.R : 1, 0.0f));  // only contrasts use it
  }

  // The superiority draws share their scratch (lp.boot).
  bool concurrent(const rsa_run &, const rsa_loop &lp) const override { return !lp.boot.superiority; }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    const bool temporal = lp.temporal.ndraw > 0;
    for (int c = 0; c < lp.K && (!temporal || lp.boot.superiority); c++) {  // temporal contrasts: the worker
      if (lp.boot.superiority) {  // paired subject-bootstrap test of equal performance
        const rsa_contrast &ct = run.contrasts[c];
        const bool both = lp.mrdm[ct.a] != nullptr && lp.mrdm[ct.b] != nullptr;  // null: no variance here
        rsa_boot_superiority_location(run, lp.boot, c, l, both ? lp.neural : nullptr, lp.mrdm.data(),
                                      rsa_contrast_neg(lp.cneg, (size_t)c), lp.work);
        continue;
      }
      relabelled(run, lp, c, l);
    }
  }

  void reduce(rsa_run &run) override {
    const int L = (int)run.loc.size();
    for (auto &f : run.families.cfam) {
      if (nsup_ > 0)
        rsa_boot_reduce_superiority(f, L, nsup_);
      else
        rsa_reduce_family(f, L, run.nrelabel, false, false, &run.nused);
    }
  }

 private:
  std::vector<std::vector<float>> nullrow_;  // per worker
  int nsup_ = 0;  // superiority bootstrap draws of the contrast family (0: none)

  void relabelled(rsa_run &run, rsa_loop &lp, int c, int l) {
    const rsa_opts &o = *run.opts;
    const THD_perm_set *set = lp.set;
    THD_rdm_test t{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 0};
    bool tested = false;
    float *nullrow = nullrow_[lp.worker].data();
    const rsa_contrast &ct = run.contrasts[c];
    // A model without variance at this location (null) leaves its contrasts untested there.
    if (lp.neural != nullptr && lp.mrdm[ct.a] != nullptr && lp.mrdm[ct.b] != nullptr) {
      // A model of the other sense enters negated (as in every contrast route): rA - rB mixed or reversed senses.
      const THD_rdm *const *neg = rsa_contrast_neg(lp.cneg, (size_t)c);
      const THD_rdm *A = rsa_contrast_a(ct, lp.mrdm.data(), neg), *B = rsa_contrast_b(ct, lp.mrdm.data(), neg);
      const int sa = lp.mantel_slot[ct.a], sb = lp.mantel_slot[ct.b];
      t = sa >= 0 && sb >= 0
              ? THD_rdm_contrast_cached_negated(lp.neural, A, B, lp.mantel_cache, sa, sb, ct.neg_a != nullptr,
                                                ct.neg_b != nullptr, lp.work, nullrow)
              : THD_rdm_contrast_permtest(lp.neural, A, B, o.metric, set, lp.work, set ? nullrow : nullptr);
      tested = true;
    }
    rsa_family &f = run.families.cfam[c];
    f.effect[l] = t.stat;
    if (!std::isfinite(t.stat)) {
      f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
    } else if (set != nullptr) {
      f.p[l] = t.p, f.z[l] = t.z;
    } else {
      f.p[l] = -1.0f, f.z[l] = t.z;
    }
    if (tested && lp.R > 0 && std::isfinite(t.stat)) rsa_loop_max_into(lp, f, lp.R, nullrow);
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_contrast_feature() { return std::make_unique<contrast_step>(); }
