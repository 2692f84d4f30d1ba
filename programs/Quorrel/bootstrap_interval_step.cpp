// Subject-bootstrap intervals (-bootstrap) as a feature of the
// IS-RSA location loop: the resamples and interval maps, then the
// intervals of every model, contrast and commonality output per location;
// in stage 5 the interval columns after each of them and the interval
// bricks.
#include <cstdio>
#include <vector>

#include "analysis/interval_sizes.h"
#include "programs/Quorrel/bootstrap_maps.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_subjects.h"

namespace {

class bootstrap_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    rsa_boot_prepare_intervals(run, lp.block_code, lp.boot, maps_, lp.nworkers);
    if (lp.boot.subj == nullptr) return;
    // Each kind of limit was measured from a group size; below it the run says what was measured there.
    for (const char *kind : sized(run)) THD_interval_size_warn("Quorrel", kind, run.nsubj);
  }

  // Where subjects without data left a location fewer, at that location's count.
  void reduce(rsa_run &run) override {
    if (maps_.mlo.empty() || run.opts->bootstrap <= 0) return;
    for (const char *kind : sized(run)) rsa_warn_interval_counts(run, kRsaLocationMinSubjects, kind);
  }

  // Each worker has its scratch (lp.boot.workers), and each location its
  // own entries of the maps.
  bool concurrent(const rsa_run &, const rsa_loop &) const override { return true; }

  // While the location's own models exist.
  void location(rsa_run &run, rsa_loop &lp, int l) override {
    // Under a temporal null a model without variance here (null) leaves every model untested: no limits either.
    const bool none = lp.temporal.ndraw > 0 && !rsa_loop_all_models(lp);
    rsa_boot_intervals_location(run, lp.boot, maps_, l, none ? nullptr : lp.neural, lp.mrdm.data(), lp.nuis.data(),
                                lp.cneg, lp.work, lp.worker);
  }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    const rsa_opts &o = *run.opts;
    if (at == RSA_LINES_INTERVALS && o.bootstrap > 0 && o.cond_bootstrap <= 0)
      fprintf(fp, "# bootstrap: %d   symmetric percentile CI: %.6g%%\n", o.bootstrap, (double)o.boot_ci);
  }
  void model_columns(const rsa_run &run, FILE *fp, int m, int l) override {
    columns(run, fp, run.models[(size_t)m].name.c_str(), maps_.mlo, maps_.mhi, m, l);
  }
  void contrast_columns(const rsa_run &run, FILE *fp, int c, int l) override {
    columns(run, fp, run.contrasts[(size_t)c].name.c_str(), maps_.clo, maps_.chi, c, l);
  }
  void commonality_columns(const rsa_run &run, FILE *fp, int k, const char *name, int l) override {
    columns(run, fp, name, maps_.klo, maps_.khi, k, l);
  }
  void series_columns(const rsa_run &run, FILE *fp, int t, int l) override {
    if (!shown(run)) return;
    if (l < 0)
      fprintf(fp, " %14s %14s", "bootLo", "bootHi");
    else
      fprintf(fp, " %14.6f %14.6f", maps_.mlo[(size_t)t][(size_t)l], maps_.mhi[(size_t)t][(size_t)l]);
  }

  // The run-resolved layout has none of these bricks.
  int nbricks(const rsa_run &run) override {
    if (!shown(run) || run.runs.resolved) return 0;
    return 2 * (int)(run.models.size() + run.contrasts.size() + run.families.kfam.size());
  }
  // Models, commonality outputs, contrasts.
  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    if (at != RSA_BRICKS_BOOTSTRAP || nbricks(run) == 0) return;
    char lab[512];
    for (size_t m = 0; m < run.models.size(); m++) {
      snprintf(lab, sizeof lab, "%.137s_bootLo", run.models[m].name.c_str());
      put(maps_.mlo[m], lab, false);
      snprintf(lab, sizeof lab, "%.137s_bootHi", run.models[m].name.c_str());
      put(maps_.mhi[m], lab, false);
    }
    size_t k = 0;
    for (const auto &c : run.comm)
      for (const auto &nm : c.names) {
        snprintf(lab, sizeof lab, "%.216s_bootLo", nm.c_str());
        put(maps_.klo[k], lab, false);
        snprintf(lab, sizeof lab, "%.216s_bootHi", nm.c_str());
        put(maps_.khi[k], lab, false);
        k++;
      }
    for (size_t c = 0; c < run.contrasts.size(); c++) {
      snprintf(lab, sizeof lab, "%.157s_bootLo", run.contrasts[c].name.c_str());
      put(maps_.clo[c], lab, false);
      snprintf(lab, sizeof lab, "%.157s_bootHi", run.contrasts[c].name.c_str());
      put(maps_.chi[c], lab, false);
    }
  }

 private:
  rsa_bootstrap_maps maps_;

  // The limits of the run that the interval table sizes.
  static std::vector<const char *> sized(const rsa_run &run) {
    const rsa_opts &o = *run.opts;
    std::vector<const char *> kinds{o.model_joint || !o.ortvec.empty() ? "IS-RSA -bootstrap limits of a -model_joint b"
                                                                       : "IS-RSA -bootstrap limits of a model's r"};
    if (!run.contrasts.empty()) kinds.push_back("IS-RSA -bootstrap limits of a -model_contrast difference");
    if (!run.comm.empty()) {
      kinds.push_back("IS-RSA -bootstrap limits of -model_commonality unique parts and partial R2");
      kinds.push_back("IS-RSA -bootstrap limits of a -model_commonality common part");
    }
    return kinds;
  }  // interval ends of every model, contrast and commonality output

  bool shown(const rsa_run &run) const { return run.opts->bootstrap > 0 && !maps_.mlo.empty(); }

  void columns(const rsa_run &run, FILE *fp, const char *name, const std::vector<std::vector<float>> &lo,
               const std::vector<std::vector<float>> &hi, int i, int l) const {
    if (!shown(run)) return;
    if (l < 0)
      fprintf(fp, " %14s_bootLo %14s_bootHi", name, name);
    else
      fprintf(fp, " %20.6f %20.6f", lo[(size_t)i][(size_t)l], hi[(size_t)i][(size_t)l]);
  }
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_bootstrap_feature() { return std::make_unique<bootstrap_step>(); }
