#include "image/image_reader_hooks.h"

MRI_IMARR *(*mri_dataset_slices_hook)(const char *) = nullptr;
MRI_IMAGE *(*mri_dataset_volume_hook)(const char *) = nullptr;
int (*mri_dataset_count_hook)(const char *) = nullptr;
int (*mri_check_dicom_magic_hook)(const char *) = nullptr;
MRI_IMARR *(*mri_read_siemens_hook)(const char *) = nullptr;
MRI_IMAGE *(*mri_read_ge4_hook)(const char *) = nullptr;
MRI_IMAGE *(*mri_read_stuff_hook)(const char *) = nullptr;
MRI_IMARR *(*mri_read_mpeg_hook)(const char *) = nullptr;
int (*mri_imcount_mpeg_hook)(const char *) = nullptr;
int (*mri_probe_ge5_hook)(FILE *, const char *, MRI_IMAGE **, int64_t *, int *) = nullptr;
