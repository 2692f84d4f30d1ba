// Drawn ROIs of one surface as surface datasets ("Node_ROI" type) and as
// node lists by label: a label dataset of one integer label per node, a
// dataset of one label column per distinct label, both optionally with a
// label colour map "Holtmere" of the ROIs' fill colours.
//
//   PLIV_COLOR_MAP *cm = nullptr;
//   PLIV_DSET *d = PLIV_ROIv2Grpdataset(rois, n, SO->idcode_str, 0, 0, &cm);
//   if (d) { ... rois[i] are now null ... }
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"
#include "surface/objects/drawn_rois.h"

// The nodes of all ROIs that share one integer label.
typedef struct {
  int label;
  char *name;   // owned copy of the first such ROI's Label
  int N;        // node indices filled in
  int N_alloc;  // capacity of nodes
  int *nodes;   // owned
} PLIV_ROI_EXTRACT;

// The number of node entries of all strokes (a junction node counts in
// each stroke holding it) and the smallest and largest node (-1 for none).
// -1 after "Null ROI" for a missing ROI or out-parameter.
int PLIV_NodeRange_DrawnROI(const PLIV_DrawnROI *D_ROI, int *min, int *max);
// The first extract of the list with that label, or null.
PLIV_ROI_EXTRACT *PLIV_GetROIExtractLabeled(DList *dlist, int label);
// Frees an extract (the list's element destructor); null is ignored.
void PLIV_FreeROIExtract(void *dd);
// A new list of extracts in the order labels first appear, each holding
// the nodes of its ROIs in stroke and path order (each node once with
// Unique).  The caller destroys it (PLIV_EmptyDestroyList).  Null after a
// message for a bad ROI.
DList *PLIV_ROIv2NodeLists(PLIV_DrawnROI **ROIv, int N_ROIv, int Unique);
// A label dataset over Parent_idcode_str: one row per distinct ROI node in
// ascending order with its label (a node in several ROIs keeps the first
// ROI's label, with a warning), or with Pad_to > 0 the rows 0..Pad_to
// holding Pad_val outside the ROIs.  With cmapp a new colour map of one row
// per distinct label (caller owns).  On success the ROIs are released and
// their slots nulled; on failure they stay the caller's.  Null after a
// message (also for a negative node or a node beyond Pad_to).
PLIV_DSET *PLIV_ROIv2Grpdataset(PLIV_DrawnROI **ROIv, int N_ROIv, const char *Parent_idcode_str, int Pad_to,
                                int Pad_val, PLIV_COLOR_MAP **cmapp);
// A dataset of one Node_Index_Label column per distinct label (named after
// its first ROI), rows the distinct ROI nodes (Pad_to < 0) or 0..Pad_to,
// Pad_val where a label's ROIs are absent.  With cmapp the map also has a
// last row "NothingHere" of key Pad_val.  ROIs released on success only.
PLIV_DSET *PLIV_ROIv2MultiDset(PLIV_DrawnROI **ROIv, int N_ROIv, const char *Parent_idcode_str, int Pad_to, int Pad_val,
                               PLIV_COLOR_MAP **cmapp);
// Obsolete entry point: logs "Obsolete, use PLIV_ROIv2Grpdataset", null.
PLIV_DSET *PLIV_ROIv2dataset(PLIV_DrawnROI **ROIv, int N_ROIv, const char *Parent_idcode_str, int Pad_to, int Pad_val);
