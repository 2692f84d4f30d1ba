/*
 * Allocates aligned blocks and asks for huge pages on large ones.
 */
#include "runtime/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void *ORNU_large_buffer_alloc(size_t bytes) {
  if (bytes == 0) return nullptr;
  const size_t page = ORNU_LARGE_BUFFER_PAGE;
  const size_t align = bytes >= page ? page : 64;
  if (bytes > SIZE_MAX - (align - 1)) return nullptr;
  // aligned_alloc wants a multiple of the alignment: 100 bytes become 128, 3 MiB become 4 MiB.
  const size_t size = (bytes + align - 1) / align * align;
  void *p = std::aligned_alloc(align, size);
  if (p != nullptr && align == page) (void)madvise(p, size, MADV_HUGEPAGE);  // a hint; refusal is harmless
  return p;
}

void ORNU_large_buffer_free(void *block) { std::free(block); }
