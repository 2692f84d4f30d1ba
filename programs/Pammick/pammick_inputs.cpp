#include "programs/Pammick/pammick_inputs.h"

#include "analysis/node_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/volume/automask.h"
#include "dataset/disk_delete.h"
#include "dataset/extract.h"
#include "runtime/file_name_lists.h"
#include "dataset/file_system.h"
#include "dataset/grid_match.h"
#include "dataset/load.h"
#include "dataset/notes.h"
#include "dataset/series/mask.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/open_dataset.h"
#include "image/mri_image.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "runtime/worker_threads.h"

namespace {

THD_3DIM_DATASET *open_or_die(const std::string &name) {
  THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
  if (ds == nullptr || !ISVALID_DSET(ds)) ERROR_exit("Can't open dataset '%s'", name.c_str());
  return ds;
}

void load_or_die(THD_3DIM_DATASET *ds) {
  (void)THD_load_datablock(ds->dblk);
  if (THD_count_databricks(ds->dblk) != DSET_NVALS(ds))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(ds));
}

// The float extraction turns non-finite values into 0, so they are looked
// for in the loaded sub-brick itself.
void flag_nonfinite(THD_3DIM_DATASET *ds, int k, std::vector<uint8_t> &flags) {
  const int kind = DSET_BRICK_TYPE(ds, k);
  const void *raw = DSET_ARRAY(ds, k);
  if (raw == nullptr) return;
  const int64_t n = std::min<int64_t>(DSET_NVOX(ds), int64_t(flags.size()));
  if (kind == MRI_float) {
    const float *f = static_cast<const float *>(raw);
    for (int64_t v = 0; v < n; v++)
      if (!std::isfinite(f[v])) flags[v] = 1;
  } else if (kind == MRI_complex || kind == MRI_double) {
    const bool cx = kind == MRI_complex;
    for (int64_t v = 0; v < n; v++) {
      bool bad = cx ? !(std::isfinite(static_cast<const float *>(raw)[2 * v]) &&
                        std::isfinite(static_cast<const float *>(raw)[2 * v + 1]))
                    : !std::isfinite(static_cast<const double *>(raw)[v]);
      if (bad) flags[v] = 1;
    }
  }
}

// Whether sub-brick k of ds is one of Dravik's pair maps (-save_pairwise):
// a pair's label ("Z_" and the pair) in a dataset whose history holds the
// Dravik command that wrote it.
bool is_pair_map(THD_3DIM_DATASET *ds, int k) {
  const char *lab = DSET_BRICK_LABEL(ds, k);
  if (lab == nullptr || strncmp(lab, "Z_", 2) != 0) return false;
  char *h = THD_get_history(ds);
  if (h == nullptr) return false;
  const std::string hist(h);
  free(h);
  for (size_t at = hist.find("Dravik"); at != std::string::npos; at = hist.find("Dravik", at + 1)) {
    const size_t end = hist.find('\n', at);
    if (hist.substr(at, end == std::string::npos ? std::string::npos : end - at).find("-save_pairwise") !=
        std::string::npos)
      return true;
  }
  return false;
}

// Surface inputs whose rows carry node indices are analysed by node: the
// run's node order is the first input's nodes in ascending order, and each
// input's rows are moved into it.  An input that lists the same nodes in
// another order is aligned (its values belong to their nodes, not to their
// row numbers); one that lacks a node of the first is refused, since the
// test needs every input's value at every node.  Returns, per input, the
// rows that give the run's order (empty: already in it) and the order in
// ref (empty when no input carries node indices).  Fatal on any problem.
std::vector<std::vector<int>> plan_node_order(const std::vector<const std::string *> &names,
                                              const std::vector<THD_3DIM_DATASET *> &dsets, std::vector<int> &ref) {
  std::vector<std::vector<int>> orders(dsets.size());
  std::vector<std::vector<int>> nodes(dsets.size());
  bool any = false;
  for (size_t i = 0; i < dsets.size(); i++) {
    if (!THD_carries_node_list(dsets[i])) continue;  // the plain row order, built below if needed
    nodes[i] = THD_row_nodes(dsets[i]);
    any = true;
    const std::string problem = THD_node_list_problem(nodes[i]);
    if (!problem.empty()) ERROR_exit("input %s: bad node index list: %s", names[i]->c_str(), problem.c_str());
  }
  ref.clear();
  if (!any) return orders;
  for (size_t i = 0; i < dsets.size(); i++)
    if (!THD_carries_node_list(dsets[i])) nodes[i] = THD_row_nodes(dsets[i]);
  ref = nodes[0];
  std::sort(ref.begin(), ref.end());
  int aligned = 0;
  for (size_t i = 0; i < dsets.size(); i++) {
    std::vector<int> rows;
    const std::string problem = THD_node_order(ref, nodes[i], rows);
    if (!problem.empty())
      ERROR_exit("input %s does not hold the nodes of %s: %s\n       every input needs a value at each node",
                 names[i]->c_str(), names[0]->c_str(), problem.c_str());
    bool identity = true;
    for (size_t r = 0; r < rows.size() && identity; r++) identity = rows[r] == int(r);
    if (!identity) orders[i] = std::move(rows);
    if (i > 0 && nodes[i] != nodes[0]) aligned++;
  }
  if (aligned > 0)
    INFO_message("%d input%s list%s the nodes of %s in another order: values are matched by node index", aligned,
                 aligned == 1 ? "" : "s", aligned == 1 ? "s" : "", names[0]->c_str());
  return orders;
}

void put_in_node_order(THD_3DIM_DATASET *ds, const std::vector<int> &rows, const std::vector<int> &ref) {
  if (rows.empty()) return;
  if (!THD_reorder_node_rows(ds, rows, ref)) ERROR_exit("Can't place the values of '%s' by node", DSET_BRIKNAME(ds));
}

// What tells two inputs apart: the file a name reads (the name without
// its selectors where the name itself is no file; a header-and-brick
// name's header) and the selectors, which may take another sub-brick of
// one file; the name itself where no file is found.
struct input_identity {
  bool found = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string rest;
  bool operator==(const input_identity &o) const {
    return found == o.found && dev == o.dev && ino == o.ino && rest == o.rest;
  }
};

input_identity identity_of(const std::string &name) {
  input_identity id;
  const size_t cut = name.find_first_of("[{<#");
  std::vector<std::pair<std::string, std::string>> tries = {{name, ""}};
  if (cut != std::string::npos && cut > 0) tries.emplace_back(name.substr(0, cut), name.substr(cut));
  const size_t n = tries.size();
  for (size_t k = 0; k < n; k++) tries.emplace_back(tries[k].first + ".HEAD", tries[k].second);
  for (const auto &t : tries) {
    struct stat st;
    if (stat(t.first.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      id.found = true;
      id.dev = st.st_dev;
      id.ino = st.st_ino;
      id.rest = t.second;
      return id;
    }
  }
  id.rest = name;
  return id;
}

// Refuses a dataset listed twice in one -input list: its values would
// enter the test as two subjects.
void refuse_repeated_inputs(const pammick_opts &opts) {
  for (int c = 0; c < opts.nconds; c++) {
    const std::vector<std::string> &list = opts.lists[c];
    std::vector<input_identity> seen;
    for (size_t i = 0; i < list.size(); i++) {
      seen.push_back(identity_of(list[i]));
      for (size_t j = 0; j < i; j++)
        if (seen[j] == seen[i])
          ERROR_exit("-input list %d (%s) names one dataset twice: '%s' (entry %d) and '%s' (entry %d); each "
                     "subject enters the test once",
                     c + 1, opts.labels[c].c_str(), list[j].c_str(), int(j) + 1, list[i].c_str(), int(i) + 1);
    }
  }
}

void release(THD_3DIM_DATASET *ds) {
  if (ds == nullptr) return;
  THD_delete_3dim_dataset(ds, false);
  free(ds);
}

}  // namespace

pammick_data::~pammick_data() {
  for (float *s : samples) free(s);
  for (THD_3DIM_DATASET *ds : dsets) release(ds);
}

void pammick_expand_input_name(const char *name, std::vector<std::string> &list) {
  if (strchr(name, '*') == nullptr && strchr(name, '?') == nullptr) {
    list.emplace_back(name);
    return;
  }
  int nout = 0;
  char **fout = nullptr;
  char *in[1] = {const_cast<char *>(name)};
  KDX_file_expand(1, in, &nout, &fout);
  if (nout < 1 || fout == nullptr) {
    if (fout != nullptr) KDX_file_expand_free(nout, fout);
    ERROR_exit("-input: wildcard '%s' matched no files", name);
  }
  for (int i = 0; i < nout; i++) list.emplace_back(fout[i]);
  KDX_file_expand_free(nout, fout);
}

void pammick_brickwise_preopen(pammick_opts &opts) {
  ENTRY("pammick_brickwise_preopen");
  THD_3DIM_DATASET *first = nullptr;
  int running = 0;
  for (int c = 0; c < opts.nconds; c++) {
    const std::string &name = opts.lists[c][0];
    THD_3DIM_DATASET *ds = open_or_die(name);
    if (c > 0 && !THD_same_grid(ds, first))
      ERROR_exit("input %s is not on the same grid as %s\n       differs in: %s", name.c_str(), opts.lists[0][0].c_str(),
                 THD_grid_difference(ds, first).c_str());
    int nv = DSET_NVALS(ds);
    if (nv < 2) ERROR_exit("-brickwise input %s has %d sub-brick%s; need at least 2", name.c_str(), nv, nv == 1 ? "" : "s");
    opts.counts[c] = nv;
    opts.offsets[c] = running;
    running += nv;
    if (c == 0)
      first = ds;
    else
      release(ds);
  }
  if (opts.stat != PAMMICK_TWOSAMPLE) {
    for (int c = 1; c < opts.nconds; c++)
      if (opts.counts[c] != opts.counts[0])
        ERROR_exit("-brickwise input %s has %d sub-bricks, but expected %d", opts.lists[c][0].c_str(), opts.counts[c],
                   opts.counts[0]);
    opts.nsubj = opts.counts[0];
  }
  release(first);
  EXRETURN;
}

void pammick_load_inputs(const pammick_opts &opts, pammick_data &data) {
  ENTRY("pammick_load_inputs");
  int total = 0;
  for (int c = 0; c < opts.nconds; c++) total += opts.counts[c];
  data.samples.assign(total, nullptr);
  data.pair_map.assign(total, std::string());
  const std::string &first_name = opts.lists[0][0];
  // Opened and checked against the first input's grid, in input order.  A
  // header that fails gives its message (empty when it passes); the inputs
  // before it are then still loaded, so the first input that fails in the
  // order open, sub-bricks, grid, load, extract is the one reported.
  auto adopt_header = [&](THD_3DIM_DATASET *ds, const std::string &name) -> std::string {
    if (data.tmpl != nullptr && !THD_same_grid(ds, data.tmpl)) {
      std::string msg = "input " + name + " is not on the same grid as " + first_name + "\n       differs in: " +
                        THD_grid_difference(ds, data.tmpl);
      release(ds);
      return msg;
    }
    data.dsets.push_back(ds);
    if (data.tmpl == nullptr) data.tmpl = ds;
    if (data.nonfinite.empty()) data.nonfinite.assign(size_t(DSET_NVOX(data.tmpl)), 0);
    return std::string();
  };
  auto open_header = [](const std::string &name, THD_3DIM_DATASET **out) -> std::string {
    *out = THD_open_dataset(name.c_str());
    if (*out == nullptr || !ISVALID_DSET(*out)) return "Can't open dataset '" + name + "'";
    return std::string();
  };
  std::string header_failure;
  refuse_repeated_inputs(opts);
  // Non-finite input values reach the voxel exclusion below unchanged.
  THD_nifti_read_options_scope keep({1, 0});
  if (!opts.brickwise) {
    // Single-brick inputs: every header first, then the data of input 0 on
    // this thread (it settles the loader's process-wide choices) and of the
    // others on several threads; a failure is reported for the first
    // failing input in input order.
    struct single {
      const std::string *name;
      THD_3DIM_DATASET *ds;
      float *f = nullptr;
      bool loaded = false;
      int slot;
    };
    std::vector<single> in;
    for (int c = 0; c < opts.nconds && header_failure.empty(); c++)
      for (size_t i = 0; i < opts.lists[c].size() && header_failure.empty(); i++) {
        const std::string &name = opts.lists[c][i];
        THD_3DIM_DATASET *ds = nullptr;
        header_failure = open_header(name, &ds);
        if (header_failure.empty() && DSET_NVALS(ds) > 1) {
          header_failure = "input " + name + " has " + std::to_string(DSET_NVALS(ds)) +
                           " sub-bricks; Pammick requires single-brick inputs";
          release(ds);
        }
        if (header_failure.empty()) header_failure = adopt_header(ds, name);
        if (header_failure.empty()) in.push_back({&name, ds, nullptr, false, opts.offsets[c] + int(i)});
      }
    std::vector<const std::string *> names;
    std::vector<THD_3DIM_DATASET *> opened;
    for (const single &x : in) {
      names.push_back(x.name);
      opened.push_back(x.ds);
    }
    std::vector<int> ref;
    const std::vector<std::vector<int>> orders = plan_node_order(names, opened, ref);
    std::vector<uint8_t> misplaced(in.size(), 0);
    auto read = [&](int k, int) {
      single &x = in[size_t(k)];
      (void)THD_load_datablock(x.ds->dblk);
      x.loaded = THD_count_databricks(x.ds->dblk) == DSET_NVALS(x.ds);
      if (x.loaded && !orders[size_t(k)].empty() && !THD_reorder_node_rows(x.ds, orders[size_t(k)], ref))
        misplaced[size_t(k)] = 1;
      if (x.loaded && !misplaced[size_t(k)]) x.f = THD_extract_to_float(0, x.ds);
    };
    if (!in.empty()) read(0, 0);
    if (in.size() > 1)
      ORNU_parallel_for(int(in.size()) - 1, ORNU_thread_count(), [&](int k, int w) { read(k + 1, w); });
    for (size_t k = 0; k < in.size(); k++) {
      single &x = in[k];
      if (!x.loaded) ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(x.ds));
      if (misplaced[k]) ERROR_exit("Can't place the values of '%s' by node", DSET_BRIKNAME(x.ds));
      if (x.f == nullptr) ERROR_exit("failed to extract %s", x.name->c_str());
      flag_nonfinite(x.ds, 0, data.nonfinite);
      if (is_pair_map(x.ds, 0)) data.pair_map[size_t(x.slot)] = *x.name;
      data.samples[size_t(x.slot)] = x.f;
      x.f = nullptr;
    }
    if (!header_failure.empty()) ERROR_exit("%s", header_failure.c_str());
  }
  std::vector<THD_3DIM_DATASET *> whole;  // -brickwise: one dataset per condition
  std::vector<const std::string *> whole_names;
  for (int c = 0; c < opts.nconds && opts.brickwise && header_failure.empty(); c++) {
    const std::string &name = opts.lists[c][0];
    THD_3DIM_DATASET *ds = nullptr;
    header_failure = open_header(name, &ds);
    if (header_failure.empty() && DSET_NVALS(ds) != opts.counts[c]) {
      header_failure = "input " + name + " changed from " + std::to_string(opts.counts[c]) + " to " +
                       std::to_string(DSET_NVALS(ds)) + " sub-bricks while opening";
      release(ds);
    }
    if (header_failure.empty()) header_failure = adopt_header(ds, name);
    if (!header_failure.empty()) break;
    whole.push_back(ds);
    whole_names.push_back(&name);
  }
  std::vector<int> whole_ref;
  const std::vector<std::vector<int>> whole_orders =
      opts.brickwise ? plan_node_order(whole_names, whole, whole_ref) : std::vector<std::vector<int>>();
  for (int c = 0; c < int(whole.size()); c++) {
    const std::string &name = opts.lists[c][0];
    THD_3DIM_DATASET *ds = whole[size_t(c)];
    load_or_die(ds);
    put_in_node_order(ds, whole_orders[size_t(c)], whole_ref);
    for (int k = 0; k < opts.counts[c]; k++) {
      float *f = THD_extract_to_float(k, ds);
      if (f == nullptr) ERROR_exit("failed to extract %s[%d]", name.c_str(), k);
      flag_nonfinite(ds, k, data.nonfinite);
      if (is_pair_map(ds, k)) data.pair_map[size_t(opts.offsets[c] + k)] = name + "[" + std::to_string(k) + "]";
      data.samples[opts.offsets[c] + k] = f;
    }
  }
  if (!header_failure.empty()) ERROR_exit("%s", header_failure.c_str());
  data.nvox = DSET_NVOX(data.tmpl);
  data.mask.assign(size_t(data.nvox), 1);
  EXRETURN;
}

void pammick_build_mask(const pammick_opts &opts, pammick_data &data) {
  ENTRY("pammick_build_mask");
  const int64_t nvox = data.nvox;
  uint8_t *mask = data.mask.data();
  const int total = int(data.samples.size());
  if (!opts.mask.empty()) {
    THD_3DIM_DATASET *mds = THD_open_dataset(opts.mask.c_str());
    if (mds == nullptr || !ISVALID_DSET(mds)) ERROR_exit("Can't open dataset '%s'", opts.mask.c_str());
    data.dsets.push_back(mds);
    if (!THD_same_grid(mds, data.tmpl))
      ERROR_exit("mask is not on the input grid\n       differs in: %s", THD_grid_difference(mds, data.tmpl).c_str());
    load_or_die(mds);
    bool mask_carried = false, input_carried = false;
    const std::vector<int> mask_nodes = THD_row_nodes(mds, &mask_carried);
    const std::vector<int> input_nodes = THD_row_nodes(data.tmpl, &input_carried);
    if (mask_carried || input_carried) {
      std::string problem = THD_node_list_problem(mask_nodes);
      if (!problem.empty()) ERROR_exit("mask %s: bad node index list: %s", opts.mask.c_str(), problem.c_str());
      std::vector<int> rows;
      problem = THD_node_order(input_nodes, mask_nodes, rows);
      if (!problem.empty())
        ERROR_exit("mask %s does not hold the nodes of the inputs: %s", opts.mask.c_str(), problem.c_str());
      put_in_node_order(mds, rows, input_nodes);
    }
    uint8_t *mm = THD_makemask(mds, 0, 1.0f, 0.0f);
    if (mm == nullptr) ERROR_exit("failed to make mask from %s", opts.mask.c_str());
    for (int64_t v = 0; v < nvox; v++)
      if (mm[v] == 0) mask[v] = 0;
    free(mm);
  }
  if (opts.automask) {
    WARNING_message("-automask is being estimated from statistical/effect maps, which may not have suitable intensity "
                    "structure.");
    WARNING_message("A carefully constructed group mask supplied with -mask is strongly recommended.");
    MRI_IMAGE *im = mri_new_3D(DSET_NX(data.tmpl), DSET_NY(data.tmpl), DSET_NZ(data.tmpl), MRI_float);
    if (im == nullptr) ERROR_exit("failed to allocate automask image");
    float *far = mri_float_ptr(im);
    for (int64_t v = 0; v < nvox; v++) {
      bool finite = data.nonfinite[v] == 0, allzero = true;
      double sum = 0.0;
      for (int s = 0; s < total; s++) {
        float x = data.samples[s][v];
        if (!std::isfinite(x)) finite = false;
        if (x != 0.0f) allzero = false;
        sum += std::fabs(double(x));
      }
      if (!finite || allzero) {
        mask[v] = 0;
        far[v] = 0.0f;
      } else {
        far[v] = float(sum / total);
      }
    }
    uint8_t *am = mri_automask_image(im);
    mri_free(im);
    if (am == nullptr) ERROR_exit("ORNU automask failed on the mean-absolute input image");
    for (int64_t v = 0; v < nvox; v++)
      if (am[v] == 0) mask[v] = 0;
    free(am);
    if (THD_count_mask_voxels(int(nvox), mask) == 0) ERROR_exit("-automask produced an empty analysis mask; use -mask");
  }
  // A voxel with a non-finite input is never analysed: a NaN must not look
  // significant, and an infinity would dominate the family-wise maximum.
  // Sample by sample, so that each array is read straight through.
  std::vector<uint8_t> bad_at(data.nonfinite);
  for (int s = 0; s < total; s++) {
    const float *x = data.samples[s];
    for (int64_t v = 0; v < nvox; v++) bad_at[v] |= uint8_t(!std::isfinite(x[v]));
  }
  int nbad = 0;
  for (int64_t v = 0; v < nvox; v++) {
    const bool bad = bad_at[v] != 0;
    if (bad && mask[v]) {
      mask[v] = 0;
      nbad++;
    }
  }
  if (nbad > 0)
    WARNING_message("%d voxel%s with a non-finite input value %s not analysed: mean 0, t 0, p 1, z 0", nbad,
                    nbad == 1 ? "" : "s", nbad == 1 ? "is" : "are");
  INFO_message("%d voxels in analysis mask", THD_count_mask_voxels(int(nvox), mask));
  EXRETURN;
}
