// FreeSurfer annotation files: a parcellation label per node, coded as a
// packed colour (r + 256 g + 65536 b), optionally followed by the colour
// table that names the labels (the older form with bin count and names of
// at most 50 bytes, or the versioned form that current writers produce).
// Every value is a big-endian 4-byte integer.
//
//   PLIV_DSET *labels = nullptr;
//   if (PLIV_readFSannot("lh.aparc.annot", nullptr, nullptr, nullptr, 0, nullptr, -1, -1, &labels)) ...
#pragma once

#include "surface/datasets/surface_dataset.h"

// Reads annotation file `f_name` whole and checks it before anything is
// written.  Then, for each named output (each must not exist unless
// overwriting is allowed): `f_ROI` a node table "node label r g b" (label:
// the lowest bin of the node's colour, or the annotation value when no bin
// has it, with a warning naming the file), `f_cmap` the colour table as a
// colour-map text file (empty without a table), `f_col` a node table
// "node r g b".  With `ctfile` the table is read from that look-up table
// file and `lbl1`..`lbl2` bound the dataset's colour map; otherwise the
// table comes from the annotation file.  With `dset` (set to null first)
// and a table, *dset receives a new Node_Label dataset (caller frees it with
// PLIV_FreeDset): columns "node index" and "node label" (annotation
// values) and the table's colour map as an "ORNU_labeltable" sub-group.
// `Showct` lists the table on standard output.  False after a message
// naming the file (missing or unreadable, truncated, a node count that is
// negative or larger than the file, a node index out of range, a bad
// colour table, an output that exists); nothing is written and no dataset
// is handed back then.
bool PLIV_readFSannot(const char *f_name, const char *f_ROI, const char *f_cmap, const char *f_col, int Showct,
                      const char *ctfile, int lbl1, int lbl2, PLIV_DSET **dset);
