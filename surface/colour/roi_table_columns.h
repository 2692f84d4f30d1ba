// Drawn ROIs from parallel table columns: a column of node indices, an
// optional column of integer labels and optional R, G, B columns.  Rows of
// one label make one ROI; the ROIs come in ascending label order.
//
//   int n = 0;
//   PLIV_DrawnROI **rois = PLIV_MultiColumnsToDrawnROI(N, nodes, 2, labels, 2, nullptr, -1, nullptr, -1,
//                                                      nullptr, -1, nullptr, 0, "lh.1D.roi", SO->idcode_str,
//                                                      &n, false, 0, nullptr, 0);
//   ... for (i < n) PLIV_freeDrawnROI(rois[i]); free(rois);
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/objects/drawn_rois.h"

// Makes the ROIs of N rows.  Columns are arrays of N values of type 2
// (int) or 3 (float; indices and labels are truncated toward zero); an
// absent column is null (with type -1), present ones fill from the left:
// 1 node; 2 node, label; 4 node, R, G, B; 5 node, label, R, G, B (3 is
// refused).  Every ROI gets Parent_idcode_str, the label text
// "(<label>)<name without extension>" ("BadLabel" without a name), fill
// colour from the columns, ColMap (label map: row by label with
// DirectIndex, else by key; (-1,-1,-1) for none), the good-colour hook or
// yellow for a node column alone; blue edges of thickness 3.  NoStroke
// drops each ROI's stroke list and action stack.  ForDisplay checks the
// nodes against the parent found in dov.  A negative node index is
// refused.  The caller owns the array and the ROIs; *N_ROI is set only on
// success.  Null after a message on any failure (no ROI survives).
PLIV_DrawnROI **PLIV_MultiColumnsToDrawnROI(int N, const void *nodecol, int nodetp, const void *col1, int tp1,
                                            const void *col2, int tp2, const void *col3, int tp3, const void *col4,
                                            int tp4, const PLIV_COLOR_MAP *ColMap, int NoStroke, const char *FileName,
                                            const char *Parent_idcode_str, int *N_ROI, bool ForDisplay, int DirectIndex,
                                            PLIV_DO *dov, int N_dov);

// The colour of entry index of the good label map for map_name (the ROI
// label maps by size): the first three components of PLIV_a_good_col;
// false when there is none.  The default of the good-colour hook.
bool PLIV_ROI_good_colour(const char *map_name, int index, float rgb[3]);
// The good-colour hook PLIV_MultiColumnsToDrawnROI asks for a label row
// without a colour map.  It is installed with the format record
// (PLIV_FormatUpcalls::roi_good_colour, surface/formats/format_upcalls.h);
// its default, and what a null member puts back, is PLIV_ROI_good_colour.
using PLIV_ROIGoodColour = bool (*)(const char *map_name, int index, float rgb[3]);
typedef struct {
  PLIV_ROIGoodColour good_colour;
} PLIV_ROITableHooks;
void PLIV_install_roi_table_hooks(const PLIV_ROITableHooks &hooks);
const PLIV_ROITableHooks &PLIV_roi_table_hooks(void);  // the record in force
