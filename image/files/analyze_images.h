// ANALYZE 7.5 image pairs: a 348-byte header file "name.hdr" and a pixel
// file "name.img" (upper-case pairs "name.HDR" / "name.IMG" as well).  The
// header may be of either byte order; pixels of the other order are
// reversed on reading and the images marked was_swapped.  funused1 is a
// scale factor (ignored when ORNU_ANALYZE_SCALE is NO; ORNU_ANALYZE_FLOATIZE
// YES turns integer data into float without a factor).  A valid origin in
// the originator field sets the orientation hint MRILIB_orients to
// "LRPAIS".
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// The header record, laid out as the published format (348 bytes).
struct analyze75_header {
  // header_key
  int32_t sizeof_hdr;
  char data_type[10];
  char db_name[18];
  int32_t extents;
  int16_t session_error;
  char regular;
  char hkey_un0;
  // image_dimension
  int16_t dim[8];
  char vox_units[4];
  char cal_units[8];
  int16_t unused1;
  int16_t datatype;
  int16_t bitpix;
  int16_t dim_un0;
  float pixdim[8];
  float vox_offset;
  float funused1;
  float funused2;
  float funused3;
  float cal_max;
  float cal_min;
  float compressed;
  float verified;
  int32_t glmax;
  int32_t glmin;
  // data_history
  char descrip[80];
  char aux_file[24];
  char orient;
  char originator[10];
  char generated[10];
  char scannum[10];
  char patient_id[10];
  char exp_date[10];
  char exp_time[10];
  char hist_un0[3];
  int32_t views;
  int32_t vols_added;
  int32_t start_field;
  int32_t field_skip;
  int32_t omax, omin;
  int32_t smax, smin;
};
static_assert(sizeof(analyze75_header) == 348, "ANALYZE header must be 348 bytes");

// The slices of the pair named by its header file (nx by ny each; all
// slices of all volumes), as a new array the caller owns.  Null silently
// for a name not ending in "hdr"/"HDR", dim[0] = 0 or nx, ny below 2; null
// after a message naming the file for an unreadable or short header, an
// unknown datatype, a missing, empty or too short pixel file.
MRI_IMARR *mri_read_analyze75(const char *hname);

// The same pair as one 3-D image per volume (double data refused), with
// dt from pixdim[4].
MRI_IMARR *mri_read3D_analyze75(const char *hname);

// Reverses in place the numeric fields of the header's first 148 bytes
// (sizeof_hdr, extents, session_error, dim, datatype, bitpix, dim_un0,
// pixdim, vox_offset, funused1..2, cal_max .. glmin); unused1, funused3,
// the text fields and the history part stay as read.  Nothing for null.
void swap_analyze_hdr(analyze75_header *h);

// Reads the first 348 bytes of an ANALYZE header file into *h (converted
// to this machine's byte order; *swapped set to 1 when it was reversed).
// 1 on success; 0 when the file cannot be opened (*open_failed set) or is
// shorter than 348 bytes.
int analyze75_read_header(const char *hname, analyze75_header *h, int *swapped, int *open_failed);
