// Purging image pixels to temporary files: an image gives up its pixel array,
// which is written to a file "TIM_..." in the temporary directory and read
// back on the next access through mri_data_pointer. Purge files are created
// exclusively, readable and writable by the owner only. Files still on disk
// at normal process exit are removed.
#pragma once

#include "image/mri_image.h"

// Writes the pixel array (after reading delayed or purged data) to a new
// purge file, frees it and marks the image purged (fondisk 4). On failure
// (file cannot be created, short write) an error is reported and the pixels
// stay in memory. Nothing for a null image or one without pixels.
void mri_purge(MRI_IMAGE *im);

// Reads a purged image back and deletes its purge file; fname keeps its
// text. Acts only for a purged image with fname and no pixel array. When
// the file cannot be opened or read completely, or memory runs out, an
// error is reported and the image stays purged with its file kept.
void mri_unpurge(MRI_IMAGE *im);

// Deletes the purge file of a purged image without restoring the pixels
// (fondisk becomes 0; fname keeps its text). Other states are left alone.
void mri_killpurge(MRI_IMAGE *im);

// The temporary directory: TMPDIR, TEMPDIR or "/tmp", the first that is an
// existing directory where a file can be created, else ".". Chosen once.
const char *mri_temp_directory(void);

// A new path in the temporary directory (prefix "_" idcode, or just an
// idcode) that does not exist yet. The caller frees it with free().
char *mri_unique_temp_path(const char *prefix);

// The three-character suffix of this process's purge-file names.
const char *mri_purge_suffix(void);
