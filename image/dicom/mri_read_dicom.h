// The DICOM image reader: one DICOM file (uncompressed, one grey channel,
// 8, 16 or 32 bits) read into 2-D images, one per frame, or one per slice
// of a Siemens mosaic.  The geometry of what was read is left in
// process-wide values (the MRILIB_ globals of dicom_reader_settings.h,
// obl_info of dicom_obliquity.h and those below), which keep the values of
// the last file read.
#pragma once

#include "image/mri_image.h"

// Image Position reordered to the x, y and slice axes (-666 when unknown).
extern float g_image_posn[3];
// Elements kept from the last file that had them (initially -1).
extern int g_images_in_acq;
extern float g_echo_time;
extern int g_echo_number;
extern int g_elem_0019_10a2;
// Last two numbers of the SOP Instance UID (second-to-last, last).
extern int g_sop_uid_tail[2];
// Signed axis codes (1..3 = scanner x, y, z; sign = direction) of the x,
// y and slice axes of the last image.
extern int g_axis_codes[3];
// 1 when the last read found unsigned 16-bit pixels above 32767.
extern int g_ushort_negative;

// Reads the DICOM file fname.  Returns a new image array that the caller
// owns (mri_imarr_destroy), possibly empty (a Number of Frames below 1),
// or null after a message naming the file: not DICOM, unsupported kind,
// or pixel data missing or shorter than the images it declares.
MRI_IMARR *mri_read_dicom(char *fname);

// 1 when any of the six direction cosines is neither about 0 nor about
// +-1 (tolerance 0.0001), else 0.
int dicom_cosines_are_oblique(float x1, float x2, float x3, float y1, float y2, float y3);

// Sets g_sop_uid_tail from the last two numbers of the UID at the start of
// text (digits and dots, at most 64); nothing when there are not two.
void dicom_parse_sop_uid(const char *text);

// Forgets the series state the reader keeps between files (first-image
// directions, slice-offset count, first slice position and location) and
// clears the MRILIB_ orientation letters, offsets and repetition time, so
// that the next file starts a new series.  The reader itself never calls
// this.
void mri_dicom_reader_reset(void);
