// The two read-only volume formats of the CTF MEG system as datasets: the
// CTF MRI file (".mri": 256^3 voxels of 1 or 2 bytes after a header that
// starts "CTF_MRI_FORMAT VER 2.2") and the SAM image (".svl": 8-byte floats
// on a regular grid after an 8-byte "SAMIMAGE" identity and a 664-byte
// header). In both the voxels are the last bytes of the file.
#pragma once

#include "dataset/records.h"

// A new dataset without data (storage mode CTFMRI, brick_name = the path;
// the fiducials as a tag list when the ears differ), or null after a line
// "** THD_open_ctfmri(PATH): REASON".
THD_3DIM_DATASET *THD_open_ctfmri(const char *fname);

// Reads the voxels of a CTFMRI datablock (byte-swapping short voxels of a
// file of the other byte order). A file that cannot be opened or read in
// full leaves the datablock without data (a short read is reported).
void THD_load_ctfmri(THD_DATABLOCK *dblk);

// A new functional dataset of floats without data (storage mode CTFSAM),
// or null after a line "** THD_open_ctfsam(PATH): REASON".
THD_3DIM_DATASET *THD_open_ctfsam(const char *fname);

// Reads the voxels of a CTFSAM datablock, as the ".mri" loader does.
void THD_load_ctfsam(THD_DATABLOCK *dblk);
