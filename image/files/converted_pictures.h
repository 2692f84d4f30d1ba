// Picture files read through external converter programs (JPEG, GIF, TIFF,
// BMP, PNG, HEIC; PNM through a plain copy) that write a PNM stream to
// their standard output, and the PNM stream parser they share with the
// movie-frame reader.
//
// The converter for a file is chosen by its suffix (".jpg"/".JPG"/".jpeg"/
// ".JPEG" djpeg, ".gif" giftopnm, ".pbm"/".pgm"/".ppm" cat, ".tif"/".tiff"
// tifftopnm, ".bmp" bmptoppm, ".png" pngtopnm, ".heic" magick; each in all
// lower or all upper case). The table of converter paths is built once per
// process from the executable search path; magick stands in for any missing
// converter but cat. Converters run with an argument vector: the file name
// is one literal argument whatever characters it holds.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

// A new byte (P5, P4) or rgb (P6) image named name, or null: the file does
// not have a known picture suffix, its converter is missing (reported, with
// the program's name), or the stream is not an 8-bit PNM picture of at
// least 2 x 2. Samples whose maximum is below 255 are rescaled to 0..255.
// The caller frees the image.
MRI_IMAGE *mri_read_stuff(const char *name);

// Makes the next picture or movie read look its converters and decoder up
// again on the current search path (after the program changed PATH or
// TMPDIR): forgets the converter table, the movie decoder settings and the
// shared program list.
void mri_forget_converters(void);

// Unpacks a byte image whose pixel array holds packed 1-bit rows (most
// significant bit first, rows padded to whole bytes) into one byte (0 or 1)
// per pixel, in place. Null and other kinds are left alone.
void mri_inflate_pbm(MRI_IMAGE *im);

// Parses one PNM picture (P4, P5 or P6 with maximum 1..255) from fp and
// returns a new image named name, or null when the stream is not such a
// picture. A short stream leaves the missing pixels 0. Used for converter
// output and decoded movie frames.
MRI_IMAGE *mri_read_pnm_stream(FILE *fp, const char *name);
