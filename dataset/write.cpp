// Writing a dataset: refusals, names, name clashes, format choice, and the
// native header-and-brick writer.
#include "dataset/write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/attributes.h"
#include "dataset/compression.h"
#include "dataset/disk_internal.h"
#include "dataset/file_names.h"
#include "dataset/file_system.h"
#include "dataset/formats/dataset_attributes.h"
#include "dataset/formats/markup_dataset_files.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/load.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/series/entropy.h"
#include "dataset/template_spaces.h"
#include "dataset/upcalls.h"
#include "image/files/mri_write.h"
#include "image/mri_purge.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

// Byte order asked for in new brick files, LSB_FIRST or MSB_FIRST. With -1 there is no request: a
// write then looks at ORNU_BYTEORDER again and, failing that, keeps the dataset's recorded order.
int write_byteorder = -1;
// Byte order of this machine, -1 until cache_host_order has run, so code that reads it calls that
// function first.
int host_order = -1;
// Nonzero makes THD_write_3dim_dataset call THD_set_dataset_attributes before writing. With zero
// the datablock's attributes go out as they stand, apart from BYTEORDER_STRING and HISTDB_SCRIPT,
// which the writers set themselves.
int refresh_atr = 1;

void cache_host_order() {
  if (host_order < 0) host_order = mri_short_order();
}

// Returns false so that a caller can report and return in one expression. It adds nothing to the
// write error count; THD_write_3dim_dataset does that once when the datablock writer fails.
bool dblk_write_error(const char *msg) {
  fprintf(stderr, "*** Datablock write error: %s\n", msg);
  return false;
}

// The constant false result lets callers write "ok ? true : fail_count()", which counts a failure
// only when there is one.
bool fail_count() {
  THD_add_write_error_count();
  return false;
}

// Writes refused for the kind of dataset ("dset is ..."), never reset.
int write_refusals = 0;

// The directory a text writer's (1-D and 3-D) file goes to is checked
// first, as they will name it, so that a missing or read-only directory is
// refused before anything is written; a write that fails later is reported
// by the writer's own result.
bool text_target_writable(const char *sname, const char *pname, const THD_DISKPTR *dk) {
  const std::string prefix = dk->prefix;
  if (pname != nullptr && pname[0] == '-') return true;  // standard output
  // Without a new name the stored prefix decides, and one that begins with "stdout" also means
  // standard output, so there is no directory to test.
  if (pname == nullptr && ((!prefix.empty() && prefix[0] == '-') || prefix.compare(0, 6, "stdout") == 0)) return true;
  const std::string dir = sname ? sname : dk->directory_name;
  const std::string start = dir.empty() ? "./" : (dir.back() == '/' ? dir : dir + "/");
  std::string fname;
  if (pname != nullptr) {
    // A name with a slash is a path of its own only when no directory was given. With directory
    // "out", "a/b.1D" becomes "out/a/b.1D"; without one it stays "a/b.1D".
    fname = (sname == nullptr && std::strchr(pname, '/') != nullptr) ? std::string(pname) : start + pname;
  } else {
    // A stored prefix ending in .3D or .1D is itself the file name; for other prefixes the brick
    // name is tested.
    const bool ext = thd_ends_with(prefix.c_str(), ".3D") || thd_ends_with(prefix.c_str(), ".1D");
    fname = ext ? start + prefix : std::string(dk->brick_name);
  }
  const size_t slash = fname.rfind('/');
  // Cuts the name down to its directory: "x.1D" gives ".", "/x.1D" gives "/" and "out/x.1D" gives
  // "out".
  const std::string where = (slash == std::string::npos) ? "." : (slash == 0 ? "/" : fname.substr(0, slash));
  struct stat st;
  // Creating a file needs both write and search permission on its directory, hence W_OK together
  // with X_OK.
  if (stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(where.c_str(), W_OK | X_OK) != 0) {
    ERROR_message("cannot write dataset %s: directory %s does not exist or is not writable", fname.c_str(),
                  where.c_str());
    return false;
  }
  return true;
}

}  // namespace

// A value that is neither of the two orders clears the request, so the result tells the caller
// whether the order was accepted.
int THD_set_write_byteorder(int order) {
  write_byteorder = (order == LSB_FIRST || order == MSB_FIRST) ? order : -1;
  return write_byteorder;
}

// Drops an earlier request, including one made with THD_set_write_byteorder, before reading the
// environment. The two names must match exactly, in capitals; another text leaves -1.
int THD_init_write_byteorder(void) {
  const char *v = my_getenv("ORNU_BYTEORDER");
  write_byteorder = -1;
  if (v != nullptr) {
    if (strcmp(v, "LSB_FIRST") == 0) write_byteorder = LSB_FIRST;
    else if (strcmp(v, "MSB_FIRST") == 0) write_byteorder = MSB_FIRST;
  }
  return write_byteorder;
}

// With no request this answers with the machine's order, whereas THD_write_datablock then prefers
// the order recorded in the dataset.
int THD_get_write_byteorder(void) {
  cache_host_order();
  if (write_byteorder < 0) THD_init_write_byteorder();
  return write_byteorder > 0 ? write_byteorder : host_order;
}

void THD_set_write_refresh_atr(int flag) { refresh_atr = flag; }
int THD_get_write_refresh_atr(void) { return refresh_atr; }

int THD_get_write_refusal_count(void) { return write_refusals; }

int THD_overwrite_allowed_here(void) { return THD_overwrite_allowed() ? 1 : 0; }

// The brick goes to a temporary file first, then the header is written, and last the brick is
// renamed into place. A failure while writing the brick therefore returns before the header is
// touched. Data may be byte-swapped in place on the way, so the end of the function has to release
// them or swap them back.
bool THD_write_datablock(THD_DATABLOCK *blk, bool write_brick) {
  ENTRY("THD_write_datablock");
  if (!ISVALID_DATABLOCK(blk) || blk->master_count > 0) RETURN(false);
  THD_DISKPTR *dkptr = blk->diskptr;
  if (!ISVALID_DISKPTR(dkptr)) RETURN(dblk_write_error("illegal file type"));
  // THD_write_3dim_dataset refuses MINC and ANALYZE datasets and sends NIfTI to its own writer, so
  // these cases chiefly catch direct calls.
  switch (dkptr->storage_mode) {
    case STORAGE_BY_MINC: RETURN(dblk_write_error("MINC with bad name extension?"));
    case STORAGE_BY_ANALYZE: RETURN(dblk_write_error("ANALYZE but bad name extension?"));
    case STORAGE_BY_NIFTI: RETURN(dblk_write_error("NIFTI but bad name extension?"));
    default: break;
  }
  if (dkptr->directory_name[0] == '\0' || dkptr->header_name[0] == '\0' || dkptr->filecode[0] == '\0')
    RETURN(dblk_write_error("illegal file names stored in dataset"));
  if (dkptr->rank != 3) RETURN(dblk_write_error("cannot write non-3D datablock"));

  if (!THD_is_directory(dkptr->directory_name)) {
    // Creates only the last level of the path; a missing parent directory makes this fail.
    if (mkdir(dkptr->directory_name, 0755) != 0) {
      fprintf(stderr,
              "\n*** cannot mkdir new directory: %s\n  - Do you have permission to write to this disk?\n"
              "  - Is the disk full?\n",
              dkptr->directory_name);
      RETURN(false);
    }
  }

  cache_host_order();
  if (write_byteorder < 0) THD_init_write_byteorder();
  // A dataset without a recorded order is taken to be in the machine's order, which is why
  // host_order has to be cached first.
  if (dkptr->byte_order <= 0) dkptr->byte_order = host_order;
  // An explicit or environment request wins over the dataset's recorded order, and an unknown
  // value falls back on the machine's.
  int out_order = write_byteorder > 0 ? write_byteorder : dkptr->byte_order;
  if (out_order != LSB_FIRST && out_order != MSB_FIRST) out_order = host_order;
  // Has to be set before THD_write_atr, since this attribute tells a reader how the brick bytes
  // are ordered. The length 10 is nine characters plus the closing NUL.
  THD_set_char_atr(blk, "BYTEORDER_STRING", 10, out_order == LSB_FIRST ? "LSB_FIRST" : "MSB_FIRST");

  // Prepare the brick first (when asked) so that a brick that cannot be
  // written never leaves a new header beside an old brick.
  const bool have_bricks = write_brick && blk->brick != nullptr && dkptr->storage_mode != STORAGE_UNDEFINED;
  if (!have_bricks) {
    if (!THD_write_atr(blk)) RETURN(dblk_write_error("failure to write attributes - is disk full? do you have write permission?"));
    RETURN(true);
  }
  if (dkptr->storage_mode == STORAGE_BY_VOLUMES) {
    fprintf(stderr, "** Writing dataset by VOLUMES not yet supported.\n");
    RETURN(false);
  }
  // With no brick available only the header is written and that counts as success; with some
  // missing, such as 3 of 5, the write is refused because the brick file would be incomplete.
  int nb = THD_count_potential_databricks(blk);
  if (nb < 1) {
    if (!THD_write_atr(blk)) RETURN(dblk_write_error("failure to write attributes - is disk full? do you have write permission?"));
    RETURN(true);
  }
  if (nb < blk->nvals) {
    ERROR_message("Write dataset error: only %d out of %d bricks in memory", nb, blk->nvals);
    RETURN(false);
  }
  if (blk->malloc_type == DATABLOCK_MEM_UNDEFINED) RETURN(dblk_write_error("undefined data exists in memory"));
  {
    // The directory is asked when the header's name gives no answer (a negative result). Sizes are
    // compared in whole units of 1048576 bytes and before compression, so a shortage only warns
    // and the write goes ahead.
    int free_mb = THD_disk_free_mb(dkptr->header_name);
    if (free_mb < 0) free_mb = THD_disk_free_mb(dkptr->directory_name);
    int need_mb = static_cast<int>(blk->total_bytes / 1048576);
    if (free_mb >= 0 && free_mb <= need_mb)
      WARNING_message("Disk space: writing file %s (%d MB), but only %d free MB on disk", dkptr->brick_name,
                      need_mb, free_mb);
  }
  if (dkptr->storage_mode != STORAGE_BY_BRICK) RETURN(dblk_write_error("illegal storage_mode!"));

  // Mapped data: copy into the heap, since the brick file is replaced.
  char *copied = nullptr;
  const bool was_mapped = blk->malloc_type == DATABLOCK_MEM_MMAP;
  if (was_mapped) {
    // Asks for at least one byte, because malloc(0) may return null and would look like a failure.
    copied = static_cast<char *>(malloc(static_cast<size_t>(blk->total_bytes > 0 ? blk->total_bytes : 1)));
    if (copied == nullptr) RETURN(dblk_write_error("cannot rewrite due to malloc failure - is memory exhausted?"));
    int64_t off = 0;
    for (int i = 0; i < blk->nvals; i++) {
      MRI_IMAGE *im = DBLK_BRICK(blk, i);
      if (im->data != nullptr) memcpy(copied + off, im->data, static_cast<size_t>(blk->brick_bytes[i]));
      off += blk->brick_bytes[i];
    }
    // The copy must be complete by now, since this ends the mapping that the brick pointers refer
    // to. The next loop points them into the copy at the same running offsets, the bricks lying
    // end to end.
    THD_purge_datablock(blk, DATABLOCK_MEM_ANY);  // unmaps
    off = 0;
    for (int i = 0; i < blk->nvals; i++) {
      MRI_IMAGE *im = DBLK_BRICK(blk, i);
      mri_set_data_pointer(copied + off, im);
      im->fondisk = 0;
      off += blk->brick_bytes[i];
    }
    blk->malloc_type = DATABLOCK_MEM_MALLOC;  // until the copy is released below
  }
  const bool swap = out_order != host_order;
  // Swapping changes the data in place, and mapped data now sit in a private copy; in both cases
  // memory cannot simply stay as it is after the write.
  const bool release_after = swap || was_mapped;

  {
    const char *dir = dkptr->directory_name;
    size_t dl = strlen(dir);
    // Adds a slash only where the directory lacks one. brick_name keeps the uncompressed form; a
    // compression suffix goes into final_name alone.
    std::string bn = std::string(dir) + (dl > 0 && dir[dl - 1] == '/' ? "" : "/") + dkptr->filecode + ".BRIK";
    THD_STRCPY(dkptr->brick_name, bn.c_str());
  }

  int cmode = THD_get_write_compression();
  bool auto_gz = false;
  // Automatic gzip applies only when no compression is set and the environment asks for it. An
  // entropy of 2.5 selects it, 2.7 does not.
  if (cmode == COMPRESS_NONE && ORNU_yesenv("ORNU_AUTOGZIP")) {
    double ent = ENTROPY_datablock(blk);
    if (ent < 2.7) {
      cmode = COMPRESS_GZIP;
      auto_gz = true;
    }
  }
  // A mode without a piped writer is written uncompressed. cmode keeps the original request, which
  // the malloc_type choice after the write still looks at.
  int used_code = (cmode >= 0 && COMPRESS_writer_is_piped(cmode)) ? cmode : COMPRESS_NONE;
  std::string final_name = used_code >= 0 ? std::string(dkptr->brick_name) + COMPRESS_suffix(used_code)
                                          : std::string(dkptr->brick_name);
  std::string tmp;
  // A temporary file in the same directory stays on the same file system, so that it can be
  // renamed over the old brick without copying.
  int fd = thd_create_temp_beside(final_name, tmp);
  FILE *fp = nullptr;
  if (fd >= 0) fp = COMPRESS_open_writer_on_fd(fd, used_code);
  // When the compressor cannot be started, the brick is tried once more uncompressed under the
  // plain name. This also changes the global compression setting, so later writes are uncompressed
  // until it is set again.
  if (fp == nullptr && used_code >= 0) {
    if (!tmp.empty()) thd_discard_temp(tmp);
    THD_set_write_compression(COMPRESS_NONE);
    auto_gz = false;
    used_code = COMPRESS_NONE;
    final_name = dkptr->brick_name;
    fd = thd_create_temp_beside(final_name, tmp);
    if (fd >= 0) fp = COMPRESS_open_writer_on_fd(fd, used_code);
  }
  if (fp == nullptr) {
    if (fd >= 0 && !tmp.empty()) thd_discard_temp(tmp);
    // The images point into one shared block, so their pointers are cleared before it is freed;
    // otherwise they would dangle.
    if (copied != nullptr) {
      for (int i = 0; i < blk->nvals; i++) mri_set_data_pointer(nullptr, DBLK_BRICK(blk, i));
      free(copied);
      blk->malloc_type = DATABLOCK_MEM_MMAP;
    }
    RETURN(dblk_write_error("cannot open output brick file - do you have write permission?"));
  }

  int64_t nwrite = 0;
  bool werr = false;
  for (int i = 0; i < blk->nvals; i++) {
    MRI_IMAGE *im = DBLK_BRICK(blk, i);
    bool restored = false;
    // A purged brick is read back just for its turn and let go again after writing, so that such
    // bricks do not pile up in memory.
    if (im->fondisk == MRI_PURGED && im->fname != nullptr) {
      mri_unpurge(im);
      restored = true;
    }
    void *d = im->data;
    if (d == nullptr) {
      werr = true;
      break;
    }
    if (swap) {
      const int64_t n = im->nvox;
      // Swaps by the size of the stored number. A complex voxel is two 4-byte floats, so 100
      // voxels make 200 words. Kinds that reach the default are written unchanged.
      switch (im->kind) {
        case MRI_short: mri_swap2(n, static_cast<short *>(d)); break;
        case MRI_int: case MRI_float: mri_swap4(n, static_cast<int *>(d)); break;
        case MRI_complex: mri_swap4(2 * n, static_cast<int *>(d)); break;
        // Doubles follow the recorded byte order too, so a reader that honours BYTEORDER_STRING reads them right.
        case MRI_double: mri_swap8(im->nvox, d); break;
        default: break;
      }
    }
    size_t w = fwrite(d, 1, static_cast<size_t>(blk->brick_bytes[i]), fp);
    nwrite += static_cast<int64_t>(w);
    if (restored) {
      // After a swap this brick holds the output order, so it is dropped; mri_purge would be
      // handed swapped data.
      if (release_after) mri_clear_data(im);
      else mri_purge(im);
    }
    if (w != static_cast<size_t>(blk->brick_bytes[i])) {
      werr = true;
      break;
    }
  }
  // Buffered output may reach the disk, and a piped compressor may report its failure, only at
  // closing, so the result of the write is judged after this.
  if (COMPRESS_close(fp) != 0) werr = true;

  // The data in memory are in the output order now: release (or restore).
  if (release_after) {
    if (copied != nullptr) {
      for (int i = 0; i < blk->nvals; i++) mri_set_data_pointer(nullptr, DBLK_BRICK(blk, i));
      free(copied);
      blk->malloc_type = DATABLOCK_MEM_MMAP;  // read again from the new file when needed
    } else if (!THD_purge_datablock(blk, DATABLOCK_MEM_ANY)) {
      THD_swap_datablock(blk);  // a locked datablock keeps its data: put them back in host order
    }
  }
  // A compressed or swapped file cannot be used by mapping it directly, so later loads must go
  // through the heap. This overrides the mapped type set just above when a mapped dataset was also
  // swapped.
  if (cmode >= 0 || swap) blk->malloc_type = DATABLOCK_MEM_MALLOC;
  (void)auto_gz;  // the automatic choice applied to this file only

  // Comparing with total_bytes also catches brick sizes that do not add up to the datablock's own
  // total, even if each single write succeeded.
  if (werr || nwrite != blk->total_bytes) {
    thd_discard_temp(tmp);
    RETURN(dblk_write_error("Write error in brick file: Is disk full, or write_protected?"));
  }
  // Comes after the brick is known to be complete; if the header fails, the temporary brick is
  // discarded and the old brick file stays.
  if (!THD_write_atr(blk)) {
    thd_discard_temp(tmp);
    RETURN(dblk_write_error("failure to write attributes - is disk full? do you have write permission?"));
  }
  if (!thd_commit_temp(tmp, final_name)) {
    fprintf(stderr, "** cannot rename %s to %s: %s\n", tmp.c_str(), final_name.c_str(), strerror(errno));
    RETURN(dblk_write_error("Write error in brick file: Is disk full, or write_protected?"));
  }
  // Remove older copies of the brick under other compression names.
  for (int c = -1; c <= COMPRESS_LASTCODE; c++) {
    std::string other = std::string(dkptr->brick_name) + (c >= 0 ? COMPRESS_suffix(c) : "");
    // Runs only once the new file is in place. Code -1 stands for the plain name, so writing a
    // gzip brick removes an old uncompressed one that a reader might otherwise pick up.
    if (other != final_name && COMPRESS_is_file(other.c_str())) unlink(other.c_str());
  }
  // Recorded only after success, because it describes the bytes now on disk, which later loads
  // will read.
  dkptr->byte_order = out_order;
  RETURN(true);
}

// Works as a chain in which the first matching format writes and returns, so the order of the
// tests matters. Refusals by kind come first, then 1-D text, then naming, time units, attributes
// and the clash test, and finally the choice by name or storage mode. The native datablock writer
// takes what is left.
bool THD_write_3dim_dataset(const char *new_sessname, const char *new_prefixname, THD_3DIM_DATASET *dset,
                            bool write_brick) {
  ENTRY("THD_write_3dim_dataset");
  if (!ISVALID_DSET(dset)) {
    ERROR_message("Cannot write dataset: it is invalid");
    RETURN(fail_count());
  }
  THD_DATABLOCK *blk = dset->dblk;
  THD_DISKPTR *dkptr = blk->diskptr;
  if (!ISVALID_DISKPTR(dkptr)) {
    ERROR_message("Cannot write dataset: invalid diskptr");
    RETURN(fail_count());
  }
  const char *ppp = (new_prefixname != nullptr) ? new_prefixname : dkptr->prefix;
  std::string shown = ppp;
  blk->parent = dset;
  const int sm = dkptr->storage_mode;
  const char *why = nullptr;
  // The first match supplies the reason shown. Storage by volumes is refused only when bricks are
  // wanted; a header alone may pass.
  if (sm == STORAGE_BY_MINC) why = "MINC";
  else if (blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr) why = "MASTERED (sub-bricks)";
  else if (sm == STORAGE_BY_ANALYZE) why = "ANALYZE";
  else if (sm == STORAGE_BY_CTFMRI) why = "CTFMRI";
  else if (sm == STORAGE_BY_CTFSAM) why = "CTFSAM";
  else if (dset->tcat_list != nullptr && dset->tcat_count > 0) why = "TCAT";
  else if (write_brick && sm == STORAGE_BY_VOLUMES) why = "VOLUMES";
  if (why != nullptr) {
    fprintf(stderr, "** cannot write '%s', dset is %s\n", shown.c_str(), why);
    write_refusals++;
    RETURN(fail_count());
  }

  const char *opfx = ppp;  // the name being written decides the surface forms
  const bool is_gifti = sm == STORAGE_BY_GIFTI || thd_ends_with(opfx, ".gii") || thd_ends_with(opfx, ".gii.dset");
  // GIFTI counts as a surface form too. That keeps it out of the one-row text rule and leads it to
  // the shared branch further down, where is_gifti picks the writer.
  const bool is_surf = sm == STORAGE_BY_NI_SURF_DSET || thd_ends_with(opfx, ".zarl.dset") || is_gifti;
  // A name that asks for NIfTI gets NIfTI whatever the grid; only other
  // names of one-row grids become 1-D text.
  const bool nifti_name = thd_ends_with(opfx, ".nii") || thd_ends_with(opfx, ".nii.gz") || thd_ends_with(opfx, ".hdr");
  const bool keep_fmt = is_surf || nifti_name || ORNU_yesenv("ORNU_WRITE_1D_AS_PREFIX");

  // A 500 x 1 x 1 grid becomes text unless keep_fmt is set, while a dataset already stored as 1-D
  // does so regardless. This returns before the disk pointer is renamed, so the new names are
  // passed on to the text writer.
  if (sm == STORAGE_BY_1D || (ISVALID_DATAXES(dset->daxes) && DSET_NY(dset) == 1 && DSET_NZ(dset) == 1 && !keep_fmt)) {
    if (!text_target_writable(new_sessname, new_prefixname, dkptr)) RETURN(fail_count());
    RETURN(THD_write_1D(new_sessname, new_prefixname, dset) ? true : fail_count());
  }

  // From here on the new names live in the disk pointer, which is why the later writers get null
  // names or none.
  THD_init_diskptr_names(dkptr, new_sessname, nullptr, new_prefixname, dset->view_type, 1);

  // Converts the dataset in memory, not just the file: a step of 2000 ms becomes 2 s. Unit,
  // origin, step, duration and slice offsets must change together, and before the attribute
  // refresh so that the header agrees with them.
  if (ISVALID_TIMEAXIS(dset->taxis) && dset->taxis->units == UNITS_MSEC_TYPE &&
      !ORNU_yesenv("ORNU_ALLOW_MILLISECONDS")) {
    THD_TIMEAXIS *ta = dset->taxis;
    ta->units = UNITS_SEC_TYPE;
    ta->ttorg *= 0.001f;
    ta->ttdel *= 0.001f;
    ta->ttdur *= 0.001f;
    if (ta->toff_sl != nullptr)
      for (int i = 0; i < ta->nsl; i++) ta->toff_sl[i] *= 0.001f;
  }

  if (refresh_atr) {
    THD_set_dataset_attributes(dset);
  }
  {
    const char *hs = my_getenv("ORNU_HISTDB_SCRIPT");
    if (hs != nullptr && *hs != '\0') THD_set_char_atr(blk, "HISTDB_SCRIPT", static_cast<int>(strlen(hs)) + 1, hs);
  }

  if (THD_overwrite_allowed_here()) {
    if ((THD_is_file(dkptr->header_name) || THD_is_file(dkptr->brick_name)) && !THD_get_overwrite_ok())
      WARNING_message("Over-writing dataset %s", dkptr->header_name);
  } else {
    const char *dc = my_getenv("ORNU_DECONFLICT");
    char c0 = (dc != nullptr) ? dc[0] : '\0';
    // A value starting with O skips the clash test, one starting with Y accepts a changed name,
    // and anything else, including no value, refuses a clash.
    if (c0 != 'O' && c0 != 'o') {
      // Copied because THD_deconflict_prefix may rewrite the prefix, and the messages need the
      // name that was asked for.
      std::string old = dkptr->prefix;
      // An existing brick file (any compressed form) is a clash as well.
      int changed = THD_deconflict_prefix(dset);
      // The -1 marks a clash for which no new name was made, so even the Y setting ends in a
      // refusal.
      if (!changed && COMPRESS_filecode(dkptr->brick_name) != COMPRESS_NOFILE) changed = -1;
      if (changed != 0) {
        if (changed > 0 && (c0 == 'Y' || c0 == 'y')) {
          WARNING_message("changed output dataset name from '%s' to '%s'", old.c_str(), dkptr->prefix);
        } else {
          ERROR_message("output dataset name '%s' conflicts with existing file", old.c_str());
          ERROR_message("dataset NOT written to disk!");
          RETURN(fail_count());
        }
      }
    }
  }

  const char *pfx = dkptr->prefix;
  if (thd_ends_with(pfx, ".nii") || thd_ends_with(pfx, ".nii.gz") || thd_ends_with(pfx, ".hdr") ||
      THD_get_write_as_nifti() || dkptr->storage_mode == STORAGE_BY_NIFTI) {
    // Joined without a slash, so directory_name has to end in one. A prefix with none of the three
    // endings gains .nii: "./" and "anat" give "./anat.nii".
    std::string fname = std::string(dkptr->directory_name) + pfx;
    if (!thd_ends_with(pfx, ".nii") && !thd_ends_with(pfx, ".nii.gz") && !thd_ends_with(pfx, ".hdr")) fname += ".nii";
    if (!write_brick) {
      ERROR_message("Can't write HEADER only for NIfTI-1 file: %s\n", fname.c_str());
      RETURN(true);
    }
    const char *dbg = my_getenv("ORNU_NIFTI_DEBUG");
    int rc = THD_write_nifti(dset, dbg ? atoi(dbg) : 0, fname.c_str());
    THD_STRCPY(dkptr->brick_name, fname.c_str());
    if (rc != 0) RETURN(fail_count());
    RETURN(true);
  }
  if (thd_ends_with(pfx, ".3D") || dkptr->storage_mode == STORAGE_BY_3D || THD_get_write_as_3D()) {
    if (!write_brick) {
      fprintf(stderr, "** ERROR: can't write HEADER only for .3D file: %s\n", pfx);
      RETURN(fail_count());
    }
    if (!text_target_writable(nullptr, nullptr, dkptr)) RETURN(fail_count());
    RETURN(THD_write_3D(nullptr, nullptr, dset) ? true : fail_count());
  }
  if (thd_ends_with(pfx, ".zarl") || dkptr->storage_mode == STORAGE_BY_ZARL || is_surf) {
    if (is_gifti) {
      RETURN(THD_upcalls().gifti_write(dset, write_brick ? 1 : 0, 0) ? true : fail_count());
    }
    bool ok = THD_write_zarl(dset, write_brick ? 1 : 0);
    RETURN(ok ? true : fail_count());
  }
  // Only a single slice of at least 2 x 2 voxels with one value can be a picture; other shapes
  // with such a name fall through to the native writer.
  if ((thd_ends_with_ci(pfx, ".jpg") || thd_ends_with_ci(pfx, ".png")) && DSET_NX(dset) >= 2 &&
      DSET_NY(dset) >= 2 && DSET_NZ(dset) == 1 && DSET_NVALS(dset) == 1) {
    // Written in the dataset's directory, not the working one, so that a prefix with a path lands there.
    const std::string picture = std::string(dkptr->directory_name) + pfx;
    // Tries to load the values once, then tests again, since a failed load leaves no array to
    // write.
    if (DSET_ARRAY(dset, 0) == nullptr) THD_load_datablock(blk);
    if (DSET_ARRAY(dset, 0) == nullptr) {
      ERROR_message("cannot write '%s': its values are not in memory", picture.c_str());
      RETURN(fail_count());
    }
    RETURN(mri_write_jpg(picture.c_str(), DSET_BRICK(dset, 0)) > 0 ? true : fail_count());
  }
  bool ok = THD_write_datablock(blk, write_brick);
  RETURN(ok ? true : fail_count());
}
