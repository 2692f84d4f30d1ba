/*
 * Sorts an array in place and reports where the elements came from. The exported functions differ
 * only in element type, comparator and error text; perm_sort does the work by pairing values with
 * their indices, sorting the pairs and splitting them again. A comparator has to read the same
 * Pair<T> that perm_sort builds for the array, since qsort passes untyped pointers.
 */
#include "runtime/permutation_sorts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  // A null x is accepted when nx is 0, because nothing is read from it.
  if (nx < 0 || (nx > 0 && !x)) {
    ERROR_message("%s", errmsg);
    return nullptr;
  }
  // At least one element is requested, so an empty input still yields a non-null permutation to
  // free.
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
  // Descending {3, 9, 5} leaves x = {9, 5, 3} and perm = {1, 2, 0}; qsort promises no order among
  // equal values.
  for (int k = 0; k < nx; ++k) {
    x[k] = pairs[k].v;
    perm[k] = pairs[k].i;
  }
  std::free(pairs);
  return perm;
}

int cmp_int_desc(const void* a, const void* b) {
  int va = ((const Pair<int>*)a)->v, vb = ((const Pair<int>*)b)->v;
  // Comparing instead of subtracting avoids overflow for values far apart.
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
