#include "atlas/atlas_sort.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/numeric.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

template <class T>
struct Pair {
  T v;
  int i;
};

template <class T>
int* perm_sort(T* x, int nx, int (*cmp)(const void*, const void*), const char* errmsg) {
  if (nx < 0 || (nx > 0 && !x)) {
    ERROR_message("%s", errmsg);
    return nullptr;
  }
  auto* pairs = (Pair<T>*)std::malloc(sizeof(Pair<T>) * (nx > 0 ? nx : 1));
  int* perm = (int*)std::malloc(sizeof(int) * (nx > 0 ? nx : 1));
  if (!pairs || !perm) {
    std::free(pairs);
    std::free(perm);
    ERROR_message("%s", errmsg);
    return nullptr;
  }
  for (int k = 0; k < nx; ++k) {
    pairs[k].v = x[k];
    pairs[k].i = k;
  }
  if (nx > 1) std::qsort(pairs, nx, sizeof(Pair<T>), cmp);
  for (int k = 0; k < nx; ++k) {
    x[k] = pairs[k].v;
    perm[k] = pairs[k].i;
  }
  std::free(pairs);
  return perm;
}

int cmp_int_desc(const void* a, const void* b) {
  int va = ((const Pair<int>*)a)->v, vb = ((const Pair<int>*)b)->v;
  return (va > vb) ? -1 : (va < vb) ? 1 : 0;
}
int cmp_int_asc(const void* a, const void* b) {
  int va = ((const Pair<int>*)a)->v, vb = ((const Pair<int>*)b)->v;
  return (va < vb) ? -1 : (va > vb) ? 1 : 0;
}
int cmp_float_desc(const void* a, const void* b) {
  float va = ((const Pair<float>*)a)->v, vb = ((const Pair<float>*)b)->v;
  return (va > vb) ? -1 : (va < vb) ? 1 : 0;
}
int cmp_double_desc(const void* a, const void* b) {
  double va = ((const Pair<double>*)a)->v, vb = ((const Pair<double>*)b)->v;
  return (va > vb) ? -1 : (va < vb) ? 1 : 0;
}
int cmp_str_asc(const void* a, const void* b) {
  const char* va = ((const Pair<char*>*)a)->v;
  const char* vb = ((const Pair<char*>*)b)->v;
  if (!va && !vb) return 0;
  if (!va) return -1;
  if (!vb) return 1;
  return std::strcmp(va, vb);
}

}  // namespace

int* z_idqsort(int* x, int nx) {
  ENTRY("z_idqsort");
  RETURN(perm_sort(x, nx, cmp_int_desc, "Allocation problem"));
}

int* z_idqsort_asc(int* x, int nx) {
  ENTRY("z_idqsort_asc");
  RETURN(perm_sort(x, nx, cmp_int_asc, "Allocation problem"));
}

int* z_iqsort(float* x, int nx) {
  ENTRY("z_iqsort");
  RETURN(perm_sort(x, nx, cmp_float_desc, "Allocation problem"));
}

int* z_idoubleqsort(double* x, int nx) {
  ENTRY("z_idoubleqsort");
  RETURN(perm_sort(x, nx, cmp_double_desc, "Error z_idoubleqsort: Allocation problem"));
}

int* z_istrqsort(char** x, int nx) {
  ENTRY("z_istrqsort");
  RETURN(perm_sort(x, nx, cmp_str_asc, "Allocation problem"));
}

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
  signed char va = (signed char)*(const unsigned char*)a;
  signed char vb = (signed char)*(const unsigned char*)b;
  return (va < vb) ? -1 : (va > vb) ? 1 : 0;
}

template <class T>
T* unique_values(T* y, int ysz, int* kunq, int is_sorted, const char* name,
                 int (*cmp)(const void*, const void*)) {
  *kunq = 0;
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
