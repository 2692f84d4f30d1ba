/*
 * Defines the pointers through which image reading reaches code in other modules. Those whose
 * functions this layer can link start out filled; the rest start null, so callers must test them
 * before use.
 */
#include "image/image_reader_hooks.h"

#include "image/files/converted_pictures.h"
#include "image/files/mpeg_frames.h"
#include "image/scanner_geometry.h"
#include "image/files/scanner_images.h"

MRI_IMARR *(*mri_dataset_slices_hook)(const char *) = nullptr;
MRI_IMAGE *(*mri_dataset_volume_hook)(const char *) = nullptr;
int (*mri_dataset_count_hook)(const char *) = nullptr;
MRI_IMAGE *(*mri_byte_blur2D_hook)(float, MRI_IMAGE *) = nullptr;
MRI_IMAGE *(*mri_rgb_blur2D_hook)(float, MRI_IMAGE *) = nullptr;
// These initialisers are plain function addresses, set before any constructor runs, so start-up
// code can already call them.
int (*mri_check_dicom_magic_hook)(const char *) = check_dicom_magic_num;
MRI_IMARR *(*mri_read_siemens_hook)(const char *) = mri_read_siemens;
MRI_IMAGE *(*mri_read_ge4_hook)(const char *) = mri_read_ge4;
MRI_IMAGE *(*mri_read_stuff_hook)(const char *) = mri_read_stuff;
MRI_IMARR *(*mri_read_mpeg_hook)(const char *) = mri_read_mpeg;
int (*mri_imcount_mpeg_hook)(const char *) = mri_imcount_mpeg;
int (*mri_probe_ge5_hook)(FILE *, const char *, MRI_IMAGE **, int64_t *, int *) = mri_probe_ge5;
