// The tract masks of the object vector: the shadow mask that stands for
// the title row of the masks table, new default masks, the list of masks
// in vector order, the masks table refilled from that list, and deletion
// by identifier code (one mask or all of them).
//
//   int i = PLIV_NewSymMaskDO(nullptr);        // "msk0", white, at the first tract's centre
//   std::vector<PLIV_MaskDO *> all = PLIV_MasksInVector(nullptr, 0, false);
//   PLIV_DeleteMask(all[0]->idcode_str);
#pragma once

#include <string>
#include <vector>

#include "surface/log/lists.h"
#include "surface/objects/mask_objects.h"
#include "viewer/objects/display_objects.h"

struct PLIV_X_SurfCont;
struct PLIV_TABLE_FIELD;

// Shape type of the shadow mask.
#define PLIV_SHADOW_MASK_TYPE "VURAZO"

// True for the shadow mask (type exactly "VURAZO").
bool PLIV_isShadowMask(const PLIV_MaskDO *mdo);

// The vector index of the shadow mask, made (label "TheShadow", one shape
// with colours, world coordinates, registered with every viewer) when
// missing; -1 after an error.  *place (when given) is set to null, then to
// the shadow.
int PLIV_ShadowMaskDO(PLIV_MaskDO **place);

// A new default mask: a ball of half-size 20 named "msk%d" from a count
// of the masks made so far (never reused), its colour and place from that
// count and the given tract's centre (null: the first tract; none: the
// origin); added in world coordinates and registered with every viewer.
// The vector index, or -1 after an error (the count then stays).
int PLIV_NewSymMaskDO(void *tract);

// The masks of dov (null: the global vector; N then ignored) in vector
// order; the shadow first when with_shadow, else left out.
std::vector<PLIV_MaskDO *> PLIV_MasksInVector(const PLIV_DO *dov, int N, bool with_shadow);

// The shadow mask of dov's N entries (its index in *dov_id, -1 when
// none), or null.
PLIV_MaskDO *PLIV_findShadowMDOp_inDOv(const PLIV_DO *dov, int N, int *dov_id);
// A new list (not owning its entries; the caller destroys and frees it)
// of the masks of dov (null: the global vector, N then ignored) in vector
// order, the shadow first when with_shadow, else left out.  Null when the
// vector holds no mask at all; empty when the shadow is the only one and
// is left out.
DList *PLIV_AssembleMasksList_inDOv(const PLIV_DO *dov, int N, int with_shadow);
DList *PLIV_AssembleMasksList(int with_shadow);

// The global mask controller, or null.
PLIV_X_SurfCont *PLIV_MaskCont(void);

// The global mask controller's table of that name, or null.
PLIV_TABLE_FIELD *PLIV_MaskContTable(const char *name);

// Fills row `row` of the masks table from mdo: title "x", letter, label,
// shape ("sphere" / "box"), centre, size, colour and the one-digit alpha,
// transparency and dimming.  False for a missing table or row.
bool PLIV_InitMasksTable_row(PLIV_X_SurfCont *sc, PLIV_MaskDO *mdo, int row);
// One row per mask plus the title row (bound to the shadow mask), each
// filled; with no mask only the title row.  False after a message when a
// row cannot be set.
bool PLIV_InitMasksTable(PLIV_X_SurfCont *sc);

// Removes the mask with identifier code idcode from the viewers and the
// vector (freeing it) and its row from the masks table, ends mask
// manipulation in the viewers that act on it, and counts a mask change.
// True also for a null code or a code that names no object; false with
// "ADOid not for mask type" for another kind of object, or after a failed
// removal.
bool PLIV_DeleteMask(const char *idcode);

// Deletes every mask but the shadow (with a label: only masks with that
// label) of dov (null: the global vector).  The codes are gathered first,
// so the order of the vector does not matter.  Always true.
bool PLIV_DeleteAllMask(const char *label, PLIV_DO *dov, int N);

// n (1, 3 or 4) values joined by "," in the table's number form (prec as
// PLIV_floats_to_string takes it).
std::string PLIV_MaskFloatsText(const float *v, int n, int prec);

// The mask-change counter, incremented by every edit of the masks.
void PLIV_MaskChanged(void);

// Installs the mask services the lower layers ask for: the masks and the
// mask-change counter for the tract selection, the switch that turns the
// expression off after a failure, the expression translation of the
// evaluator's truth-table printer, and the recording of the object a mask
// is dropped on (its parent and datum).
void PLIV_install_mask_services(void);


// Queues "Redisplay_AllVisible" on a new command list and runs the engine
// on it; false after "Failed to register command." or a failed run.
bool PLIV_MaskRedisplayAll(void);
