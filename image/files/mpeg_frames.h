// MPEG movies read as one image per frame through the external decoder
// mpegtoppm (found on the executable search path once per process).
//
// The decoder is run with an argument vector, "-prefix P movie" to write
// frame i as P followed by i in six digits and ".ppm", or "-prefix P
// -count movie" to write the frame count as text into P followed by
// "COUNT". P lies in a private directory (mode 0700, made with mkdtemp
// under TMPDIR, else TEMPDIR, else /tmp, else the current directory) that
// is emptied and removed before the routine returns.
#pragma once

#include "image/mri_image.h"

// A new array of one rgb image per frame, in frame order (byte images when
// ORNU_MPEG_GRAYIZE is yes), or null: empty or missing file (silent), no
// decoder, a decoder that failed or wrote no frame (reported). Files of
// 6,666,667 bytes or more print "++ Decoding file NAME" and ".\n" around
// the decoding. The caller frees the array and its images.
MRI_IMARR *mri_read_mpeg(const char *name);

// Makes the next movie read settle its frame directory base and decoder
// again (see mri_forget_converters, which calls it).
void mri_forget_mpeg_decoder(void);

// The number of frames the decoder reports for the movie; 0 when it cannot
// be learned (empty or missing file, no decoder, no count written).
int mri_imcount_mpeg(const char *name);
