/*
 * Turns the FWHM each block reached into a summary, a suggested bandwidth and the messages built
 * from them. The per-block list is condensed once into counts and a lowest-to-highest range, which
 * the header line and the closing warning both print. The first-block warning needs no summary and
 * works from that block's FWHM alone. Both warnings take their bandwidth from the same function,
 * so their advice follows one rule.
 */
#include "programs/Velmora/velmora_ceiling.h"

#include <algorithm>
#include <cmath>

#include "runtime/formatted_text.h"
#include "runtime/messages.h"

namespace {

// How velmora_suggested_sigma chose, as both warnings and the README say it
// (the average edge length's half is filled in).
const char kSigmaRule[] =
    "The -sigma named is sigma x target / lowest FWHM reached, and at least half the average edge length (%.2g).";

// "2.55" or "2.41..2.6".
std::string reached_text(const velmora_ceiling_summary &c) {
  // Compares the printed forms, not the doubles: 2.55001 and 2.55004 both print as 2.55 and give
  // one number, not a range.
  if (ORNU_format_text("%.4g", c.lo) == ORNU_format_text("%.4g", c.hi)) return ORNU_format_text("%.4g", c.lo);
  return ORNU_format_text("%.4g..%.4g", c.lo, c.hi);
}

}  // namespace

velmora_ceiling_summary velmora_summarise_ceiling(const velmora_opts *opts, const std::vector<float> &short_fwhm) {
  velmora_ceiling_summary c;
  c.n_blocks = int(short_fwhm.size());
  c.ceiling = opts->max_passes;
  c.target = opts->target_fwhm;
  for (float f : short_fwhm) {
    // Written negated so that a NaN is skipped along with the zeros; skipped blocks still count in
    // n_blocks.
    if (!(f > 0.0f)) continue;
    // n_short == 0 marks the first short block, so it may only be incremented after both bounds
    // are set.
    c.lo = c.n_short == 0 ? f : std::min(c.lo, double(f));
    c.hi = c.n_short == 0 ? f : std::max(c.hi, double(f));
    c.n_short++;
  }
  return c;
}

double velmora_suggested_sigma(double sigma, double target, double reached, double avg_edge) {
  double want = sigma;
  if (sigma > 0.0 && target > 0.0 && reached > 0.0) want = sigma * target / reached;
  if (avg_edge > 0.0) want = std::max(want, 0.5 * avg_edge);
  // A zero, negative, NaN or infinite result has no usable log10, so sigma comes back unrounded.
  if (!(want > 0.0) || !std::isfinite(want)) return sigma;
  // One unit of the second significant digit: 2.437 gives 0.1, and 24.37 rounds up to 25, so 2.5.
  const double scale = std::pow(10.0, std::floor(std::log10(want)) - 1.0);
  // The 1e-9 keeps a quotient that rounding error left a hair above 24 from becoming 25.
  return std::ceil(want / scale - 1e-9) * scale;
}

std::string velmora_ceiling_header_line(const velmora_ceiling_summary &c) {
  if (c.n_short == 0) return "";
  return ORNU_format_text("# FWHM reached %s, below the target %.4g: %d of %d blocks stopped at -max_Niter %d\n",
                          reached_text(c).c_str(), c.target, c.n_short, c.n_blocks, c.ceiling);
}

void velmora_warn_first_block_short(const velmora_opts *opts, double sigma, double avg_edge, int block_n,
                                    double reached) {
  if (opts->sigma_text != nullptr) return;  // a bandwidth the user chose
  WARNING_message(
      "The first block (%d simulations) reached only FWHM %.4g, below the target %.4g, in -max_Niter %d passes:\n"
      "   with the automatic bandwidth sigma=%.4g the other blocks will fall short as well.\n"
      "   Stop the run and give a larger -sigma (at least about %.2g) or a larger -max_Niter.\n   %s",
      block_n, reached, opts->target_fwhm, opts->max_passes, sigma,
      velmora_suggested_sigma(sigma, opts->target_fwhm, reached, avg_edge),
      ORNU_format_text(kSigmaRule, 0.5 * avg_edge).c_str());
}

void velmora_report_ceiling(double sigma, double avg_edge, const velmora_ceiling_summary &c) {
  if (c.n_short == 0) return;
  // Passes c.lo, so the suggestion is sized for the block that fell furthest short.
  WARNING_message(
      "%d of %d blocks stopped at -max_Niter %d with FWHM %s, below the target %.4g: the tables are for the "
      "smaller FWHM; rerun with a larger -sigma (at least about %.2g; this run used %.4g) or a larger -max_Niter.\n"
      "   %s",
      c.n_short, c.n_blocks, c.ceiling, reached_text(c).c_str(), c.target,
      velmora_suggested_sigma(sigma, c.target, c.lo, avg_edge), sigma,
      ORNU_format_text(kSigmaRule, 0.5 * avg_edge).c_str());
}
