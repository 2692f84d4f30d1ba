/*
 * Builds, grows, joins and releases arrays with malloc, realloc and free, using shared templates
 * for the numeric item types and separate code for strings, whose items may have to be duplicated
 * and freed. The templates deduce the item type from the record's list pointer. A record must be
 * initialised before the other operations, because they read num, nall and list. Single additions
 * make room through grow_for_one, while the append functions enlarge the storage once for the
 * whole source.
 */
#include "numeric/typed_lists.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Returns the capacity obtained: 0 for an empty list, -1 on failure. A non-null record ends up
// consistent in each case, but new items hold whatever malloc left there.
template <typename L>
int init_list(L* l, int n) {
  if (l == nullptr) return -1;
  l->num = 0;
  if (n <= 0) {
    l->nall = 0;
    l->list = nullptr;
    return 0;
  }
  using T = std::remove_pointer_t<decltype(l->list)>;
  T* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(n)));
  if (p == nullptr) {
    l->nall = 0;
    l->list = nullptr;
    return -1;
  }
  l->list = p;
  l->nall = n;
  return n;
}

template <typename L>
int free_list(L* l) {
  if (l == nullptr) return -1;
  std::free(l->list);
  l->list = nullptr;
  l->num = l->nall = 0;
  return 0;
}

// Makes room for one more item; false when the allocation fails.
template <typename L>
bool grow_for_one(L* l, int inc) {
  if (l->num < l->nall) return true;
  using T = std::remove_pointer_t<decltype(l->list)>;
  // An inc below 2 still adds one slot; nall 4 with inc 3 becomes 7. An empty list works too,
  // since realloc of a null pointer allocates.
  int add = inc < 2 ? 1 : inc;
  int nall = l->nall + add;
  T* p = static_cast<T*>(std::realloc(l->list, sizeof(T) * static_cast<size_t>(nall)));
  // The result is checked before it replaces l->list, because a failed realloc leaves the old
  // block allocated and still owned by the record.
  if (p == nullptr) return false;
  l->list = p;
  l->nall = nall;
  return true;
}

template <typename L, typename V>
int add_item(L* l, V value, int inc) {
  if (l == nullptr) return -1;
  if (!grow_for_one(l, inc)) return -1;
  l->list[l->num++] = value;
  return l->num;
}

template <typename L>
int clear_list(L* l) {
  if (l == nullptr) return -1;
  if (l->nall > 0 && l->list != nullptr) {
    // Zeroes the whole capacity, not just the items in use, and keeps the storage for reuse.
    std::memset(l->list, 0, sizeof(*l->list) * static_cast<size_t>(l->nall));
    l->num = 0;
  }
  return 0;
}

}  // namespace

int init_int_list(int_list* l, int n) { return init_list(l, n); }
int init_float_list(float_list* l, int n) { return init_list(l, n); }
int init_short_list(short_list* l, int n) { return init_list(l, n); }
int init_double_list(double_list* l, int n) { return init_list(l, n); }

int init_string_list(string_list* l, int n, int copy) {
  if (l == nullptr) return -1;
  l->copy = copy;
  int r = init_list(l, n);
  // After a failure or n <= 0, nall is 0 and nothing is written. Otherwise unused slots start out
  // null, which the growing paths below also maintain.
  for (int k = 0; k < l->nall; ++k) l->list[k] = nullptr;
  return r;
}

int add_to_int_list(int_list* l, int value, int inc) { return add_item(l, value, inc); }
int add_to_float_list(float_list* l, float value, int inc) { return add_item(l, value, inc); }

int add_to_string_list(string_list* l, const char* str, int inc) {
  if (l == nullptr) return -1;
  int old = l->nall;
  if (!grow_for_one(l, inc)) return -1;
  for (int k = old; k < l->nall; ++k) l->list[k] = nullptr;
  char* item = nullptr;
  // Without copy the list only borrows the pointer, so the caller's string must outlive its use
  // here. A null str becomes a null item and still counts.
  if (str != nullptr) item = l->copy ? strdup(str) : const_cast<char*>(str);
  l->list[l->num++] = item;
  return l->num;
}

int append_int_list(int_list* dst, const int_list* src) {
  if (dst == nullptr || src == nullptr) return -1;
  if (src->num <= 0) return dst->num;
  int total = dst->num + src->num;
  // Growth is exact: 3 items plus 2 with nall 4 gives nall 5 and no spare slot.
  if (total >= dst->nall) {
    int* p = static_cast<int*>(std::realloc(dst->list, sizeof(int) * static_cast<size_t>(total)));
    if (p == nullptr) return -1;
    dst->list = p;
    dst->nall = total;
  }
  // src is read after the realloc and before num changes, so appending a list to itself copies its
  // original items from the current block.
  std::memcpy(dst->list + dst->num, src->list, sizeof(int) * static_cast<size_t>(src->num));
  dst->num = total;
  return dst->num;
}

int append_string_list(string_list* dst, const string_list* src) {
  if (dst == nullptr || src == nullptr) return -1;
  int count = src->num;  // the items src holds when the call starts
  if (count <= 0) return dst->num;
  int total = dst->num + count;
  if (total >= dst->nall) {
    char** p = static_cast<char**>(std::realloc(dst->list, sizeof(char*) * static_cast<size_t>(total)));
    if (p == nullptr) return -1;
    for (int k = dst->nall; k < total; ++k) p[k] = nullptr;
    dst->list = p;
    dst->nall = total;
  }
  // Capacity already covers total, so these additions never reallocate. Whether strings are
  // duplicated depends on dst->copy, not on src.
  for (int k = 0; k < count; ++k) add_to_string_list(dst, src->list[k], 1);
  return dst->num;
}

int resize_int_list(int_list* l, int n) {
  if (l == nullptr || n < 0) return -1;
  // Handled apart from realloc, whose behaviour for size zero is not dependable; the result 0
  // still equals n.
  if (n == 0) return free_list(l);
  if (n == l->nall) return n;
  int* p = static_cast<int*>(std::realloc(l->list, sizeof(int) * static_cast<size_t>(n)));
  if (p == nullptr) return -1;
  for (int k = l->nall; k < n; ++k) p[k] = 0;
  l->list = p;
  l->nall = n;
  // Shrinking truncates the items in use; growing leaves num as it was.
  if (l->num > n) l->num = n;
  return n;
}

int clear_int_list(int_list* l) { return clear_list(l); }
int clear_float_list(float_list* l) { return clear_list(l); }

int clear_string_list(string_list* l) {
  if (l == nullptr) return -1;
  for (int k = 0; k < l->num; ++k) {
    if (l->copy && l->list[k] != nullptr) std::free(l->list[k]);
    // Borrowed strings are merely forgotten; nulling the slot keeps a stale pointer out of the
    // retained storage.
    l->list[k] = nullptr;
  }
  l->num = 0;
  return 0;
}

int free_int_list(int_list* l) { return free_list(l); }
int free_float_list(float_list* l) { return free_list(l); }
int free_short_list(short_list* l) { return free_list(l); }
int free_double_list(double_list* l) { return free_list(l); }

int free_string_list(string_list* l) {
  if (l == nullptr) return -1;
  if (l->copy)
    for (int k = 0; k < l->num; ++k) std::free(l->list[k]);
  std::free(l->list);
  l->list = nullptr;
  l->num = l->nall = 0;
  return 0;
}
