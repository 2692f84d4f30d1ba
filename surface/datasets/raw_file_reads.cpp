/*
 * Reads a stretch of a binary file, or a file as a whole, into a malloc'd buffer that passes to
 * the caller. PLIV_BinarySuck checks its arguments against the file size, turns the byte range
 * into a value count, reads, and then brings the values into host byte order through
 * reverse_bytes, which the PLIV_swap functions share. PLIV_file_suck does no conversion and shows
 * failure through its result alone. Both zero the count first, so it stays 0 on every failing
 * path.
 */
#include "surface/datasets/raw_file_reads.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/value_types.h"

namespace {

void reverse_bytes(void *ptr, int n) {
  auto *b = static_cast<unsigned char *>(ptr);
  std::reverse(b, b + n);
}

// Closes the file on every return after the open, so the many error exits of PLIV_BinarySuck need
// no fclose of their own.
struct FileCloser {
  std::FILE *f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

int host_order() { return std::endian::native == std::endian::little ? PLIV_LSB_FIRST : PLIV_MSB_FIRST; }

}  // namespace

void PLIV_swap_2bytes(void *ptr) { reverse_bytes(ptr, 2); }
void PLIV_swap_4bytes(void *ptr) { reverse_bytes(ptr, 4); }
void PLIV_swap_8bytes(void *ptr) { reverse_bytes(ptr, 8); }

void *PLIV_BinarySuck(const char *fname, int data_type, int endian, int64_t start, int64_t end, int *N_Vals) {
  static const char FuncName[] = {"PLIV_BinarySuck"};
  int dummy = 0;
  if (!N_Vals) N_Vals = &dummy;
  *N_Vals = 0;
  if (!fname || !PLIV_filexists(fname)) {
    PLIV_DSET_ERR("File not found or could not be read");
    return nullptr;
  }
  if (start < 0) {
    PLIV_DSET_ERR("Neg start val!");
    return nullptr;
  }
  std::FILE *fp = std::fopen(fname, "rb");
  if (!fp) {
    PLIV_DSET_ERR("Failed to open file for read op.");
    return nullptr;
  }
  FileCloser closer{fp};
  const int sz = PLIV_SizeOf(data_type);
  if (sz < 1) {
    PLIV_DSET_ERR("Bad data type");
    return nullptr;
  }
  const int64_t fsize = THD_filesize(fname);
  if (start > fsize) {
    PLIV_DSET_ERR("Start offset %lld is past the end of %s (%lld bytes)", static_cast<long long>(start), fname,
                  static_cast<long long>(fsize));
    return nullptr;
  }
  const int64_t stop = end > 0 ? end : fsize;
  // Whole values only: reading from byte 10 of a 31-byte file with 4-byte values gives 21 / 4 = 5,
  // and the last byte is left unread.
  const int64_t n = (stop - start) / sz;
  if (n < 0) {
    PLIV_DSET_ERR("Bad end, start values");
    return nullptr;
  }
  // The count is handed back through an int, so more than 2147483647 values could not be reported.
  if (n > 0x7fffffff) {
    PLIV_DSET_ERR("Too many values in %s", fname);
    return nullptr;
  }
  if (data_type == 4) {
    PLIV_DSET_ERR("data type not supported");
    return nullptr;
  }
  if (data_type == 5) {
    PLIV_DSET_ERR("Complex data type not supported");
    return nullptr;
  }
  if (start > 0 && fseeko(fp, static_cast<off_t>(start), SEEK_SET) != 0) {
    PLIV_DSET_ERR("Failed to seek to %lld in %s", static_cast<long long>(start), fname);
    return nullptr;
  }
  // There is room for at least one value even when n is 0, so an empty range yields a non-null
  // array with count 0 and can be told from an error.
  void *ans = std::malloc(static_cast<size_t>(std::max<int64_t>(n, 1)) * static_cast<size_t>(sz));
  if (!ans) {
    PLIV_DSET_ERR("Failed to allocate");
    return nullptr;
  }
  if (n > 0 && std::fread(ans, static_cast<size_t>(sz), static_cast<size_t>(n), fp) != static_cast<size_t>(n)) {
    PLIV_DSET_ERR("Failed to read all data!");
    std::free(ans);
    return nullptr;
  }
  if (sz > 1 && endian != 0 && endian != host_order()) {
    auto *b = static_cast<unsigned char *>(ans);
    for (int64_t i = 0; i < n; ++i) reverse_bytes(b + i * sz, sz);
  }
  *N_Vals = static_cast<int>(n);
  return ans;
}

char *PLIV_file_suck(const char *fname, int64_t *nread) {
  int64_t dummy = 0;
  if (!nread) nread = &dummy;
  *nread = 0;
  if (!fname || !fname[0]) return nullptr;
  const int64_t size = THD_filesize(fname);
  if (size <= 0) return nullptr;
  char *buf = static_cast<char *>(std::malloc(static_cast<size_t>(size) + 4));
  if (!buf) return nullptr;
  std::FILE *fp = std::fopen(fname, "rb");
  if (!fp) {
    std::free(buf);
    return nullptr;
  }
  const size_t got = std::fread(buf, 1, static_cast<size_t>(size), fp);
  std::fclose(fp);
  if (got < 1) {
    std::free(buf);
    return nullptr;
  }
  // got may be less than size but never more, so the terminator lands at the latest on the first
  // of the four extra bytes.
  buf[got] = '\0';
  *nread = static_cast<int64_t>(got);
  return buf;
}
