// Reading a NIfTI header (and its extensions) with one open of its file,
// through nifticlib's header conversion, keeping the file open for the
// voxel data that follow it in a single-file dataset.
#pragma once

#include <cmath>
#include <cstdint>

#include "nifti2_io.h"

// A header as nifticlib's nifti_image_read (no data) makes it, with what
// the file stored before nifticlib adjusted it.
struct THD_nifti_header {
  nifti_image *nim = nullptr;        // owned; nifti_image_free
  znzFile fp = nullptr;              // the header file, still open when asked for; znzclose
  int version = 0;                   // 1 or 2; 0 when the stored header was not read
  double vox_offset = std::nan("");  // as stored; NaN when not read
  int64_t file_size = -1;            // bytes in an uncompressed header file; -1 for a compressed one
  THD_nifti_header() = default;
  THD_nifti_header(const THD_nifti_header &) = delete;
  THD_nifti_header &operator=(const THD_nifti_header &) = delete;
  ~THD_nifti_header();
};

// Reads the header of the existing file hname into *out; false (out->nim
// null) when nifticlib cannot read it.  A binary .nii, .nii.gz, .hdr or
// .hdr.gz header is read with one open; the other forms (the text form, a
// header that only looks like CIFTI, a nifticlib debug level) go through
// nifti_image_read.  With keep_open the header file stays open in out->fp
// when it was read here (null otherwise), placed after the extensions.
bool THD_nifti_read_header(const char *hname, bool keep_open, THD_nifti_header *out);
