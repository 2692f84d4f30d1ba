/*
 * Reduces integer arrays to their most frequent value or to their distinct values, in both cases
 * by sorting and then walking runs of equal neighbours. The three typed entry points share one
 * template and differ only in element type and comparison function. That template sorts a private
 * copy unless the caller says the input is already sorted, so the caller's array is left as it
 * was.
 */
#include "atlas/atlas_sort.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/numeric.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

int z_imode(int* x, int nx) {
  if (!x || nx <= 0) return 0;
  qsort_int(nx, x);
  int best = x[0], nbest = 1, cur = x[0], ncur = 1;
  for (int i = 1; i < nx; ++i) {
    if (x[i] == cur) {
      ++ncur;
    } else {
      if (ncur > nbest) {
        nbest = ncur;
        best = cur;
      }
      cur = x[i];
      ncur = 1;
    }
  }
  // The loop closes a run only when a new value begins, so the last run is compared here. The
  // strict test lets the smaller value win a tie: 3,1,3,1 sorts to 1,1,3,3 and gives 1.
  if (ncur > nbest) best = cur;
  return best;
}

namespace {

template <class T>
int cmp_plain(const void* a, const void* b) {
  T va = *(const T*)a, vb = *(const T*)b;
  return (va < vb) ? -1 : (va > vb) ? 1 : 0;
}

// Bytes sort as signed 8-bit values.
int cmp_byte_signed(const void* a, const void* b) {
  // Byte 200 becomes -56 here, so 0,200,5 is ordered 200,0,5.
  signed char va = (signed char)*(const unsigned char*)a;
  signed char vb = (signed char)*(const unsigned char*)b;
  return (va < vb) ? -1 : (va > vb) ? 1 : 0;
}

template <class T>
T* unique_values(T* y, int ysz, int* kunq, int is_sorted, const char* name,
                 int (*cmp)(const void*, const void*)) {
  *kunq = 0;
  // An empty input returns null without a message, while a negative count or a null array is
  // reported. The count is already zero in both cases.
  if (ysz == 0) return nullptr;
  if (ysz < 0 || !y) {
    std::fprintf(stderr, "Error %s: Failed to allocate for x.", name);
    return nullptr;
  }
  T* x = y;
  if (!is_sorted) {
    x = (T*)std::malloc(sizeof(T) * ysz);
    if (!x) {
      std::fprintf(stderr, "Error %s: Failed to allocate for x.", name);
      return nullptr;
    }
    std::memcpy(x, y, sizeof(T) * ysz);
    std::qsort(x, ysz, sizeof(T), cmp);
  }
  T* xu = (T*)std::malloc(sizeof(T) * ysz);
  if (!xu) {
    if (!is_sorted) std::free(x);
    std::fprintf(stderr, "Error %s: Could not allocate memory", name);
    return nullptr;
  }
  int k = 0;
  xu[k++] = x[0];
  for (int i = 1; i < ysz; ++i)
    if (x[i] != xu[k - 1]) xu[k++] = x[i];
  *kunq = k;
  T* shrunk = (T*)std::realloc(xu, sizeof(T) * k);
  // If realloc fails, the old block is still valid and is returned at its full size.
  if (shrunk) xu = shrunk;
  if (!is_sorted) std::free(x);
  return xu;
}

}  // namespace

int* UniqueInt(int* y, int ysz, int* kunq, int is_sorted) {
  ENTRY("UniqueInt");
  RETURN(unique_values(y, ysz, kunq, is_sorted, "UniqueInt", cmp_plain<int>));
}

short* UniqueShort(short* y, int ysz, int* kunq, int is_sorted) {
  ENTRY("UniqueShort");
  RETURN(unique_values(y, ysz, kunq, is_sorted, "UniqueShort", cmp_plain<short>));
}

unsigned char* UniqueByte(unsigned char* y, int ysz, int* kunq, int is_sorted) {
  ENTRY("UniqueByte");
  RETURN(unique_values(y, ysz, kunq, is_sorted, "UniqueByte", cmp_byte_signed));
}
