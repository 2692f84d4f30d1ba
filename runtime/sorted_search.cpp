/*
 * Searches ascending arrays by bisection and builds reordered copies of arrays from an index list.
 * The search routines narrow a caller's segment in place, and the find routines wrap them to
 * return one index or -1. The reordering routines share one template and return new memory that
 * the caller releases with free.
 */
#include "runtime/sorted_search.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/pliv_report.h"
#include "runtime/trace.h"

namespace {

// Row i of the result is row isort[i] of y, a row being width items. With width 3 and isort {2,
// 0}, the result is y[6..8] followed by y[0..2]. The indices are not checked, so each must name a
// row that y has.
template <class T>
T* reorder(const T* y, const int* isort, int N, int width) {
  if (y == nullptr || isort == nullptr || N <= 0) return nullptr;
  T* out = static_cast<T*>(std::calloc(size_t(N) * size_t(width), sizeof(T)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < width; ++k) out[size_t(i) * size_t(width) + size_t(k)] = y[size_t(isort[i]) * size_t(width) + size_t(k)];
  return out;
}

}  // namespace

// On success seg holds one index twice for an exact hit, or the two neighbours around target. In
// {1, 3, 5, 7}, target 4 narrows seg from {0, 3} to {1, 3} and then {1, 2}, which counts as found
// unless exact_only is set. With duplicates, the first equal element probed is returned, not
// necessarily the lowest.
bool PLIV_binSearch(const float* nodeList, float target, int* seg, bool exact_only) {
  int lo = seg[0], hi = seg[1];
  if (target != target) return false;  // NaN lies nowhere in a sorted list
  if (hi < lo) {
    pliv_report::error_raw("PLIV_binSearch", __LINE__, "Segment must be passed with seg[0]=%d <= seg[1]=%d.\n", lo, hi);
    return false;
  }
  for (;;) {
    // Only the ends of the current segment are compared, so an unsorted stretch between them can
    // go unnoticed.
    if (nodeList[hi] < nodeList[lo]) {
      pliv_report::error_raw("PLIV_binSearch", __LINE__,
                             "Nodelist must be passed sorted and in ascending order.\nnodeList[%d]=%f<nodeList[%d]=%f\n",
                             hi, double(nodeList[hi]), lo, double(nodeList[lo]));
      return false;
    }
    if (target > nodeList[hi] || target < nodeList[lo]) return false;
    if (lo == hi) {
      seg[0] = seg[1] = lo;
      return true;
    }
    // Bisection stops at two neighbours, because mid would equal lo from here on and the segment
    // would no longer shrink.
    if (hi == lo + 1) {
      if (target == nodeList[hi]) {
        seg[0] = hi;
        return true;
      }
      if (target == nodeList[lo]) {
        seg[1] = lo;
        return true;
      }
      return !exact_only;
    }
    int mid = lo + (hi - lo) / 2;
    if (target == nodeList[mid]) {
      seg[0] = seg[1] = mid;
      return true;
    }
    if (target < nodeList[mid])
      seg[1] = hi = mid;
    else
      seg[0] = lo = mid;
  }
}

bool PLIV_ibinSearch(const int* indexList, int target, int* seg) {
  int lo = seg[0], hi = seg[1];
  if (hi < lo) {
    pliv_report::error_raw("PLIV_ibinSearch", __LINE__, "Segment must be passed with seg[0]=%d <= seg[1]=%d.\n", lo,
                           hi);
    return false;
  }
  for (;;) {
    if (indexList[hi] < indexList[lo]) {
      pliv_report::error_raw("PLIV_ibinSearch", __LINE__,
                             "indexList must be passed sorted and in ascending order.\nindexList[%d]=%d<indexList[%d]=%d\n",
                             hi, indexList[hi], lo, indexList[lo]);
      return false;
    }
    if (target > indexList[hi] || target < indexList[lo]) return false;
    if (lo == hi) {
      seg[0] = seg[1] = lo;
      return true;
    }
    if (hi == lo + 1) {
      if (target == indexList[hi]) {
        seg[0] = hi;
        return true;
      }
      if (target == indexList[lo]) {
        seg[1] = lo;
        return true;
      }
      // Unlike the float search, a value between neighbours is never a match, though seg is left
      // on those two neighbours.
      return false;
    }
    int mid = lo + (hi - lo) / 2;
    if (target == indexList[mid]) {
      seg[0] = seg[1] = mid;
      return true;
    }
    if (target < indexList[mid])
      seg[1] = hi = mid;
    else
      seg[0] = lo = mid;
  }
}

int PLIV_binFind(const float* nodeList, int N, float target, bool exact_only) {
  // An empty list gives the segment {0, -1}, which the search reports and refuses before it reads
  // any element.
  int seg[2] = {0, N - 1};
  if (nodeList == nullptr) return -1;
  return PLIV_binSearch(nodeList, target, seg, exact_only) ? seg[0] : -1;
}

int PLIV_ibinFind(const int* indexList, int N, int target) {
  int seg[2] = {0, N - 1};
  if (indexList == nullptr) return -1;
  return PLIV_ibinSearch(indexList, target, seg) ? seg[0] : -1;
}

// A null list stands for the identity, so target is its own position; a negative target also comes
// back unchanged. In {0, 1, 2, 5}, target 2 is found at once, while 5 lies beyond N and is
// searched for, giving 3.
int PLIV_ibinFind_identity(const int* indexList, int N, int target) {
  if (indexList == nullptr || target < 0) return target;
  if (target < N && indexList[target] == target) return target;
  return PLIV_ibinFind(indexList, N, target);
}

int* PLIV_reorder(const int* y, const int* isort, int N) {
  ENTRY("PLIV_reorder");
  if (isort == nullptr || N <= 0) RETURN(nullptr);
  // Without y the values are taken to be their own indices, so the result is a copy of isort.
  if (y == nullptr) {
    int* out = static_cast<int*>(std::calloc(size_t(N), sizeof(int)));
    if (out != nullptr)
      for (int i = 0; i < N; ++i) out[i] = isort[i];
    RETURN(out);
  }
  RETURN(reorder(y, isort, N, 1));
}

// Copies the pointers only: the strings stay shared with y and must be freed just once.
char** PLIV_sreorder(char** y, const int* isort, int N) {
  ENTRY("PLIV_sreorder");
  RETURN(reorder<char*>(y, isort, N, 1));
}

unsigned char* PLIV_breorder(const unsigned char* y, const int* isort, int N) {
  ENTRY("PLIV_breorder");
  RETURN(reorder(y, isort, N, 1));
}

float* PLIV_freorder(const float* y, const int* isort, int N) {
  ENTRY("PLIV_freorder");
  RETURN(reorder(y, isort, N, 1));
}

// N counts triplets, so y and the result hold 3*N floats when isort is a permutation.
float* PLIV_freorder_triplets(const float* y, const int* isort, int N) {
  ENTRY("PLIV_freorder_triplets");
  RETURN(reorder(y, isort, N, 3));
}

double* PLIV_dreorder(const double* y, const int* isort, int N) {
  ENTRY("PLIV_dreorder");
  RETURN(reorder(y, isort, N, 1));
}
