#include "programs/Velmora/velmora_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include "analysis/output_set.h"
#include "analysis/progress_display.h"
#include "markup/ni_element.h"
#include "markup/ni_write.h"
#include "programs/Velmora/velmora_ceiling.h"
#include "programs/Velmora/velmora_log.h"
#include "programs/Velmora/velmora_tables.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"
#include "runtime/prefilter.h"
#include "runtime/worker_threads.h"

namespace {

const size_t kMaxName = 5095;

// An existing output, at the start or when the run's set is committed.
const char kOutputExists[] = "Output file exists: %s";

std::string mode_file(const velmora_opts *o, int m, const char *suffix) {
  return std::string(o->prefix) + "." + velmora_mode_name[m] + suffix;
}

std::string maxarea_name(const velmora_opts *o, int m, double p) {
  char buf[64];
  snprintf(buf, sizeof buf, "%g", p);
  return mode_file(o, m, ".max.area.") + buf;
}

std::string acfdebug_name(const velmora_opts *o) { return std::string(o->prefix) + ".acfdebug.1D"; }
bool acfdebug_due(const velmora_opts *o) { return o->acf_mode && o->verbosity > 1; }

std::string directory_of(const std::string &name) {
  const size_t k = name.rfind('/');
  if (k == std::string::npos) return ".";
  if (k == 0) return "/";
  return name.substr(0, k);
}

// A file of the output set being written: its index in the set and whether
// it is a raw-maxima file ("Wrote" only at verbosity 2).
struct staged_file {
  std::string name;
  int index;
  bool raw;
};

// The output set of the run and the files written into it so far.
struct staging {
  THD_output_set *os;
  std::vector<staged_file> files;
};

bool stage_text(const std::string &name, const std::string &text, staging *st, bool raw = false) {
  const int index = THD_outset_add_file(st->os, name.c_str());
  FILE *fp = THD_outset_open(st->os, index);
  if (fp == nullptr) return false;
  const bool wrote = fwrite(text.data(), 1, text.size(), fp) == text.size();
  if (!THD_outset_close(st->os, index, fp) || !wrote) {
    ERROR_message("Failed to write %s", name.c_str());
    return false;
  }
  st->files.push_back({name, index, raw});
  return true;
}

bool stage_element(const std::string &name, NI_element *nel, staging *st) {
  const int index = THD_outset_add_file(st->os, name.c_str());
  const char *temp = THD_outset_temp_name(st->os, index);
  if (temp == nullptr) return false;
  if (NI_write_element_tofile(temp, nel, NI_TEXT_MODE) < 0) {
    ERROR_message("Failed to write %s", name.c_str());
    return false;
  }
  st->files.push_back({name, index, false});
  return true;
}

velmora_header header_for(const velmora_opts *o, const velmora_domain_info &info, const velmora_results &res,
                          const char *cmdline, int m) {
  velmora_header h{};
  h.cmdline = cmdline;
  h.surface_label = info.surface_label.c_str();
  h.mode_name = velmora_mode_name[m];
  h.mode_description = velmora_mode_description[m];
  h.n_nodes = info.n_nodes;
  h.n_in_mask = info.n_in_mask;
  h.total_area = info.total_area;
  h.on_surface = o->on_surface;
  h.compat_mode = o->compat_mode;
  h.sigma = info.sigma;
  if (!res.passes.empty()) {
    const auto mm = std::minmax_element(res.passes.begin(), res.passes.end());
    h.min_passes = *mm.first;
    h.max_passes = *mm.second;
  }
  h.n_sims = o->n_sims;
  h.threads = res.threads;
  h.ceiling = velmora_summarise_ceiling(o, res.short_fwhm);
  h.rmm = o->rmm;
  h.seed = o->seed;
  h.surf_mask = o->surf_mask;
  h.vol_mask = o->vol_mask;
  return h;
}

// Stages every file of one mode; false at the first failure.
bool stage_mode(const velmora_opts *o, const velmora_domain_info &info, const velmora_results &res,
                const char *cmdline, int m, staging *set, int *n_raw) {
  const float *maxima = res.maxima[m].data();
  const velmora_header h = header_for(o, info, res, cmdline, m);
  const std::vector<double> table = alpha_table(maxima, o->n_sims, o->n_pthr, o->athr, o->n_athr);
  if ((o->write_1d || o->write_zarl) && table.empty()) {
    ERROR_message("Out of memory making table");
    return false;
  }
  if (o->write_1d &&
      !stage_text(mode_file(o, m, ".1D"), velmora_table_text(h, o->pthr, o->n_pthr, o->athr, o->n_athr, table), set))
    return false;
  if (o->write_zarl) {
    const std::string name = mode_file(o, m, ".zarl");
    NI_element *nel = velmora_table_element(h, o->pthr, o->n_pthr, o->athr, o->n_athr, table);
    if (nel == nullptr) {
      ERROR_message("Out of memory making %s", name.c_str());
      return false;
    }
    const bool ok = stage_element(name, nel, set);
    NI_free_element(nel);
    if (!ok) return false;
  }
  if (o->write_maxarea) {
    std::set<std::string> done;
    for (int i = 0; i < o->n_pthr; i++) {
      const std::string name = maxarea_name(o, m, o->pthr[i]);
      if (!done.insert(name).second) continue;
      const float *row = maxima + size_t(i) * size_t(o->n_sims);
      if (!stage_text(name, velmora_maxarea_text(row, o->n_sims), set, true)) return false;
    }
    *n_raw = int(done.size());
  }
  if (o->write_mthresh) {
    std::vector<double> mt, achieved;
    if (!multithresh_table(maxima, o->n_sims, o->n_pthr, o->athr, o->n_athr, &mt, &achieved)) return false;
    if (!stage_text(mode_file(o, m, ".mthresh.1D"),
                    velmora_mthresh_text(h, o->pthr, o->n_pthr, o->athr, o->n_athr, mt, achieved), set))
      return false;
    if (o->verbosity != 0)
      for (int j = 0; j < o->n_athr; j++)
        if (std::fabs(achieved[size_t(j)] - o->athr[j]) > 0.25 * o->athr[j])
          WARNING_message(
              "Multi-threshold family for alpha=%.4g achieved %.4g; with %d simulations the null max-area "
              "distribution is too coarse to calibrate this finely.  Use more -niter.",
              o->athr[j], achieved[size_t(j)], o->n_sims);
  }
  return true;
}

}  // namespace

namespace {
void hang_up(int) { raise(SIGTERM); }
}  // namespace

void velmora_end_on_hangup(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = hang_up;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
}

std::vector<std::string> velmora_output_names(const velmora_opts *o) {
  std::vector<std::string> names;
  if (acfdebug_due(o)) names.push_back(acfdebug_name(o));
  for (int m = 0; m < VELMORA_N_MODES; m++) {
    if (!o->mode_on[m]) continue;
    if (o->write_1d) names.push_back(mode_file(o, m, ".1D"));
    if (o->write_zarl) names.push_back(mode_file(o, m, ".zarl"));
    if (o->write_maxarea) {
      std::set<std::string> done;
      for (int i = 0; i < o->n_pthr; i++) {
        std::string n = maxarea_name(o, m, o->pthr[i]);
        if (done.insert(n).second) names.push_back(n);
      }
    }
    if (o->write_mthresh) names.push_back(mode_file(o, m, ".mthresh.1D"));
  }
  return names;
}

std::vector<std::string> velmora_input_files(const velmora_opts *o, const std::vector<std::string> &surface_files) {
  std::vector<std::string> f = surface_files;
  for (const char *n : {o->surf_mask, o->vol_mask, o->acf_file})
    if (n != nullptr) f.emplace_back(n);
  return f;
}

void velmora_check_outputs(const velmora_opts *o, const std::vector<std::string> &inputs) {
  if (o->write_maxarea) {
    for (int i = 1; i < o->n_pthr; i++)
      if (o->pthr[i] != o->pthr[i - 1] && maxarea_name(o, 0, o->pthr[i]) == maxarea_name(o, 0, o->pthr[i - 1]))
        ERROR_exit("-maxarea_1D: p thresholds %.17g and %.17g would share the file name %s", o->pthr[i - 1],
                   o->pthr[i], maxarea_name(o, 0, o->pthr[i]).c_str());
  }
  const std::string dir = directory_of(o->prefix);
  if (!THD_is_directory(dir.c_str())) ERROR_exit("Output directory %s does not exist", dir.c_str());
  if (access(dir.c_str(), W_OK | X_OK) != 0) ERROR_exit("Output directory %s is not writable", dir.c_str());
  const bool overwrite = THD_overwrite_allowed() != 0;
  const std::vector<std::string> names = velmora_output_names(o);
  // The set the outputs will be written in, checked as its commit will be:
  // no output is an input, and every name and temporary is one the system
  // takes, so that nothing stops the run after the simulations.
  THD_output_set *os = THD_outset_new(VELMORA_NAME);
  for (const std::string &n : inputs) THD_outset_add_input(os, n.c_str());
  for (const std::string &n : names) {
    if (THD_outset_input_named(os, n.c_str())) ERROR_exit("No output was written");
    if (n.size() > kMaxName) ERROR_exit("Output name is longer than %zu characters: %.60s...", kMaxName, n.c_str());
    struct stat st;
    if (lstat(n.c_str(), &st) != 0) continue;
    if (!overwrite) ERROR_exit(kOutputExists, n.c_str());
    if (S_ISDIR(st.st_mode)) ERROR_exit("Output name %s is a directory", n.c_str());
  }
  for (const std::string &n : names) (void)THD_outset_add_file(os, n.c_str());
  const int fine = THD_outset_check(os);
  THD_outset_free(os);
  if (!fine) ERROR_exit("No output was written");
}

namespace {

// What one unit of work left for the in-order report: its messages and
// whether it failed.
struct unit_outcome {
  velmora_block_log log;
  bool ok = false;
  bool done = false;
  std::string refusal;  // the run's refusal when the unit's adaptive search could not reach the target
};

// Fields smoothed together in the fixed and autocorrelation modes on the
// surface, whatever -itersize says: four vectors of four values per row of
// the smoothing buffers.  Their fields do not depend on the grouping, so
// -itersize there only sets the blocks the progress lines count.
const long long kSmoothingUnit = 16;

// The simulations a worker takes at a time: a block in the adaptive mode
// (its fields set its pass count) and for volume noise (mapped block by
// block), kSmoothingUnit fields otherwise.
long long unit_size(const velmora_opts *o) {
  return o->compat_mode || !o->on_surface ? static_cast<long long>(o->block_size) : kSmoothingUnit;
}

// The run's maxima, pass counts and per-unit FWHM records, zero.
void allocate_results(const velmora_opts *o, velmora_results *res) {
  const size_t n_sims = size_t(o->n_sims), n_pthr = size_t(o->n_pthr);
  try {
    for (int m = 0; m < VELMORA_N_MODES; m++)
      if (o->mode_on[m]) res->maxima[m].assign(n_sims * n_pthr, 0.0f);
  } catch (const std::bad_alloc &) {
    ERROR_exit("Out of memory allocating results");
  }
  try {
    res->passes.assign(n_sims, 0);
    res->short_fwhm.assign(size_t((static_cast<long long>(n_sims) + unit_size(o) - 1) / unit_size(o)), 0.0f);
  } catch (const std::bad_alloc &) {
    ERROR_exit("Out of memory allocating smoothing records");
  }
}

// Lowers *a to v unless it is lower already.
void lower_to(std::atomic<long long> *a, long long v) {
  for (long long seen = a->load(); v < seen && !a->compare_exchange_weak(seen, v);) {
  }
}

// Makes, smooths and measures simulations s0 .. s0 + n - 1 in blk (the
// worker's, reused unit after unit), storing each field's maxima and pass
// count at its global simulation index.
bool run_one_unit(velmora_domain *d, const velmora_opts *o, velmora_worker *w, int s0, int n, velmora_block *blk,
                  velmora_results *res) {
  const size_t n_sims = size_t(o->n_sims), n_pthr = size_t(o->n_pthr);
  blk->s0 = s0;
  blk->n = n;
  const bool in_rows = velmora_unit_in_rows(d, o, n);
  if (in_rows) {
    for (int k = 0; k < n; k++) res->passes[size_t(s0 + k)] = o->n_passes;
    if (!velmora_make_unit_rows(d, o, w, blk)) return false;
  } else {
    if (!velmora_make_block(d, o, w, blk) || int(blk->fields.size()) != blk->n) return false;
    for (int k = 0; k < blk->n; k++) res->passes[size_t(blk->s0 + k)] = blk->passes;
    if (!velmora_smooth_block(d, o, w, blk) || !velmora_rescale_block(d, o, blk)) return false;
  }
  std::vector<double> area_store(VELMORA_N_MODES * n_pthr);
  double *area[VELMORA_N_MODES];
  for (int m = 0; m < VELMORA_N_MODES; m++) area[m] = o->mode_on[m] ? area_store.data() + size_t(m) * n_pthr : nullptr;
  for (int k = 0; k < blk->n; k++) {
    const int s = blk->s0 + k;
    const bool measured = in_rows ? velmora_measure_unit_field(d, o, w, k, s, area)
                                  : velmora_measure_field(d, o, w, blk->fields[size_t(k)].data(), s, area);
    if (!measured) return false;
    for (int m = 0; m < VELMORA_N_MODES; m++) {
      if (area[m] == nullptr) continue;
      for (size_t i = 0; i < n_pthr; i++) res->maxima[m][i * n_sims + size_t(s)] = float(area[m][i]);
    }
  }
  return true;
}

}  // namespace

int velmora_worker_count(const velmora_opts *o, int n_nodes) {
  const long long unit = unit_size(o);
  const long long nunits = (static_cast<long long>(o->n_sims) + unit - 1) / unit;
  // The simulations run on threads here: no "no OpenMP support" warning and no "used one thread" line; the
  // running line names the thread count.
  const int want = o->n_threads > 0 ? o->n_threads : ORNU_thread_count();
  long long n = std::max(1LL, std::min<long long>(want, nunits));
  // A unit in flight holds its fields, two double buffers, the adaptive
  // search's two float copies and the sweep's scratch: about 40 bytes per
  // node and field.  The workers share at most half of the machine's memory.
  const double per_worker = 40.0 * double(std::max(n_nodes, 1)) * double(std::max(unit, 1LL));
  const double pages = double(sysconf(_SC_PHYS_PAGES)), page = double(sysconf(_SC_PAGESIZE));
  if (pages > 0.0 && page > 0.0) n = std::min(n, std::max(1LL, static_cast<long long>(0.5 * pages * page / per_worker)));
  return int(n);
}

struct velmora_crew {
  std::vector<velmora_worker *> workers;
  std::vector<velmora_block> blocks;
  std::thread maker;
  ~velmora_crew() {
    if (maker.joinable()) maker.join();
    for (velmora_worker *w : workers) velmora_free_worker(w);
  }
};

velmora_crew *velmora_start_crew(velmora_domain *d, const velmora_opts *o, int n_nodes) {
  auto *crew = new velmora_crew;
  const int nthreads = velmora_worker_count(o, n_nodes);
  crew->workers.assign(size_t(nthreads), nullptr);
  crew->blocks.resize(size_t(nthreads));
  const int unit = int(std::min<long long>(unit_size(o), o->n_sims));
  crew->maker = std::thread([crew, d, o, nthreads, unit] {
    ORNU_parallel_for(nthreads, nthreads, [&](int k, int) {
      // A worker missing here (no memory) stops the run in
      // velmora_run_blocks.
      try {
        velmora_worker *w = velmora_new_worker(d, o);
        crew->workers[size_t(k)] = w;
        if (w != nullptr) velmora_prime_worker(d, o, unit, w, &crew->blocks[size_t(k)]);
      } catch (const std::bad_alloc &) {
      }
    });
  });
  return crew;
}

void velmora_run_blocks(velmora_domain *d, const velmora_opts *o, const velmora_domain_info &info,
                        velmora_results *res, velmora_crew *crew) {
  allocate_results(o, res);
  std::unique_ptr<velmora_crew> own(crew != nullptr ? crew : velmora_start_crew(d, o, info.n_nodes));
  own->maker.join();
  std::vector<velmora_worker *> &workers = own->workers;
  std::vector<velmora_block> &blocks = own->blocks;
  if (std::find(workers.begin(), workers.end(), nullptr) != workers.end())
    ERROR_exit("A simulation worker failed");  // no scratch: every block fails
  const int nthreads = int(workers.size());
  res->threads = nthreads;
  std::vector<velmora_node_squares> squares(static_cast<size_t>(nthreads));
  for (int k = 0; k < nthreads; k++) blocks[size_t(k)].squares = &squares[size_t(k)];
  if (o->verbosity != 0) {
    INFO_message("Surface has %d nodes and area %.9g; rmm=%g graph has %d directed links", info.n_nodes,
                 info.total_area, double(o->rmm), info.n_links);
    INFO_message("Running %d simulations in %s mode (sigma=%.6g, threads=%d)", o->n_sims,
                 o->compat_mode ? "compat-adaptive" : "fixed", info.sigma, nthreads);
  }

  const long long total = o->n_sims, bs = o->block_size, unit = unit_size(o);
  const long long nblocks = (total + bs - 1) / bs, nunits = (total + unit - 1) / unit;
  std::vector<unit_outcome> outcome(static_cast<size_t>(nunits));
  std::mutex report_lock;
  long long next_report = 0, blocks_done = 0;
  int failed = 0;
  // The first unit whose adaptive search could not reach the target ends
  // the run with its refusal, once every unit before it is reported; the
  // units after it are left undone.  The refusal is then the same whatever
  // the thread count.
  std::atomic<long long> first_refused{nunits};
  std::string refusal;
  const double started = double(NI_clock_time()) * 0.001;
  double last_line = started;
  bool lines_since_start = false;
  // Reports every finished unit that has no unfinished one before it, then
  // the blocks the finished simulations complete, so messages and progress
  // read in simulation order whatever the thread count.
  auto report_ready = [&]() {
    while (next_report < nunits && refusal.empty() && outcome[size_t(next_report)].done) {
      unit_outcome &r = outcome[size_t(next_report)];
      velmora_log_print(&r.log);
      if (!r.refusal.empty()) {
        refusal = std::move(r.refusal);
        break;
      }
      if (!r.ok) failed++;
      // The first block already shows when the ceiling is too low for the
      // target: say so now, not after the whole run.
      if (next_report == 0 && nunits > 1 && res->short_fwhm[0] > 0.0f)
        velmora_warn_first_block_short(o, info.sigma, info.avg_edge, int(std::min(unit, total)), res->short_fwhm[0]);
      const long long sims_done = std::min(++next_report * unit, total);
      while (blocks_done < nblocks && std::min((blocks_done + 1) * bs, total) <= sims_done) {
        const long long done = ++blocks_done;
        // (every tenth block, and when the clock says so, with the time left: a long run is never silent for long)
        const double now = double(NI_clock_time()) * 0.001;
        if (o->verbosity == 1 && (done % 10 == 0 || done == nblocks ||
                                  THD_progress_due_by_time(now - started, now - last_line, lines_since_start))) {
          INFO_message("Progress: %lld/%lld blocks (%5.1f%%), %lld simulations%s", done, nblocks,
                       100.0 * double(done) / double(nblocks), std::min(done * bs, total),
                       THD_progress_left_text(double(nblocks - done),
                                              THD_progress_rate(double(done), now - started)).c_str());
          last_line = now;
          lines_since_start = true;
        }
      }
    }
  };
  ORNU_parallel_for(int(nunits), nthreads, [&](int u, int worker) {
    unit_outcome &r = outcome[size_t(u)];
    if (u > first_refused.load()) {
      std::lock_guard<std::mutex> hold(report_lock);
      r.done = true;
      return;
    }
    velmora_log_to(&r.log);
    bool ok = false;
    const long long s0 = u * unit;
    try {
      ok = run_one_unit(d, o, workers[size_t(worker)], int(s0), int(std::min(unit, total - s0)),
                        &blocks[size_t(worker)], res);
    } catch (...) {
      velmora_log_to(nullptr);
      throw;
    }
    velmora_log_to(nullptr);
    velmora_block &b = blocks[size_t(worker)];
    res->short_fwhm[size_t(u)] = ok && b.below_target ? b.fwhm_reached : 0.0f;
    if (!ok && !b.reach_refusal.empty()) {
      r.refusal = std::exchange(b.reach_refusal, std::string());
      lower_to(&first_refused, u);
    }
    std::lock_guard<std::mutex> hold(report_lock);
    r.ok = ok;
    r.done = true;
    report_ready();
  });
  for (velmora_block &b : blocks) b.squares = nullptr;
  own.reset();
  if (!refusal.empty()) ERROR_exit("%s", refusal.c_str());
  if (failed > 0) ERROR_exit("A simulation worker failed");
  // The workers' sums are whole numbers: their total is the same whichever
  // worker took which unit.
  std::vector<uint64_t> node_sums(size_t(info.n_nodes), 0);
  long long fields = 0;
  for (const velmora_node_squares &q : squares) {
    velmora_node_sums(q, &node_sums);
    fields += q.fields;
  }
  res->spread = velmora_node_spread(node_sums, fields, info.node_areas);
  res->spread.mesh_nodes = info.n_nodes;
  res->spread.masked = info.n_in_mask < info.n_nodes;
  if (o->on_surface && !o->acf_mode && !res->passes.empty()) {
    const auto mm = std::minmax_element(res->passes.begin(), res->passes.end());
    res->spread.passes = (*mm.first + *mm.second) / 2;
  }
}

int velmora_write_outputs(const velmora_opts *o, const velmora_domain_info &info, const velmora_results &res,
                          const char *cmdline, const std::string &acf_debug, const std::vector<std::string> &inputs) {
  // Every file is written under a registered temporary name and the set is
  // renamed into place together: an error, an interrupt or a termination
  // before the renames leaves no temporary and the older set as it was, and
  // one during the renames waits until the whole set is in place.
  staging set{THD_outset_new(VELMORA_NAME), {}};
  for (const std::string &n : inputs) THD_outset_add_input(set.os, n.c_str());
  int n_raw[VELMORA_N_MODES] = {0, 0, 0, 0};
  bool ok = true;
  if (acfdebug_due(o) && !acf_debug.empty()) ok = stage_text(acfdebug_name(o), acf_debug, &set);
  for (int m = 0; ok && m < VELMORA_N_MODES; m++)
    if (o->mode_on[m]) ok = stage_mode(o, info, res, cmdline, m, &set, &n_raw[m]);
  if (!ok) {
    THD_outset_free(set.os);
    ERROR_message("No output was written");
    return 1;
  }
  // Without -overwrite an output that appeared during the run is kept.
  if (THD_overwrite_allowed() == 0)
    for (const staged_file &f : set.files) {
      struct stat st;
      if (lstat(f.name.c_str(), &st) != 0) continue;
      ERROR_message(kOutputExists, f.name.c_str());
      ERROR_message("No output was written");
      THD_outset_free(set.os);
      return 1;
    }
  if (!THD_outset_commit(set.os)) {
    THD_outset_free(set.os);
    return 1;
  }
  THD_outset_free(set.os);
  for (const staged_file &f : set.files)
    if (f.raw ? o->verbosity == 2 : o->verbosity != 0) INFO_message("Wrote %s", f.name.c_str());
  for (int m = 0; m < VELMORA_N_MODES; m++) {
    if (n_raw[m] == 0 || o->verbosity == 0) continue;
    INFO_message("Wrote %d raw max-area file%s (%s.%s.max.area.*)", n_raw[m], n_raw[m] == 1 ? "" : "s", o->prefix,
                 velmora_mode_name[m]);
  }
  return 0;
}
