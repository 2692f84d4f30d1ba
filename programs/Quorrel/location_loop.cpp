// Stages 3 and 4 of Quorrel in IS-RSA: one null shared by every location
// (subject relabellings or temporal draws), then per location the neural
// RDM and the steps of every inference feature in a fixed order.  Classic
// RSA (within-subject condition RDMs) runs its own features through its
// own loop.  The features of a run are made here.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "analysis/mantel.h"
#include "analysis/perm_results.h"
#include "programs/Quorrel/family_wise_counts.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_inputs.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_summary.h"
#include "runtime/messages.h"
#include "runtime/worker_threads.h"

rsa_features rsa_make_features(int mode) {
  rsa_features fs;
  if (mode == RSA_MODE_CLASSIC) {
    fs.steps.push_back(rsa_classic_noise_ceiling_feature());
    fs.steps.push_back(rsa_classic_model_feature());
    fs.steps.push_back(rsa_classic_interval_feature());
    fs.steps.push_back(rsa_classic_contrast_feature());
    fs.steps.push_back(rsa_fitted_feature());
    return fs;
  }
  fs.steps.push_back(rsa_temporal_feature());
  fs.steps.push_back(rsa_mantel_feature());
  fs.steps.push_back(rsa_contrast_feature());
  fs.steps.push_back(rsa_commonality_feature());
  fs.steps.push_back(rsa_bootstrap_feature());
  fs.steps.push_back(rsa_fitted_feature());
  fs.steps.push_back(rsa_loso_feature());
  fs.runs = rsa_repeated_runs_feature();
  return fs;
}

std::vector<rsa_feature *> rsa_feature_order(const rsa_features &fs) {
  std::vector<rsa_feature *> all;
  for (const auto &f : fs.steps) all.push_back(f.get());
  if (fs.runs != nullptr) all.push_back(fs.runs.get());
  return all;
}

namespace {

const float kLowest = -3.4028235e38f;

// The stage-4 body at location l (repeated runs replace every test).
void run_location(rsa_run &run, rsa_features &fs, rsa_loop &lp, rsa_neural_scratch &scr, int l) {
  if (run.runs.resolved) {
    fs.runs->location(run, lp, l);
    return;
  }
  // Where some values hold no data the whole group's matrix is not formed: its pairs would not share one set of
  // time points (-save_rdm writes the kept subjects' instead).
  const bool gaps = (size_t)l < run.gaps.size() && run.gaps[(size_t)l];
  lp.neural = gaps ? nullptr : rsa_location_neural(run, l, scr);
  rsa_location_subjects ls;
  if (rsa_location_find_kept(run, l, scr, lp.neural != nullptr, ls)) {
    // Some subjects have no data here: the location's statistics are made over the others (the whole group's
    // matrix, with the flat subjects' pairs at r 0, is only what -save_rdm stores).
    THD_rdm_free(lp.neural);
    lp.neural = nullptr;
    run.nused[(size_t)l] = (int)ls.kept.size();
    if ((int)ls.kept.size() < kRsaLocationMinSubjects) {  // too few for a subject matrix: no test here
      if (gaps) rsa_location_save_kept(run, l, ls, nullptr);
      if (run.opts->noise_ceiling) run.reliability[(size_t)l] = std::numeric_limits<float>::quiet_NaN();
      for (auto &f : fs.steps) f->neural(run, lp, l);
      for (auto &f : fs.steps) f->location(run, lp, l);
      return;
    }
    rsa_loop sub;
    rsa_location_kept_loop(run, lp, l, scr, ls, sub);
    if (gaps) rsa_location_save_kept(run, l, ls, sub.neural);
    for (auto &f : fs.steps) f->neural(run, sub, l);
    if (!rsa_location_kept_models(run, l, ls, sub)) {
      THD_rdm_free(sub.neural);
      sub.neural = nullptr;
    }
    for (auto &f : fs.steps) f->location(run, sub, l);
    THD_rdm_free(sub.neural);
    return;
  }
  for (auto &f : fs.steps) f->neural(run, lp, l);
  if (!rsa_location_dataset_models(run, lp, l, scr)) {  // a model that cannot be built: no test here
    THD_rdm_free(lp.neural);
    lp.neural = nullptr;
  }
  for (auto &f : fs.steps) f->location(run, lp, l);
  rsa_free_dataset_models(run, lp);
  THD_rdm_free(lp.neural);
  lp.neural = nullptr;
}

// Workers the location stage may use: one when a feature or an option keeps
// shared state per location (-zcensor reports the first failing location,
// -save_rdm registers its files, run-wise inputs share their buffers).
bool loop_concurrent(const rsa_run &run, const rsa_features &fs, const rsa_loop &lp) {
  const rsa_opts &o = *run.opts;
  if (o.zcensor || o.save_rdm != nullptr || run.runwise != nullptr) return false;
  for (const rsa_feature *f : rsa_feature_order(fs))
    if (!f->concurrent(run, lp)) return false;
  return true;
}

}  // namespace

// One part of the locations (a consecutive range) on several workers: the
// partial maxima of every family it raised, per subject count of the
// locations that raised them.
struct rsa_loop_part {
  struct entry {
    rsa_family *family;
    int count;
    std::vector<float> max;
  };
  std::vector<entry> max;
};

void rsa_loop_max_into(rsa_loop &lp, rsa_family &f, int R, const float *nulls) {
  if (lp.part == nullptr) {
    rsa_family_raise(f, lp.n, R, nulls);
    return;
  }
  std::vector<float> *dst = nullptr;
  for (auto &e : lp.part->max)
    if (e.family == &f && e.count == lp.n) dst = &e.max;
  if (dst == nullptr) {
    lp.part->max.push_back({&f, lp.n, std::vector<float>(f.maxnull.size(), kLowest)});
    dst = &lp.part->max.back().max;
  }
  THD_float_max_into(R, dst->data(), nulls);
}

void rsa_infer(rsa_run &run, rsa_features &fs) {
  const rsa_opts &o = *run.opts;
  if (o.mode == RSA_MODE_CLASSIC) {
    rsa_classic_infer(run, fs);
    return;
  }
  rsa_loop lp;
  rsa_loop_start(run, lp);
  run.nused.assign(run.loc.size(), run.nsubj);
  run.ncondition_out.assign(run.loc.size(), 0);
  rsa_points_tally_start(run);
  rsa_loop_blocks(run, lp);
  for (auto &f : fs.steps) f->draw(run, lp);
  rsa_loop_null(run, lp);
  rsa_loop_work(run, lp);
  lp.nworkers = std::max(1, ORNU_thread_count());
  for (auto &f : fs.steps) f->prepare(run, lp);
  fs.runs->prepare(run, lp);
  rsa_print_isrsa_summary(run);  // run summary, -nperm 0 warning, contrast list

  // Locations on several workers; with fewer than two locations per worker,
  // one location at a time with its relabellings split instead.
  int nw = loop_concurrent(run, fs, lp) ? std::min(lp.nworkers, lp.L) : 1;
  if (nw > 1 && lp.L < 2 * lp.nworkers) {
    lp.row_workers = lp.nworkers;
    nw = 1;
  }
  rsa_neural_scratch scr;
  scr.min_kept.assign(lp.L, 0);
  rsa_progress prog;
  rsa_progress_start(&prog, o.progress, o.quiet, 4, "Inference", lp.L, run.searchlight ? "searchlights" : "ROIs");
  if (nw <= 1) {
    for (int l = 0; l < lp.L; l++) {
      run_location(run, fs, lp, scr, l);
      rsa_progress_step(&prog);
    }
    for (auto &f : fs.steps) f->part_done(run, lp);
  } else {
    // Each worker has its own loop record and scratch; the parts are
    // consecutive location ranges whose maxima are combined in order below.
    std::vector<rsa_loop> wlp(nw, lp);
    std::vector<rsa_neural_scratch> wscr(nw);
    for (int w = 0; w < nw; w++) {
      wlp[w].worker = w;
      wlp[w].work = w == 0 ? lp.work : rsa_loop_new_work(run, lp);
    }
    const int nparts = std::min(lp.L, 4 * nw);
    std::vector<rsa_loop_part> parts(nparts);
    std::mutex shown;
    ORNU_parallel_for(nparts, nw, [&](int p, int w) {
      rsa_loop &mine = wlp[w];
      mine.part = &parts[p];
      const int l0 = (int)((int64_t)lp.L * p / nparts), l1 = (int)((int64_t)lp.L * (p + 1) / nparts);
      for (int l = l0; l < l1; l++) {
        run_location(run, fs, mine, wscr[w], l);
        std::lock_guard<std::mutex> hold(shown);
        rsa_progress_step(&prog);
      }
      for (auto &f : fs.steps) f->part_done(run, mine);
      mine.part = nullptr;
    });
    for (int w = 1; w < nw; w++) THD_rdm_work_free(wlp[w].work);
    for (auto &part : parts)
      for (auto &e : part.max) rsa_family_raise(*e.family, e.count, (int)e.max.size(), e.max.data());
  }
  rsa_loop_report_kept(run, scr);
  rsa_loop_report_flat(run);
  rsa_warn_values_without_data(run);
  rsa_warn_left_out(run, kRsaLocationMinSubjects);
  rsa_loop_release(run, lp);
}
