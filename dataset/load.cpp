// Loading a datablock's sub-bricks from its brick file, volume files or a
// foreign format; memory kinds; byte order; voxel access.
#include "dataset/load.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/compression.h"
#include "dataset/coordinates.h"
#include "dataset/formats/analyze_datasets.h"
#include "dataset/formats/ctf_datasets.h"
#include "dataset/formats/mpeg_datasets.h"
#include "dataset/series/entropy.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/template_spaces.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/upcalls.h"
#include "markup/ni_dtable.h"
#include "net/io_channels.h"
#include "markup/ni_stat.h"
#include "dataset/disk_internal.h"
#include "dataset/file_names.h"
#include "dataset/file_system.h"
#include "dataset/formats/analyze_datasets.h"
#include "dataset/formats/ctf_datasets.h"
#include "dataset/formats/markup_dataset_files.h"
#include "dataset/formats/mpeg_datasets.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/series/entropy.h"
#include "dataset/statistics.h"
#include "dataset/template_spaces.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_text.h"
#include "runtime/trace.h"

namespace {

// A negative value means the order has not been looked up yet; cache_host_order fills it on first
// use. THD_set_memory_type and THD_load_datablock both call that before comparing against a disk
// byte order.
int host_order = -1;
// Re-read from ORNU_FLOATSCAN at the start of each THD_load_datablock call. When set, it also
// rules out mapping, because zeroing bad floats has to write into the data.
bool floatscan = false;
int nomap = 0;  // 0 allowed, 1 not allowed for now, 2 never again
// Gates the size and progress messages only; it does not change how data is loaded.
int load_verbose = 0;
// Hook run after a failed mmap or a failed round of allocations, followed by exactly one more try.
// With a null hook there is no second try.
void (*freeup_callback)(void) = nullptr;

void cache_host_order() {
  if (host_order < 0) host_order = mri_short_order();
}

void syserr_trace(void) {
  perror("*** Unix error message");
  DBG_traceback();
}

// Reads n bytes (n may exceed what one fread does on a pipe); returns the
// number of bytes read.
int64_t read_all(FILE *fp, void *buf, int64_t n) {
  int64_t got = 0;
  char *p = static_cast<char *>(buf);
  while (got < n) {
    size_t r = fread(p + got, 1, static_cast<size_t>(n - got), fp);
    if (r == 0) break;
    got += static_cast<int64_t>(r);
  }
  return got;
}

// Hands each data pointer to free, so it suits only sub-bricks allocated one by one. Mapped and
// shared sub-bricks are offsets into one larger block and must not come here.
void free_all_data(THD_DATABLOCK *blk) {
  for (int i = 0; i < blk->nvals; i++) {
    MRI_IMAGE *im = DBLK_BRICK(blk, i);
    if (im != nullptr && im->data != nullptr) {
      free(im->data);
      mri_set_data_pointer(nullptr, im);
    }
  }
}

// Byte count above which a verbose load shows progress. A K or M suffix multiplies by 1024 or
// 1048576, so "2M" gives 2097152. Text without a leading number parses as 0 and, like values below
// 1, falls back to the default.
int64_t load_printsize() {
  const char *v = getenv("ORNU_LOAD_PRINTSIZE");
  if (v == nullptr) return 123456789;
  char *end = nullptr;
  long long n = strtoll(v, &end, 10);
  if (n < 1) return 123456789;
  if (end != nullptr && (*end == 'K' || *end == 'k')) n *= 1024;
  else if (end != nullptr && (*end == 'M' || *end == 'm')) n *= 1048576;
  return n;
}

// Fills sub-bricks that THD_alloc_datablock has already given memory. Without a selection the file
// is read straight into them in order; with one, each file sub-brick goes through a buffer first.
// Failure purges the whole datablock, so no half-filled data remains for callers.
bool read_brick_file(THD_DATABLOCK *blk, bool progress) {
  THD_DISKPTR *dk = blk->diskptr;
  STATUS("reading from BRIK file");
  FILE *fp = COMPRESS_open_reader(dk->brick_name);
  if (fp == nullptr) {
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
    fprintf(stderr, "\n*** failure while opening brick file %s - do you have permission?\n", dk->brick_name);
    syserr_trace();
    return false;
  }
  const int nv = blk->nvals;
  int64_t total = 0;
  // All three must be present for a sub-brick selection: master_index maps a slot in memory to its
  // position in the file, and master_bytes gives the size of each sub-brick in the file.
  bool mastered = blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr;
  if (!mastered) {
    for (int j = 0; j < nv; j++) {
      int64_t got = read_all(fp, DBLK_BRICK(blk, j)->data, blk->brick_bytes[j]);
      total += got;
      if (progress && j % 10 == 0) fprintf(stderr, ".");
      if (got < blk->brick_bytes[j]) break;
    }
  } else {
    std::vector<char> buf;
    std::vector<bool> filled(static_cast<size_t>(nv), false);
    int nfilled = 0;
    // Walks the file strictly forward, reading unselected sub-bricks too just to get past them,
    // and stops once each slot is filled. With master_index {4, 2, 2}, sub-bricks 0 to 4 are read;
    // number 2 fills slots 1 and 2, number 4 fills slot 0, and the loop ends there.
    for (int j = 0; j < blk->master_count && nfilled < nv; j++) {
      int64_t sz = blk->master_bytes[j];
      if (sz < 0) break;
      // The buffer only grows, so one allocation serves later sub-bricks of the same or smaller
      // size. If growing fails, the loop ends and the byte count check after closing decides the
      // result.
      if (static_cast<int64_t>(buf.size()) < sz) {
        try {
          buf.assign(static_cast<size_t>(sz), 0);
        } catch (...) {
          break;
        }
      }
      int64_t got = read_all(fp, buf.data(), sz);
      if (progress && j % 10 == 0) fprintf(stderr, ".");
      if (got < sz) break;
      // No break after a match: the same file sub-brick may be selected more than once, and each
      // slot needs its own copy.
      for (int k = 0; k < nv; k++) {
        if (blk->master_index[k] != j) continue;
        // Limits the copy to the smaller of slot size and bytes read, so neither the slot nor the
        // buffer is overrun.
        int64_t n = blk->brick_bytes[k] < got ? blk->brick_bytes[k] : got;
        memcpy(DBLK_BRICK(blk, k)->data, buf.data(), static_cast<size_t>(n));
        total += got;
        // Counts a slot once, since nfilled reaching nv is what ends the outer loop.
        if (!filled[static_cast<size_t>(k)]) {
          filled[static_cast<size_t>(k)] = true;
          nfilled++;
        }
      }
    }
  }
  int crc = COMPRESS_close(fp);
  // The byte count decides. A nonzero close status does not fail a load that delivered the full
  // total.
  if (total != blk->total_bytes || (crc != 0 && total < blk->total_bytes)) {
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
    fprintf(stderr, "\n*** failure while reading from brick file %s\n*** desired %lld bytes but only got %lld\n",
            dk->brick_name, static_cast<long long>(blk->total_bytes), static_cast<long long>(total));
    syserr_trace();
    return false;
  }
  return true;
}

// Reads one file per sub-brick, with the names taken from the VOLUME_FILENAMES attribute. As in
// read_brick_file, the sub-bricks must already have memory, and each failure path purges the
// datablock before returning false.
bool read_volume_files(THD_DATABLOCK *blk) {
  THD_DISKPTR *dk = blk->diskptr;
  STATUS("reading from volume files");
  const int nv = blk->nvals;
  THD_ATR *atr = THD_find_char_atr(blk, "VOLUME_FILENAMES");
  // Each name needs at least one character and a separator, hence two characters per sub-brick as
  // the lowest plausible length.
  if (atr == nullptr || atr->nin < 2 * nv) {
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
    fprintf(stderr, "Dataset %s does not have legal VOLUME_FILENAMES attribute!\n", dk->filecode);
    return false;
  }
  std::vector<std::string> names;
  std::string cur;
  for (int i = 0; i < atr->nin; i++) {
    char c = atr->ch[i];
    // NUL counts as a separator along with white space, and runs of separators produce no empty
    // names. The later n[0] test relies on names being non-empty.
    if (c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) names.push_back(cur);
  // Relative names are joined to directory_name with no slash added, so directory_name has to end
  // in one already.
  for (auto &n : names)
    if (n[0] != '/') n = std::string(dk->directory_name) + n;
  bool mastered = blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr;
  // Compared with the count in the disk record rather than nv, because a selection may load fewer
  // sub-bricks than the dataset has files.
  if (static_cast<int64_t>(names.size()) < dk->nvals) {
    fprintf(stderr, "Dataset %s has illegal VOLUME_FILENAMES attribute!\n", dk->filecode);
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
    return false;
  }
  for (int i = 0; i < nv; i++) {
    // With a selection, slot i takes the file at its master position: master_index {5, 0} reads
    // the sixth file, then the first. A negative index turns into a huge size_t and is refused by
    // the range check below.
    size_t pos = mastered ? static_cast<size_t>(blk->master_index[i]) : static_cast<size_t>(i);
    if (pos >= names.size()) {
      fprintf(stderr, "Dataset %s has illegal VOLUME_FILENAMES attribute!\n", dk->filecode);
      THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
      return false;
    }
    const std::string &nm = names[pos];
    FILE *fp = COMPRESS_open_reader(nm.c_str());
    if (fp == nullptr) {
      fprintf(stderr, "\n*** Failure while opening volume file %s - do you have permission?\n", nm.c_str());
      syserr_trace();
      THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
      return false;
    }
    // Asks for just the sub-brick's size, so extra bytes at the end of a volume file are ignored
    // while a short file fails the load.
    int64_t got = read_all(fp, DBLK_BRICK(blk, i)->data, blk->brick_bytes[i]);
    COMPRESS_close(fp);
    if (got < blk->brick_bytes[i]) {
      fprintf(stderr, "\n*** Volume file %s only gave %ld out of %ld bytes needed!\n", nm.c_str(),
              static_cast<long>(got), static_cast<long>(blk->brick_bytes[i]));
      THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
      return false;
    }
  }
  return true;
}

// Maps the brick file; false when that cannot be done (nothing mapped).
bool map_brick_file(THD_DATABLOCK *blk) {
  THD_DISKPTR *dk = blk->diskptr;
  int fd = open(dk->brick_name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    STATUS("open failed");
    fprintf(stderr, "\n*** cannot open brick file %s for mmap\n   - do you have permission? does file exist?\n",
            dk->brick_name);
    syserr_trace();
    return false;
  }
  // Cleared before the attempt, so a failed mapping leaves no stale address behind in the
  // sub-bricks.
  for (int i = 0; i < blk->nvals; i++) mri_set_data_pointer(nullptr, DBLK_BRICK(blk, i));
  size_t len = static_cast<size_t>(blk->total_bytes);
  // PROT_READ makes a write through these pointers fault. Loads that must alter the data, for byte
  // swapping or float repair, are therefore switched to malloc'ed memory beforehand.
  void *ptr = mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, 0);
  if (load_verbose && blk->total_bytes >= 1000000000)
    fprintf(stderr, "%s: mmap(%s bytes) -- %s\n", dk->brick_name, approximate_number_string(static_cast<double>(blk->total_bytes)),
            ptr == MAP_FAILED ? "FAILED" : "SUCCEEDED");
  if (ptr == MAP_FAILED) {
    fprintf(stderr, "\n*** cannot mmap brick file %s - maybe hit a system limit?\n", dk->brick_name);
    syserr_trace();
    // The hook may release enough address space or other mappings for a second attempt to work;
    // there is no third.
    if (freeup_callback != nullptr) {
      freeup_callback();
      fprintf(stderr, "*** purge and retry mmap(%s bytes)", approximate_number_string(static_cast<double>(blk->total_bytes)));
      ptr = mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, 0);
      if (ptr != MAP_FAILED) {
        fprintf(stderr, "*** SUCCEEDED: was able to fix problem :-)\n");
      } else {
        fprintf(stderr, "*** FAILED: cannot fix problem :-(\n");
        close(fd);
        STATUS("freeup failed");
        return false;
      }
    } else {
      close(fd);
      STATUS("mmap failed");
      return false;
    }
  }
  // The mapping stays valid after its descriptor is closed, so keeping it open would only use up
  // descriptors.
  close(fd);
  char *base = static_cast<char *>(ptr);
  int64_t off = 0;
  // Sub-bricks lie back to back: with three of 1000 bytes, their data starts at base, base + 1000
  // and base + 2000. Only the first one holds the address mmap returned.
  for (int i = 0; i < blk->nvals; i++) {
    mri_set_data_pointer(base + off, DBLK_BRICK(blk, i));
    off += blk->brick_bytes[i];
  }
  STATUS("mmap succeeded");
  return true;
}

}  // namespace

// Looks at the lowest-addressed byte of the value 1; it holds the 1 only when the least
// significant byte is stored first.
int mri_short_order(void) {
  const uint16_t one = 1;
  unsigned char b;
  memcpy(&b, &one, 1);
  return b == 1 ? LSB_FIRST : MSB_FIRST;
}
int mri_int_order(void) {
  const uint32_t one = 1;
  unsigned char b;
  memcpy(&b, &one, 1);
  return b == 1 ? LSB_FIRST : MSB_FIRST;
}

// Swaps in place, so a second call restores the original; 0x1234 becomes 0x3412 and back. Going
// through memcpy puts no alignment demand on the access. A null array or a count of zero or less
// does nothing.
void mri_swap2(int64_t n, short *ar) {
  if (n <= 0 || ar == nullptr) return;
  for (int64_t i = 0; i < n; i++) {
    uint16_t v;
    memcpy(&v, ar + i, 2);
    v = static_cast<uint16_t>((v >> 8) | (v << 8));
    memcpy(ar + i, &v, 2);
  }
}
// Works on raw 32-bit patterns, which is why THD_swap_datablock can pass floats through it as
// well. Loading them as float values instead could alter some NaN patterns.
void mri_swap4(int64_t n, int *ar) {
  if (n <= 0 || ar == nullptr) return;
  for (int64_t i = 0; i < n; i++) {
    uint32_t v;
    memcpy(&v, ar + i, 4);
    v = __builtin_bswap32(v);
    memcpy(ar + i, &v, 4);
  }
}
// Here n counts 8-byte values, not bytes; the pointer is stepped by 8 for each.
void mri_swap8(int64_t n, void *ar) {
  if (n <= 0 || ar == nullptr) return;
  auto *p = static_cast<unsigned char *>(ar);
  for (int64_t i = 0; i < n; i++) {
    uint64_t v;
    memcpy(&v, p + 8 * i, 8);
    v = __builtin_bswap64(v);
    memcpy(p + 8 * i, &v, 8);
  }
}

// Reverses the bytes of each sub-brick that has data, in place and according to its kind. It keeps
// no record of having run and does not touch byte_order, so the caller must run it once per read.
// The data must be writable.
void THD_swap_datablock(THD_DATABLOCK *blk) {
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr) return;
  for (int i = 0; i < blk->nvals; i++) {
    MRI_IMAGE *im = DBLK_BRICK(blk, i);
    void *d = im != nullptr ? im->data : nullptr;
    if (d == nullptr) continue;
    const int64_t n = im->nvox;
    switch (im->kind) {
      case MRI_short: mri_swap2(n, static_cast<short *>(d)); break;
      case MRI_int: case MRI_float: mri_swap4(n, static_cast<int *>(d)); break;
      // A complex value is two 4-byte floats, each swapped on its own; swapping 8 bytes at once
      // would also exchange the real and imaginary parts.
      case MRI_complex: mri_swap4(2 * n, static_cast<int *>(d)); break;
      // Doubles are swapped as the writer swaps them: both follow the recorded byte order.
      case MRI_double: mri_swap8(n, d); break;
      // Kinds made of single bytes, such as byte and rgb, have no byte order to change.
      default: break;
    }
  }
}

// An invalid datablock, or one with fewer than two sub-bricks, counts as uniform and gives 1.
int THD_bricks_same_type(THD_DATABLOCK *blk) {
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr || blk->nvals < 2) return 1;
  int k0 = DBLK_BRICK_TYPE(blk, 0);
  for (int i = 1; i < blk->nvals; i++)
    if (DBLK_BRICK_TYPE(blk, i) != k0) return 0;
  return 1;
}

void THD_set_load_verbose(int flag) { load_verbose = flag; }
// Permanent for the process: THD_load_datablock recomputes nomap only while it is below 2.
void THD_forbid_mmap(void) { nomap = 2; }
// The hook is stored, not run, and replaces the previous one; null removes it. It can be called in
// the middle of a load, so it must not purge the datablock being loaded.
void THD_set_freeup_callback(void (*freeup)(void)) { freeup_callback = freeup; }

// Gives zero-filled heap memory to sub-bricks without data and leaves the others as they are,
// whatever malloc_type says. If one allocation fails, the data of all sub-bricks is freed,
// including data present before the call, so that data must be heap memory too.
bool THD_alloc_missing_bricks(THD_DATABLOCK *blk, const char *what, bool as_error) {
  const int nv = blk->nvals;
  int nfail = 0;
  for (int k = 0; k < nv; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(blk, k);
    if (im->data == nullptr) {
      void *p = calloc(1, static_cast<size_t>(blk->brick_bytes[k]));
      if (p == nullptr) ++nfail;
      mri_set_data_pointer(p, im);
    }
  }
  if (nfail == 0) return true;
  if (as_error)
    ERROR_message("failed to malloc %d %s bricks out of %d\n\a", nfail, what, nv);
  else
    fprintf(stderr, "\n** failed to malloc %d %s bricks out of %d\n\a", nfail, what, nv);
  for (int k = 0; k < nv; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(blk, k);
    free(im->data);
    mri_set_data_pointer(nullptr, im);
  }
  return false;
}

// Provides memory but reads nothing. Only the malloc and shared kinds are handled; for mapped data
// the answer is false unless it is already present, since map_brick_file supplies those addresses
// itself.
bool THD_alloc_datablock(THD_DATABLOCK *blk) {
  ENTRY("THD_alloc_datablock");
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr) RETURN(false);
  if (THD_count_databricks(blk) == blk->nvals) RETURN(true);
  const int nv = blk->nvals;
  if (blk->malloc_type == DATABLOCK_MEM_MALLOC) {
    STATUS("trying to malloc sub-bricks");
    if (load_verbose && blk->total_bytes > 999999999)
      fprintf(stderr, "malloc(%s bytes", approximate_number_string(static_cast<double>(blk->total_bytes)));
    // Skips sub-bricks that already have memory, so the second pass after the hook requests only
    // what the first could not get.
    auto try_all = [&]() {
      int nbad = 0;
      for (int i = 0; i < nv; i++) {
        MRI_IMAGE *im = DBLK_BRICK(blk, i);
        if (im->data != nullptr) continue;
        // At least one byte is requested, because calloc may return null for size zero and that
        // would be counted as a failure.
        void *p = calloc(1, static_cast<size_t>(blk->brick_bytes[i] > 0 ? blk->brick_bytes[i] : 1));
        if (p == nullptr) nbad++;
        else mri_set_data_pointer(p, im);
      }
      return nbad;
    };
    int nbad = try_all();
    if (load_verbose && blk->total_bytes > 999999999) fprintf(stderr, ")");
    if (nbad == 0) RETURN(true);
    fprintf(stderr, "\n** failed to malloc %d dataset bricks out of %d - is memory exhausted?\n", nbad, nv);
    if (freeup_callback != nullptr) {
      fprintf(stderr, "** trying to free some memory\n");
      freeup_callback();
      if (try_all() == 0) {
        fprintf(stderr, "*** was able to free up enough memory\n");
        STATUS("malloc failed; freeup worked");
        RETURN(true);
      }
      fprintf(stderr, "** cannot free up enough memory\n");
      STATUS("malloc failed; freeup failed");
    } else {
      STATUS("malloc failed, no freeup");
    }
    // Partial allocations are given back, so a failed call does not hold on to memory while the
    // machine is short of it.
    free_all_data(blk);
    RETURN(false);
  }
  if (blk->malloc_type == DATABLOCK_MEM_SHARED) {
    // One System V segment for all sub-bricks, keyed by the datablock's
    // shared-memory name; shm_create makes it for the owner only (0600,
    // exclusive creation). Once attached it outlives this load.
    if (blk->shm_name[0] == '\0') {
      // shm_create takes an int size: a larger total is refused, never cut short.
      if (blk->total_bytes > INT_MAX) {
        ERROR_message("cannot create a shared-memory segment of %lld bytes: too large",
                      static_cast<long long>(blk->total_bytes));
        RETURN(false);
      }
      UNIQ_idcode_fill(blk->shm_name);
      // A zero total still asks for one byte, since a segment cannot be created with size zero.
      int id = shm_create(blk->shm_name, static_cast<int>(blk->total_bytes > 0 ? blk->total_bytes : 1));
      if (id < 0) {
        blk->shm_name[0] = '\0';
        RETURN(false);
      }
      blk->shm_id = id;
    }
    char *addr = shm_attach(blk->shm_id);
    if (addr == nullptr) {
      // A System V segment outlives the process unless removed. The id and name are reset as well,
      // so a later call creates a new segment instead of attaching to this one.
      shmctl(blk->shm_id, IPC_RMID, nullptr);
      blk->shm_id = -1;
      blk->shm_name[0] = '\0';
      RETURN(false);
    }
    char *base = addr;
    int64_t off = 0;
    for (int i = 0; i < nv; i++) {
      mri_set_data_pointer(base + off, DBLK_BRICK(blk, i));
      off += blk->brick_bytes[i];
    }
    RETURN(true);
  }
  RETURN(false);
}

// Settles how the data will be held, before loading. A request for mapping is only a wish and
// drops to malloc when the file is compressed, has foreign byte order, or ORNU_NOMMAP is set.
void THD_set_memory_type(THD_DATABLOCK *blk, int mem_type) {
  bool env_nomap = ORNU_yesenv("ORNU_NOMMAP");
  cache_host_order();
  if (!ISVALID_DATABLOCK(blk)) return;
  int mt = mem_type;
  // Without a preference, size decides: 64 x 64 x 30 shorts take 245760 bytes and are malloc'ed,
  // while 100 such volumes take 24576000 bytes and are mapped.
  if (mt == DATABLOCK_MEM_ANY) mt = blk->total_bytes >= 1000000 ? DATABLOCK_MEM_MMAP : DATABLOCK_MEM_MALLOC;
  // The bytes of a compressed file are not the voxel values, so mapping it would expose the packed
  // data.
  if (mt == DATABLOCK_MEM_MMAP && ISVALID_DISKPTR(blk->diskptr) && COMPRESS_filecode(blk->diskptr->brick_name) >= 0)
    mt = DATABLOCK_MEM_MALLOC;
  if (ISVALID_DISKPTR(blk->diskptr)) {
    if (blk->diskptr->byte_order <= 0) blk->diskptr->byte_order = host_order;
    if (blk->diskptr->byte_order != host_order && mt == DATABLOCK_MEM_MMAP) mt = DATABLOCK_MEM_MALLOC;
  }
  if (mt == DATABLOCK_MEM_MMAP && env_nomap) mt = DATABLOCK_MEM_MALLOC;
  // Comes last so that a locked datablock ends up with malloc whatever was asked for, shared
  // memory included.
  if (blk->locked) mt = DATABLOCK_MEM_MALLOC;
  if (mt != blk->malloc_type) {
    // The purge runs before the new type is stored, while malloc_type still tells how the present
    // data was obtained.
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);
    blk->malloc_type = mt;
  }
}

// Brings all sub-bricks into memory and returns true only if that worked. Concatenated datasets
// and foreign formats go to their own loaders and return early; the rest is mapped, or allocated,
// read, swapped, scanned and limited, in that order. A datablock that is already fully loaded
// returns at once.
bool THD_load_datablock(THD_DATABLOCK *blk) {
  ENTRY("THD_load_datablock");
  cache_host_order();
  floatscan = ORNU_yesenv("ORNU_FLOATSCAN");
  // Recomputed on each call, so a value of 1 left by an earlier load does not carry over.
  if (nomap < 2) nomap = (floatscan || ORNU_yesenv("ORNU_NOMMAP")) ? 1 : 0;

  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr) {
    STATUS("Illegal inputs");
    RETURN(false);
  }
  if (THD_count_databricks(blk) == blk->nvals) RETURN(true);
  if (blk->malloc_type == DATABLOCK_MEM_UNDEFINED) {
    STATUS("malloc_type forced to DATABLOCK_MEM_MALLOC");
    blk->malloc_type = DATABLOCK_MEM_MALLOC;
  }
  THD_DISKPTR *dk = blk->diskptr;
  if (!ISVALID_DISKPTR(dk)) {
    STATUS("invalid dkptr!!!");
    RETURN(false);
  }
  if (dk->storage_mode == STORAGE_UNDEFINED) {
    {
      char why[THD_MAX_NAME + 40];
      snprintf(why, sizeof why, "dataset %s == STORAGE_UNDEFINED", dk->filecode);
      STATUS(why);
    }
    RETURN(false);
  }
  if (dk->rank != 3) {
    fprintf(stderr, "\n*** Cannot read non 3D datablocks ***\n");
    RETURN(false);
  }
  // Data spread over several files cannot come from one mapping.
  if (dk->storage_mode == STORAGE_BY_VOLUMES && nomap == 0) nomap = 1;
  if (dk->storage_mode == STORAGE_BY_MINC) ERROR_message("MINC-1 dataset input support is disabled");

  THD_3DIM_DATASET *parent = blk->parent;
  // A concatenated dataset has no data file of its own to read here, so this must be settled
  // before the storage mode is used.
  if (ISVALID_DSET(parent) && parent->tcat_list != nullptr && parent->tcat_count > 0) {
    THD_load_tcat(blk);
    if (THD_count_databricks(blk) == blk->nvals) {
      THD_grow_brick_stats(parent);
      RETURN(true);
    }
    STATUS("can't read tcat-ed file?!");
    RETURN(false);
  }

  // foreign formats
  int sm = dk->storage_mode;
  // Relies on the order of the storage mode constants: the foreign formats lie between
  // STORAGE_BY_ANALYZE and LAST_STORAGE_MODE. MINC is kept out and ends at the illegal storage
  // mode message further down.
  if (sm >= STORAGE_BY_ANALYZE && sm <= LAST_STORAGE_MODE && sm != STORAGE_BY_MINC) {
    bool fixfloats = false, ok = true;
    const char *unread = nullptr;  // the trace status when the loader leaves bricks without data
    switch (sm) {
      case STORAGE_BY_ANALYZE:
        THD_load_analyze(blk);
        fixfloats = true;
        unread = "can't read ANALYZE file?!";
        break;
      case STORAGE_BY_CTFMRI:
        THD_load_ctfmri(blk);
        fixfloats = true;
        unread = "can't read CTF MRI file?!";
        break;
      case STORAGE_BY_CTFSAM:
        THD_load_ctfsam(blk);
        fixfloats = true;
        unread = "can't read CTF SAM file?!";
        break;
      case STORAGE_BY_MPEG: THD_load_mpeg(blk); unread = "can't read MPEG dataset file?!"; break;
      case STORAGE_BY_1D: THD_load_1D(blk); unread = "can't read 1D dataset file?!"; break;
      case STORAGE_BY_3D: THD_load_3D(blk); unread = "can't read 3D dataset file?!"; break;
      case STORAGE_BY_NIFTI:
        if (THD_load_nifti(blk) != 0) {
          STATUS("failed to load NIFTI dataset file");
          ok = false;
        }
        unread = "can't read NIFTI dataset file?!";
        break;
      case STORAGE_BY_ZARL:
        if (THD_load_zarl(blk) != 0) {
          STATUS("failed to load ZARL file");
          ok = false;
        }
        fixfloats = true;
        unread = "can't read ZARL dataset file?!";
        break;
      case STORAGE_BY_NI_SURF_DSET:
        (void)THD_load_zarl(blk);  // judged only by the sub-bricks it filled
        unread = "can't read NI_SURF_DSET dataset file?!";
        break;
      case STORAGE_BY_GIFTI:
        if (THD_upcalls().gifti_load(blk) != 0) ok = false;
        unread = "can't read GIFTI dataset file?!";
        break;
      case STORAGE_BY_NI_TRACT: ERROR_message("Cannot handle tracts here"); ok = false; break;
      default:
        WARNING_message("attempt to reload an image file 'dataset' -- not supported");
        STATUS("can't reload image file dataset");
        ok = false;
        break;
    }
    if (!ok) RETURN(false);
    // Several of these loaders have no result that is checked, so the number of sub-bricks with
    // data is the common test of success.
    if (THD_count_databricks(blk) != blk->nvals) {
      if (unread != nullptr) STATUS(unread);
      RETURN(false);
    }
    THD_grow_brick_stats(parent);
    if (fixfloats) {
      int64_t n = THD_zero_nonfinite_datablock(blk);
      if (n > 0) WARNING_message("fixed %d bad floats in %s", static_cast<int>(n), dk->brick_name);
    }
    RETURN(true);
  }

  const bool mastered = blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr;
  // Selected sub-bricks need not be contiguous or in file order, whereas map_brick_file assumes
  // both.
  if (mastered && blk->malloc_type == DATABLOCK_MEM_MMAP) blk->malloc_type = DATABLOCK_MEM_MALLOC;
  if (!THD_bricks_same_type(blk) && blk->malloc_type != DATABLOCK_MEM_MALLOC) {
    fprintf(stderr, "++ WARNING: dataset %s: non-uniform sub-brick types\n", dk->filecode);
    blk->malloc_type = DATABLOCK_MEM_MALLOC;
  }
  if (dk->byte_order <= 0) dk->byte_order = host_order;
  // If all sub-bricks are byte or rgb, order has no meaning. Marking the file as host order avoids
  // a pointless swap and keeps mapping possible.
  if (dk->byte_order != host_order) {
    bool need = false;
    for (int i = 0; i < blk->nvals; i++) {
      int k = DBLK_BRICK_TYPE(blk, i);
      if (k != MRI_byte && k != MRI_rgb) need = true;
    }
    if (!need) dk->byte_order = host_order;
  }
  const bool swap = dk->byte_order != host_order;
  // Swapping writes into the data, which a read-only mapping forbids.
  if ((swap || nomap) && blk->malloc_type == DATABLOCK_MEM_MMAP) blk->malloc_type = DATABLOCK_MEM_MALLOC;

  if (blk->malloc_type == DATABLOCK_MEM_MMAP) {
    if (sm == STORAGE_BY_MINC || sm != STORAGE_BY_BRICK) blk->malloc_type = DATABLOCK_MEM_MALLOC;
  }
  if (blk->malloc_type == DATABLOCK_MEM_MMAP) {
    int64_t fsz = THD_filesize(dk->brick_name);
    if (fsz < blk->total_bytes) {
      // A short file cannot be mapped safely: read it instead, which
      // reports exactly how many bytes are missing.
      fprintf(stderr, "\n*** WARNING: file %s size is %lld, but should be at least %lld!\n", dk->brick_name,
              static_cast<long long>(fsz), static_cast<long long>(blk->total_bytes));
      blk->malloc_type = DATABLOCK_MEM_MALLOC;
    } else {
      // Returning here skips no work: a selection, a needed swap and a float scan have each
      // already forced malloc above.
      RETURN(map_brick_file(blk));
    }
  }
  if (blk->malloc_type != DATABLOCK_MEM_MALLOC && blk->malloc_type != DATABLOCK_MEM_SHARED) {
    STATUS("unknown malloc_type code?!");
    RETURN(false);
  }
  if (sm != STORAGE_BY_BRICK && sm != STORAGE_BY_VOLUMES) {
    fprintf(stderr, "\n*** illegal storage mode in read ***\n");
    RETURN(false);
  }
  // An uncompressed brick file shorter than the header promises is refused
  // before any memory is taken for it.
  if (sm == STORAGE_BY_BRICK && !mastered && COMPRESS_filecode(dk->brick_name) == COMPRESS_NONE) {
    int64_t fsz = THD_filesize(dk->brick_name);
    if (fsz < blk->total_bytes) {
      fprintf(stderr, "\n*** failure while reading from brick file %s\n*** desired %lld bytes but only got %lld\n",
              dk->brick_name, static_cast<long long>(blk->total_bytes), static_cast<long long>(fsz));
      syserr_trace();
      RETURN(false);
    }
  }
  // The readers write straight into sub-brick memory, so all of it must exist first.
  if (!THD_alloc_datablock(blk)) RETURN(false);

  bool progress = false;
  if (load_verbose && blk->total_bytes > load_printsize()) {
    fprintf(stderr, "reading %s(%s bytes)", dk->filecode, approximate_number_string(static_cast<double>(blk->total_bytes)));
    progress = true;
  }
  bool ok = sm == STORAGE_BY_BRICK ? read_brick_file(blk, progress) : read_volume_files(blk);
  if (!ok) RETURN(false);
  STATUS("data has been read in");
  // Must precede the float scan and the value limits, as both interpret the numbers; a float with
  // reversed bytes can look like a NaN or hide one.
  if (swap) {
    STATUS("byte swapping");
    if (progress) fprintf(stderr, ".byte swap");
    THD_swap_datablock(blk);
  }
  int k0 = DBLK_BRICK_TYPE(blk, 0);
  if (floatscan && (k0 == MRI_float || k0 == MRI_complex)) {
    STATUS("float scanning");
    if (progress) fprintf(stderr, ".float scan");
    int64_t nbad = 0;
    for (int i = 0; i < blk->nvals; i++) {
      MRI_IMAGE *im = DBLK_BRICK(blk, i);
      if (im->kind == MRI_float) nbad += THD_zero_nonfinite_floats(im->nvox, static_cast<float *>(im->data));
      else if (im->kind == MRI_complex)
        nbad += THD_zero_nonfinite_complex(im->nvox, static_cast<complex *>(im->data));
    }
    if (nbad > 0) WARNING_message("file %s: fixed %d float errors", dk->brick_name, static_cast<int>(nbad));
  }
  // A range counts as set when bot does not exceed top, so bot = 1 with top = 0 means no range. A
  // non-empty value list is enough by itself.
  if (mastered && (blk->master_bot <= blk->master_top ||
                   (blk->master_value_count > 0 && blk->master_values != nullptr)))
    THD_apply_master_limits(blk);
  if (progress) fprintf(stderr, ".done\n");
  RETURN(true);
}

// Returns one voxel as a float, scaled by the sub-brick factor. Bad indexes, failed loads and
// unsupported kinds all give 0, which a caller cannot tell from a stored zero.
float THD_voxel_value(THD_3DIM_DATASET *dset, int64_t ijk, int ival) {
  if (!ISVALID_DSET(dset) || ival < 0 || ival >= DSET_NVALS(dset)) return 0.0f;
  if (ijk < 0 || ijk >= DSET_NVOX(dset)) return 0.0f;
  void *ar = DSET_ARRAY(dset, ival);
  // Loads the whole datablock on first access, so this call can be slow and can print load errors.
  // While the load keeps failing, each further call tries it again.
  if (ar == nullptr) {
    THD_load_datablock(dset->dblk);
    ar = DSET_ARRAY(dset, ival);
    if (ar == nullptr) return 0.0f;
  }
  float val;
  switch (DSET_BRICK_TYPE(dset, ival)) {
    case MRI_byte: val = static_cast<uint8_t *>(ar)[ijk]; break;
    case MRI_short: val = static_cast<int16_t *>(ar)[ijk]; break;
    // A float holds integers exactly only up to 16777216, so 16777217 comes back as 16777216.
    case MRI_int: val = static_cast<float>(static_cast<int32_t *>(ar)[ijk]); break;
    case MRI_float: val = static_cast<float *>(ar)[ijk]; break;
    case MRI_double: val = static_cast<float>(static_cast<double *>(ar)[ijk]); break;
    case MRI_complex: {
      complex c = static_cast<complex *>(ar)[ijk];
      // Complex voxels are reduced to their magnitude: 3 + 4i gives 5.
      val = std::sqrt(c.r * c.r + c.i * c.i);
      break;
    }
    case MRI_rgb: {
      const uint8_t *p = static_cast<uint8_t *>(ar) + 3 * ijk;
      // Weighted brightness of the three colours; (100, 200, 50) gives 29.9 + 117.4 + 5.7 = 153.
      val = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
      break;
    }
    case MRI_rgba: {
      const uint8_t *p = static_cast<uint8_t *>(ar) + 4 * ijk;
      // The last constant is about 1/255, so alpha 255 keeps the full brightness and alpha 0 gives
      // 0.
      val = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * p[3] * 0.00392157f;
      break;
    }
    default: return 0.0f;
  }
  float fac = DSET_BRICK_FACTOR(dset, ival);
  // A factor of zero or less means unscaled: a stored short of 200 gives 100 with factor 0.5 and
  // stays 200 with factor 0.
  if (fac > 0.0f) val *= fac;
  return val;
}

float THD_voxel_value_at_dicom(THD_3DIM_DATASET *dset, int ival, float x, float y, float z) {
  if (!ISVALID_DSET(dset) || ival < 0 || ival >= DSET_NVALS(dset)) return 0.0f;
  THD_fvec3 d;
  d.xyz[0] = x;
  d.xyz[1] = y;
  d.xyz[2] = z;
  THD_fvec3 m = THD_dicomm_to_3dmm(dset, d);
  THD_ivec3 iv = THD_3dmm_to_3dind_no_wod(dset, m);
  // Flattens the index with x running fastest, then y, then z: with nx = ny = 64, voxel (10, 2, 3)
  // is (3 * 64 + 2) * 64 + 10 = 12426. The cast comes first so that large grids are computed in 64
  // bits.
  int64_t ijk = (static_cast<int64_t>(iv.ijk[2]) * DSET_NY(dset) + iv.ijk[1]) * DSET_NX(dset) + iv.ijk[0];
  return THD_voxel_value(dset, ijk, ival);
}
