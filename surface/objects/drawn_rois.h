// Regions of interest drawn on a surface: the drawn-ROI record (its strokes,
// fills and node sets as a list of ROI data, with an undo/redo action
// stack), the ROI datum with joining of two data end to end, the plain ROI
// of element indices, and text reports.
//
//   PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, nullptr, 1);
//   PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();  ... fill d->nPath ...
//   dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
//   PLIV_freeDrawnROI(roi);
#pragma once

#include <cstdio>

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// One stroke, fill or node set of a drawn ROI.
typedef struct {
  int Type;    // 1 a set of nodes, 4 a path of connected nodes
  int N_n;     // entries of nPath
  int N_t;     // entries of tPath
  int *nPath;  // owned node indices in path order
  int *tPath;  // owned triangle indices crossed by the path
  int action;  // 1 stroke added at the tail, 3 ends joined, 4 area filled, 0 not drawn
  float PathLength;  // length of a node path traced along a plane, 0 when not measured
} PLIV_ROI_DATUM;

// A drawn region; the first three fields are the common header.
typedef struct {
  int do_type;              // left 0: the object vector's entry carries kind ROI_drawn (3)
  char *idcode_str;         // owned, fresh code
  char *Label;              // owned: the given label or "auto label %d"
  int Type;                 // 0 open path, 1 closed path, 2 filled area, 3 node collection
  char *Parent_idcode_str;  // owned: the surface the node indices refer to
  int Parent_side;          // a PLIV_SO_SIDE of the parent, 0 when unknown
  char *ColPlaneName;       // owned: "ROI.<side>.<state>" or "DefROIpl"
  float FillColor[4];
  float EdgeColor[4];
  int EdgeThickness;
  int iLabel;                  // integer label value
  unsigned char ColorByLabel;  // fill colour from the ROI colour map at iLabel
  int DrawStatus;              // 0 in creation, 1 finished
  DList *ROIstrokelist;        // owned list of PLIV_ROI_DATUM, oldest first
  DList *ActionStack;          // owned undo/redo stack
  DListElmt *StackPos;         // position in ActionStack, null for none
  int N_CE;                    // entries of CE, -1 when not computed
  void *CE;                    // owned contour edges (malloc'ed block), null for none
} PLIV_DrawnROI;

// A plain region of element indices.
typedef struct {
  int Type;
  char *idcode_str;         // owned, fresh code
  char *Parent_idcode_str;  // owned
  char *Label;              // owned: the given label or "auto label %d"
  int *ElInd;               // owned indices
  int N_ElInd;
} PLIV_ROI;

// A new drawn ROI over the surface Parent_idcode_str (looked up in the
// registered object vector for its side and state: colour plane
// "ROI.<side letter>.<state>" cut to 11 characters after "ROI", else
// "DefROIpl"), fill 1 0 0 1, edge 0 0 1 1 of thickness 2, colour by label,
// an empty stroke list and action stack.  Without Label it is "auto label
// %d" with the drawn-ROI counter (1 for the first of the process), which
// every successful allocation raises.  Null after "Error %s: Failed
// allocating." when memory runs out or Parent_idcode_str is null.  The
// caller frees it with PLIV_freeDrawnROI.
PLIV_DrawnROI *PLIV_AllocateDrawnROI(const char *Parent_idcode_str, int DrawStatus, int Type, const char *Label,
                                     int iLabel);
// Releases the ROI with its texts, data, action stack and contour; the
// undone actions of the stack (after StackPos) release their own data, as
// those are no longer in the stroke list.  Null is ignored.  Always true.
bool PLIV_freeDrawnROI(PLIV_DrawnROI *D_ROI);
// A new plain ROI with a copy of the N_ElInd indices (zeros when ElInd is
// null); without Label "auto label %d" with the plain-ROI counter (0 for
// the first).  Null after "Error %s: Failed allocating." (also for a
// negative count or a null parent code).  Freed with PLIV_freeROI.
PLIV_ROI *PLIV_AllocateROI(const char *Parent_idcode_str, int Type, const char *Label, int N_ElInd, const int *ElInd);
// Releases a plain ROI; null is ignored.  Always true.
bool PLIV_freeROI(PLIV_ROI *ROI);

// A new zero-filled datum, or null (silently) when memory runs out.
PLIV_ROI_DATUM *PLIV_AllocROIDatum(void);
// Releases a datum and its paths (the stroke lists' element destructor);
// null is ignored.
void PLIV_FreeROIDatum(void *ROId);
// True when both data exist, have nPath and the same N_n node indices.
bool PLIV_isROIdequal(const PLIV_ROI_DATUM *ROId1, const PLIV_ROI_DATUM *ROId2);
// Joins ROId1 onto the end of ROId2 (changing ROId2 only; the caller keeps
// ROId1): the joint node is kept once, the triangle paths are joined
// (their joint triangle once), and ROId2 ends without triangles when ROId1
// has none.  True (also for a null or empty ROId1); false, ROId2 unchanged,
// for a null ROId2, a joint mismatch or no memory for the node path.
bool PLIV_AppendToROIdatum(const PLIV_ROI_DATUM *ROId1, PLIV_ROI_DATUM *ROId2);
// The mirror image: joins ROId1 onto the front of ROId2.
bool PLIV_PrependToROIdatum(const PLIV_ROI_DATUM *ROId1, PLIV_ROI_DATUM *ROId2);

// Prints a datum (nodes and triangles; the lists unless ShortVersion) on
// out (standard error when null).
void PLIV_ShowDrawnROIDatum(const PLIV_ROI_DATUM *ROId, FILE *out, int ShortVersion);
// Prints a drawn ROI and each of its data on out (standard error when null).
void PLIV_ShowDrawnROI(const PLIV_DrawnROI *D_ROI, FILE *out, int ShortVersion);
