// The run's one warning on the subjects without data at some units: whole
// series without data (flat, or without a finite value under -missing
// common) and stretches without data inside a series, with their counts.
#include <cctype>
#include <string>
#include <vector>

#include "programs/Dravik/dravik_output.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"

namespace {

// "lo" or "lo-hi".
std::string range_text(int lo, int hi) {
  return lo == hi ? std::to_string(hi) : std::to_string(lo) + "-" + std::to_string(hi);
}

// What values without data are, said once in the warning.
const char *kStretchIs =
    "\n       (exact zeros that stand out of a series' own values, or a stretch of equal values longer than\n"
    "       they repeat by chance: zero-filled or padded volumes, a dropout)";

// The sentence on values without data for units of one kind (what:
// "voxels" ...; in: the part of the run, or ""): where they were, how many
// series left, where their points left every series instead.
std::string stretch_text(const char *in_part, const char *what, long long U, const isc_gap_tally &g, bool &described) {
  std::string t = ORNU_format_text("%sat %lld of %lld %s, %lld subject series held %lld values without data%s",
                                   in_part, g.units, U, what, g.series, g.values, described ? "" : kStretchIs);
  described = true;
  if (g.left_out > 0)
    t += ORNU_format_text(";\n       %lld such series took no part there, as a subject without data", g.left_out);
  if (g.dropped_units > 0)
    t += ORNU_format_text(
        ";\n       at %lld %s their %s time points left every series there instead, as -missing common\n"
        "       leaves non-finite ones, where that kept more values (series times time points)",
        g.dropped_units, what, range_text(g.drop_lo, g.drop_hi).c_str());
  return t;
}

// The sentence on whole series without data at units of the loop.
std::string flat_text(const isc_config &cfg, const isc_inputs &in, const isc_results &res) {
  const std::string boot =
      res.flat_short_boot > 0
          ? "; " + std::to_string(res.flat_short_boot) +
                (cfg.estimator == 1 ? " pairwise -nboot limits are NaN where a group kept fewer than 4 subjects with data"
                                    : " -nboot limits are NaN where a group kept fewer than 3 subjects with data")
          : std::string();
  return ORNU_format_text(
      "at %lld of %d %s, %s subject%s of a condition had no data (a series whose values are all\n"
      "       equal, as outside a subject's own mask%s%s): each such subject took no part there,\n"
      "       in the estimate, the -nboot draws, the relabellings and the nulls alike, and N counts the %s\n"
      "       used; a group left with too few subjects is NaN%s",
      res.flat_units, in.U, in.roi_mode ? "regions" : "voxels", range_text(res.flat_lo, res.flat_hi).c_str(),
      res.flat_hi == 1 ? "" : "s", cfg.missing == 1 ? ", or no finite value" : "",
      res.gaps.left_out > 0 ? ",\n       or one left out for its values without data" : "",
      cfg.estimator == 1 ? "pairs" : "subjects", boot.c_str());
}

}  // namespace

void isc_warn_no_data(const isc_config &cfg, const isc_inputs &in, const isc_results &res) {
  std::vector<std::string> parts;
  bool described = false;
  if (in.zero_volume_count > 0)
    parts.push_back(ORNU_format_text(
        "%lld volume%s of %d dataset%s %s zero throughout the mask (volumes scrubbed and given as zeros):\n"
        "       their time points held no data for their subject at every %s",
        in.zero_volume_count, in.zero_volume_count == 1 ? "" : "s", in.zero_volume_datasets,
        in.zero_volume_datasets == 1 ? "" : "s", in.zero_volume_count == 1 ? "was" : "were",
        in.roi_mode ? "region" : "voxel"));
  // Voxels' values that left their region's mean (-roi_only, the region table).
  const long long vs = in.region_voxel_series + res.region_gaps.voxel_series,
                  vv = in.region_voxel_values + res.region_gaps.voxel_values;
  if (vs > 0)
    parts.push_back(ORNU_format_text(
        "in the region means%s, %lld voxel series held %lld values without data%s: each region's mean at a time\n"
        "       point was formed over its voxels with data there, each voxel less its own level",
        in.roi_mode ? "" : " of the region table", vs, vv, described ? "" : kStretchIs));
  if (vs > 0) described = true;
  if (res.gaps.units > 0) parts.push_back(stretch_text("", in.roi_mode ? "regions" : "voxels", (long long)in.U, res.gaps, described));
  if (res.flat_units > 0) parts.push_back(flat_text(cfg, in, res));
  if (res.region_gaps.units > 0)
    parts.push_back(stretch_text("in the region table, ", "regions", res.region_gaps.judged, res.region_gaps, described));
  if (res.edge_gaps.units > 0)
    parts.push_back(ORNU_format_text(
        "in the edge analysis, %lld region series in %lld of %lld regions held a stretch of equal values without\n"
        "       data%s and took no part in their region (every edge series shares one timeline)",
        res.edge_gaps.left_out, res.edge_gaps.units, res.edge_gaps.judged, described ? "" : kStretchIs));
  if (parts.empty()) return;
  std::string text = "Dravik: " + parts[0];
  for (size_t k = 1; k < parts.size(); k++) {
    parts[k][0] = char(std::toupper((unsigned char)parts[k][0]));
    text += ".\n       " + parts[k];
  }
  // The section on a line of its own after the stretches' longer lines; the remedy where the time points are known.
  const bool stretches = res.gaps.units > 0 || res.region_gaps.units > 0 || res.edge_gaps.units > 0 ||
                         in.zero_volume_count > 0 || vs > 0;
  WARNING_message("%s%s%s", text.c_str(),
                  stretches ? ".\n       Where the time points without data are known, code them as NaN and use -missing common,\n"
                              "       or give volumes without data as zeros and use -zcensor"
                            : "",
                  stretches ? "\n       (docs/methods.md, section 'Dravik', 'Subjects without data at a voxel')"
                            : " (docs/methods.md, section 'Dravik',\n       'Subjects without data at a voxel')");
}
