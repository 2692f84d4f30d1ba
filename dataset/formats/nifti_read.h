// Reading NIfTI-1 and NIfTI-2 files (.nii, .nii.gz, .hdr/.img) as
// datasets, through nifticlib.
//
// The header decides the grid (sform or qform, ORNU_NIFTI_PRIORITY), the
// view and template space (transform codes), the datum (types other than
// uint8, int16, float32, complex64 and rgb24 are read as float), the scale
// factors (scl_slope alone becomes a sub-brick factor; slope and intercept
// together are applied on loading), sub-bricks and time axis (4th and 5th
// dimensions), slice timing and statistic intents.  A header extension of
// code 4 carrying the header attributes as markup is applied on opening.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// How THD_load_nifti treats what it reads (process-wide; the default is
// all zeros).  By default non-finite float and complex values (and
// non-finite results of the header's scaling) are set to 0, with the
// warning "file %s: corrected %d float errors".
typedef struct THD_nifti_read_options {
  int keep_nonfinite;  // 1: NaN and infinities reach the caller unchanged
  int exact_integers;  // 1: refuse (load fails) integer values that float cannot hold exactly
} THD_nifti_read_options;

THD_nifti_read_options THD_nifti_get_read_options(void);
void THD_nifti_set_read_options(THD_nifti_read_options opts);

// A new dataset header (no voxel data; storage mode 10), or null.  A file
// whose data offset lies inside its header or past its end, or whose
// dimensions cannot be held, is refused with a message naming it.
THD_3DIM_DATASET *THD_open_nifti(const char *fname);
// Reads the sub-bricks of a NIfTI datablock: 0 on success, 1 on failure
// after an "** ERROR: " message naming the file (a file shorter than its
// header says, a compressed stream that ends early, a file gone since it
// was opened, an integer that cannot be held exactly under the
// exact_integers option); no sub-brick keeps data after a failure.
// float32, float64 and complex64 data are read once, straight from the
// file, in file order.  A single file (.nii, .nii.gz) is opened once for
// its header and data together; the data of a pair's .img through nifticlib.
int THD_load_nifti(THD_DATABLOCK *dblk);
// Reading the sub-bricks of a float32 NIfTI dataset in order, a few at a
// time, without loading them (a caller that reduces each brick as it comes
// needs no memory for the whole dataset).  Each brick's values are exactly
// those THD_load_nifti would leave in memory (byte order, the non-finite
// values and their count under the read options); the dataset's own brick
// factors still apply.
typedef struct THD_nifti_float_reader THD_nifti_float_reader;
// A reader, or null (nothing printed) when dset's bricks cannot be read this
// way: not a float32 NIfTI file opened without a sub-brick selector and not
// yet loaded, a header that no longer matches the dataset, values the
// loader would rescale, or a file that cannot be opened; the caller then
// loads the dataset, which reports any fault.
THD_nifti_float_reader *THD_nifti_float_reader_open(THD_3DIM_DATASET *dset);
// Reads the next count sub-bricks (nvox floats each, one after the other)
// into dst: 1 on success, 0 after an "** ERROR: " message naming the file
// (the same as the loader's) or when fewer than count bricks are left.
int THD_nifti_float_reader_next(THD_nifti_float_reader *reader, int count, float *dst);
// Closes the reader; when every sub-brick was read, gives the loader's
// warning about the non-finite values set to 0.
void THD_nifti_float_reader_close(THD_nifti_float_reader *reader);
// 1 when fname (a .hdr, or the .img of a pair) has a header with a NIfTI
// magic ("ni1", "n+1", "ni2", "n+2"), so that it opens as NIfTI rather than
// as ANALYZE 7.5; 0 otherwise (no such file, or a plain ANALYZE header).
int THD_nifti_header_has_magic(const char *fname);
// View index of a transform code (3, 4, 5: +tlrc; 0, 1: +orig; 2 by the
// generic space name, when given).
int NIFTI_code_to_view(int code, const char *space);
// View index named by ORNU_NIFTI_VIEW ("tlrc", "orig", "acpc"); 0 otherwise.
int NIFTI_default_view(void);
// A new array of n 64-bit copies of ar, or null after a message.
int64_t *copy_ints_as_int64(const int *ar, int n);

#ifdef __cplusplus
// Sets read options for the life of a scope and restores the previous
// ones when it ends.
class THD_nifti_read_options_scope {
 public:
  explicit THD_nifti_read_options_scope(THD_nifti_read_options opts) : saved_(THD_nifti_get_read_options()) {
    THD_nifti_set_read_options(opts);
  }
  ~THD_nifti_read_options_scope() { THD_nifti_set_read_options(saved_); }
  THD_nifti_read_options_scope(const THD_nifti_read_options_scope &) = delete;
  THD_nifti_read_options_scope &operator=(const THD_nifti_read_options_scope &) = delete;

 private:
  THD_nifti_read_options saved_;
};
#endif
