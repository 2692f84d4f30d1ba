// Inputs of a Dravik run: every subject x condition dataset opened on one
// grid, the common censor timeline, the mask, the memory pre-flight and the
// subject store (every analysed unit's full series per dataset) or the
// full grid (the datasets kept loaded).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dataset/load.h"
#include "dataset/records.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "runtime/large_buffer.h"

// An allocator whose resize leaves new values unset, for rows that are
// written in full right after they are allocated.  Blocks of 8 MiB and more
// are aligned to 2 MiB and offered to the kernel's huge pages, so that
// filling them takes few page faults.
template <class V>
struct isc_unset_alloc {
  using value_type = V;
  static constexpr size_t kBig = size_t(8) << 20;
  isc_unset_alloc() = default;
  template <class W>
  isc_unset_alloc(const isc_unset_alloc<W> &) noexcept {}
  V *allocate(size_t n) {
    if (n > size_t(-1) / sizeof(V)) throw std::bad_alloc();
    if (n * sizeof(V) < kBig) return std::allocator<V>().allocate(n);
    void *p = ORNU_large_buffer_alloc(n * sizeof(V));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<V *>(p);
  }
  void deallocate(V *p, size_t n) noexcept {
    if (n * sizeof(V) < kBig) std::allocator<V>().deallocate(p, n);
    else ORNU_large_buffer_free(p);
  }
  template <class W>
  void construct(W *p) noexcept {
    ::new (static_cast<void *>(p)) W;
  }
  template <class W, class... A>
  void construct(W *p, A &&...a) {
    ::new (static_cast<void *>(p)) W(std::forward<A>(a)...);
  }
  template <class W>
  bool operator==(const isc_unset_alloc<W> &) const noexcept {
    return true;
  }
};
using isc_float_rows = std::vector<float, isc_unset_alloc<float>>;

// The values of n binary16 z-scores src (unit mean m, standard deviation
// sd): each converted to float, times sd, plus m, in float; the code the
// store gives an exact 0 reads as 0.
void isc_f16_series(const _Float16 *src, int n, float m, float sd, float *out);

// The subject store: every analysed unit's full series (all T points, not
// only the retained ones) per dataset d = s*nc + c.  Exactly one of the
// float and 16-bit array sets is in use; in ROI-only mode the float arrays
// hold ROI mean series.  The store owns its arrays (isc_store_free).  In
// full-grid mode no row array is used: every dataset stays whole, its values
// those of THD_voxel_value.  A float NIfTI dataset is held as one block of
// its T volumes (blocks[d], its bricks pointing into it); any other dataset
// stays loaded as its own sub-bricks.
struct isc_store {
  int nd = 0;                                // datasets
  int T = 0;                                 // time points
  int U = 0;                                 // units
  bool f16 = false;                          // the 16-bit arrays are in use
  bool grid = false;                         // full grid: values read from the loaded datasets
  std::vector<THD_3DIM_DATASET *> dsets;     // full grid: dataset d, loaded
  const int64_t *unit_to_grid = nullptr;     // full grid: grid voxel of each unit
  // Full grid: each loaded sub-brick's array, datum kind and scale factor
  // (bricks[d][t]), so that a series is read without THD_voxel_value's
  // per-call checks.
  struct grid_brick {
    const void *data;
    int kind;
    float fac;
  };
  std::vector<std::vector<grid_brick>> bricks;
  std::vector<unsigned char> float_bricks;   // full grid: dataset d is float throughout, unscaled
  bool all_float = false;                    // full grid: every dataset is
  // Full grid, every dataset float: the T volume pointers of dataset d at
  // vols[d*T], for gathering a tile of units over all time points at once.
  std::vector<const float *> vols;
  std::vector<float *> blocks;  // full grid: dataset d's volumes in one block, or null
  std::vector<isc_float_rows> rows;          // rows[d]: U rows of T floats, unit-major
  std::vector<std::vector<_Float16>> rows16;  // rows16[d]: U rows of T binary16 z-scores
  std::vector<std::vector<float>> scale;     // scale[d]: (mean, SD) per unit

  // The series of unit u of dataset d (all T points): the float store's own
  // row, or else buf filled by series().
  const float *row(int d, int u, float *buf) const {
    if (!grid && !f16) return rows[size_t(d)].data() + size_t(u) * T;
    series(d, u, buf);
    return buf;
  }

  // Copies the series of unit u of dataset d (all T points) to out.
  void series(int d, int u, float *out) const {
    if (grid) {
      // The values of THD_voxel_value (the scale factor applied when
      // positive); kinds other than the plain numeric ones go through it.
      const int64_t g = unit_to_grid[u];
      const grid_brick *br = bricks[size_t(d)].data();
      if (float_bricks[size_t(d)]) {  // float sub-bricks without a scale factor
        for (int t = 0; t < T; t++) out[t] = static_cast<const float *>(br[t].data)[g];
        return;
      }
      for (int t = 0; t < T; t++) {
        float v;
        switch (br[t].kind) {
          case MRI_byte: v = static_cast<const uint8_t *>(br[t].data)[g]; break;
          case MRI_short: v = static_cast<const int16_t *>(br[t].data)[g]; break;
          case MRI_int: v = static_cast<float>(static_cast<const int32_t *>(br[t].data)[g]); break;
          case MRI_float: v = static_cast<const float *>(br[t].data)[g]; break;
          case MRI_double: v = static_cast<float>(static_cast<const double *>(br[t].data)[g]); break;
          default: out[t] = THD_voxel_value(dsets[size_t(d)], g, t); continue;
        }
        out[t] = br[t].fac > 0.0f ? v * br[t].fac : v;
      }
      return;
    }
    if (!f16) {
      const float *src = rows[d].data() + size_t(u) * T;
      for (int t = 0; t < T; t++) out[t] = src[t];
      return;
    }
    isc_f16_series(rows16[d].data() + size_t(u) * T, T, scale[d][2 * size_t(u)], scale[d][2 * size_t(u) + 1], out);
  }
};

// The mean over the units (in their order, summed in double) of dataset d's
// values at each retained time point into dst (retained.size() values),
// less the series' own mean (isc_centred_means), formed over the values
// with data (dravik_region_means.cpp): the retained values of a unit that
// holds an exact zero that the no-data rule flags (THD_series_no_data over
// its retained series), and those at known (T flags of the dataset's
// volumes without data, or null), take no part, and where some do, every
// unit enters less its own mean over its points with data, so that a voxel
// leaving the mean at some time points leaves no step in it.  Where a unit's value is not finite the mean is NaN
// and ok[k] is 0; where no unit holds data at a point, gap[k] is 1 and
// dst[k] 0.  Returns the units whose values the rule flags, the known
// volumes aside (0 and no known volume: the plain mean of every unit);
// values (may be null) gains the count of those values.
int isc_region_means(const isc_store &st, int d, const std::vector<int> &units, const std::vector<int> &retained,
                     const unsigned char *known, float *dst, unsigned char *ok, unsigned char *gap,
                     long long *values = nullptr);

// The n double means less the mean of the finite ones, as floats into dst
// (NaN where a mean is not finite).  A region series is kept so rather than
// as its means themselves: on a raw scanner baseline of 10,000 floats are
// 0.001 apart, which rounds away a signal of that size before any ISC sees
// it (numpy, from the same files, keeps it), while no ISC, null or z-score
// of a series depends on its level.
void isc_centred_means(const double *means, size_t n, float *dst);

// Files time points t0..t1-1 of the volumes vols[t - t0] of the grid
// voxels grid[0..U-1] into U unit rows of T floats (st).
void isc_file_block(const int64_t *grid, int U, int T, int t0, int t1, const float *const *vols, float *st);

// Frees every dataset's arrays of the store and its pointer arrays.
void isc_store_free(isc_store &st);

struct isc_inputs {
  std::vector<THD_3DIM_DATASET *> dsets;  // nd, dataset d = s*nc + c
  THD_3DIM_DATASET *ref = nullptr;
  int T = 0;
  int64_t V = 0;
  std::vector<unsigned char> keep;  // T retained flags
  std::vector<int> retained;        // T' indices
  std::vector<unsigned char> mask;  // V bytes (all 1 without -mask)
  std::vector<int64_t> unit_to_grid;
  std::vector<int> grid_to_unit;  // V entries, -1 outside the mask
  int U = 0;
  // No store: the datasets stay loaded (the rule of isc_open_inputs).  The
  // units are still the mask voxels in grid order, which visits the same
  // voxels in the same order as a loop over the grid skipping the others.
  bool full_grid = false;
  int B = 1;        // largest bytes per value of the inputs' first sub-bricks
  isc_store store;  // filled by isc_load_store
  // ROI-only mode: the units are atlas regions.
  bool roi_mode = false;
  std::vector<int> roi_label;
  std::vector<std::string> roi_name;
  std::vector<std::vector<int64_t>> roi_vox;  // in-mask voxels of each region
  // Volumes all zero inside the mask that hold no data (a volume scrubbed
  // for motion and given as zeros; THD_zero_volumes_no_data): per dataset,
  // T flags, or empty where it has none.  Not with -zcensor, which drops
  // such time points from every series instead.
  std::vector<std::vector<unsigned char>> zero_volumes;
  std::vector<std::vector<unsigned char>> zero_retained;  // the same over the retained time points
  // -roi_only: per dataset, U x T flags of the region time points where no
  // voxel of the region held data (the mean over the voxels with data), or
  // empty where there are none.
  std::vector<std::vector<unsigned char>> region_gaps;
  // -roi_only: the voxel series whose values without data left their
  // region's mean, those values (the volumes above aside), and the
  // datasets that held them.
  long long region_voxel_series = 0, region_voxel_values = 0;
  int region_voxel_datasets = 0;
  long long zero_volume_count = 0;  // retained such volumes over all datasets
  int zero_volume_datasets = 0;     // datasets holding them
};

// Opens every input (headers only), checks grid and length, reads the
// censor and the mask; fatal on errors.
void isc_open_inputs(const isc_config &cfg, const isc_design &d, isc_inputs &in);
// Memory pre-flight for the maps this run writes (nmaps) and its sets.
// Before any resampling set is built: the draws of -nboot, -nperm, the
// condition swaps and -nnull (one entry per subject each) must fit the
// memory limit (-memory_limit, else 80% of the RAM); fatal otherwise.
void isc_resample_preflight(const isc_config &cfg, const isc_design &d);
void isc_memory_preflight(const isc_config &cfg, const isc_design &d, const isc_inputs &in, int nmaps, int nperm_rows,
                          int nboot_rows, int nswap_rows, int neffects);
// Loads every dataset into the store (a few datasets in memory at a time,
// each released once filed), or in full-grid mode keeps every dataset
// loaded, and applies -zcensor.
void isc_load_store(const isc_config &cfg, const isc_design &d, isc_inputs &in);
