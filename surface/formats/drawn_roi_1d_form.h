// The 1-D form of a drawn ROI: its distinct nodes in ascending order, each
// with the ROI's integer label, as written in ".1D.roi" files.
//
//   PLIV_1D_DRAWN_ROI *f = PLIV_DrawnROI_to_1DDrawROI(roi);
//   for (int i = 0; i < f->N; ++i) ... f->iNode[i], f->iLabel[i] ...
//   PLIV_Free_1DDrawROI(f);
#pragma once

#include "surface/objects/drawn_rois.h"

typedef struct {
  int Type;                 // the ROI's type (carried, not written)
  char *idcode_str;         // borrowed from the ROI
  char *Parent_idcode_str;  // borrowed from the ROI
  int Parent_side;
  char *Label;  // borrowed from the ROI
  int *iNode;   // owned: distinct node indices, ascending
  int *iLabel;  // owned: one integer label per node
  int N;        // entries of both arrays
} PLIV_1D_DRAWN_ROI;

// A new 1-D form of the ROI (the nodes of all strokes, sorted, each kept
// once; the texts are borrowed, so the ROI must outlive the form).  Null
// after "Null ROI" or "Failed to allocate".  Freed with PLIV_Free_1DDrawROI.
PLIV_1D_DRAWN_ROI *PLIV_DrawnROI_to_1DDrawROI(const PLIV_DrawnROI *ROI);
// Frees the two arrays and the record (not the borrowed texts); null is
// ignored.
void PLIV_Free_1DDrawROI(PLIV_1D_DRAWN_ROI *ROI_1D);
