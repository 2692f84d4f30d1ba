// The analysis domain of Quorrel: the ROIs of an integer atlas.
#include "programs/Quorrel/analysis_domain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/domain.h"
#include "analysis/searchlight.h"
#include "analysis/roi_series.h"
#include "analysis/searchlight_build.h"
#include "dataset/editing/clusters.h"
#include "dataset/dataset.h"
#include "dataset/grid_match.h"
#include "programs/Quorrel/dataset_checks.h"
#include "runtime/messages.h"


namespace {

// The sizes of a searchlight shape that cover a grid of extents ex, ey, ez
// mm (the largest offset along each axis) from every centre.
struct shape_cover {
  double a, b, c;
};

shape_cover cover_of(int kind, double ex, double ey, double ez) {
  switch (kind) {
    case SEARCHLIGHT_RECT: return {ex, ey, ez};
    case SEARCHLIGHT_RHDD: {  // |x +- y|, |x +- z|, |y +- z| <= r
      const double r = std::max({ex + ey, ex + ez, ey + ez});
      return {r, r, r};
    }
    case SEARCHLIGHT_TOHD: {  // |x|, |y|, |z| <= r and |+-x +-y +-z| <= 1.5 r
      const double r = std::max({ex, ey, ez, (ex + ey + ez) / 1.5});
      return {r, r, r};
    }
    default: {
      const double r = std::sqrt(ex * ex + ey * ey + ez * ez);
      return {r, r, r};
    }
  }
}

}  // namespace

bool rsa_clamp_searchlight(const char *text, double dx, double dy, double dz, int nx, int ny, int nz,
                           std::string &clamped) {
  THD_searchlight_shape sh{};
  char msg[256];
  if (text == nullptr || THD_searchlight_parse_shape(text, msg, sizeof msg, &sh) != 0) return false;
  const double ex = (nx - 1) * dx, ey = (ny - 1) * dy, ez = (nz - 1) * dz;
  const double least = std::min({dx, dy, dz});
  const shape_cover cov = cover_of(sh.kind, ex, ey, ez);
  const double ca = cov.a + least, cb = cov.b + least, cc = cov.c + least;
  char buf[128];
  if (sh.kind == SEARCHLIGHT_RECT) {
    if (!(sh.a > ca || sh.b > cb || sh.c > cc)) return false;
    snprintf(buf, sizeof buf, "RECT(%.6g,%.6g,%.6g)", std::min<double>(sh.a, ca), std::min<double>(sh.b, cb),
             std::min<double>(sh.c, cc));
  } else {
    if (!(sh.a > ca)) return false;
    char *end = nullptr;
    (void)strtod(text, &end);
    const bool plain = end != text && *end == '\0';  // a radius without a keyword
    const char *kw = sh.kind == SEARCHLIGHT_RHDD ? "RHDD" : sh.kind == SEARCHLIGHT_TOHD ? "TOHD" : "SPHERE";
    if (plain)
      snprintf(buf, sizeof buf, "%.6g", ca);
    else
      snprintf(buf, sizeof buf, "%s(%.6g)", kw, ca);
  }
  clamped = buf;
  if (sh.kind == SEARCHLIGHT_SPHERE)
    WARNING_message("Quorrel: -searchlight %s exceeds the grid (its largest distance is %.6g mm);\n"
                    "       using radius %s, so every sphere covers the whole grid",
                    text, cov.a, clamped.c_str());
  else
    WARNING_message("Quorrel: -searchlight %s exceeds the grid (%.6g x %.6g x %.6g mm between its outer voxels);\n"
                    "       using %s, which covers the whole grid from every centre",
                    text, ex, ey, ez, clamped.c_str());
  return true;
}

void rsa_searchlight_checks(rsa_opts &o) {
  if (o.mode == RSA_MODE_CLASSIC && o.runwise_table == nullptr)
    WARNING_message("Quorrel: ordinary same-data classic-RSA searchlight.  Each\n"
                    "       condition RDM is estimated and evaluated from the\n"
                    "       same condition patterns; it is not cross-validated\n"
                    "       and does not have crossnobis's unbiased zero point.\n"
                    "       Prefer -runwiseTable when independent repeated\n"
                    "       condition estimates are available.");
  if (o.save_rdm != nullptr) {
    WARNING_message("Quorrel: -save_rdm is ignored under -searchlight (would write one matrix per voxel)");
    o.save_rdm = nullptr;
  }
  if (o.surf != nullptr) rsa_refuse_surface_searchlight();
}

void rsa_refuse_surface_searchlight() {
  ERROR_exit("Quorrel: -surf (geodesic surface searchlight) needs a build with\n"
             "       surface support: compile with -DUSE_PLIV and link libPLIV.");
}

namespace {

// One searchlight per non-zero mask voxel, its neighbourhood clipped to the
// grid and the mask.
void build_searchlights(rsa_run &run, THD_3DIM_DATASET *mask) {
  rsa_opts &o = *run.opts;
  rsa_searchlight_checks(o);
  char msg[1024];
  const THD_DATAXES *ax = mask->daxes;
  // A shape beyond the grid gives the same neighbourhoods as the smallest
  // one of its kind that covers the whole grid from every centre, but its
  // list of offsets could exhaust memory: it is clamped to that size (plus
  // one voxel), with a message.
  if (ax != nullptr) {
    static std::string clamped;
    if (rsa_clamp_searchlight(o.searchlight, std::fabs(ax->xxdel), std::fabs(ax->yydel), std::fabs(ax->zzdel),
                              ax->nxx, ax->nyy, ax->nzz, clamped))
      o.searchlight = clamped.c_str();
  }
  KDX_CLUSTER *nb = ax == nullptr ? nullptr
                                  : THD_searchlight_parse(o.searchlight, msg, sizeof msg, std::fabs(ax->xxdel),
                                                          std::fabs(ax->yydel), std::fabs(ax->zzdel));
  if (nb == nullptr) ERROR_exit("Quorrel: %s", ax == nullptr ? "the -mask dataset has no grid" : msg);
  if (!o.quiet) INFO_message("Quorrel: searchlight neighborhood '%s' = %d voxels", o.searchlight, nb->num_points);
  run.nb_points = nb->num_points;
  THD_roi_domain *dom = THD_roi_domain_searchlight(mask, nb);
  KDX_free_cluster(nb);
  if (dom == nullptr || dom->nroi < 1) {
    THD_roi_domain_free(dom);
    ERROR_exit("Quorrel: -mask '%s' has no non-zero voxels", o.mask);
  }
  run.searchlight = true;
  run.loc.resize(dom->nroi);
  run.vox.resize(dom->nroi);
  run.center.resize(dom->nroi);
  for (int r = 0; r < dom->nroi; r++) {
    rsa_location &l = run.loc[r];
    l.label = dom->label[r];
    l.name.assign(1, '-');
    l.nvox = dom->vlist[r].nvox;
    run.center[r] = dom->center[r];
    run.vox[r].assign(dom->vlist[r].ijk, dom->vlist[r].ijk + dom->vlist[r].nvox);
  }
  THD_roi_domain_free(dom);
}

}  // namespace

void rsa_build_domain(rsa_run &run, THD_3DIM_DATASET *mask) {
  const rsa_opts &o = *run.opts;
  if (o.searchlight != nullptr) {
    build_searchlights(run, mask);
    return;
  }
  if (o.surf != nullptr) ERROR_exit("Quorrel: -surf is only used with -searchlight (geodesic radius)");
  THD_roi_domain *dom = THD_roi_domain_from_atlas(mask, o.roi_sel);
  if (dom == nullptr || dom->nroi < 1) {
    if (o.roi_sel != nullptr) ERROR_exit("Quorrel: -roi_sel '%s' selected no ROIs from '%s'", o.roi_sel, o.mask);
    ERROR_exit("Quorrel: -mask dataset '%s' has no positive values", o.mask);
  }
  // Selected labels that the atlas does not hold would just leave fewer rows.
  const std::string absent = THD_roi_selection_absent_text(
      "-roi_sel", o.roi_sel, THD_roi_selection_absent(mask, o.roi_sel), std::string("-mask '") + o.mask + "'");
  if (!absent.empty()) WARNING_message("Quorrel: %s", absent.c_str());
  run.loc.resize(dom->nroi);
  run.vox.resize(dom->nroi);
  for (int r = 0; r < dom->nroi; r++) {
    rsa_location &l = run.loc[r];
    l.label = dom->label[r];
    l.name = (dom->name != nullptr && dom->name[r] != nullptr && dom->name[r][0] != '\0') ? dom->name[r] : "-";
    l.nvox = dom->vlist[r].nvox;
    run.vox[r].assign(dom->vlist[r].ijk, dom->vlist[r].ijk + dom->vlist[r].nvox);
  }
  THD_roi_domain_free(dom);
}

void rsa_location_features(const rsa_run &run, THD_3DIM_DATASET *dset, int l, bool pattern, int polort, float *out) {
  THD_roi_vlist vl;
  vl.nvox = (int)run.vox[l].size();
  vl.ijk = const_cast<int *>(run.vox[l].data());
  if (pattern)
    (void)THD_roi_patterns(dset, &vl, out);
  else
    THD_roi_mean_series(dset, &vl, polort, out);
}

void rsa_location_series_valid(const rsa_run &run, THD_3DIM_DATASET *dset, int l, int polort, float *out,
                               unsigned char *valid) {
  THD_roi_vlist vl;
  vl.nvox = (int)run.vox[l].size();
  vl.ijk = const_cast<int *>(run.vox[l].data());
  THD_roi_mean_series_valid(dset, &vl, polort, out, valid);
}

void rsa_build_seed(rsa_run &run, THD_3DIM_DATASET *mask) {
  const rsa_opts &o = *run.opts;
  THD_3DIM_DATASET *sd = THD_open_dataset(o.seed_mask);
  if (sd == nullptr) ERROR_exit("Quorrel: can't open -seed_mask dataset '%s'", o.seed_mask);
  // The line naming what differs is added to the message: a grid that
  // differs only by a rounding of its spacing or origin is otherwise hard to see.
  if (DSET_NVOX(sd) != DSET_NVOX(mask) || !THD_same_grid(sd, mask))
    ERROR_exit("Quorrel: -seed_mask '%s' must match the target mask/data grid\n       differs in: %s", o.seed_mask,
               THD_grid_difference(sd, mask).c_str());
  THD_load_datablock(sd->dblk);
  if (ISVALID_DSET(sd) && THD_count_databricks(sd->dblk) != DSET_NVALS(sd))
    ERROR_exit("Can't load dataset '%s': is it complete?", DSET_BRIKNAME(sd));
  rsa_check_mask_values(sd, 1, "-seed_mask");
  THD_roi_domain *dom = THD_roi_domain_from_atlas(sd, o.seed_roi);
  if (dom == nullptr || dom->nroi < 1)
    ERROR_exit("Quorrel: -seed_mask '%s'%s selected no positive ROI", o.seed_mask, o.seed_roi ? " / -seed_roi" : "");
  // A selected label the seed mask does not hold would leave the one that
  // it holds as the seed without a word.
  const std::string absent = THD_roi_selection_absent_text(
      "-seed_roi", o.seed_roi, THD_roi_selection_absent(sd, o.seed_roi), std::string("-seed_mask '") + o.seed_mask + "'");
  if (!absent.empty()) WARNING_message("Quorrel: %s", absent.c_str());
  if (dom->nroi > 1)
    ERROR_exit("Quorrel: -seed_mask '%s' selected %d ROIs; seed connectivity\n"
               "       needs exactly one. Add '-seed_roi VALUE' to select it.",
               o.seed_mask, dom->nroi);
  if (dom->vlist[0].nvox < 2)
    ERROR_exit("Quorrel: seed ROI %d in '%s' has only %d voxel/node; need at least\n"
               "       2 features for the complete RSA metric set.",
               dom->label[0], o.seed_mask, dom->vlist[0].nvox);
  run.have_seed = true;
  run.seed.label = dom->label[0];
  run.seed.name = (dom->name && dom->name[0] && dom->name[0][0]) ? dom->name[0] : "-";
  run.seed.nvox = dom->vlist[0].nvox;
  run.seed_vox.assign(dom->vlist[0].ijk, dom->vlist[0].ijk + dom->vlist[0].nvox);
  THD_roi_domain_free(dom);
  DSET_delete(sd);

  // Target locations that share a voxel with the seed are left out.
  const int64_t nvox = DSET_NVOX(mask);
  std::vector<unsigned char> mark((size_t)nvox, 0);
  for (int v : run.seed_vox)
    if (v >= 0 && v < nvox) mark[(size_t)v] = 1;
  const int before = (int)run.loc.size();
  std::vector<rsa_location> keep_loc;
  std::vector<std::vector<int>> keep_vox;
  std::vector<int> keep_center;
  for (int l = 0; l < before; l++) {
    bool overlap = false;
    for (int v : run.vox[l])
      if (v >= 0 && v < nvox && mark[(size_t)v]) overlap = true;
    if (overlap) continue;
    keep_loc.push_back(run.loc[l]);
    keep_vox.push_back(run.vox[l]);
    if (run.searchlight) keep_center.push_back(run.center[l]);
  }
  run.excluded = before - (int)keep_loc.size();
  run.loc.swap(keep_loc);
  run.vox.swap(keep_vox);
  if (run.searchlight) run.center.swap(keep_center);
  if (run.loc.empty())
    ERROR_exit("Quorrel: every target ROI/searchlight overlaps seed ROI %d.\n"
               "       Seed-to-self/shared-feature cells are excluded; provide\n"
               "       a target -mask with at least one non-overlapping location.",
               run.seed.label);
  if (!o.quiet) {
    const bool named = run.seed.name != "-";
    INFO_message("Quorrel: seed ROI %d%s%s%s: %d voxels/nodes; excluded %d of %d\n"
                 "       target locations because they overlap the seed",
                 run.seed.label, named ? " (" : "", named ? run.seed.name.c_str() : "", named ? ")" : "",
                 run.seed.nvox, run.excluded, before);
  }
}
