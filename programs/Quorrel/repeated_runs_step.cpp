// Repeated runs analysed run by run (-run_analysis separate or mean) as a
// feature of the IS-RSA location loop: its maps and accumulators, then at
// every location the run-specific tests that replace the ordinary ones; in
// stage 5 their reduction, header lines, the long location x summary x
// model table and every brick of the run-resolved dataset.
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/repeated_runs.h"

namespace {

class runs_step : public rsa_feature {
 public:
  void prepare(rsa_run &run, rsa_loop &lp) override {
    if (run.runs.resolved) rsa_runs_prepare(run, maps_, lp.set);
  }

  bool concurrent(const rsa_run &run, const rsa_loop &) const override { return !run.runs.resolved; }

  void location(rsa_run &run, rsa_loop &lp, int l) override { rsa_runs_location(run, maps_, l, lp.set); }

  void reduce(rsa_run &run) override { rsa_runs_reduce(run, maps_); }

  void report_lines(const rsa_run &run, FILE *fp, rsa_report_place at) override {
    if (at == RSA_LINES_INPUTS) rsa_runs_report_header(run, fp);
  }
  bool report_table(const rsa_run &run, FILE *fp) override {
    if (!run.runs.resolved) return false;
    rsa_runs_report_table(run, maps_, fp);
    return true;
  }

  int nbricks(const rsa_run &run) override { return run.runs.resolved ? rsa_runs_nbricks(run) : 0; }
  void bricks(const rsa_run &run, rsa_brick_place at, const rsa_put_brick &put) override {
    if (at == RSA_BRICKS_LAST && run.runs.resolved) rsa_runs_dataset(run, maps_, put);
  }

 private:
  rsa_run_resolved_maps maps_;  // model x run and model x run-contrast maps, their maxima
};

}  // namespace

std::unique_ptr<rsa_feature> rsa_repeated_runs_feature() { return std::make_unique<runs_step>(); }
