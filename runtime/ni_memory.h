// Allocator, clock, small file helpers, byte order and debug print of the
// markup library.  Leaf module: depends on nothing but the C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Zero-filled memory from the installed allocator (or calloc).  Never returns
// null: running out of memory ends the program with status 1.
void *old_NI_malloc(size_t n);
// Resize; a null pointer allocates; a count of 0 may give null.  Failure ends
// the program with status 1.
void *old_NI_realloc(void *p, size_t n);
// Release memory from the two routines above; null is ignored.
void NI_free(void *p);

// Typed conveniences in the library's customary form.
#define NI_malloc(typ, a) ((typ *)old_NI_malloc(a))
#define NI_realloc(p, typ, a) ((typ *)old_NI_realloc((p), (a)))
#define NI_new(typ) NI_malloc(typ, sizeof(typ))
#define NI_FREE(p) (NI_free(p), (p) = NULL)

// Install caller allocate/reallocate/release functions.  1 when installed;
// 0 when any is null, hooks were installed before, or the library has
// already allocated or released anything.
int NI_malloc_replace(void *(*um)(size_t), void *(*ur)(void *, size_t), void (*uf)(void *));
const char *NI_alloc_status_text(void);  // always "disabled"
void NI_alloc_report(void);
void NI_alloc_check(void);
int NI_alloc_tracking(void);

// Milliseconds since the first call (the first call returns 0).
int NI_clock_time(void);
// Wait msec milliseconds; nothing for msec < 1.
void NI_sleep(int msec);

// Size of a file in bytes; -1 when unknown or for a null path.
int64_t NI_filesize(const char *path);
// Non-zero when the path names a named pipe.
int NI_is_fifo(const char *path);
// Whole content of a text file (malloc'ed, NUL-terminated), at most about
// 8 MiB; null for a null/empty path or an unopenable file.
char *NI_read_file_text(const char *path);

#define NI_LSB_FIRST 1
#define NI_MSB_FIRST 2
int NI_byteorder(void);
void NI_swap2(int64_t n, void *ar);
void NI_swap4(int64_t n, void *ar);
void NI_swap8(int64_t n, void *ar);

// Debug output: set when a stream is opened with ZARL_DEBUG set.
void NI_set_debug_file(FILE *fp);
FILE *NI_get_debug_file(void);
void NI_debug_print(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
