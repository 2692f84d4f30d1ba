// Colour-identity picking: every pickable (object, primitive) pair drawn in
// a viewer's pick pass gets a contiguous range of 32-bit ids in the
// viewer's pick_colid_list; datum k is painted with the four bytes of the
// id first + k (red the lowest byte).  Reading a pixel back gives the id,
// its range and so the object, the primitive and the datum.  Ids start at
// 100; 0 is the cleared buffer.
//
//   unsigned char *cols = PLIV_DO_get_pick_colid(SDO, "segments", SDO->DrawnDO_variant,
//                                                SDO->Parent_idcode_str, SDO->Parent_do_type, sv);
//   ... draw segment k in cols + 4k ...; free(cols);
#pragma once

#include <cstdint>

#include "surface/log/lists.h"
#include "viewer/surface_viewer.h"

typedef struct {
  int ref_do_type;
  char *ref_idcode_str;
  char *idcode_str;
  char *primitive;
  char *variant;  // may be null
  char *Label;
  int64_t i0, i1;  // first and last id
} PLIV_PICK_COLID_RANGE;

// The colour array (4 N bytes, caller frees) of the object's primitive, or
// null: silently when sv is null or not in pick mode (sv->DO_PickMode),
// after a message for a missing reference, a refused kind or primitive.
unsigned char *PLIV_DO_get_pick_colid(void *DO, const char *primitive, const char *variant,
                                      const char *reference_idcode_str, int ref_do_type, PLIV_SurfaceViewer *sv);
// The colour array of N data of the pair (idcode, primitive): its range is
// kept when count and reference are unchanged, else replaced by a new one
// after the tail's.  Null after "Don't be lazy ..." for missing arguments
// or N < 1, "Pick_list is not initialized", or silently outside pick mode.
// An id past 0xFFFFFFFF is refused ("Exceeding 32 bit color id"), the list
// unchanged.
unsigned char *PLIV_New_colid(PLIV_SurfaceViewer *sv, const char *Label, const char *idcode_str, const char *primitive,
                              const char *variant, const char *reference_idcode_str, int ref_do_type, int N);
// The element of (idcode, primitive) in the viewer's list, or null.
DListElmt *PLIV_Find_In_Pick_Colid_list(PLIV_SurfaceViewer *sv, const char *idcode_str, const char *primitive);
// Removes every range of idcode in sv, or in every viewer for null; false
// ("Failed to identify sv") for a viewer that is not among PLIVg_SVv.
bool PLIV_Remove_From_Pick_Colid_list(PLIV_SurfaceViewer *sv, const char *idcode_str);
// Frees a range record; the list's element destructor.
void PLIV_Free_colid(void *data);
// A new empty pick list for a viewer (destructor PLIV_Free_colid).
DList *PLIV_New_Pick_Colid_list(void);

// The id painted by the four bytes (red lowest).
uint32_t PLIV_colid_from_rgba(const unsigned char rgba[4]);
// The range holding id in sv's list (first in list order) and the datum
// index within it; null for id 0 or an id of no range.
PLIV_PICK_COLID_RANGE *PLIV_Find_Colid_Range(PLIV_SurfaceViewer *sv, uint32_t id, int64_t *datum);

// The index in PLIVg_DOv of the range's reference object, or -1.
int PLIV_Picked_DO_ID(const PLIV_PICK_COLID_RANGE *cod);
// The reference object and its kind (-1 and null when not found).
void *PLIV_Picked_reference_object(const PLIV_PICK_COLID_RANGE *cod, int *do_type);
