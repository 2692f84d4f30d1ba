#include "programs/Velmora/velmora_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

const size_t kHugePage = size_t(2) << 20;
// Below this a buffer comes from the heap, aligned to a cache line.
const size_t kMapped = 2 * kHugePage;
const size_t kLine = 64;

size_t mapped_size(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void *velmora_buffer_alloc(size_t bytes) {
  // Rows start on whole vectors: a load of a row's values never spans
  // two cache lines.
  if (bytes < kMapped) return std::aligned_alloc(kLine, (bytes + kLine) / kLine * kLine);
  const size_t size = mapped_size(bytes);
  if (size < bytes || size + kHugePage < size) return nullptr;
  // One huge page more than needed, then the ends trimmed so the buffer
  // starts on a huge-page boundary.
  void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
  void *p = reinterpret_cast<void *>(aligned);
  madvise(p, size, MADV_HUGEPAGE);  // advice only: small pages serve as well
  return p;
}

void velmora_buffer_free(void *p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes < kMapped) {
    std::free(p);
    return;
  }
  munmap(p, mapped_size(bytes));
}
