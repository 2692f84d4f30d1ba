// The markup form of a drawn ROI: one row per stroke in the row type
// "PLIV_ZARL_ROI_DATUM" ("int,int,int,int[#3]": action, datum type, node
// count, node indices) with the ROI's properties, and the conversions
// between it and the drawn-ROI record.
//
//   PLIV_ZARL_DRAWN_ROI *z = PLIV_DrawnROI_to_ZARLDrawnROI(roi);
//   ... z->ROI_datum[i] ...
//   PLIV_Free_ZARLDrawnROI(z);
#pragma once

#include "surface/formats/drawn_roi_files.h"
#include "surface/objects/drawn_rois.h"

// One stroke; the layout of the markup row type.
typedef struct {
  int action;
  int Type;
  int N_n;
  int *nPath;
} PLIV_ZARL_ROI_DATUM;

// A drawn ROI in its markup form; owns every text and row path.
typedef struct {
  int Type;
  char *idcode_str;
  char *Parent_idcode_str;
  int Parent_side;
  char *Label;
  char *ColPlaneName;
  float FillColor[4];
  float EdgeColor[4];
  int EdgeThickness;
  int iLabel;
  PLIV_ZARL_ROI_DATUM *ROI_datum;
  int N_ROI_datum;
} PLIV_ZARL_DRAWN_ROI;

// The markup type code of "PLIV_ZARL_ROI_DATUM", defined on first need;
// negative when the type cannot be defined.
int PLIV_ZARL_ROI_DatumCode(void);

// Side names of ROI parents: "side_error", "no_side", "LR", "L", "R"; the
// code of a name (0 for null or an unknown name).
const char *PLIV_ROI_SideName(int side);
int PLIV_ROI_SideCode(const char *name);

// A new markup form with copies of the ROI's texts and strokes (stroke-list
// order), or null for no memory or a null ROI (after the logged error "Null
// ROI").  Freed with
// PLIV_Free_ZARLDrawnROI.
PLIV_ZARL_DRAWN_ROI *PLIV_DrawnROI_to_ZARLDrawnROI(const PLIV_DrawnROI *roi);
// A new finished drawn ROI from the form: its texts copied, its strokes
// taken over in row order (the rows' paths move to the ROI and are nulled
// in the form), DrawStatus finished, Type kept from 3 on and 0 for 0 to 2.
// With ForDisplay each stroke is replayed (the replay_action of the format
// upcalls): with a viewer through the ROI's action stack by its drawing
// action (0 or 1 append, 3 close, 4 fill; another is skipped with a
// message), then the finishing action, so the strokes can be undone one by
// one; without a viewer by PLIV_ReplayDrawnROIStroke.  Null for a null
// form; null after a message for no memory, a missing parent, a node
// outside it or a failed finishing action.  The caller owns it.
PLIV_DrawnROI *PLIV_ZARLDrawnROI_to_DrawnROI(PLIV_ZARL_DRAWN_ROI *z, bool ForDisplay, PLIV_DO *dov, int N_dov);
// The replay of a run without a viewer: a stroke goes straight into the
// stroke list (any action); the finish (datum null) checks every node
// against the parent surface found in dov and computes the contour
// (PLIV_DrawnROI_Contour).  PLIV_ROI_REPLAY_REPORTED after "No surface
// found" or "Nodes in ROI negative, or >= SO->N_Node".
int PLIV_ReplayDrawnROIStroke(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *datum, PLIV_DO *dov, int N_dov);
// Releases the form with its texts and row paths; null is ignored.
void PLIV_Free_ZARLDrawnROI(PLIV_ZARL_DRAWN_ROI *z);

// A diagnostic of the stroke row type: writes an element "A_drawn_ROI" of
// two sample strokes to standard output; with flag 0 it then defines the
// row type "ROI_seg" ("int,int[#1]"), reads the element "ROI" of the file
// qroi.dat, prints its segments and writes it back.  0, or 1 when the file
// cannot be opened or read or its element is not "ROI".
int PLIV_ZarlROIDatumDemo(int flag);
// The same under the name the link code uses.
inline void PLIV_Free_ZARLDrawROI(PLIV_ZARL_DRAWN_ROI *z) { PLIV_Free_ZARLDrawnROI(z); }
