// Velmora's account of adaptive blocks that stopped at the pass ceiling
// (-max_Niter) below the target FWHM: their tables are those of a smaller
// FWHM than asked for, so the run says so early, in the tables' header and
// in its last line, with the remedy.
#pragma once

#include <string>
#include <vector>

#include "programs/Velmora/velmora_opts.h"

// The blocks that stopped at the ceiling below the target.
struct velmora_ceiling_summary {
  int n_short = 0;   // such blocks
  int n_blocks = 0;  // blocks of the run
  int ceiling = 0;   // the pass ceiling
  double target = 0.0;
  double lo = 0.0, hi = 0.0;  // the lowest and highest FWHM they reached
};

// The summary of per-block reached FWHMs (0 for a block that reached the
// target or is not adaptive).
velmora_ceiling_summary velmora_summarise_ceiling(const velmora_opts *opts, const std::vector<float> &short_fwhm);

// The bandwidth to give when blocks fell short, one rule for every message
// and the README: sigma x target / reached (the FWHM of repeated
// heat-kernel passes grows about in proportion to the bandwidth), and no
// less than half the average edge length (below it a pass hardly smooths),
// rounded up to two significant digits.  avg_edge <= 0: no floor.
double velmora_suggested_sigma(double sigma, double target, double reached, double avg_edge);

// The tables' header line for the summary ("" when no block fell short).
std::string velmora_ceiling_header_line(const velmora_ceiling_summary &c);

// The warning after the first block when it fell short with the automatic
// bandwidth: the rest of the run cannot do better.
void velmora_warn_first_block_short(const velmora_opts *opts, double sigma, double avg_edge, int block_n,
                                    double reached);

// The run's last line when blocks fell short: how many, what they reached,
// and the remedy.  Nothing otherwise.
void velmora_report_ceiling(double sigma, double avg_edge, const velmora_ceiling_summary &c);
