// Stacking order of an object's colour planes: background planes
// (isBackGrnd 1) lie under foreground planes; within each stack PlaneOrder
// counts from 0 at the bottom.  Ordered lists, renumbering, moving a plane
// one step, adding a plane on top of its stack, and the order text.
//
//   DList *fg = PLIV_OverlaysToOrderedList(SO, 1);   // renumbers too
//   ... dlist_destroy(fg); free(fg);
//   PLIV_AddNewPlane(SO, Sover, nullptr, 0, 0);
//
// `ado` is a displayable object whose first field is its kind code; the
// planes of a surface are handled here, those of other kinds through the
// hooks of overlay_planes.h and below.
#pragma once

#include <cstdio>

#include "surface/colour/overlay_record.h"
#include "surface/log/lists.h"

// Element data of an ordered plane list; the list owns the datum, never the
// plane.
typedef struct {
  PLIV_OVERLAYS *Overlay;
} PLIV_OVERLAY_LIST_DATUM;

// Most planes an object may hold after an addition.
#define PLIV_MAX_PLANES_PER_OBJECT 49

// Frees a list datum, not its plane.  Null does nothing.
void PLIV_FreeOverlayListDatum(void *ODv);
// New ordered list of the object's planes (selector 1 foreground, -1
// background, else all), bottom to top, backgrounds first; renumbers the
// listed planes.  Never null; the caller destroys and frees it.
DList *PLIV_OverlaysToOrderedList(void *ado, int Opt);
// Renumbers the planes of the list: backgrounds 0, 1, ..., then
// foregrounds 0, 1, ... in list order.  True.
bool PLIV_ListOrderToPlaneOrder(DList *listop);
// Largest background order of the list (0 when none); smallest foreground
// order (list size - 1 when none).
int PLIV_GetLargestBackroundOrder(DList *listop);
int PLIV_GetSmallestForegroundOrder(DList *listop);
// New text of both stacks ("BK: label oN (name)" lines, then "FG: ...");
// the caller frees it.
char *PLIV_PlaneOrder_Info(void *ado);
void PLIV_Print_PlaneOrder(void *ado, FILE *Out);
// Swap the named plane with the one above (Up) or below (Down) it in its
// stack.  True when moved or already at the end; false when not found.
bool PLIV_MovePlaneUp(void *ado, const char *Name);
bool PLIV_MovePlaneDown(void *ado, const char *Name);
// The plane itself when the object holds it, else the object's plane of the
// same name, else null.
PLIV_OVERLAYS *PLIV_NewPlaneSearch(void *ado, PLIV_OVERLAYS *Overlay);
// Puts the plane on top of its stack and attaches it to the object (and to
// related surfaces of dov when given).  With DuplicateFlag a plane already
// held (same record or name) is kept and true returned.  False, with the
// plane untouched and still the caller's, for a duplicate without the flag,
// a plane with coordinate bias, an object holding 49 planes, or a plane
// that could not be attached.
bool PLIV_AddNewPlane(void *ado, PLIV_OVERLAYS *Overlay, void *dov, int N_dov, int DuplicateFlag);
// True when the column's label contains "(inferred)".
bool PLIV_isDsetColumn_inferred(const PLIV_DSET *dset, int icol);
