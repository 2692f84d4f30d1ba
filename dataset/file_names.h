// Dataset file names, endings and storage modes: the storage-mode table,
// the known dataset endings, name editors, forming a disk pointer's names
// and picking an unused output name.
#pragma once

#include "dataset/records.h"

int storage_mode_from_filename(const char *fname);
int storage_mode_from_prefix(const char *fname);
const char *storage_mode_name(int mode);
int is_surface_storage_mode(int mode);
int has_writable_extension(int mode);
int has_known_non_ornu_extension(const char *fname);
// Pointer into fname at its known ending, or null.
const char *find_filename_extension(const char *fname);
// Rotating static results (or fname itself; see the module notes).
const char *without_ornu_filename_extension(const char *fname);
const char *without_ornu_filename_view_and_extension(const char *fname);
const char *modify_ornu_prefix(const char *fname, const char *pre, const char *suf);

// The view code of a view index ("orig", "acpc", "tlrc", "rgst"), or null.
const char *THD_view_code(int view);
// Forms the disk pointer's names from directory, header name, prefix and
// view (any may be null or empty); see the module notes for the rules.
void THD_init_diskptr_names(THD_DISKPTR *dkptr, const char *dirname, const char *headname,
                            const char *prefixname, int view_type, int do_brick);
// Picks an unused prefix (1 when it changed the dataset's prefix).
int THD_deconflict_prefix(THD_3DIM_DATASET *dset);
// Picks an unused file name in place (buffer of THD_MAX_NAME bytes).
int THD_deconflict_filename(char *fname);
