/*
 * Gathers the outputs of a run in one process-wide output set and writes them through it: the
 * statistics dataset, the region table, the pair maps with their model tables, and the closing
 * messages. Inputs are entered first, then the outputs, then isc_outputs_check judges the names
 * together; the writers find their slot again by name, and isc_outputs_commit ends the sequence by
 * putting the outputs in place. brick_table turns the map layout into labels and fill values,
 * which the dataset and the region table share. The writers release the result maps as they go, so
 * in ROI mode isc_write_result has to run before isc_write_roi_table.
 */
#include "programs/Dravik/dravik_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "analysis/interval_sizes.h"
#include "analysis/output_set.h"
#include "dataset/compression.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/notes.h"
#include "dataset/statistics.h"
#include "dataset/write.h"
#include "image/mri_image.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_roi.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/startup.h"
#include "runtime/trace.h"

namespace {

// Made on the first call and kept until the program ends, so every function here works on the same
// set.
THD_output_set *outputs() {
  static THD_output_set *set = THD_outset_new("Dravik");
  return set;
}
// The first slot of each name, where its writes go.
std::map<std::string, int> &output_index() {
  static std::map<std::string, int> index;
  return index;
}
// Enters one output of the run: a name entered for two outputs is in the
// set twice, so that the check refuses the run ("named twice in one run")
// before anything is written, rather than one output replacing the other.
// A dataset is written in view `view` (-1: not known).
int enter_output(const std::string &name, bool dataset, int view) {
  const int k = dataset ? THD_outset_add_dataset(outputs(), name.c_str(), view)
                        : THD_outset_add_file(outputs(), name.c_str());
  // emplace leaves an existing entry alone: when a name is entered a second time, k is the new
  // slot but later lookups still find the first.
  output_index().emplace(name, k);
  return k;
}
// Finds the slot by exact name. A name not met before is entered on the spot with its view
// unknown, so an output has to be entered earlier to be among the names isc_outputs_check looks
// at.
int output_slot(const std::string &name, bool dataset) {
  auto it = output_index().find(name);
  return it != output_index().end() ? it->second : enter_output(name, dataset, -1);
}

}  // namespace

// Goes to enter_output rather than output_slot on purpose: two calls with one name must make two
// entries for the check to see.
void isc_output_add(const std::string &name, bool dataset) { (void)enter_output(name, dataset, -1); }

// Has to run before isc_output_refuse_input and isc_prepare_output, which compare output names
// with the inputs entered here. The table itself counts as an input only when it was not given on
// the command line.
void isc_output_inputs(const isc_config &cfg) {
  if (cfg.table->from_cmdline == 0) THD_outset_add_input(outputs(), cfg.table->source.c_str());
  for (const std::string &f : cfg.table->inputfile) THD_outset_add_input(outputs(), f.c_str());
  for (const std::string *f : {&cfg.mask, &cfg.censor, &cfg.atlas}) THD_outset_add_input(outputs(), f->c_str());
}

void isc_output_refuse_input(const std::string &name) {
  if (THD_outset_input_named(outputs(), name.c_str())) ERROR_exit("Dravik: no output was written");
}

void isc_outputs_check(void) {
  if (!THD_outset_check(outputs())) ERROR_exit("Dravik: no output was written");
}

// Returns an open stream or ends the run, so callers need no null test. cant_msg serves as the
// printf format with name as its one argument, so it may hold a single %s and no other conversion.
FILE *isc_output_open(const std::string &name, const char *cant_msg) {
  FILE *f = THD_outset_open(outputs(), output_slot(name, false));
  if (f == nullptr) ERROR_exit(cant_msg != nullptr ? cant_msg : "Dravik: cannot write '%s'", name.c_str());
  return f;
}

// Needs the same name as the matching isc_output_open, because the slot is looked up by name and
// not by stream. A failed close ends the run, so an incomplete table is not passed over.
void isc_output_close(FILE *f, const std::string &name) {
  if (!THD_outset_close(outputs(), output_slot(name, false), f)) ERROR_exit("Dravik: cannot write '%s'", name.c_str());
}

// Belongs after the last writer has finished; the names the writers report are already the final
// ones, asked of the set by THD_outset_final_of.
void isc_outputs_commit(void) {
  if (!THD_outset_commit(outputs())) ERROR_exit("Dravik: the outputs could not be put in place");
}

namespace {

struct brick_info {
  std::string label;
  bool zstat = false;
  // Value of the voxels that belong to no analysed unit.
  float fill = 0.0f;
};

// These labels name both the sub-bricks and the columns of the region table, so a change here
// renames both.
std::string label(const std::string &name, const std::string &part) { return isc_sanitize(name + "_" + part, 63); }

// Describes the M maps in layout order. An offset of -1 means that the family is absent and its
// block is skipped. The index arithmetic has to agree with isc_make_layout and with the loop that
// fills the maps, since nothing but the position ties a label to its values.
std::vector<brick_info> brick_table(const isc_config &cfg, const isc_design &d, const isc_map_layout &L) {
  std::vector<brick_info> b(static_cast<size_t>(L.M));
  auto lab = [&](int c, int g) { return d.nc == 1 ? d.group[g] : d.cond[c] + "_" + d.group[g]; };
  // Reads the names of groups 0 and 1, so it may be called only where a group difference exists;
  // both uses sit behind the diff and perm offsets.
  auto diff = [&](int c) {
    const std::string gg = d.group[0] + "-" + d.group[1];
    return d.nc == 1 ? gg : d.cond[c] + "_" + gg;
  };
  for (int c = 0; c < d.nc; c++)
    for (int g = 0; g < d.ng; g++) {
      // Estimate and count alternate, groups running fastest. With two conditions and two groups,
      // c = 1 and g = 0 give 2 * (1 * 2 + 0) = 4, so the estimate is at isc + 4 and its count at
      // isc + 5.
      b[L.isc + 2 * (c * d.ng + g)].label = label("ISC", lab(c, g));
      b[L.isc + 2 * (c * d.ng + g) + 1].label = label("N", lab(c, g));
      if (L.boot >= 0) {
        b[L.boot + 2 * (c * d.ng + g)].label = label("BootLo", lab(c, g));
        b[L.boot + 2 * (c * d.ng + g) + 1].label = label("BootHi", lab(c, g));
      }
    }
  if (L.diff >= 0)
    for (int c = 0; c < d.nc; c++) b[L.diff + c].label = label("ISC", diff(c));
  if (L.perm >= 0) {
    const char *names[5] = {"P", "Z", "Q", "PFWE", "ZFWE"};
    for (int c = 0; c < d.nc; c++)
      for (int k = 0; k < 5; k++) {
        brick_info &bi = b[L.perm + 5 * c + k];
        bi.label = label(names[k], diff(c));
        bi.zstat = k == 1 || k == 4;
        // Outside the analysed units p and q are 1 and z is 0, so that neither passes for an
        // effect; a p of 0 there would survive every threshold.
        bi.fill = (k == 0 || k == 2 || k == 3) ? 1.0f : 0.0f;
      }
  }
  // Applies the order of the block above (p, z, q, corrected p, corrected z) to the temporal and
  // condition tests; the names passed in must keep that order, as zstat and fill go by position.
  auto five = [&](int base, const char *const *names, const std::string &part) {
    for (int k = 0; k < 5; k++) {
      brick_info &bi = b[base + k];
      bi.label = label(names[k], part);
      bi.zstat = k == 1 || k == 4;
      bi.fill = (k == 0 || k == 2 || k == 3) ? 1.0f : 0.0f;
    }
  };
  if (L.temporal >= 0) {
    const char *names[5] = {"TP", "TZ", "TQ", "TPFWE", "TZFWE"};
    // With two conditions and two groups, c = 1 and g = 1 give 5 * 3 = 15, so that test holds
    // temporal + 15 to temporal + 19.
    for (int c = 0; c < d.nc; c++)
      for (int g = 0; g < d.ng; g++) five(L.temporal + 5 * (c * d.ng + g), names, lab(c, g));
  }
  if (L.contrast >= 0) {
    const std::string cc = cfg.c1 + "-" + cfg.c2;
    // One part per group, then the interaction when there are two groups. The swap tests index
    // this list by effect, so its order is also the order of the effects and L.E may not exceed
    // its length.
    std::vector<std::string> parts;
    for (int g = 0; g < d.ng; g++) parts.push_back(cc + "_" + d.group[g]);
    for (int g = 0; g < d.ng; g++) b[L.contrast + g].label = label("Cond", parts[g]);
    if (d.ng == 2) {
      parts.push_back(d.group[0] + "-" + d.group[1] + "_" + cc);
      b[L.contrast + 2].label = label("GxCond", parts[2]);
    }
    if (L.condswap >= 0) {
      const char *names[5] = {"CP", "CZ", "CQ", "CPFWE", "CZFWE"};
      for (int e = 0; e < L.E; e++) five(L.condswap + 5 * e, names, parts[e]);
    }
    // Counts exist per group only; the interaction has none.
    for (int g = 0; g < d.ng; g++) b[L.contrast_n + g].label = label("N", parts[g]);
  }
  if (L.validtr >= 0) b[L.validtr].label = "ValidTR";
  return b;
}

}  // namespace

// Builds the empty dataset for an output and ends the run if its name is taken, before any
// computing is spent on it. The caller owns the result.
THD_3DIM_DATASET *isc_prepare_output(const std::string &prefix, THD_3DIM_DATASET *ref) {
  ENTRY("isc_prepare_output");
  THD_3DIM_DATASET *out = EDIT_empty_copy(ref);
  // The names the result set writes and replaces ("q.BRIK.gz" and "q+orig.HEAD" name dataset q).
  const std::string stem = THD_outset_dataset_prefix(prefix.c_str());
  if (EDIT_dset_items(out, EKV_prefix, stem.c_str(), EKV_none) != 0)
    ERROR_exit("Dravik: illegal output prefix '%s'", prefix.c_str());
  const char *dc = my_getenv("ORNU_DECONFLICT");
  // When overwriting is allowed, or the environment variable starts with Y or y, an existing file
  // is no error here and the name is left to the writer to settle.
  const bool writer_resolves = THD_overwrite_allowed_here() || (dc != nullptr && (dc[0] == 'Y' || dc[0] == 'y'));
  // Stands before the overwrite test and outside it, because permission to overwrite does not
  // extend to the run's own inputs.
  isc_output_refuse_input(DSET_HEADNAME(out));
  isc_output_refuse_input(DSET_BRIKNAME(out));
  if (!writer_resolves) {
    const char *head = DSET_HEADNAME(out), *brik = DSET_BRIKNAME(out);
    if (THD_name_exists(head) || THD_name_exists(brik) || COMPRESS_filecode(brik) != COMPRESS_NOFILE)
      ERROR_exit("Dravik: output dataset '%s' already exists; use -overwrite to replace it",
                 THD_name_exists(head) ? head : brik);
  }
  RETURN(out);
}

// Fills the dataset from isc_check_outputs with the M maps on the full grid. out stays the
// caller's, unlike the pair-map dataset, which its writer makes and frees.
void isc_write_result(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res,
                      THD_3DIM_DATASET *out, int argc, char **argv) {
  ENTRY("isc_write_result");
  const int nb = res.lay.M;
  const std::vector<brick_info> info = brick_table(cfg, d, res.lay);
  // The copy still has the shape of the reference dataset, so the number of sub-bricks, the time
  // axis and the scale factors are reset before any array is attached; the maps are unscaled
  // floats.
  if (EDIT_dset_items(out, EKV_nvals, nb, EKV_ntt, 0, EKV_brick_fac, nullptr, EKV_type, 1, EKV_func_type, 11,
                      EKV_datum_all, MRI_float, EKV_none) != 0)
    ERROR_exit("Dravik: cannot set up the output dataset");
  for (int b = 0; b < nb; b++) {
    // Taken from malloc, not a vector, because the dataset takes the array over once it is
    // attached; it is freed here only if that fails.
    float *arr = static_cast<float *>(malloc(sizeof(float) * size_t(in.V)));
    if (arr == nullptr) ERROR_exit("Dravik: cannot allocate a full-grid output map");
    for (int64_t v = 0; v < in.V; v++) arr[v] = info[b].fill;
    if (in.roi_mode) {
      // Each voxel of a region gets the region's one value. A voxel listed under two regions keeps
      // the value of the later one.
      for (int r = 0; r < in.U; r++)
        for (int64_t v : in.roi_vox[r]) arr[v] = res.maps[b][r];
    } else {
      for (int u = 0; u < in.U; u++) arr[in.unit_to_grid[u]] = res.maps[b][u];
    }
    if (!in.roi_mode) std::vector<float>().swap(res.maps[b]);  // the ROI table still reads them
    EDIT_substitute_brick(out, b, MRI_float, arr);
    if (DSET_ARRAY(out, b) != arr) {
      free(arr);
      ERROR_exit("Dravik: cannot attach sub-brick %d to the output dataset", b);
    }
    EDIT_dset_items(out, EKV_brick_label_one + b, info[b].label.c_str(), EKV_none);
    if (info[b].zstat) {
      float aux[2] = {5.0f, 0.0f};
      EDIT_dset_items(out, EKV_brick_stataux_one + b, aux, EKV_none);
    }
  }
  // Copied before the command line is appended, so that this run comes last in the history.
  THD_copy_history_note(in.ref, out);
  THD_append_history_cmdline("Dravik", argc, argv, out);
  // Needs every sub-brick attached, hence after the loop.
  THD_refresh_brick_stats(out);
  {
    const int slot = output_slot(cfg.prefix, true);
    if (!THD_outset_write_dataset(outputs(), slot, out))
      ERROR_exit("Dravik: failed to write output dataset %s", cfg.prefix.c_str());
    const std::string shown = THD_outset_final_of(outputs(), slot, DSET_BRIKNAME(out));
    if (!cfg.quiet && !ORNU_quiet_startup()) INFO_message("Output dataset %s", shown.c_str());
  }
  EXRETURN;
}

// Reads the compact values, one row per region, and empties res.maps at the end, so no later step
// may use them.
void isc_write_roi_table(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res) {
  ENTRY("isc_write_roi_table");
  const int nb = res.lay.M;
  const std::vector<brick_info> info = brick_table(cfg, d, res.lay);
  // The per-region statistics table, from the compact values.
  const std::string name = cfg.side_prefix + ".roi.1D";
  if (!THD_overwrite_allowed() && THD_name_exists(name.c_str()))
    ERROR_exit("Dravik: output '%s' already exists; use -overwrite to replace it", name.c_str());
  FILE *f = isc_output_open(name);
  fprintf(f, "ROI ROI_Label NVoxel");
  for (int b = 0; b < nb; b++) fprintf(f, " %s", info[b].label.c_str());
  fprintf(f, "\n");
  for (int r = 0; r < in.U; r++) {
    fprintf(f, "%d %s %d", in.roi_label[r], in.roi_name[r].c_str(), int(in.roi_vox[r].size()));
    // Nine significant digits are enough to read a 32-bit float back unchanged.
    for (int b = 0; b < nb; b++) fprintf(f, " %.9g", double(res.maps[b][r]));
    fprintf(f, "\n");
  }
  isc_output_close(f, name);
  if (!cfg.quiet) INFO_message("Dravik: wrote %d ROI rows of %d statistics to %s", in.U, nb, name.c_str());
  for (auto &m : res.maps) std::vector<float>().swap(m);
  EXRETURN;
}

// Writes one Fisher-z map per ordered condition pair and subject pair, then the tables that point
// to them. Map (c1, c2, p) sits at (c1 * nc + c2) * npairs + p, where p counts the pairs s1 < s2;
// this loop, the loop's pairmaps and the selectors in the tables all rely on that order.
void isc_write_pairwise(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res, int argc,
                        char **argv) {
  ENTRY("isc_write_pairwise");
  const int nc = d.nc, n = d.n, np = d.npairs;
  const int nb = int(res.pairmaps.size());
  THD_3DIM_DATASET *out = EDIT_empty_copy(in.ref);
  if (EDIT_dset_items(out, EKV_prefix, cfg.save_pairwise.c_str(), EKV_nvals, nb, EKV_ntt, 0, EKV_brick_fac, nullptr,
                      EKV_type, 1, EKV_func_type, 11, EKV_datum_all, MRI_float, EKV_none) != 0)
    ERROR_exit("Dravik: cannot set up the pair-map dataset");
  int b = 0;
  for (int c1 = 0; c1 < nc; c1++)
    for (int c2 = 0; c2 < nc; c2++)
      for (int s1 = 0; s1 < n; s1++)
        for (int s2 = s1 + 1; s2 < n; s2++, b++) {
          // calloc gives voxels outside the analysed units the value 0.
          float *arr = static_cast<float *>(calloc(size_t(in.V), sizeof(float)));
          if (arr == nullptr)
            ERROR_exit("Dravik: cannot allocate %lu full-grid pair-map values", (unsigned long)(in.V * nb));
          if (in.roi_mode) {
            for (int r = 0; r < in.U; r++)
              for (int64_t v : in.roi_vox[r]) arr[v] = res.pairmaps[b][r];
          } else {
            for (int u = 0; u < in.U; u++) arr[in.unit_to_grid[u]] = res.pairmaps[b][u];
          }
          // Releases each compact map as soon as it is copied, so that the full set is not held
          // twice.
          std::vector<float>().swap(res.pairmaps[b]);
          EDIT_substitute_brick(out, b, MRI_float, arr);
          const std::string part = isc_sanitize(d.cond[c1], 63) + "_" + isc_sanitize(d.cond[c2], 63) + "_" +
                                   isc_sanitize(d.subj[s1], 63) + "_" + isc_sanitize(d.subj[s2], 63);
          EDIT_dset_items(out, EKV_brick_label_one + b, label("Z", part).c_str(), EKV_none);
        }
  THD_copy_history_note(in.ref, out);
  THD_append_history_cmdline("Dravik", argc, argv, out);
  THD_refresh_brick_stats(out);
  const int pslot = output_slot(cfg.save_pairwise, true);
  if (!THD_outset_write_dataset(outputs(), pslot, out))
    ERROR_exit("Dravik: failed to write pair-map dataset %s", cfg.save_pairwise.c_str());
  // The tables carry this final name, since they are read after the outputs have been put in
  // place.
  const std::string H = THD_outset_final_of(outputs(), pslot, DSET_BRIKNAME(out));
  if (!cfg.quiet && !ORNU_quiet_startup()) INFO_message("Output dataset %s", H.c_str());
  // Group-model tables.
  const auto &t = *cfg.table;
  // Columns with no role in the design are carried into the tables, once for each subject of the
  // pair.
  std::vector<int> extra;
  for (int k = 0; k < t.ncol; k++)
    if (k != t.subj_col && k != t.inputfile_col && k != d.group_col && k != d.cond_col) extra.push_back(k);
  auto open_table = [&](const std::string &name) {
    if (!THD_overwrite_allowed() && THD_name_exists(name.c_str()))
      ERROR_exit("Dravik: Sarvelt table '%s' already exists; use -overwrite to replace it", name.c_str());
    FILE *f = isc_output_open(name);
    // Asked for by the maps' users: a map per pair is no independent sample (the comment sits before the header).
    fprintf(f, "# Pair maps are not independent subjects' maps: each subject's series is in the maps of all %d of its "
               "pairs, so a test that takes these rows, or per-subject means of them, as independent samples does not "
               "hold its level\n",
            n - 1);
    fprintf(f, "Subj1 Subj2 Group1 Group2 GroupPair cond cond1 cond2");
    for (int k : extra) fprintf(f, " %s1 %s2", t.colname[k].c_str(), t.colname[k].c_str());
    fprintf(f, " InputFile\n");
    return f;
  };
  auto close_table = [&](FILE *f, const std::string &name) { isc_output_close(f, name); };
  auto rows = [&](FILE *f, int c1, int c2) {
    // Restarts for every condition pair and runs in the same pair order as the map loop. With four
    // subjects the pairs are 01, 02, 03, 12, 13, 23, so p runs from 0 to 5.
    int p = 0;
    for (int s1 = 0; s1 < n; s1++)
      for (int s2 = s1 + 1; s2 < n; s2++, p++) {
        const std::string &g1 = d.group[d.gcode[s1]], &g2 = d.group[d.gcode[s2]];
        // The cond column puts the lower index first, so (1, 0) and (0, 1) share one level there,
        // while cond1 and cond2 keep the order of the pairing.
        const int lo = std::min(c1, c2), hi = std::max(c1, c2);
        fprintf(f, "%s %s %s %s %s__%s %s__%s %s %s", d.subj[s1].c_str(), d.subj[s2].c_str(), g1.c_str(), g2.c_str(),
                g1.c_str(), g2.c_str(), d.cond[lo].c_str(), d.cond[hi].c_str(), d.cond[c1].c_str(), d.cond[c2].c_str());
        // Taken from each subject's entry at s * nc whatever the pairing, so a subject shows the
        // same values in all the tables.
        for (int k : extra)
          fprintf(f, " %s %s", t.at(d.cell_row[size_t(s1) * nc], k).c_str(),
                  t.at(d.cell_row[size_t(s2) * nc], k).c_str());
        // With two conditions and four subjects, c1 = 1, c2 = 0 and pair 02 give (1 * 2 + 0) * 6 +
        // 1, so the row selects sub-brick 13.
        fprintf(f, " %s[%lu]\n", H.c_str(), (unsigned long)(size_t(c1 * nc + c2) * np + p));
      }
  };
  const std::string P = cfg.save_pairwise;
  const std::string main_name = P + (nc == 1 ? ".Sarvelt.txt" : ".Sarvelt.all.txt");
  FILE *f = open_table(main_name);
  for (int c1 = 0; c1 < nc; c1++)
    for (int c2 = 0; c2 < nc; c2++) rows(f, c1, c2);
  close_table(f, main_name);
  // Ordered pairings, each condition with itself included: two conditions give four tables besides
  // the joint one.
  if (nc > 1)
    for (int c1 = 0; c1 < nc; c1++)
      for (int c2 = 0; c2 < nc; c2++) {
        const std::string name =
            P + "." + isc_sanitize(d.cond[c1], 63) + "__" + isc_sanitize(d.cond[c2], 63) + ".Sarvelt.txt";
        FILE *g = open_table(name);
        rows(g, c1, c2);
        close_table(g, name);
      }
  if (!cfg.quiet)
    INFO_message("Dravik: wrote %lu Fisher-z pair maps and %s", (unsigned long)nb,
                 nc == 1 ? "one ready-to-run Sarvelt table" : "one ready-to-run Sarvelt table per condition pairing");
  THD_free_dataset(out);
  EXRETURN;
}

void isc_closing_report(const isc_config &cfg, const isc_design &d, const isc_inputs &in, const isc_results &res) {
  // The count is the one the units used: -missing common drops time points
  // beyond the retained ones (a range when it dropped different numbers).
  const int lo = res.used_lo >= 0 ? res.used_lo : int(in.retained.size()), hi = std::max(res.used_hi, lo);
  // With no unit analysed both counts are -1, and lo and hi fall back to the retained count. Units
  // that used 180 to 200 points print as 180-200, equal counts as one number.
  const std::string used = lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
  if (!cfg.quiet)
    INFO_message(
        "Dravik: estimator=%s correlation=%s summary=%s, %d subjects, %d condition%s, %s retained time points%s",
        cfg.estimator == 1 ? "pairwise" : "loo", cfg.correlation == 1 ? "pearson" : "spearman",
        cfg.summary == 1 ? "median" : "fisher_mean", d.n, d.nc, d.nc == 1 ? "" : "s", used.c_str(),
        lo == hi || res.lay.validtr < 0 ? "" : " (each unit's count in ValidTR)");
  // Stored as NaN, not zero (0 read as an estimate of no synchrony, with limits [0, 0]).
  if (res.invalid > 0)
    WARNING_message("Dravik: %lld group estimates were invalid and stored as NaN%s", res.invalid,
                    cfg.want_boot ? ", their -nboot limits too" : "");
  isc_warn_no_data(cfg, in, res);
  // The -nboot size warning judged the design's groups; where subjects without data took no part, the limits of
  // a voxel rest on its own count, which the quoted rate must be that of.
  if (res.boot_least >= 0 && res.boot_least < *std::min_element(d.gsize.begin(), d.gsize.end()))
    THD_interval_size_warn_data("Dravik", isc_boot_interval(cfg), res.boot_least, res.boot_below, res.boot_units,
                                in.roi_mode ? "regions with limits" : "voxels with limits");
  if (res.short_boot > 0)
    WARNING_message("Dravik: %lld bootstrap intervals had fewer than 10 usable draws", res.short_boot);
  if (res.flat_boot > 0)
    WARNING_message(
        "Dravik: %lld bootstrap intervals are left blank (NaN): the group's pair ISCs\n"
        "       there are all equal, so no resample of its subjects can vary",
        res.flat_boot);
  if (res.invalid_temporal > 0) WARNING_message("Dravik: %lld temporal tests were invalid", res.invalid_temporal);
  if (res.invalid_effects > 0)
    WARNING_message("Dravik: %lld planned condition effects were invalid", res.invalid_effects);
}

// Run before the analysis so that a bad name or atlas stops it early. isc_output_inputs and any
// isc_output_add calls have to come first for their names to take part. Returns the dataset that
// isc_write_result fills.
THD_3DIM_DATASET *isc_check_outputs(const isc_config &cfg, const isc_inputs &in) {
  THD_3DIM_DATASET *out = isc_prepare_output(cfg.prefix, in.ref);
  // Built only for the name tests and freed at once; isc_write_pairwise makes its own dataset
  // later.
  if (cfg.save_pairwise_given) THD_free_dataset(isc_prepare_output(cfg.save_pairwise, in.ref));
  if (!cfg.atlas.empty()) {
    THD_3DIM_DATASET *atlas = nullptr;
    isc_roi_domain dom;
    // Opens the atlas and resolves the region selection only so that an error in them shows now;
    // the domain found here is dropped.
    isc_open_atlas(cfg.atlas, cfg.roi_sel_given ? cfg.roi_sel.c_str() : nullptr, in.ref, &atlas, dom);
    THD_free_dataset(atlas);
  }
  (void)enter_output(cfg.prefix, true, in.ref->view_type);
  if (cfg.save_pairwise_given) (void)enter_output(cfg.save_pairwise, true, in.ref->view_type);
  isc_outputs_check();
  return out;
}
