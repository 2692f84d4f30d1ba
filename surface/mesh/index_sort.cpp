/*
 * Sorts values or row pointers while keeping track of where each one came from. Both sorts copy
 * the keys into records that also carry the old position, run qsort on the records, then write the
 * sorted keys back and return the positions as a new array. The caller's array is written only
 * after every allocation has succeeded. The public functions are thin wrappers that choose the
 * element type and the name used in messages; the plain comparisons at the end work on bare
 * elements instead of records.
 */
#include "surface/mesh/index_sort.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/trace.h"

namespace {

template <typename T>
struct ValuePosition {
  T value;
  int position;
};

// Comparing instead of subtracting avoids overflow for ints that lie far apart.
template <typename T>
int compare_pair(const void *a, const void *b) {
  const T va = static_cast<const ValuePosition<T> *>(a)->value;
  const T vb = static_cast<const ValuePosition<T> *>(b)->value;
  if (va < vb) return -1;
  if (va > vb) return 1;
  return 0;  // equal, or either is not a number
}

// For x = 30, 10, 20 the array becomes 10, 20, 30 and the result is 1, 2, 0: entry k tells where
// the value now at k used to be, not where the old element k went.
template <typename T>
int *sort_with_index(T *x, int n, const char *routine) {
  ENTRY(routine);
  if (n < 0 || (n > 0 && x == nullptr)) {
    std::fprintf(stderr, "Error %s: Allocation problem.\n", routine);
    return nullptr;
  }
  // At least one element is requested because calloc may return null for a size of zero, which
  // would look like a failure.
  auto *pairs = static_cast<ValuePosition<T> *>(std::calloc(n > 0 ? n : 1, sizeof(ValuePosition<T>)));
  int *index = static_cast<int *>(std::calloc(n > 0 ? n : 1, sizeof(int)));
  if (pairs == nullptr || index == nullptr) {
    std::fprintf(stderr, "Error %s: Allocation problem.\n", routine);
    std::free(pairs);
    std::free(index);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) pairs[i] = {x[i], i};
  if (n > 1) std::qsort(pairs, n, sizeof(ValuePosition<T>), compare_pair<T>);
  for (int k = 0; k < n; ++k) {
    x[k] = pairs[k].value;
    index[k] = pairs[k].position;
  }
  std::free(pairs);
  return index;
}

// The column count travels in each record because a qsort comparison receives nothing but the two
// elements.
template <typename T>
struct RowRecord {
  T *row;
  int ncol;
  int position;
};

// The first column that differs decides: rows 1, 5 and 1, 3 tie in column 0, then 5 > 3 puts the
// first one later.
template <typename T>
int compare_rows(const void *a, const void *b) {
  const auto *ra = static_cast<const RowRecord<T> *>(a);
  const auto *rb = static_cast<const RowRecord<T> *>(b);
  for (int j = 0; j < ra->ncol; ++j) {
    if (ra->row[j] < rb->row[j]) return -1;
    if (ra->row[j] > rb->row[j]) return 1;
  }
  return 0;
}

template <typename T>
int *sort_rows(T **X, int nr, int nc, const char *routine, const char *record_name) {
  ENTRY(routine);
  RowRecord<T> *recs = nullptr;
  int *index = nullptr;
  // Bad arguments skip the allocations and leave both pointers null, so they share the failure
  // path below.
  if (nr >= 0 && (nr == 0 || X != nullptr)) {
    recs = static_cast<RowRecord<T> *>(std::calloc(nr > 0 ? nr : 1, sizeof(RowRecord<T>)));
    index = static_cast<int *>(std::calloc(nr > 0 ? nr : 1, sizeof(int)));
  }
  if (recs == nullptr || index == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for %s || I\n", routine, record_name);
    std::free(recs);
    std::free(index);
    return nullptr;
  }
  for (int i = 0; i < nr; ++i) recs[i] = {X[i], nc, i};
  if (nr > 1) std::qsort(recs, nr, sizeof(RowRecord<T>), compare_rows<T>);
  // Only the pointers in X change places, so X[0] may no longer be the row that came first before
  // the sort.
  for (int k = 0; k < nr; ++k) {
    X[k] = recs[k].row;
    index[k] = recs[k].position;
  }
  std::free(recs);
  return index;
}

template <typename T>
int compare_plain(const void *a, const void *b) {
  const T va = *static_cast<const T *>(a);
  const T vb = *static_cast<const T *>(b);
  if (va < vb) return -1;
  if (va == vb) return 0;
  return 1;  // greater, or either is not a number
}

}  // namespace

int *PLIV_z_qsort(float *x, int n) { return sort_with_index(x, n, "PLIV_z_qsort"); }
int *PLIV_z_doubqsort(double *x, int n) { return sort_with_index(x, n, "PLIV_z_doubqsort"); }
int *PLIV_z_dqsort(int *x, int n) { return sort_with_index(x, n, "PLIV_z_dqsort"); }
int *PLIV_z_dqsort_nsc(int *x, int n) { return sort_with_index(x, n, "PLIV_z_dqsort_nsc"); }

int *PLIV_fqsortrow(float **X, int nr, int nc) { return sort_rows(X, nr, nc, "PLIV_fqsortrow", "Z_Q_fStrct"); }
int *PLIV_dqsortrow(int **X, int nr, int nc) { return sort_rows(X, nr, nc, "PLIV_dqsortrow", "Z_Q_dStrct"); }

int PLIV_compare_float(const void *a, const void *b) { return compare_plain<float>(a, b); }
int PLIV_compare_double(const void *a, const void *b) { return compare_plain<double>(a, b); }
int PLIV_compare_int(const void *a, const void *b) { return compare_plain<int>(a, b); }
