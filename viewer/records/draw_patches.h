// The draw-mask record of a surface (SO->DW) and the draw patches made
// from its node mask: a node mask selects nodes, the faces that touch them
// are one patch drawn as usual, and the rest of the surface makes one or
// two context patches.  The patches are kept in the record and rebuilt only
// when regenID changes.
//
//   PLIV_DrawMasks *DW = PLIV_NewDrawMasks(SO->idcode_str);
//   ... DW->nodemask = mask; DW->N_nodemask = n; ++DW->regenID;
//   int np = PLIV_Prep_SO_DrawPatches(SO);   // then draw DW->DrawPatches in order
#pragma once

#include "surface/datasets/linked_records.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// The shared-record kind of draw masks (PLIV_LinkedPtr.LinkedPtrType).
#define PLIV_LINKED_DRAW_MASKS 7

struct PLIV_DrawMasks {
  // Linked-record header (same layout as PLIV_LinkedPtr).
  int do_type;
  int LinkedPtrType;  // PLIV_LINKED_DRAW_MASKS
  int N_links;
  char owner_id[PLIV_OWNER_ID_SIZE];

  unsigned char *nodemask;  // N_Node bytes, non-zero = selected; null = no mask (owned)
  int N_nodemask;           // non-zero entries of nodemask
  DList *DrawPatches;       // PLIV_DrawPatch records in drawing order (owned)
  int regenID;              // raised whenever a new mask is stored
  int patch_state_id;       // regenID for which DrawPatches was built
  char *user_exp;           // owned expressions, may be null
  char *cmask_exp;
  char *last_cmask_exp;
};

typedef struct {
  unsigned char owns_triangles;  // 1: triangles is a private copy
  int *triangles;                // N_Faces * FaceSetDim node indices
  int N_Faces;
  unsigned char Show;
  int PolyMode;
  int TransMode;
} PLIV_DrawPatch;

// A new empty record (no mask, patch_state_id -1) owned by owner_id; null
// when memory runs out.
PLIV_DrawMasks *PLIV_NewDrawMasks(const char *owner_id);

// The number of faces with at least min_hits selected nodes, -1 on error.
// range (optional): {first, last} when the selected faces are one
// contiguous run (the face mask is then not kept), else first -1.
// facemask (optional): receives the face mask (N_FaceSet bytes, caller
// frees; an existing mask it holds is freed).  Without a node mask every
// face is selected (range {0, N_FaceSet-1}).  Needs SO->MF with a mask.
int PLIV_NodeMask_to_FaceMask(PLIV_SurfaceObject *SO, const unsigned char *nodemask, int N_nodemask, int *range,
                              unsigned char **facemask, int min_hits);

// A patch of the block triblock ({0,-1}: whole surface; borrows
// FaceSetList) or, when triblock is null or starts below 0, an owned copy
// of the N_Faces faces set in facemask (every face for a null mask).
// Null after an error.  Freed with PLIV_Free_DrawPatchDatum.
PLIV_DrawPatch *PLIV_New_DrawPatchDatum(PLIV_SurfaceObject *SO, const int *triblock, int N_Faces,
                                        const unsigned char *facemask);
void PLIV_Free_DrawPatchDatum(void *patch);

// The faces not selected (by block or face mask) as up to two patches with
// TransMode 9; *patch1 and *patch2 must hold null.  Returns 0, 1 or 2 (the
// patches made), -1 on error (both left null).
int PLIV_ComplimentaryPatches(PLIV_SurfaceObject *SO, const int *triblock, int N_Faces, const unsigned char *facemask,
                              PLIV_DrawPatch **patch1, PLIV_DrawPatch **patch2);

// Rebuilds SO->DW->DrawPatches when regenID moved on (or the list is
// empty) and returns the number of patches, -1 without surface or record.
int PLIV_Prep_SO_DrawPatches(PLIV_SurfaceObject *SO);

// Frees mask, patches and expressions and resets the counters (so the next
// preparation rebuilds).  False for null.
bool PLIV_EmptyDrawMasks(PLIV_DrawMasks *DW);
// Drops one link while others hold the record, else empties and frees it.
// Always true.
bool PLIV_FreeDrawMasks(PLIV_DrawMasks *DW);
