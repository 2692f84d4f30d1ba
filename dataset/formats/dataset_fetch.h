// Datasets and 1-D tables named by http:// or ftp:// URLs, fetched and
// opened as if they were local files.  The dataset opener (THD_open_dataset)
// hands URL names to THD_fetch_dset.
//
// Every download lands in a private directory (mode 0700) or a unique file
// (mode 0600) under the temporary directory and is removed before the
// routine returns; the data are then held in memory.  Progress lines go to
// standard error.
#pragma once

#include <cstdio>

#include "dataset/records.h"
#include "image/files/fetch_1D.h"
#include "image/mri_image.h"

// A new dataset with its data loaded (the caller frees it with
// THD_free_dataset), or null after a message.  A single-file name (.nii,
// .nii.gz, .zarl, .zarl.dset, .gii, .gii.dset, .mnc, .mnc.gz, .1D,
// .1D.dset) is fetched whole; any other name is a header-and-brick
// dataset: NAME.HEAD (".HEAD" added unless present), then NAME.BRIK.gz or,
// failing that, NAME.BRIK.
// A brick shorter than the header needs is an error; ".hdr" names give null.
THD_3DIM_DATASET *THD_fetch_dset(const char *url);
// A text input opened for reading: a local regular file, or the document
// an http:// or ftp:// name fetches (kept in an already removed temporary
// file, so nothing is left behind).  Null after a message naming the input
// and the problem: a directory, a device such as /dev/zero or a FIFO (whose
// reading would never end), a missing or unreadable file, a failed fetch.
// The caller closes the stream.
FILE *THD_open_text_input(const char *name);
// THD_fetch_1D (a 1-D table by URL) is the image layer's: image/files/fetch_1D.h.

// What THD_fetch_many_datasets returns: count, capacity, the elements and
// their tags (THD_FETCHED_DSET for a THD_3DIM_DATASET, THD_FETCHED_1D for
// an MRI_IMAGE).
#define THD_FETCHED_DSET 44301
#define THD_FETCHED_1D 55402
typedef struct {
  int num;
  int nall;
  void **ar;
  int *ic;
} THD_fetched_list;

// Fetches a text list of names (white-space separated, "#" starts a comment
// to the end of its line), each relative to the list's own directory, then
// every dataset and 1-D table (names ending in .1D, 1Dx or 1Dv) it names.
// A new list with at least one element, or null; free it with
// THD_free_fetched_list.
THD_fetched_list *THD_fetch_many_datasets(const char *url);
// Frees every element and the list (null-safe).
void THD_free_fetched_list(THD_fetched_list *list);
