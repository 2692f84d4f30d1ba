// Which values of one subject's data at one location hold no data, one rule
// for every program.  Data go missing value by value: a volume scrubbed for
// motion and given as zeros, a signal dropout over part of a region, a
// condition image masked differently from the others, a recording padded to
// a common length.  Counted as data, such values pull correlations, means
// and patterns towards what the filler value says.  Each routine judges the
// values of one subject at one location against that subject's own values
// there: their spread, and their resolution (the step of integer or rounded
// data), so that a value the data's own resolution makes common (a ceiling,
// the zero of integer data whose 0 is a common value, quantised data, a real
// plateau) stays data.
//
// A value holds no data when it is
//   - not finite;
//   - an exact zero that stands out from the subject's own values there:
//     more exact zeros than their spread and resolution make likely, the
//     chance of as many taken at most 1e-6 (a zero amid a series far from 0,
//     a zero in float data, which never hit 0 exactly; never the zeros of
//     integer or rounded data whose values reach 0);
//   - in a stretch of equal values longer than the values' own repeats make
//     likely (series: zero-filled or padded volumes, a dropout);
//   - in a series, pattern or map whose values are all equal (no data at any
//     value).
// Flags: one byte per value, 0 for data, else the bits below (a value may
// carry several).  The caller leaves every flagged value out of what it
// forms (a correlation over the time points both series hold, a region mean
// over the voxels with data, a pattern over the features that hold every
// condition), counts what it left out, and says so once a run.
#pragma once

#include <cstddef>
#include <cstdint>

enum : unsigned char {
  THD_NODATA_NONFINITE = 1,  // NaN or infinite
  THD_NODATA_ZERO = 2,       // an exact zero that stands out
  THD_NODATA_STRETCH = 4,    // in a stretch of equal values more unlikely than the values' own repeats
  THD_NODATA_FLAT = 8,       // every value of the series, pattern row or map the same
};

// The chance below which a judgement takes values for no data.
constexpr double THD_NODATA_CHANCE = 1e-6;

// True when the exact zeros among the count values of x (non-finite ones
// ignored) are more than those values' spread and resolution make likely,
// so that every exact zero there holds no data.  The values other than 0
// give a centre (their median) and spread (1.4826 times their median
// absolute deviation).  Where they all lie on a grid of some step through 0
// (integers, values rounded to 0.1) and the nearest of them lies within 4
// spreads of 0, zeros are common values and never stand out where the step
// is coarse (more than a quarter spread: counts, integer betas, 0/1 data)
// or 0 bounds the values (all of them on one side); on a finer grid they
// stand out where the chance of as many, against twice the mean count of
// the levels within a quarter spread beside 0, is at most
// THD_NODATA_CHANCE (a rounded map with zeros outside the subject's mask).
// Otherwise
// the chance of an exact 0 at a value is a heavy-tailed density (Student's
// t of 3 degrees of freedom about the centre, at the spread) at 0 times the
// step (the grid's, or for float data 2^-20 of the values' scale), and the
// zeros stand out where the chance of at least as many among the values is
// at most THD_NODATA_CHANCE.  False without zeros or with fewer than 3
// other finite values (too few to judge).
bool THD_zeros_stand_out(size_t count, const float *x);

// One subject's series at one location (count time points in order): flags
// (count bytes, or null) as above; returns how many points hold no data.
// NONFINITE for a value that is not finite; FLAT at every point when all
// are equal (THD_values_flat); ZERO at each exact zero where zeros stand
// out (THD_zeros_stand_out); STRETCH at each point of a stretch of equal
// finite values that the series' other values make too unlikely (the
// stretch rule of THD_series_no_data, over the values not already flagged).
size_t THD_series_no_data_kinds(size_t count, const float *x, unsigned char *flags);

// One subject's patterns at one location: nrow rows (conditions) of width
// values (voxels or features), row after row; flags likewise (nrow x width
// bytes, or null); returns how many values hold no data.  NONFINITE for a
// value that is not finite; FLAT for the whole block when every value is
// the same, and for a row of width >= 2 equal values where the other rows'
// values make as many equal ones unlikely (the chance that two of them are
// equal, (e + 1) / (m + 2) for e equal pairs of m, to the power width - 1,
// times nrow, at most THD_NODATA_CHANCE: a condition image without data
// over the region, never the rows of integer values that often repeat);
// ZERO at each exact zero of the other rows where zeros stand out over
// their values (a condition zero at part of a region, a voxel outside the
// subject's own mask).  A caller forms the subject's patterns over the
// features that hold every condition (or each pair of conditions over the
// features both hold) and treats a FLAT row as a condition the subject
// lacks.
size_t THD_patterns_no_data(size_t nrow, size_t width, const float *rows, unsigned char *flags);

// One subject's map over the voxels of a mask: flags likewise; returns how
// many values hold no data.  NONFINITE, FLAT (every value the same, with
// count >= 2) and ZERO (exact zeros that stand out of the map's values:
// voxels outside that subject's own mask in float data; never the zeros of
// an integer map whose commonest value is 0).
size_t THD_map_no_data(size_t count, const float *x, unsigned char *flags);

// A screen for the routines above: false only when none of the count
// values can be flagged by THD_series_no_data_kinds (every value finite, none
// exactly 0, no three equal in a row, count >= 3).  One pass without a
// branch per value.
bool THD_values_may_lack_data(size_t count, const float *x);

// True when a volume exactly 0 at every one of `voxels` voxels of a mask
// holds no data (a volume scrubbed for motion and given as zeros): zeros[v]
// is the count of exact zeros of voxel v over the dataset's `others`
// volumes that are not all zero, and the chance of an all-zero volume among
// `volumes`, volumes times the product over the voxels of (zeros[v] + 1) /
// (others + 2), is at most THD_NODATA_CHANCE.  Voxels that are zero
// throughout (outside the subject's own mask) so count for nothing, and a
// mask of a few voxels of integer data near 0 keeps its zero volumes.
bool THD_zero_volumes_no_data(size_t voxels, const uint32_t *zeros, size_t others, size_t volumes);
