// Large working arrays that are touched soon after they are made: blocks of
// 2 MiB or more are 2 MiB aligned and advised for transparent huge pages,
// so that filling one costs a page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

// The alignment and rounding of large blocks: 2 MiB.
#define ORNU_LARGE_BUFFER_PAGE ((size_t)2 << 20)

// A block of at least bytes bytes with unspecified contents, owned by the
// caller (release with ORNU_large_buffer_free).  From ORNU_LARGE_BUFFER_PAGE
// bytes up the block is aligned to and rounded up to that size and advised
// for huge pages (the advice is a hint: a system that refuses it still gives
// a usable block); smaller blocks are ordinary 64-byte aligned allocations.
// Null when bytes is 0, the rounded size overflows, or memory runs out.
void *ORNU_large_buffer_alloc(size_t bytes);
// Releases a block of ORNU_large_buffer_alloc; null is accepted.
void ORNU_large_buffer_free(void *block);
