#include "programs/Pammick/pammick_output.h"

#include "analysis/node_order.h"
#include "analysis/output_set.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/compression.h"
#include "dataset/file_system.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/notes.h"
#include "dataset/statistics.h"
#include "dataset/write.h"
#include "image/mri_image.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/startup.h"
#include "runtime/trace.h"

namespace {

const char *kKindFormat[6] = {"%s_mean", "%s_t", "%s_p_unc", "%s_p_fwe", "%s_z_unc", "%s_z_fwe"};

std::unique_ptr<pammick_family> family(int64_t nvox, const std::string &name, int dof) {
  auto f = std::make_unique<pammick_family>(nvox);
  f->name = name;
  f->dof = dof;
  return f;
}

}  // namespace

pammick_families pammick_allocate_families(const pammick_opts &opts, int64_t nvox) {
  pammick_families out;
  for (const pammick_test &t : opts.tests) {
    int na = opts.counts[t.cond_a];
    if (opts.stat == PAMMICK_ONESAMPLE) {
      out.push_back(family(nvox, t.name, na - 1));
    } else if (opts.stat == PAMMICK_PAIRED) {
      out.push_back(family(nvox, t.name, opts.nsubj - 1));
    } else {
      int nb = opts.counts[t.cond_b];
      out.push_back(family(nvox, pammick_sanitise(opts.labels[t.cond_a]), na - 1));
      out.push_back(family(nvox, pammick_sanitise(opts.labels[t.cond_b]), nb - 1));
      out.push_back(family(nvox, t.name, opts.unpooled ? -1 : na + nb - 2));
    }
  }
  return out;
}

namespace {
// The run's one output, written under a temporary name and renamed into
// place only when complete.
THD_output_set *outputs() {
  static THD_output_set *set = THD_outset_new("Pammick");
  return set;
}
int g_slot = -1;
bool g_direct = false;
}  // namespace

namespace {
bool ends_with(const std::string &s, const char *tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Refuses, before any computation, an output name the result cannot be
// written as: surface data (GIFTI or surface-dataset inputs) go to a
// surface dataset or 1-D text, and no result is written as GIFTI or a
// picture.
void check_output_form(const std::string &prefix, THD_3DIM_DATASET *tmpl) {
  if (ends_with(prefix, ".gii") || ends_with(prefix, ".gii.dset"))
    ERROR_exit("output '%s': GIFTI output is not available; name a .zarl.dset, .1D or NIfTI output", prefix.c_str());
  if (ends_with(prefix, ".jpg") || ends_with(prefix, ".JPG") || ends_with(prefix, ".png") || ends_with(prefix, ".PNG"))
    ERROR_exit("output '%s': a statistics bucket cannot be written as a picture", prefix.c_str());
  if (DSET_IS_GIFTI(tmpl) || DSET_IS_NI_SURF_DSET(tmpl)) {
    if (!ends_with(prefix, ".zarl.dset") && !ends_with(prefix, ".1D") && !ends_with(prefix, ".1D.dset"))
      ERROR_exit("output '%s': the inputs are surface data (%s), whose results are written as a surface dataset "
                 "(.zarl.dset) or 1-D text (.1D); name the output so",
                 prefix.c_str(), DSET_BRIKNAME(tmpl));
  }
}

// The rows of a surface result written as 1-D text under -pad_to_node: one
// row per node 0..P (P the padding node, or the largest node of the result
// for 0), each holding its node's value or zero; node_of gets the node of
// every result row.  0 when no padding applies (a volume result, a surface
// dataset output, whose writer pads, or no -pad_to_node).
int padded_rows(THD_3DIM_DATASET *tmpl, const std::string &prefix, std::vector<int> &node_of) {
  const int pad = get_ni_dset_pad_to_node();
  if (pad < 0 || !(DSET_IS_GIFTI(tmpl) || DSET_IS_NI_SURF_DSET(tmpl))) return 0;
  if (!ends_with(prefix, ".1D") && !ends_with(prefix, ".1D.dset")) return 0;
  node_of = THD_row_nodes(tmpl);
  int largest = -1;
  for (int n : node_of) largest = n > largest ? n : largest;
  return (pad > largest ? pad : largest) + 1;
}
}  // namespace

THD_3DIM_DATASET *pammick_prepare_output(const pammick_opts &opts, THD_3DIM_DATASET *tmpl) {
  ENTRY("pammick_prepare_output");
  check_output_form(opts.prefix, tmpl);
  THD_3DIM_DATASET *out = EDIT_empty_copy(tmpl);
  if (EDIT_dset_items(out, EKV_prefix, opts.prefix.c_str(), EKV_none) != 0)
    ERROR_exit("bad output prefix '%s'", opts.prefix.c_str());
  // Renaming on a clash (ORNU_DECONFLICT=YES) and overwriting are the
  // writer's business; otherwise an existing output stops the run now.
  const char *dc = my_getenv("ORNU_DECONFLICT");
  const bool writer_resolves = THD_overwrite_allowed_here() || (dc != nullptr && (dc[0] == 'Y' || dc[0] == 'y'));
  // The check names the file that exists (r.nii.gz for -prefix r.nii) and
  // a missing or unwritable directory, before any computation.
  const bool renaming = !THD_overwrite_allowed_here() && writer_resolves;
  const char *head = DSET_HEADNAME(out), *brik = DSET_BRIKNAME(out);
  // No output replaces a file the run reads (nor is renamed for one).
  for (const auto &list : opts.lists)
    for (const std::string &name : list) THD_outset_add_input(outputs(), name.c_str());
  THD_outset_add_input(outputs(), opts.mask.c_str());
  if (renaming && (THD_outset_input_named(outputs(), head) || THD_outset_input_named(outputs(), brik)))
    ERROR_exit("Pammick: no output was written");
  if (renaming && (THD_is_file(head) || THD_is_file(brik) || COMPRESS_filecode(brik) != COMPRESS_NOFILE)) {
    g_direct = true;  // the writer picks a new name and replaces nothing
    RETURN(out);
  }
  g_slot = THD_outset_add_dataset(outputs(), opts.prefix.c_str(), out->view_type);
  if (!THD_outset_check(outputs())) ERROR_exit("Pammick: no output was written");
  RETURN(out);
}

void pammick_write_result(THD_3DIM_DATASET *out, THD_3DIM_DATASET *tmpl, pammick_families &families, int argc,
                          char **argv) {
  ENTRY("pammick_write_result");
  const int nb = int(families.size()) * 6;
  std::vector<int> node_of;
  const int rows = padded_rows(tmpl, DSET_PREFIX(out), node_of);
  if (rows > 0) {
    // one row per node from 0; the rows no longer follow a node list
    THD_ivec3 n{{rows, 1, 1}};
    if (EDIT_dset_items(out, EKV_nxyz, n, EKV_none) != 0) ERROR_exit("cannot pad the output to %d nodes", rows);
    free(out->dblk->node_list);
    out->dblk->node_list = nullptr;
    out->dblk->nnodes = 0;
  }
  if (EDIT_dset_items(out, EKV_datum_all, MRI_float, EKV_nvals, nb, EKV_ntt, 0, EKV_none) != 0 ||
      EDIT_dset_items(out, EKV_datum_all, MRI_float, EKV_none) != 0)
    ERROR_exit("cannot set up the output dataset");
  for (int b = 0; b < nb; b++) {
    pammick_family &f = *families[b / 6];
    const int kind = b % 6;
    float *arr = f.release(kind);
    if (rows > 0) {
      auto *padded = static_cast<float *>(calloc(size_t(rows), sizeof(float)));
      if (padded == nullptr) ERROR_exit("not enough memory to pad the output to %d nodes", rows);
      for (size_t r = 0; r < node_of.size(); r++) padded[node_of[r]] = arr[r];
      free(arr);
      arr = padded;
    }
    EDIT_substitute_brick(out, b, MRI_float, arr);
    if (DSET_ARRAY(out, b) != arr) {
      free(arr);
      ERROR_exit("cannot attach sub-brick %d to the output dataset", b);
    }
    char label[1024];
    snprintf(label, sizeof(label), kKindFormat[kind], f.name.c_str());
    EDIT_dset_items(out, EKV_brick_label_one + b, label, EKV_none);
    if (kind == pammick_family::T && f.dof > 0) {
      float aux[3] = {3.0f, 1.0f, float(f.dof)};
      EDIT_dset_items(out, EKV_brick_stataux_one + b, aux, EKV_none);
    } else if (kind == pammick_family::Z_UNC || kind == pammick_family::Z_FWE) {
      float aux[2] = {5.0f, 0.0f};
      EDIT_dset_items(out, EKV_brick_stataux_one + b, aux, EKV_none);
    }
  }
  THD_copy_history_note(tmpl, out);
  THD_append_history_cmdline("Pammick", argc, argv, out);
  THD_refresh_brick_stats(out);
  if (g_direct) {
    if (!THD_write_3dim_dataset(nullptr, nullptr, out, true))
      ERROR_exit("failed to write output dataset %s", DSET_PREFIX(out));
    if (!ORNU_quiet_startup() && THD_is_file(DSET_BRIKNAME(out)))
      INFO_message("Output dataset %s", DSET_BRIKNAME(out));
    EXRETURN;
  }
  const std::string prefix = DSET_PREFIX(out);
  if (!THD_outset_write_dataset(outputs(), g_slot, out) || !THD_outset_commit(outputs()))
    ERROR_exit("failed to write output dataset %s", prefix.c_str());
  const std::string shown = THD_outset_final_of(outputs(), g_slot, DSET_BRIKNAME(out));
  if (!ORNU_quiet_startup() && THD_is_file(shown.c_str())) INFO_message("Output dataset %s", shown.c_str());
  EXRETURN;
}
