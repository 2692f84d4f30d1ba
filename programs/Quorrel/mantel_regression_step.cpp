// The primary model tests of an IS-RSA location: the Mantel test of every
// model against the neural RDM, or (with -model_joint or -ortvec) the joint
// regression with Freedman-Lane relabelling p-values of its pivotal
// statistic; the running spatial maxima of their nulls.  Temporal nulls
// test the models themselves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/mantel.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_inputs.h"
#include "runtime/messages.h"
#include "runtime/worker_threads.h"

namespace {

void store(rsa_family &f, int l, const THD_rdm_test &t, bool have_set) {
  f.effect[l] = t.stat;
  if (!std::isfinite(t.stat)) {  // never extreme
    f.p[l] = have_set ? 1.0f : -1.0f;
    f.z[l] = 0.0f;
    return;
  }
  f.p[l] = t.p;
  f.z[l] = have_set ? t.z : rsa_clipped_fisher(t.stat);
}

class mantel_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    const int M = lp.M, R = lp.R;
    run.families.mfam.resize(M);
    for (auto &f : run.families.mfam) {
      rsa_make_family(f, lp.L, R);
      // Fits and every temporal-null test count their draws by a pivotal statistic, which the family-wise p compares.
      if (lp.regress || lp.temporal.ndraw > 0) f.pivot.assign(lp.L, std::numeric_limits<float>::quiet_NaN());
    }
    build_cache(run, lp);
    ws_.resize(lp.nworkers);
    for (auto &w : ws_) {
      w.nullrow.assign(R > 0 ? R : 1, 0.0f);
      w.nulltab.assign((size_t)(R > 0 ? R : 1) * (M > 0 ? M : 1), 0.0f);
      w.wts.assign(M > 0 ? M : 1, 0.0f), w.prs.assign(M > 0 ? M : 1, 0.0f), w.pvs.assign(M > 0 ? M : 1, 0.0f);
    }
  }

  ~mantel_step() override {
    for (THD_rdm_work *w : row_work_) THD_rdm_work_free(w);
    for (auto &w : ws_)
      for (THD_rdm *r : w.pending) THD_rdm_free(r);
  }

  bool concurrent(const rsa_run &, const rsa_loop &) const override { return true; }

  void part_done(rsa_run &run, rsa_loop &lp) override {
    if (!ws_.empty()) flush(run, lp);
  }

  void location(rsa_run &run, rsa_loop &lp, int l) override {
    if (lp.temporal.ndraw > 0) return;  // temporal nulls
    if (lp.regress)
      regression(run, lp, l);
    else
      mantel(run, lp, l);
  }

 private:
  // Scratch of one worker.
  struct scratch {
    std::vector<float> nullrow, nulltab, wts, prs, pvs;
    // Locations whose cached tests wait to be run together: their numbers
    // and copies of their neural RDMs (owned), and the tests' null rows.
    std::vector<int> where;
    std::vector<THD_rdm *> pending;
    std::vector<float> nulls;
  };
  static constexpr int kBatch = 8;  // locations tested together at most
  std::vector<scratch> ws_;  // per worker
  std::vector<THD_rdm_work *> row_work_;  // per row worker (owned)

  // The cached test of model m with its relabellings split into blocks
  // over lp.row_workers workers; the counts are summed, so the result is
  // THD_rdm_mantel_cached's.  false (nothing done) when a block refuses.
  bool split_rows(const rsa_run &run, rsa_loop &lp, int m, float *nullrow, THD_rdm_test &t) {
    const int R = lp.R, B = THD_rdm_mantel_row_block(), nwk = lp.row_workers;
    while ((int)row_work_.size() < nwk) row_work_.push_back(rsa_loop_new_work(run, lp));
    const int nblk = std::max(1, std::min(nwk, R / B));  // each block ranks the neural triangle again
    const int chunk = ((R + nblk - 1) / nblk + B - 1) / B * B;
    std::vector<int> count(nblk, 0);
    std::vector<float> stat(nblk, 0.0f);
    ORNU_parallel_for(nblk, nwk, [&](int b, int w) {
      const int k0 = b * chunk, k1 = std::min(R, k0 + chunk);
      if (k0 >= R) return;  // an empty last block counts nothing
      count[b] = THD_rdm_mantel_cached_rows(lp.neural, lp.mrdm[m], lp.mantel_cache, lp.mantel_slot[m], row_work_[w], k0, k1,
                                            nullrow, &stat[b]);
    });
    int total = 0;
    for (int b = 0; b < nblk; b++) {
      if (count[b] < 0) return false;
      total += count[b];
    }
    t = THD_rdm_test_from_count(stat[0], total, R);
    return true;
  }

  // Searchlight fast path: the fixed models' relabelled triangles are made
  // once and shared by every centre (same draws everywhere).  Atlas runs of
  // several ROIs use the same cache, quietly, when it takes at most 256 MiB
  // (the cached and uncached tests give the same values bit for bit).
  static void build_cache(rsa_run &run, rsa_loop &lp) {
    const rsa_opts &o = *run.opts;
    const THD_perm_set *set = lp.set;
    lp.mantel_slot.assign(lp.M, -1);
    const bool atlas = !run.searchlight && lp.L > 1 && set != nullptr &&
                       4.0 * lp.M * set->nperm * (lp.n * (lp.n - 1) / 2.0 + 1.0) <= 268435456.0;
    if ((run.searchlight || atlas) && set != nullptr && o.mode == RSA_MODE_ISRSA && !run.runs.resolved &&
        (o.metric == RDM_CMP_SPEARMAN || o.metric == RDM_CMP_PEARSON || o.metric == RDM_CMP_RHOA) &&
        (lp.K > 0 || !lp.regress)) {
      std::vector<THD_rdm *> fixed;
      for (int m = 0; m < lp.M; m++)
        if (run.models[m].kind != RSA_MODEL_DSET && lp.mrdm[m] != nullptr)
          lp.mantel_slot[m] = (int)fixed.size(), fixed.push_back(lp.mrdm[m]);
      if (!fixed.empty()) {
        lp.mantel_cache = THD_rdm_mantel_cache_new((int)fixed.size(), fixed.data(), o.metric, set, lp.nworkers);
        if (lp.mantel_cache != nullptr) {
          if (!o.quiet && run.searchlight)
            INFO_message("Quorrel: cached %d fixed model%s x %d relabelings (%.3f GiB)\n"
                         "       for Pearson/Spearman/rho-a searchlight Mantel tests",
                         (int)fixed.size(), fixed.size() == 1 ? "" : "s", set->nperm,
                         (double)THD_rdm_mantel_cache_bytes(lp.mantel_cache) / 1073741824.0);
        } else {
          if (!o.quiet && run.searchlight)
            WARNING_message("Quorrel: could not allocate the fixed-model Mantel cache;\n"
                            "       continuing with the exact uncached path");
        }
      }
    }
    if (lp.mantel_cache == nullptr) std::fill(lp.mantel_slot.begin(), lp.mantel_slot.end(), -1);
  }

  // Joint regression of every model (or of each model with the nuisances
  // alone); Freedman-Lane relabelling p-values.
  void regression(rsa_run &run, rsa_loop &lp, int l) {
    const rsa_opts &o = *run.opts;
    const THD_perm_set *set = lp.set;
    const int R = lp.R, M = lp.M, Q = lp.Q;
    scratch &w = ws_[lp.worker];
    auto fill = [&](int m0, int k, bool ok) {
      for (int j = 0; j < k; j++) {
        rsa_family &f = run.families.mfam[m0 + j];
        const float b = ok ? w.wts[j] : std::numeric_limits<float>::quiet_NaN();
        f.effect[l] = b, f.second[l] = ok ? w.prs[j] : b;
        if (!std::isfinite(b)) {
          f.p[l] = set != nullptr ? 1.0f : -1.0f, f.z[l] = 0.0f;
          continue;
        }
        if (set != nullptr) {
          f.p[l] = w.pvs[j], f.z[l] = THD_p2z_signed(w.pvs[j], b);
          // The family-wise p compares the largest pivotal statistic over the locations (slot 0 the observed).
          const float *row = w.nulltab.data() + (size_t)j * R;
          if (R > 0) f.pivot[l] = std::copysign(row[0], b);
          rsa_loop_max_into(lp, f, R, row);
        } else {
          f.p[l] = -1.0f, f.z[l] = rsa_clipped_fisher(b);
        }
      }
    };
    float *pv = set ? w.pvs.data() : nullptr, *nt = set ? w.nulltab.data() : nullptr;
    // A model without variance at the location (null) leaves every fit it enters untested: the joint fit needs
    // every model.
    if (o.model_joint) {
      const bool ok = lp.neural != nullptr && rsa_loop_all_models(lp) &&
                      THD_rdm_joint_permtest(lp.neural, M, lp.mrdm.data(), Q, Q ? lp.nuis.data() : nullptr,
                                             lp.rank_mode, set, lp.work, w.wts.data(), w.prs.data(), pv, nt) == 0;
      fill(0, M, ok);
    } else {
      for (int m = 0; m < M; m++) {
        const bool ok = lp.neural != nullptr && lp.mrdm[m] != nullptr &&
                        THD_rdm_joint_permtest(lp.neural, 1, lp.mrdm.data() + m, Q, lp.nuis.data(), lp.rank_mode,
                                               set, lp.work, w.wts.data(), w.prs.data(), pv, nt) == 0;
        fill(m, 1, ok);
      }
    }
  }

  // Splitting pays from about 4 million products per test.
  static bool split_model(const rsa_loop &lp, int m) {
    return lp.row_workers > 1 && lp.mantel_slot[m] >= 0 && (double)lp.R * lp.n * (lp.n - 1) / 2.0 >= 4.0e6;
  }
  // A cached test that waits for the next locations of the part, so that
  // the cache is read once for several of them.
  static bool batched(const rsa_loop &lp, int m) { return lp.mantel_slot[m] >= 0 && !split_model(lp, m); }

  // The stored results of a test of model m at location l.
  static void keep(rsa_run &run, rsa_loop &lp, int m, int l, const THD_rdm_test &t, bool tested, const float *nulls) {
    store(run.families.mfam[m], l, t, lp.set != nullptr);
    run.families.mfam[m].second[l] = run.families.mfam[m].effect[l];
    if (tested && lp.R > 0 && std::isfinite(t.stat)) rsa_loop_max_into(lp, run.families.mfam[m], lp.R, nulls);
  }

  // Runs the waiting cached tests of this worker: per model, every waiting
  // location in order (each family's maxima are raised in location order,
  // as one location at a time would).
  void flush(rsa_run &run, rsa_loop &lp) {
    scratch &w = ws_[lp.worker];
    const int count = (int)w.pending.size(), R = lp.R;
    if (count == 0) return;
    if (w.nulls.size() < (size_t)kBatch * R) w.nulls.assign((size_t)kBatch * R, 0.0f);
    std::vector<float *> stores(count);
    for (int i = 0; i < count; i++) stores[i] = w.nulls.data() + (size_t)i * R;
    std::vector<THD_rdm_test> tests(count);
    for (int m = 0; m < lp.M; m++) {
      if (!batched(lp, m)) continue;
      const bool together = THD_rdm_mantel_cached_many(count, w.pending.data(), lp.mrdm[m], lp.mantel_cache, lp.mantel_slot[m],
                                                       lp.work, stores.data(), tests.data()) == 0;
      for (int i = 0; i < count; i++) {
        if (!together)  // refused: one at a time (the same values)
          tests[i] = THD_rdm_mantel_cached(w.pending[i], lp.mrdm[m], lp.mantel_cache, lp.mantel_slot[m], lp.work, stores[i]);
        keep(run, lp, m, w.where[i], tests[i], true, stores[i]);
      }
    }
    for (THD_rdm *r : w.pending) THD_rdm_free(r);
    w.pending.clear();
    w.where.clear();
  }

  // Leaves a copy of the location's neural RDM for the batched tests.
  void defer(rsa_run &run, rsa_loop &lp, int l) {
    scratch &w = ws_[lp.worker];
    THD_rdm *copy = THD_rdm_new(lp.neural->n);
    if (copy == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
    std::memcpy(copy->mat, lp.neural->mat, sizeof(float) * (size_t)lp.neural->n * lp.neural->n);
    copy->is_dist = lp.neural->is_dist;
    w.pending.push_back(copy);
    w.where.push_back(l);
    if ((int)w.pending.size() >= kBatch) flush(run, lp);
  }

  void mantel(rsa_run &run, rsa_loop &lp, int l) {
    const rsa_opts &o = *run.opts;
    const int R = lp.R;
    float *nullrow = ws_[lp.worker].nullrow.data();
    bool deferred = false;
    for (int m = 0; m < lp.M; m++) {
      THD_rdm_test t{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 0};
      bool tested = false;
      if (lp.neural != nullptr && batched(lp, m)) {
        if (!deferred) defer(run, lp, l);
        deferred = true;
        continue;
      }
      const bool split = split_model(lp, m);
      const bool here = lp.neural != nullptr && lp.mrdm[m] != nullptr;  // null: no variance at this location
      if (here && split && split_rows(run, lp, m, nullrow, t)) {
        tested = true;
      } else if (here) {
        t = lp.mantel_slot[m] >= 0
                ? THD_rdm_mantel_cached(lp.neural, lp.mrdm[m], lp.mantel_cache, lp.mantel_slot[m], lp.work, nullrow)
                : THD_rdm_mantel(lp.neural, lp.mrdm[m], o.metric, lp.set, lp.work, R > 0 ? nullrow : nullptr);
        tested = true;
      }
      keep(run, lp, m, l, t, tested, nullrow);
    }
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_mantel_feature() { return std::make_unique<mantel_step>(); }
