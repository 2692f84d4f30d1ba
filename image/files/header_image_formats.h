// Images that announce their size in a short text header: the raw 2-D form
// ("MRI" kind nx ny), the raw n-axis form ("MR" and a digit n of 1..7, then
// kind and n lengths), binary PGM ("P5" nx ny maxval) and binary PPM ("P6"
// nx ny maxval).  Header numbers are unsigned decimal integers (in the PGM
// and PPM forms a signed one is refused); anything else between them is
// skipped, and "#" starts a comment to the end of the
// line.  Exactly one character separates the last number from the pixels.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

// Header probes on an open file (rewound first, left open after the
// header).  On success: a new zero-filled image of the header's size and
// kind that the caller owns, and *offset set to the first pixel byte.  Null
// without a message when the file is not of the form, when the header's
// kind or sizes are impossible, or when the file cannot hold the pixels the
// header announces.
MRI_IMAGE *mri_try_mri(FILE *fp, int *offset);
MRI_IMAGE *mri_try_7D(FILE *fp, int *offset);
MRI_IMAGE *mri_try_pgm(FILE *fp, int *offset);

// A new rgb image read from a binary PPM file, named after the file; a
// maxval below 255 stretches the samples to 0..255 (clipped).  Null after
// a message when the file cannot be opened; null silently when it is not a
// PPM file or is too short.
MRI_IMAGE *mri_read_ppm(const char *fname);

// A new array of three byte images (red, green, blue; named "file#R",
// "file#G", "file#B") from a binary PPM file, samples as stored.  Null
// after a message when the file cannot be opened or is too short; null
// silently when it is not a PPM file.
MRI_IMARR *mri_read_ppm3(const char *fname);

// Why fname is not a binary PPM picture mri_read_ppm can read (it cannot
// be opened, another magic, a size or maximum value out of range, pixel
// data short of what the header announces): true with the reason in why
// (nwhy bytes at most, always terminated); false when the file is sound.
bool mri_ppm_problem(const char *fname, char *why, int nwhy);

// The width and height of a binary PPM file in *nx and *ny, or 0 and 0
// (after a message when the file cannot be opened).  Nothing for null
// arguments.
void mri_read_ppm_header(const char *fname, int *nx, int *ny);
