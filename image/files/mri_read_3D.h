// Raw images described in place of a file name.
//
// "3D[letter]:hglobal:himage:nx:ny:nz:file" describes binary pixel data
// (letter: none short, b byte, s byte-swapped short, i int, f float,
// d double, c complex, r rgb; hglobal -1 means "the images end at the end
// of the file"; the file ALLZERO means all-zero images).
// "3A[s|f|b]:nx:ny:nz:file" describes numbers written as text.
#pragma once

#include "image/mri_image.h"

// A new array of nz images of nx by ny, or null (malformed specification
// silently; unreadable or too short file after a message).
MRI_IMARR *mri_read_3D(const char *spec);
MRI_IMARR *mri_read_3A(const char *spec);

// The parsed fields of a "3D" specification; used by the delayed reader.
struct mri_3D_spec {
  int hglobal;  // bytes before the first image (-1: end-aligned)
  int himage;   // bytes before every image
  int nx, ny, nz;
  int kind;    // datum kind
  int nbytes;  // bytes per voxel
  int swap;    // 1 for byte-reversed 16-bit values
  char fname[256];
};

// Parses a "3D" specification; 1 on success, 0 when it is malformed.
int mri_parse_3D_spec(const char *spec, mri_3D_spec *out);
