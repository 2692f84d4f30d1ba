// Memory of Velmora's block buffers.  A large buffer is mapped afresh and
// asked to be backed by huge pages before it is touched: the passes and the
// moves between node order and buffer order read rows far apart, which with
// small pages costs a page-table walk for most rows.  Small buffers come
// from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// bytes of memory (nullptr when there is none); velmora_buffer_free takes
// it back with the same size.
void *velmora_buffer_alloc(size_t bytes);
void velmora_buffer_free(void *p, size_t bytes);

template <typename T>
struct velmora_buffer_allocator {
  using value_type = T;
  velmora_buffer_allocator() = default;
  template <typename U>
  velmora_buffer_allocator(const velmora_buffer_allocator<U> &) {}
  T *allocate(size_t n) {
    if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
    void *p = velmora_buffer_alloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T *>(p);
  }
  void deallocate(T *p, size_t n) { velmora_buffer_free(p, n * sizeof(T)); }
  // A buffer grows without its new values being set: every value is
  // written before it is read, and fresh memory then reaches the cache
  // once, when it is first written.
  template <typename U>
  void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const velmora_buffer_allocator<U> &) const {
    return true;
  }
};

// A block buffer of doubles, and one of floats.
using velmora_buffer = std::vector<double, velmora_buffer_allocator<double>>;
using velmora_float_buffer = std::vector<float, velmora_buffer_allocator<float>>;

// The buffers of a block's smoothing, kept by a worker from block to
// block: double rows between groups of fused passes (a, and b for a third
// group on), float rows for the fields going in and coming out (out is
// left empty when the smoothed rows can replace the rows going in).
struct velmora_block_buffers {
  velmora_buffer a, b;
  velmora_float_buffer in, out;
  // The noise of a few hundred nodes on its way into the rows going in.
  velmora_float_buffer tile;
};

// Smoothed float rows left in a worker's buffers: node i's nf values at
// data[row(i) * stride ..], the lanes from nf to stride zero.
struct velmora_rows {
  const float *data = nullptr;
  size_t stride = 0;
  const std::vector<int> *pos = nullptr;  // node i at row (*pos)[i]; null or empty: node order
  int n_nodes = 0, nf = 0;
  size_t row(int i) const { return size_t(pos == nullptr || pos->empty() ? i : (*pos)[size_t(i)]); }
};
