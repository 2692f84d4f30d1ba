// Node map functions over the voxels kept on one segment.
#include "surface/vol2surf/vol2surf_filters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numeric/sort.h"

namespace {

// The process-wide sorted value list of the median and mode maps.
struct segment_list {
  // Both arrays are grown together with realloc and kept between calls. Only the first nused
  // entries are meaningful, and nall is the length both arrays are known to have.
  float *values = nullptr;
  int *posn = nullptr;  // segment position each value came from
  int nused = 0;
  int nall = 0;
};
segment_list g_list;

// Each new pointer is stored as soon as its realloc succeeds, because the old block is gone by
// then. nall is raised last, so after a failure on the second array the next call tries again
// instead of trusting a short posn.
int float_list_alloc(int n) {
  if (g_list.nall >= n) return 0;
  float *v = static_cast<float *>(std::realloc(g_list.values, sizeof(float) * static_cast<size_t>(n)));
  if (v == nullptr) {
    std::fprintf(stderr, "** float_list_alloc: failed for %d floats\n", n);
    return 1;
  }
  g_list.values = v;
  int *p = static_cast<int *>(std::realloc(g_list.posn, sizeof(int) * static_cast<size_t>(n)));
  if (p == nullptr) {
    std::fprintf(stderr, "** float_list_alloc: failed for %d ints\n", n);
    return 1;
  }
  g_list.posn = p;
  g_list.nall = n;
  return 0;
}

// Selection sort: the first occurrence of the smallest remaining value is
// swapped into place with its position.
void float_list_slow_sort() {
  float *v = g_list.values;
  int *p = g_list.posn;
  for (int l = 0; l < g_list.nused - 1; l++) {
    int best = l;
    for (int m = l + 1; m < g_list.nused; m++)
      if (v[m] < v[best]) best = m;
    if (best != l) {
      const float tv = v[l];
      v[l] = v[best];
      v[best] = tv;
      const int tp = p[l];
      p[l] = p[best];
      p[best] = tp;
    }
  }
}

// Reads whatever the last median or mode map left in the list, so the list must already be filled
// and sorted.
int comp_mode(bool skip_zeros, float *mode, int *nvals, int *index) {
  if (mode == nullptr || nvals == nullptr || index == nullptr || g_list.nused < 1) return -1;
  return float_run_mode(g_list.values, g_list.nused, skip_zeros, mode, nvals, index);
}

}  // namespace

// One pass over the sorted values: a run is closed when the value changes and replaces the best
// only if strictly longer. For 1,2,2,3,3 the result is mode 2, count 2, index 1, since the later
// run of 3 only ties.
int float_run_mode(const float *v, int n, bool skip_zeros, float *mode, int *nvals, int *index) {
  if (v == nullptr || n < 1 || mode == nullptr || nvals == nullptr || index == nullptr) return -1;
  // A leading zero that is to be skipped starts with count 0, so that a single non-zero value can
  // beat it. The run length is then one short, which does not matter because close_run discards
  // zero runs.
  const bool zero_start = skip_zeros && v[0] == 0.0f;
  float best_val = v[0];
  int best_count = zero_start ? 0 : 1;
  int best_index = 0;
  float run_val = v[0];
  int run_len = zero_start ? 0 : 1;
  auto close_run = [&](int start) {
    if (skip_zeros && run_val == 0.0f) return;
    if (best_count < run_len) {
      best_val = run_val;
      best_count = run_len;
      best_index = start;
    }
  };
  for (int c = 1; c < n; c++) {
    if (v[c] != run_val) {
      // c is one past the run, so its start is c minus its length: in 1,2,2,5 the change at c = 3
      // closes a run of 2 that began at 1.
      close_run(c - run_len);
      run_val = v[c];
      run_len = 1;
    } else {
      run_len++;
    }
  }
  // The last run has no value change after it and must be closed here, or a mode at the end of the
  // list would be missed.
  close_run(n - run_len);
  if (skip_zeros && best_count == 0) best_val = 0.0f;
  *mode = best_val;
  *nvals = best_count;
  *index = best_index;
  return 0;
}

int float_list_comp_mode(float *mode, int *nvals, int *index) { return comp_mode(false, mode, nvals, index); }

int float_list_comp_mode(float_list *list, float *mode, int *nvals, int *index) {
  // The returned index refers to the order after sorting, not to the order in which the caller
  // filled the list.
  if (list == nullptr || list->num < 1 || list->list == nullptr) return -1;
  if (list->num > 1) qsort_float(list->num, list->list);
  return float_run_mode(list->list, list->num, false, mode, nvals, index);
}

int float_list_comp_nzmode(float *mode, int *nvals, int *index) { return comp_mode(true, mode, nvals, index); }

float tvk_apply_filter(const range_3dmm_res *rr, const tvk_opts_t *sopt, int index, int *findex) {
  const bool bad = rr == nullptr || sopt == nullptr || index < 0;
  if (bad) {
    std::fprintf(stderr, "** tvk_cm2: invalid params (%p,%p,%d)\n", static_cast<const void *>(rr),
                 static_cast<const void *>(sopt), index);
    return 0.0f;
  }
  const int n = rr->ims.num;
  if (n < 1 || rr->ims.imarr == nullptr) return 0.0f;

  const bool over_steps = sopt->map == TVK_MAP_SEG_VALS;
  // For seg_vals the index picks the kept voxel and gp_index the sub-brick; for the other maps the
  // index is itself the sub-brick.
  const int sub = over_steps ? (sopt->gp_index > 0 ? sopt->gp_index : 0) : index;
  // every kept series must hold the sub-brick read (and seg_vals a voxel
  // at the step asked for): out-of-range reads are refused
  bool in_range = !over_steps || index < n;
  for (int l = 0; l < n && in_range; l++) {
    const MRI_IMAGE *im = rr->ims.imarr[l];
    if (im == nullptr || im->kind != MRI_float || sub >= im->nx) in_range = false;
  }
  if (!in_range) {
    std::fprintf(stderr, "** tvk_cm2: invalid params (%p,%p,%d)\n", static_cast<const void *>(rr),
                 static_cast<const void *>(sopt), index);
    return 0.0f;
  }
  auto val = [&](int l) -> double { return mri_float_ptr(rr->ims.imarr[l])[sub]; };

  const int map = sopt->map;
  // This range test relies on the order of the map codes: each map that reads g_list below must
  // lie between these two. Copying the values first leaves the series images unsorted for the
  // calls on other sub-bricks.
  if (map >= TVK_MAP_MEDIAN && map <= TVK_MAP_NZMODE) {
    if (float_list_alloc(n) != 0) return 0.0f;
    for (int l = 0; l < n; l++) {
      g_list.values[l] = static_cast<float>(val(l));
      g_list.posn[l] = l;
    }
    g_list.nused = n;
    float_list_slow_sort();
  }

  double result = 0.0;
  int pos = 0;
  switch (map) {
    case TVK_MAP_MASK:
    case TVK_MAP_MIDPOINT: result = val(0); break;
    case TVK_MAP_AVE: {
      double sum = 0.0;
      for (int l = 0; l < n; l++) sum += val(l);
      // The divisor is the number of kept voxels, not f_steps, so steps outside the grid or the
      // mask carry no weight.
      result = sum / n;
    } break;
    case TVK_MAP_MIN:
    case TVK_MAP_MAX:
    case TVK_MAP_MAX_ABS: {
      result = val(0);
      for (int l = 1; l < n; l++) {
        const double v = val(l);
        // Strict comparisons keep the earliest voxel on a tie. The absolute maximum returns the
        // signed value: -7 and 5 give -7.
        const bool better = (map == TVK_MAP_MIN)   ? v < result
                            : (map == TVK_MAP_MAX) ? v > result
                                                   : std::fabs(v) > std::fabs(result);
        if (better) {
          result = v;
          pos = l;
        }
      }
    } break;
    case TVK_MAP_SEG_VALS: result = mri_float_ptr(rr->ims.imarr[index])[sub]; break;
    case TVK_MAP_MEDIAN: {
      const int o = n / 2;
      // For sorted 1,2,4,9, o is 2 and the result is (2 + 4) / 2 = 3. No single voxel supplies
      // that mean, so the position is that of the lower middle value.
      if (n >= 2 && n % 2 == 0) {
        result = (g_list.values[o - 1] + g_list.values[o]) * 0.5f;
        pos = g_list.posn[o - 1];
      } else {
        result = g_list.values[o];
        pos = g_list.posn[o];
      }
    } break;
    case TVK_MAP_MODE:
    case TVK_MAP_NZMODE: {
      float mode = 0.0f;
      int count = 0, start = 0;
      const int rc = (map == TVK_MAP_MODE) ? float_list_comp_mode(&mode, &count, &start)
                                           : float_list_comp_nzmode(&mode, &count, &start);
      if (rc == 0) {
        result = mode;
        // start indexes the sorted list; posn turns it back into a position on the segment.
        pos = g_list.posn[start];
      }
    } break;
    case TVK_MAP_NZAVE: {
      double sum = 0.0;
      int count = 0;
      for (int l = 0; l < n; l++) {
        const double v = val(l);
        if (v != 0.0) {
          sum += v;
          count++;
        }
      }
      // Values 0,4,8 give 6; a segment of zeros gives 0 without dividing by zero.
      result = (count > 0) ? sum / count : 0.0;
    } break;
    case TVK_MAP_NZMIN:
    case TVK_MAP_NZMAX: {
      bool have = false;
      for (int l = 0; l < n; l++) {
        const double v = val(l);
        if (v == 0.0) continue;
        // The first non-zero value is taken unconditionally, because the initial result of 0 would
        // otherwise beat every positive value in the minimum and every negative one in the
        // maximum.
        if (!have || (map == TVK_MAP_NZMIN ? v < result : v > result)) {
          result = v;
          pos = l;
          have = true;
        }
      }
    } break;
    default:  // "mask2", "count" and unknown codes
      break;
  }
  if (findex != nullptr) *findex = pos;
  return static_cast<float>(result);
}
