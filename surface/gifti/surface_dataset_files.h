// Loading and writing surface datasets by file name, in every file form:
// markup (text or binary), 1-D text with or without a markup header, pure
// 1-D numbers, GIFTI and (reading only) OpenDX.  The form comes from the
// caller's code or from the name's extension; a name whose form cannot be
// told is tried as markup, then as 1-D text, then as OpenDX.
//
// Names may carry selectors after the file name: [1,3] (columns, by number
// or label), {0..4} (filled rows), #3,5# (node indices) and [i] (the node
// indices alone as a data column).
#pragma once

#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/surface_dataset.h"

// Loads `name` into a new dataset the caller frees with PLIV_FreeDset; the
// dataset is not listed.  *form (when given): a non-zero code is used as
// given, 0 is replaced by the guessed form (or by the last reader tried).
// The "filename" attribute becomes the name without selectors; NaN and
// infinite values are set to 0 unless ORNU_FLOATSCAN is NO.  Null after an
// error when the file cannot be read or a selector cannot be applied;
// nothing is left allocated.
PLIV_DSET *PLIV_LoadDset_eng(const char *name, PLIV_DSET_FORMAT *form, int verb);
// The same, then printing and emptying the work message log (_s also
// hands the entries to the surface message log).
PLIV_DSET *PLIV_LoadDset_s(const char *name, PLIV_DSET_FORMAT *form, int verb);
PLIV_DSET *PLIV_LoadDset_ns(const char *name, PLIV_DSET_FORMAT *form, int verb);
PLIV_DSET *PLIV_Load1DDset_s(const char *name, int verb);
PLIV_DSET *PLIV_Load1DDset_ns(const char *name, int verb);
PLIV_DSET *PLIV_far2dset_s(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                           int vec_num, int ptr_cpy);
float *PLIV_Load1D_s(const char *name, int *ncol, int *nrow, int transpose, int verb);

// Writes the dataset to `name` (null: its "filename") in form `form` (0:
// guessed from the name, markup when nothing can be told).  An existing
// file is replaced only with `overwrite`.  With `autoid` an id code made
// from the old file name is re-made from the new one.  Returns the name of
// the file written, a new text the caller frees ("stdout" or "stderr" for
// the standard-stream forms), or null after log entries; after a failure
// the dataset's file name, id code and label are as before the call.
char *PLIV_WriteDset_eng(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb, int autoid);
char *PLIV_WriteDset_s(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb);
char *PLIV_WriteDset_ns(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb);
// Writes a copy under an id code made from `name` while the dataset in
// memory keeps its id code and file name.
char *PLIV_WriteDset_PreserveID(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb);

// The output file name of a write (through *NameOut, a new text, not for
// the standard-stream forms): 1 when that file exists, 0 when not, -1 after
// a log entry (no name, bad form).
int PLIV_WriteDset_NameCheck_eng(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut);
int PLIV_WriteDset_NameCheck_s(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut);
int PLIV_WriteDset_NameCheck_ns(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut);

// The process-wide switch that puts node indices into 1-D output.
void PLIV_Set1DNodeIndexOutput(int v);
int PLIV_Get1DNodeIndexOutput(void);
