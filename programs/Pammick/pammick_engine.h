// Pammick's inference core: the sign-flip test of one-sample and paired
// designs, the label-shuffle test of two-sample contrasts, and the step
// from exceedance counts and null maxima to p-values and z maps.
//
// Relabelings are spread over threads by blocks of voxels; every thread
// keeps its own per-relabeling extremes and they are combined by maximum,
// so counts, extremes and p-values do not depend on the thread count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/Pammick/pammick_opts.h"

// The six maps of one test (nvox floats each, calloc'ed; ownership of an
// array passes to the output dataset when it is taken with release()).
struct pammick_family {
  enum { MEAN = 0, T = 1, P_UNC = 2, P_FWE = 3, Z_UNC = 4, Z_FWE = 5 };
  std::string name;
  int dof = -1;
  float *arr[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  explicit pammick_family(int64_t nvox);
  ~pammick_family();
  pammick_family(const pammick_family &) = delete;
  pammick_family &operator=(const pammick_family &) = delete;
  float *release(int kind) {
    float *a = arr[kind];
    arr[kind] = nullptr;
    return a;
  }
};

// One-sample t of n floats in double precision; 0 for n < 2, +-1e20 for
// no spread and a nonzero mean, NaN for NaN input.
float pammick_onesample_t(const float *x, int n, double *mean_out);

// Two-sample t at one voxel: samples marked 1 in the labelling form group 1
// (nA of them).  Pooled or Welch standard error; writes mean1-mean2 when
// mean_out is given.
float pammick_twosample_t(const float *const *values, int n, int nA, const uint8_t *labelling, int64_t voxel,
                          int welch, float *mean_out);

// qsort comparison of two floats (1 greater, -1 smaller, else 0).
int pammick_compare_float(const void *a, const void *b);

// Sign-flip test of n samples of A (minus the n paired samples of B when
// B is given) into family; label names the test in messages.
void pammick_signflip_test(const pammick_opts &opts, const float *const *A, const float *const *B, int n,
                           const uint8_t *mask, int64_t nvox, pammick_family &family, const std::string &label);

// One two-sample contrast: the group sign-flip tests of A and B, then the
// label-shuffle test of A-B (with -unpooled, sign flips of the residuals
// about the common mean), into the three families.  dims: the grid's axis
// sizes (nvox voxels), by which the groups' spreads are judged block by
// block.
void pammick_shuffle_test(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                          const uint8_t *mask, int64_t nvox, const int dims[3], pammick_family &famA,
                          pammick_family &famB, pammick_family &famC);

// Counts and null extremes to p_unc, p_fwe, z_unc and z_fwe (sorts the null
// arrays in place).  negmin and sign are used for bisided tests only.
void pammick_finish_pvalues(pammick_family &family, const uint8_t *mask, int64_t nvox, const int *count,
                            float *nullmax, float *negmin, long long K, const float *stat, const float *sign,
                            const pammick_opts &opts);

// Seeds the 48-bit generator state of random relabeling k.
void pammick_seed_iteration(long seed, long long k, unsigned short xsubi[3]);

