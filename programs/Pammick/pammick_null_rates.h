// How often Pammick's tests reject on null data where the data break an
// assumption, as measured by bench/pammick_null (rows of independent null
// studies per design), and the warnings that quote them: values skewed
// across subjects under sign flips, unequal group spreads under the pooled
// two-sample test, and Dravik's pair maps given as samples.
#pragma once

#include <string>
#include <vector>

#include "programs/Pammick/pammick_opts.h"
#include "programs/Pammick/pammick_spread.h"

// The kind of test a row was measured with.
enum pammick_rate_kind {
  PAMMICK_RATES_SIGNFLIP = 0,  // one-sample, paired and group-against-0 sign flips
  PAMMICK_RATES_POOLED = 1,    // -stat twosample, label shuffles of the pooled t
  PAMMICK_RATES_UNPOOLED = 2,  // -stat twosample -unpooled, residual sign flips of Welch's t
};

// One measured design.  n2 is 0 for a sign-flip design; sd is the spread of
// the first group over the second's (n1 <= n2); skew the skewness of the
// values (signed: right-tailed positive); seen the mean sample skewness over
// the voxels (sign-flip and skew rows) or the measured spread ratio
// (spread rows).  Rates are shares of voxels with p_unc <= 0.05 and of
// studies with some voxel at p_fwe <= 0.05.
struct pammick_null_row {
  int kind;
  int sided;
  int n1, n2;
  double sd;
  double skew;
  double seen;
  double per_test, fwe;
  int studies;
};

// The measured rows (from bench/pammick_null/run.sh).
const std::vector<pammick_null_row> &pammick_null_rows(void);

// The row a run of the kind and sidedness nearest to: group sizes first
// (n2 0 for sign flips), then the skewness seen (skew rows) or the spread
// ratio (spread rows, skew 0).  Null when the table holds none of the kind.
const pammick_null_row *pammick_nearest_skew_row(int kind, int sided, int n1, int n2, double seen);
const pammick_null_row *pammick_nearest_spread_row(int kind, int n1, int n2, double sd);

// Whether a row's rates stay within the 0.06 that a test at 0.05 may reach.
bool pammick_row_holds(const pammick_null_row &row);

// One warning when the values of a sign-flip test (or the group residuals
// of an -unpooled contrast) are skewed across subjects, beyond their
// sampling noise, as far as a measured row no longer holds; it quotes that
// row's rates.  Returns 1 when it warned.
int pammick_warn_skew(const std::string &label, int kind, int n1, int n2, int sided, const pammick_skew &skew);

// One warning when a two-sample contrast's groups differ in spread beyond
// the sampling noise, as far as the measured row of the run's test no
// longer holds (for the pooled test it also quotes -unpooled's row).
// Returns 1 when it warned.
int pammick_warn_spread(const std::string &label, int kind, const std::string &nameA, const std::string &nameB,
                        const pammick_spread &spread);

// One warning for a test some of whose samples are Dravik pair maps
// (pair_map: per sample of the run, its name when it is one, else empty),
// quoting the measured rates of such a design.  Returns 1 when it warned.
int pammick_warn_pair_maps(const pammick_opts &opts, const pammick_test &test, const std::vector<std::string> &pair_map);
