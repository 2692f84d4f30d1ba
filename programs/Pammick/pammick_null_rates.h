// How often Pammick's tests reject on null data where the data break an
// assumption, as measured by bench/pammick_null (independent null studies
// per design), and the warnings that quote them: values skewed across
// subjects under sign flips, unequal group spreads or an outlying subject
// under the two-sample tests, and Dravik's pair maps given as samples.
#pragma once

#include <string>
#include <vector>

#include "programs/Pammick/pammick_opts.h"
#include "programs/Pammick/pammick_spread.h"

// The kind of test a row was measured with.
enum pammick_rate_kind {
  PAMMICK_RATES_SIGNFLIP = 0,  // one-sample, paired and group-against-0 sign flips
  PAMMICK_RATES_POOLED = 1,    // -stat twosample, label shuffles of the pooled t
  PAMMICK_RATES_UNPOOLED = 2,  // -stat twosample -unpooled, residual sign flips
  PAMMICK_RATES_PAIRMAPS = 3,  // Dravik's within-group pair maps as two groups (sd: 0 pure noise,
                               // 1 a shared signal at one loading, 2 at loadings of each subject's own)
};

// The noise of a row's design.
enum pammick_rate_noise {
  PAMMICK_NOISE_NORMAL = 0,          // normal, or skewed (skew)
  PAMMICK_NOISE_T3 = 1,              // Student t with 3 degrees of freedom
  PAMMICK_NOISE_OUTLIER_FIRST = 2,   // normal, one subject of the first group with 5 times the spread
  PAMMICK_NOISE_OUTLIER_SECOND = 3,  // the same in the second group
  PAMMICK_NOISE_MIXED = 4,           // half the voxels with the first group's spread sd, half with 1
};

// One measured design.  n2 is 0 for a sign-flip design, n1 <= n2 otherwise;
// sd is the first group's spread over the second's; skew the skewness of the
// values (signed: right-tailed positive); seen_skew the mean sample skewness
// over the voxels (of the group residuals for a two-sample design) and
// seen_sd the spread ratio measured as pammick_spread does.  Rates are
// shares of voxels with p_unc <= 0.05 and of studies with some voxel at
// p_fwe <= 0.05.
struct pammick_null_row {
  int kind;
  int sided;
  int n1, n2;
  double sd;
  double skew;
  int noise;
  double seen_skew, seen_sd;
  double per_test, fwe;
  int studies;
};

// How far a measured design's group sizes lie from a run's, on a log scale
// (n2 0 for a sign-flip design or run: only the first sizes count).
double pammick_size_distance(int row_n1, int row_n2, int n1, int n2);

// What a warning says of a run beyond the measured designs: "the nearest
// measured design: this run's groups of n1 and n2<more> lie beyond the
// measured ones" ("n1 subjects" where n2 is 0).
std::string pammick_beyond_words(int n1, int n2, const std::string &more);

// The measured rows (from bench/pammick_null/run.sh).
const std::vector<pammick_null_row> &pammick_null_rows(void);

// One warning when the values of a sign-flip test (or the group residuals
// of an -unpooled contrast) are skewed across subjects beyond their sampling
// noise, as far as the measured rows at the run's size (or either side of
// it, pammick_row_choice.h) no longer hold; it quotes their rates, or says
// that the run lies beyond the measured sizes.  Returns 1 when it warned.
int pammick_warn_skew(const std::string &label, int kind, int n1, int n2, int sided, const pammick_skew &skew);

// One warning when a two-sample contrast has an outlying subject, or its
// groups differ in spread beyond the sampling noise in a sizeable part of
// the mask, as far as the measured rows of the run's test at its group
// sizes (or either side of them) no longer hold (for the pooled test it
// also quotes -unpooled's rows).  A block misses where its ratio's t is
// beyond the two-sided 0.001 level and the rows at its ratio miss the
// level; the part is sizeable when more blocks miss than chance makes miss
// in one run of a thousand (one of one block, two of 2-45, three of
// 46-191, four of 192-429, ...); the pieces of the mask too small for
// blocks, judged together, miss on their own.  The ratio quoted is that of
// the missing blocks (and pieces) on the side that holds more of their
// voxels.  Where nothing could be judged (a mask of fewer than 32 voxels
// with a spread), or pieces beside the judged blocks hold too few to
// judge, the pooled test says that their spreads were not judged.  Where
// the rows of an outlying subject hold, the spreads are judged still.
// Returns 1 when it warned.
int pammick_warn_spread(const std::string &label, int kind, const std::string &nameA, const std::string &nameB,
                        const pammick_spread_blocks &spread, const pammick_outliers &outliers);

// One warning for a test some of whose samples are Dravik pair maps
// (pair_map: per sample of the run, its name when it is one, else empty),
// quoting the measured rates of two groups' within-group pair maps.
// Returns 1 when it warned.
int pammick_warn_pair_maps(const pammick_opts &opts, const pammick_test &test, const std::vector<std::string> &pair_map);
