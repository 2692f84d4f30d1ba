/*
 * Replaces the domain, worker and block stages with small fixed versions steered by the global
 * velmora_feed. velmora_make_block logs each block and writes the simulation index into each
 * field; velmora_measure_field checks that index and fills the areas from velmora_feed.area. A
 * test sets the feed before it runs the driver and reads the block log afterwards.
 */
#include "programs/Velmora/tests/velmora_test_stages.h"

#include <algorithm>
#include <mutex>

#include "programs/Velmora/velmora_log.h"
#include "programs/Velmora/velmora_stages.h"

velmora_test_feed velmora_feed;

struct velmora_surface_input {
  std::vector<char> taken;
};
struct velmora_domain {
  int n_nodes;
};

velmora_surface_input *velmora_take_surface_options(int argc, char **) {
  // One zero flag per argument, so no argument is marked as taken.
  return new velmora_surface_input{std::vector<char>(size_t(argc), 0)};
}
const char *velmora_surface_taken(const velmora_surface_input *in) { return in->taken.data(); }
void velmora_free_surface_input(velmora_surface_input *in) { delete in; }
std::vector<std::string> velmora_surface_files(const velmora_surface_input *) { return {}; }

velmora_domain *velmora_setup_domain(const velmora_opts *, const velmora_surface_input *) {
  return new velmora_domain{4};
}
velmora_domain_info velmora_domain_summary(const velmora_domain *d) {
  return velmora_domain_info{d->n_nodes, 3, 12.5, 10, 1.25, "test_surface", 1.0, nullptr};
}
void velmora_free_domain(velmora_domain *d) { delete d; }
void velmora_prepare_smoothing(velmora_domain *, velmora_opts *) {}
void velmora_calibrate_acf(velmora_domain *, const velmora_opts *, std::string *debug_text) {
  *debug_text = "# acf debug\n";
}

struct velmora_worker {
  int n_nodes;
};
velmora_worker *velmora_new_worker(const velmora_domain *d, const velmora_opts *) {
  // Without a domain the worker gets 4 nodes, the same count velmora_setup_domain uses.
  return new velmora_worker{d != nullptr ? d->n_nodes : 4};
}
void velmora_free_worker(velmora_worker *w) { delete w; }
void velmora_prime_worker(const velmora_domain *, const velmora_opts *, int, velmora_worker *, velmora_block *) {}

namespace {
// Guards the block log against workers appending at once. The other feed members are read without
// it, so they must not change while blocks are being made or measured.
std::mutex feed_lock;
}

// Each field carries its simulation index in its first value.
bool velmora_make_block(velmora_domain *d, const velmora_opts *, velmora_worker *, velmora_block *b) {
  {
    std::lock_guard<std::mutex> hold(feed_lock);
    velmora_feed.blocks.emplace_back(b->s0, b->n);
  }
  b->passes = velmora_feed.passes;
  b->fields.assign(size_t(b->n), std::vector<float>(size_t(d != nullptr ? d->n_nodes : 4), 0.0f));
  // A block with s0 = 10 and n = 3 gets first values 10, 11 and 12; the other nodes stay 0.
  for (int k = 0; k < b->n; k++) b->fields[size_t(k)][0] = float(b->s0 + k);
  return true;
}
bool velmora_smooth_block(velmora_domain *, const velmora_opts *, velmora_worker *, velmora_block *) { return true; }
// Every unit goes through the stages field by field here.
bool velmora_unit_in_rows(const velmora_domain *, const velmora_opts *, int) { return false; }
// Refuses, in line with velmora_unit_in_rows, which offers no unit for the row path.
bool velmora_make_unit_rows(velmora_domain *, const velmora_opts *, velmora_worker *, velmora_block *) {
  return false;
}
bool velmora_measure_unit_field(velmora_domain *, const velmora_opts *, velmora_worker *, int, int,
                                double *const[VELMORA_N_MODES]) {
  return false;
}
bool velmora_rescale_block(velmora_domain *, const velmora_opts *, velmora_block *) { return true; }
bool velmora_measure_field(velmora_domain *, const velmora_opts *opts, velmora_worker *, const float *field, int sim,
                           double *const area[VELMORA_N_MODES]) {
  const std::vector<int> &fs = velmora_feed.fail_sims;
  // The last test catches a field handed over under the wrong simulation number: first value 11
  // measured as simulation 12 fails.
  if (sim == velmora_feed.fail_sim || std::find(fs.begin(), fs.end(), sim) != fs.end() || int(field[0]) != sim) {
    velmora_block_error("stand-in measurement failed for simulation %d", sim);
    return false;
  }
  // Modes with a null area are skipped. An empty velmora_feed.area would throw here, so a test
  // that reaches this loop must set it.
  for (int m = 0; m < VELMORA_N_MODES; m++)
    if (area[m] != nullptr)
      for (int i = 0; i < opts->n_pthr; i++) area[m][i] = velmora_feed.area(sim, i, m);
  return true;
}
