#pragma once

// Room for names and file names in the dataset records.
inline constexpr int THD_MAX_NAME = 5096;

// Storage modes of a disk pointer (`storage_mode`).
enum {
  STORAGE_UNDEFINED = 0,
  STORAGE_BY_BRICK = 2,
  STORAGE_BY_MINC = 3,
  STORAGE_BY_VOLUMES = 4,
  STORAGE_BY_ANALYZE = 5,
  STORAGE_BY_CTFMRI = 6,
  STORAGE_BY_CTFSAM = 7,
  STORAGE_BY_1D = 8,
  STORAGE_BY_3D = 9,
  STORAGE_BY_NIFTI = 10,
  STORAGE_BY_MPEG = 11,
  STORAGE_BY_ZARL = 12,
  STORAGE_BY_NI_SURF_DSET = 13,
  STORAGE_BY_GIFTI = 14,
  STORAGE_BY_NI_TRACT = 15,
  STORAGE_BY_IMAGE_FILE = 16,
  LAST_STORAGE_MODE = 16
};

// 1 when s ends with suf (exactly, or ignoring letter case); null texts give 0.
bool thd_ends_with(const char *s, const char *suf);
bool thd_ends_with_ci(const char *s, const char *suf);
// Dataset file names as text: the storage mode a name's ending implies,
// the known dataset endings and the name editors built on them.  Storage
// modes are the codes of the dataset record (2 header/brick pair, 8 1D,
// 10 NIfTI, ...; 0 for none).

int storage_mode_from_filename(const char *fname);
// As storage_mode_from_filename, and a name ending in a view ("+orig",
// "+acpc", "+tlrc", with or without a final '.') is a header/brick pair.
int storage_mode_from_prefix(const char *fname);
// The name of a storage mode (a constant text; "UNDEFINED" when unknown).
const char *storage_mode_name(int mode);
int is_surface_storage_mode(int mode);
int has_writable_extension(int mode);
int has_known_non_ornu_extension(const char *fname);
// Pointer into fname at its known ending, or null.
const char *find_filename_extension(const char *fname);
// fname without its known ending (and view): one of five rotating static
// buffers, or fname itself when it has no known ending or is too long.
const char *without_ornu_filename_extension(const char *fname);
const char *without_ornu_filename_view_and_extension(const char *fname);
// fname with pre before its last component and suf before its ending
// (rotating static buffers, or fname itself).
const char *modify_ornu_prefix(const char *fname, const char *pre, const char *suf);
// A new copy of the text cut at "+orig", then "+acpc", then "+tlrc"; null
// for null. The caller frees it.
char *EDIT_strip_view_suffix(const char *str);
