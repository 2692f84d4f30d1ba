// Image writers and the output-stream opener of every text writer.
//
// All writers return 1 when the file was written and 0 when it was not
// (including a failed write or close: a full disk is a failure).  None of
// them stops the program.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

struct floatvec;

// "-", "stdout", "stdout:..." -> standard output; "stderr", "stderr:..." ->
// standard error (a final ".1D" is ignored for this test); anything else
// is a file written beside its name (a device in place) until
// fclose_output_or_std moves it there.  A name taken in any form (a
// dangling link too) is replaced only when overwriting is allowed.  Null
// on failure after a message.
FILE *fopen_output_or_std(const char *name);
// Flushes standard output, leaves standard error; a file is closed and
// moved to its name only when every write and the close succeeded (else
// the name keeps what it held).  Returns 0 on success, EOF otherwise.
int fclose_output_or_std(FILE *fp);

// Raw 2-D format ("MRI kind nx ny" header) for 2-D non-byte/rgb images,
// PNM for 2-D byte and rgb images, the 7-D format for everything else.
int mri_write(const char *name, MRI_IMAGE *im);
// "MR1 kind nx" or "MR2 kind n1 ... nd" header, then all voxels.
int mri_write_7D(const char *name, MRI_IMAGE *im);
// P5/P6 for byte/rgb images; ".jpg" and ".png" names go to the converters,
// names beginning with "|" to mri_write_pnm_pipe.
int mri_write_pnm(const char *name, MRI_IMAGE *im);
// The PNM stream of a byte or rgb image to the standard input of a
// command.  The command is split into words at white space and run
// directly (no shell).
int mri_write_pnm_pipe(const char *command, MRI_IMAGE *im);
// JPEG through cjpeg (quality ORNU_JPEG_COMPRESS, default 95).
int mri_write_jpg(const char *name, MRI_IMAGE *im);
// PNG through pnmtopng.
int mri_write_png(const char *name, MRI_IMAGE *im);
// 1-D text table with one line per image column x (or a TSV file when the
// name ends in ".tsv").
int mri_write_1D(const char *name, MRI_IMAGE *im);
// Text table with one line per image row y; non-finite float values are
// written as 0 (and zeroed in the image).
int mri_write_ascii(const char *name, MRI_IMAGE *im);
// The pixel bytes only.
int mri_write_raw(const char *name, MRI_IMAGE *im);
// The values of a table as one column of text.
void floatvec_write_1D(const char *name, floatvec *fv);
