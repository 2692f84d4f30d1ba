/*
 * Turns an atlas into per-region voxel lists and writes one ISC row per region, condition and
 * group, with an optional table of subject-pair correlations. The atlas is checked first, then its
 * voxels are mapped to the run's units, averaged into one series per subject and condition, and
 * passed to the correlation and summary routines. Unusable atlas input ends the program through
 * ERROR_exit instead of returning an error.
 */
#include "programs/Dravik/dravik_output.h"

#include "programs/Dravik/dravik_roi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "analysis/domain.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/extract.h"
#include "dataset/extract_keeping_nonfinite.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/file_system.h"
#include "dataset/grid_match.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_estimators.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

struct file_closer {
  void operator()(FILE *f) const {
    if (f) fclose(f);
  }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// The existence test precedes the open, so a refused run leaves the old file alone. exists_msg is
// used as a format and must hold exactly one %s, for the name.
file_ptr open_text(const std::string &name, const char *exists_msg, const char *cant_msg) {
  if (!THD_overwrite_allowed() && THD_name_exists(name.c_str())) ERROR_exit(exists_msg, name.c_str());
  return file_ptr(isc_output_open(name, cant_msg));
}

// release() empties the pointer first, so file_closer does not close the same handle a second
// time.
void close_checked(file_ptr &f, const std::string &name) { isc_output_close(f.release(), name); }

// Warns, once a run (the atlas is opened at several stages), about the
// labels of the -roi_sel list that the atlas does not hold: the tables would
// otherwise just have fewer rows.
void warn_absent_labels(THD_3DIM_DATASET *atlas, const std::string &name, const char *sel) {
  static bool warned = false;
  if (warned) return;
  const std::string text = THD_roi_selection_absent_text("-roi_sel", sel, THD_roi_selection_absent(atlas, sel),
                                                     "atlas '" + name + "'");
  if (text.empty()) return;
  // Set only once there is something to report, so a call that finds no absent label does not use
  // up the warning.
  warned = true;
  WARNING_message("Dravik: %s", text.c_str());
}

}  // namespace

// Copies the library's domain into parallel vectors that share the index r, then frees it. dom is
// reset first, so a failed call leaves it empty; a domain without regions also counts as failure.
bool isc_roi_domain_from_atlas(THD_3DIM_DATASET *atlas, const char *sel, isc_roi_domain &dom) {
  dom = isc_roi_domain();
  THD_roi_domain *rd = THD_roi_domain_from_atlas(atlas, sel);
  if (rd == nullptr) return false;
  for (int r = 0; r < rd->nroi; r++) {
    dom.label.push_back(rd->label[r]);
    dom.vox.emplace_back(rd->vlist[r].ijk, rd->vlist[r].ijk + rd->vlist[r].nvox);
    const char *nm = rd->name ? rd->name[r] : nullptr;
    dom.name.push_back(nm ? nm : "");
    // Kept apart from the name because a missing name and an empty one are both stored as "".
    dom.has_name.push_back(nm != nullptr);
  }
  THD_roi_domain_free(rd);
  return dom.nroi() > 0;
}

// Loads and checks the atlas before any region is built from it. The dataset handed back in
// atlas_out stays open and is the caller's to free.
void isc_open_atlas(const std::string &name, const char *sel, THD_3DIM_DATASET *ref, THD_3DIM_DATASET **atlas_out,
                    isc_roi_domain &dom) {
  ENTRY("isc_open_atlas");
  THD_3DIM_DATASET *a = nullptr;
  if (!name.empty() && THD_is_file(name.c_str())) a = THD_open_one_dataset(name.c_str());
  if (a == nullptr || !ISVALID_DSET(a)) ERROR_exit("Can't open dataset '%s'", name.c_str());
  {
    // Labels are read exactly (or refused), and non-finite ones are seen.
    THD_nifti_read_options_scope exact({1, 1});
    // The load must stay inside these braces, while the reader options object is alive.
    THD_load_datablock(a->dblk);
  }
  if (THD_count_databricks(a->dblk) != DSET_NVALS(a))
    ERROR_exit("Can't load dataset '%s': is it complete?", (a->dblk && a->dblk->diskptr) ? DSET_BRIKNAME(a) : "");
  // The line naming what differs is added: a grid off only by a rounding is otherwise hard to see.
  if (ref == nullptr || !ISVALID_DSET(ref) || !THD_same_grid(a, ref))
    ERROR_exit("Dravik: -atlas is not on the input grid\n       differs in: %s", THD_grid_difference(a, ref).c_str());
  // Only sub-brick 0 is read as labels. Non-finite values are kept so that the scan below can
  // refuse them.
  float *v = THD_extract_to_float_keep_nonfinite(0, a);
  if (v == nullptr) ERROR_exit("Can't load dataset '%s': is it complete?", name.c_str());
  // Only positive values have to be whole: 2.5 or NaN stops the run, while 0 and -1.5 pass as not
  // being labels.
  for (int64_t k = 0; k < DSET_NVOX(a); k++)
    if (!std::isfinite(v[k]) || (v[k] > 0 && v[k] != std::floor(v[k])))
      ERROR_exit("Dravik: atlas '%s' has invalid label %.7g at voxel %d; positive labels must be finite integers",
                 name.c_str(), double(v[k]), int(k));
  // Larger labels would be taken for background by the region count.
  for (int64_t k = 0; k < DSET_NVOX(a); k++)
    if (v[k] > float(THD_ROI_MAX_LABEL))
      ERROR_exit("Dravik: atlas '%s' has label %.10g at voxel %d, beyond the largest label %d", name.c_str(),
                 double(v[k]), int(k), THD_ROI_MAX_LABEL);
  if (!isc_roi_domain_from_atlas(a, sel, dom)) ERROR_exit("Dravik: -atlas/-roi_sel selected no positive ROIs");
  free(v);
  if (sel != nullptr) warn_absent_labels(a, name, sel);
  *atlas_out = a;
  EXRETURN;
}

// The fallback depends on has_name, not on the text: an unnamed region with label 12 becomes
// ROI12, while a present but empty name still goes through isc_sanitize.
std::string isc_roi_display_name(const isc_roi_domain &dom, int r) {
  if (!dom.has_name[r]) return "ROI" + std::to_string(dom.label[r]);
  return isc_sanitize(dom.name[r], 127);
}

// Reuses one set of buffers for all regions, each pass overwriting the last. The gap tally is
// added to along the way, and its judged count is set at the end to the regions written.
void isc_roi_summaries(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_gap_tally &tally) {
  ENTRY("isc_roi_summaries");
  THD_3DIM_DATASET *atlas = nullptr;
  isc_roi_domain dom;
  isc_open_atlas(cfg.atlas, cfg.roi_sel_given ? cfg.roi_sel.c_str() : nullptr, in.ref, &atlas, dom);
  const std::string sumname = cfg.side_prefix + ".roi.1D";
  // Both outputs are opened before the loop, so an existing file stops the run before any region
  // is computed.
  file_ptr fs = open_text(sumname, "Dravik: ROI summary '%s' already exists; use -overwrite to replace it", "Dravik: cannot write ROI summary '%s'");
  file_ptr fm;
  if (!cfg.save_matrix.empty())
    fm = open_text(cfg.save_matrix, "Dravik: ROI matrix '%s' already exists; use -overwrite to replace it", "Dravik: cannot write ROI matrix '%s'");
  fprintf(fs.get(), "Condition ROI ROI_Label Group ISC N ValidTR NVoxel Correlation Estimator Summary\n");
  if (fm) fprintf(fm.get(), "Condition ROI ROI_Label Subj1 Subj2 Group1 Group2 Correlation\n");
  const int n = d.n, nc = d.nc, Tr = int(in.retained.size());
  // pairbuf takes the larger size because n * (n - 1) / 2 is below n for fewer than 3 subjects.
  // block holds conditions outermost, then subjects, then time points.
  std::vector<float> block(size_t(nc) * n * Tr), mat(size_t(n) * n), pairbuf(size_t(std::max(n, n * (n - 1) / 2))),
      meanbuf(static_cast<size_t>(Tr)), membuf(static_cast<size_t>(n)), r1(static_cast<size_t>(Tr)), r2(static_cast<size_t>(Tr));
  std::vector<unsigned char> valid(static_cast<size_t>(Tr)), flat(static_cast<size_t>(n), 0);
  // Per series of a region: the time points where no voxel of the region held data.
  std::vector<unsigned char> gaps(size_t(nc) * n * Tr);
  std::vector<int> kept;
  isc_gap_work gw;
  const char *cname = cfg.correlation == 1 ? "pearson" : "spearman";
  const char *ename = cfg.estimator == 1 ? "pairwise" : "loo";
  const char *sname = cfg.summary == 1 ? "median" : "fisher_mean";
  int written = 0;
  for (int r = 0; r < dom.nroi(); r++) {
    std::vector<int> units;
    // Atlas voxels with a negative unit are left out, so NVoxel counts the units averaged, not the
    // region's full size. A region left with none gets no row.
    for (int64_t v : dom.vox[r])
      if (in.grid_to_unit[v] >= 0) units.push_back(in.grid_to_unit[v]);
    if (units.empty()) continue;
    const std::string disp = isc_roi_display_name(dom, r);
    // Reset for each region: the pointers lead into the reused gaps buffer, and an old one would
    // mark the wrong series.
    gw.known.assign(size_t(nc) * n, nullptr);
    for (int c = 0; c < nc; c++)
      for (int s = 0; s < n; s++) {
        float *dst = block.data() + (size_t(c) * n + s) * Tr;
        // Datasets run subject by subject, but block runs condition by condition. With n = 10 and
        // nc = 2, subject 3 under condition 1 is dataset 7 and series 13.
        const int dd = s * nc + c;
        unsigned char *gap = gaps.data() + (size_t(c) * n + s) * Tr;
        const std::vector<unsigned char> &zv = in.zero_volumes[size_t(dd)];
        tally.voxel_series += isc_region_means(in.store, dd, units, in.retained, zv.empty() ? nullptr : zv.data(), dst,
                                               valid.data(), gap, &tally.voxel_values);
        // Only a series with at least one gap gets a pointer; the others stay null.
        if (std::find(gap, gap + Tr, 1) != gap + Tr) gw.known[size_t(c) * n + s] = gap;
        // valid is overwritten by the next series, so this check has to run inside the loop.
        for (int k = 0; k < Tr; k++)
          if (!valid[k] && cfg.missing == 0)
            // The time is said to count from 1 (the message did not say so).
            ERROR_exit("Dravik: nonfinite atlas input for ROI %d, Subj %s, condition %s, time %d (counted from 1)",
                       dom.label[r], d.subj[s].c_str(), d.cond[c].c_str(), in.retained[k] + 1);
      }
    // Stretches without data inside a region series, as at a voxel; -missing common; a subject without any
    // finite value in the region is one without data there.
    const bool gaps = isc_unit_stretches(block.data(), nc * n, Tr, false, nullptr, gw, tally);
    // From here on a series is Tv points long, not Tr, and offsets into block must use Tv. If 180
    // of 200 points are kept, condition 1 of 10 subjects starts at 1800, not 2000.
    const int Tv = cfg.missing == 1 || gaps ? isc_common_points(block.data(), nc * n, Tr, valid.data()) : Tr;
    for (int c = 0; c < nc; c++) {
      const float *b = block.data() + size_t(c) * n * Tv;
      // With fewer than 3 points, or when the fill fails, the pairwise rows are still written,
      // with NaN and N 0. The leave-one-out estimate works from the series and needs only the
      // point count.
      const bool fill_ok = Tv >= 3 && isc_corr_fill(n, Tv, b, cfg.correlation, mat.data()) == 0;
      // Pairwise: a subject whose region series is flat (no data in the region) takes no part.
      const bool any_flat = cfg.estimator == 1 && isc_flag_flat(b, n, Tv, flat.data()) > 0;
      for (int g = 0; g < d.ng; g++) {
        float isc = std::numeric_limits<float>::quiet_NaN();
        int N = 0;
        // flat holds the flags of this condition only, so the member list is cut down anew for
        // each condition and group.
        if (any_flat) isc_members_with_data(d.members[g], flat.data(), kept);
        const auto &mem = any_flat ? kept : d.members[g];
        if (cfg.estimator == 1 && fill_ok)
          isc = isc_pairwise(n, mat.data(), int(mem.size()), mem.data(), cfg.summary, pairbuf.data(), &N);
        else if (cfg.estimator == 2 && Tv >= 3)
          isc = isc_loo(n, Tv, b, int(mem.size()), mem.data(), cfg.summary, cfg.correlation, meanbuf.data(),
                        membuf.data(), r1.data(), r2.data(), &N);
        // NaN where no estimate could be formed (0 would read as one of no synchrony).
        fprintf(fs.get(), "%s %d %s %s %.9g %d %d %d %s %s %s\n", d.cond[c].c_str(), dom.label[r], disp.c_str(),
                d.group[g].c_str(), double(isc), N, Tv, int(units.size()), cname, ename, sname);
      }
      // Covers the pairs of all subjects, across groups too: 4 subjects give 6 rows. Unlike the
      // summary, a condition without a matrix gets no rows here.
      if (fm && fill_ok)
        for (int s1 = 0; s1 < n; s1++)
          for (int s2 = s1 + 1; s2 < n; s2++)
            // A pair of a subject without data in the region has no value: NaN (it read 0, no synchrony).
            fprintf(fm.get(), "%s %d %s %s %s %s %s %.9g\n", d.cond[c].c_str(), dom.label[r], disp.c_str(),
                    d.subj[s1].c_str(), d.subj[s2].c_str(), d.group[d.gcode[s1]].c_str(), d.group[d.gcode[s2]].c_str(),
                    any_flat && (flat[size_t(s1)] || flat[size_t(s2)]) ? std::nan("")
                                                                       : double(mat[size_t(s1) * n + s2]));
    }
    written++;
  }
  tally.judged = written;
  close_checked(fs, sumname);
  if (fm) close_checked(fm, cfg.save_matrix);
  // close_checked has already emptied fm, so it is the save_matrix name that decides whether the
  // matrices are mentioned.
  if (!cfg.quiet)
    INFO_message("Dravik: wrote %d atlas ROI summaries to %s%s%s", written, sumname.c_str(),
                 fm || !cfg.save_matrix.empty() ? " and matrices to " : "", cfg.save_matrix.c_str());
  // Frees the dataset that isc_open_atlas handed over; dom holds its own copies.
  THD_free_dataset(atlas);
  EXRETURN;
}
