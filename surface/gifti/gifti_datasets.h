// GIFTI data files as surface datasets, through gifticlib: a GIFTI image is
// turned into the surface-dataset group (group "ORNU_dataset" with
// "INDEX_LIST", the "ORNU_atr" column attributes, an optional
// "ORNU_labeltable" group and "SPARSE_DATA") and back, and the surface
// dataset loader reads GIFTI files through it.
//
// Group from an image: one data column per data array that is not
// NODE_INDEX (each must be one-dimensional and row major); the last
// NODE_INDEX array becomes "INDEX_LIST" (refused, naming the file, unless it
// is of an integer type, has one index per data row and, when the values
// are read, no index negative or listed twice); "Name" metadata become
// "COLMS_LABS", intents with "intent_p1".."intent_p3" "COLMS_STATSYM",
// "UniqueID" "self_idcode", "ORNU_History" "HISTORY_NOTE", "TimeStep"
// "ni_timestep", the label table "ORNU_labeltable".  Small integer types
// (INT8, UINT8, INT16, UINT16) are widened to int columns so that every
// value keeps its sign and size; UINT32 is read as int when no value
// exceeds the int range.  The reverse conversion gives each data array the
// datatype of its own column.
#pragma once

extern "C" {
#include <gifti_io.h>
}

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/gifti/gifti_globs.h"

// The surface-dataset group of a GIFTI file (values too when read_data is
// set), owned by the caller (NI_free_element).  Null after a message naming
// the file when gifticlib cannot read it or its arrays are not in dataset
// form (several dimensions, column major, missing values, a type without a
// column form).
NI_group *NI_read_gifti(const char *fname, int read_data);
// Writes the group as a GIFTI file with encoding 0 (default), 1 ASCII,
// 2 base64, 3 compressed base64.  Does not take the group over and does
// not check for an existing file.  0 when written, 1 otherwise.
int NI_write_gifti(NI_group *ngr, const char *fname, int encoding);

// The conversions: a new group from an image (the image gives up and
// releases the node-index array that became the node list and the values
// of the arrays that became columns; the caller releases the rest), and a
// new image from a group (its data arrays point at the
// group's column buffers: null them with clear_gifti_pointers before
// gifti_free_image).  Null when the input is not in dataset form.
NI_group *gifti_to_NSD(gifti_image *gim, int read_data);
gifti_image *NSD_to_gifti(NI_group *ngr);
void clear_gifti_pointers(gifti_image *gim);

// Smallest and largest of n values of a NIfTI datatype and their first
// positions (complex values by magnitude); nothing for null results.
void nifti_get_min_max_posn(const void *vals, int datatype, int n, double *min, int *minpos, double *max, int *maxpos);
// Appends "min max minpos maxpos;" to *str (grown as needed; a null *str
// with *len 0 starts a buffer).  0 on success, 1 on bad input or no memory.
int append_vals(char **str, int *len, int minpos, int maxpos, float min, float max);
// Appends piece and sep (may be null) to *str, growing it.  On no memory
// *str becomes null and *len 0.
void append_str(char **str, int *len, const char *piece, const char *sep);
// Adds an "ORNU_atr" element named `name` holding `str` to the group.
void gnsd_add_atr_string(NI_group *ngr, const char *name, const char *str);
// New array of 4 * n floats interleaving the four colour columns; null when
// any column is missing.  The caller frees it.
float *nsdg_reformat_gifti_rgba(int n, float **cols);

// Reads a GIFTI dataset file (or name + ".gii.dset" when only that exists)
// into a new dataset the caller frees with PLIV_FreeDset; "filename" and
// "label" are set from the file name when the file has none.  Null after an
// error naming the file (the missing-file message only with verb).
PLIV_DSET *PLIV_LoadGIFTIDset(const char *name, int verb);
