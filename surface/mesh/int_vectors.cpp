/*
 * Finds, reduces and counts things in int arrays and text spans. Functions that return a list
 * first collect it in a scratch array as long as the input, because the final length is known only
 * after the scan, and then cut it to size. They set the count to 0 on entry and raise it only for
 * results they find, so a null result comes with a count of 0. PLIV_UniqueInt borrows its
 * comparison from the index sorts.
 */
#include "surface/mesh/int_vectors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/mesh/index_sort.h"

namespace {

// A new array holding exactly the first k entries of src (k may be 0).
int *exact_copy(const int *src, int k) {
  // One element is requested even for k = 0, since malloc may return null for zero bytes; null
  // from here therefore means that memory ran out.
  int *out = static_cast<int *>(std::malloc(sizeof(int) * (k > 0 ? k : 1)));
  if (out != nullptr && k > 0) std::memcpy(out, src, sizeof(int) * k);
  return out;
}

}  // namespace

// For x = 7, 3, 7 and value 7 the result is 0, 2 with a count of 2.
int *PLIV_Find_inIntVect(const int *x, int n, int value, int *count) {
  *count = 0;
  if (x == nullptr || n <= 0) return nullptr;
  int *scratch = static_cast<int *>(std::malloc(sizeof(int) * n));
  if (scratch == nullptr) return nullptr;
  for (int i = 0; i < n; ++i)
    if (x[i] == value) scratch[(*count)++] = i;
  int *out = nullptr;
  if (*count > 0) {
    out = exact_copy(scratch, *count);
    if (out == nullptr) *count = 0;
  }
  std::free(scratch);
  return out;
}

// The end pointer is one past the last element and is not read.
int PLIV_find_int_in_array(const int *first, const int *end, int value) {
  if (first == nullptr || end == nullptr || end <= first) return -1;
  for (const int *p = first; p < end; ++p)
    if (*p == value) return static_cast<int>(p - first);
  return -1;
}

// For y = 3, 1, 3, 2 with sorted 0 the copy becomes 1, 2, 3, 3 and the result 1, 2, 3. With sorted
// non-zero the same input comes back whole, because its two 3s are not adjacent.
int *PLIV_UniqueInt(const int *y, int n, int *count, int sorted) {
  static const char FuncName[] = "PLIV_UniqueInt";
  *count = 0;
  if (n <= 0 || y == nullptr) return nullptr;
  int *copy = nullptr;
  const int *x = y;
  if (!sorted) {
    copy = exact_copy(y, n);
    if (copy == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to allocate for x.", FuncName);
      return nullptr;
    }
    std::qsort(copy, n, sizeof(int), PLIV_compare_int);
    x = copy;
  }
  int *scratch = static_cast<int *>(std::malloc(sizeof(int) * n));
  if (scratch == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate memory", FuncName);
    std::free(copy);
    return nullptr;
  }
  int k = 0;
  scratch[k++] = x[0];
  // Comparing with the last value kept is enough, since equal values stand together after the
  // sort.
  for (int i = 1; i < n; ++i)
    if (x[i] != scratch[k - 1]) scratch[k++] = x[i];
  int *out = exact_copy(scratch, k);
  std::free(scratch);
  std::free(copy);
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate memory", FuncName);
    return nullptr;
  }
  *count = k;
  return out;
}

// For y = 2, 2, 5, 9, 9 the values are 2, 5, 9 and the positions 0, 2, 3. A run ends where the
// next one begins, and the last ends at n. Both arrays belong to the caller, and a null first_pos
// is refused because the positions would have nowhere to go.
int *PLIV_UniqueInt_ind(const int *y, int n, int *count, int **first_pos) {
  static const char FuncName[] = "PLIV_UniqueInt_ind";
  *count = 0;
  if (first_pos != nullptr) *first_pos = nullptr;
  if (n <= 0 || y == nullptr || first_pos == nullptr) return nullptr;
  int *values = static_cast<int *>(std::malloc(sizeof(int) * n));
  int *pos = static_cast<int *>(std::malloc(sizeof(int) * n));
  if (values == nullptr || pos == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate memory", FuncName);
    std::free(values);
    std::free(pos);
    return nullptr;
  }
  int k = 0;
  values[k] = y[0];
  pos[k++] = 0;
  for (int j = 1; j < n; ++j)
    if (y[j] != y[j - 1]) {
      values[k] = y[j];
      pos[k++] = j;
    }
  // Shrinking never fails in a way that loses the block; keep the old one if it does.
  if (int *v = static_cast<int *>(std::realloc(values, sizeof(int) * k))) values = v;
  if (int *p = static_cast<int *>(std::realloc(pos, sizeof(int) * k))) pos = p;
  *count = k;
  *first_pos = pos;
  return values;
}

void PLIV_show_text_span(const char *start, const char *end, const char *heading) {
  std::fputs(heading ? heading : "Chunk in question:\n------------------\n", stderr);
  // The span is limited by end, so it needs no terminating zero; a null pointer at either side
  // prints just the heading and the newline.
  for (const char *p = start; p && end && p < end; ++p) std::fputc(*p, stderr);
  std::fputc('\n', stderr);
}

// Characters are counted one by one, so a carriage return followed by a line feed counts as two.
int PLIV_count_line_breaks(const char *start, const char *end) {
  if (start == nullptr || end == nullptr || start >= end) return 0;
  int n = 0;
  for (const char *p = start; p < end; ++p)
    if (*p == '\n' || *p == '\f' || *p == '\r') ++n;
  return n;
}

// Each halving of n doubles p: 13 goes to 6, 3, 1 while p goes to 2, 4, 8. As p stays at or below
// the original n, it cannot overflow.
int PLIV_pow2_floor(int n) {
  if (n <= 0) return 0;
  int p = 1;
  while (n > 1) {
    n /= 2;
    p *= 2;
  }
  return p;
}
