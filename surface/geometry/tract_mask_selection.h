// Selection of the tracts of a tract object by the mask objects (boxes and
// balls) of the scene: tracts through any mask ("or"), through every mask
// ("and"), or through a boolean expression whose variables a..z are the
// masks' letters, with a per-tract colour mixed from the masks that hold it.
//
//   TDO->MaskEvalParams = PLIV_AllocMaskEval_Params();
//   int n = PLIV_TractMasksIntersect(TDO, "a & !b");   // TDO->tmask flags
//   ...  PLIV_FreeMaskEval_Params(...)
//
// The masks, the mask-change counter and the expression evaluator belong
// to the viewer, which installs PLIV_geometry_upcalls().tract_masks; until then no
// mask exists, every call evaluates anew and an expression fails.
#pragma once

#include "surface/objects/mask_eval_params.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"

typedef struct {
  // The mask objects of the displayable-object list, in list order.
  int (*N_masks)(void);
  PLIV_MaskDO *(*mask)(int i);
  // The mask-change counter of the common fields.
  int (*mask_state)(void);
  // Boolean evaluation over N_vals entries of 26 letter vectors (null: all
  // true) into res, with colours mixed into rescol; false on failure.
  bool (*bool_mask_eval)(int N_vals, int N_vars, unsigned char **vecs, const char *expr, unsigned char *res,
                         unsigned char *varcol, unsigned char *rescol);
  // Logs message as an error with a pop-up and switches the use of the
  // expression off (no redisplay, toggle button updated).
  void (*expression_off)(const char *message);
  // The object of the displayable-object list with this identifier code
  // when it is a mask, else null.
  PLIV_MaskDO *(*find_mask)(const char *idcode);
} PLIV_TractMaskHooks;

// Prepares *mpar for expr over N_vals tracts: the used letters, a cleared
// mark vector per used letter (unused ones released), the identifier and
// colour of the mask bound to each used letter (the last mask of a letter
// wins; a mask whose name does not begin with a..z is skipped with "Bad
// variable name: %s").  False for null input or N_vals < 1 (no message)
// and after "Failure of love or compassion." when memory runs out.
bool PLIV_PrepMaskEval_Params(const char *expr, int N_vals, PLIV_MASK_EVAL_PARAMS **mpar);

// Flags in *ptmask (one byte per network tract, made zeroed when null) the
// tracts with a point strictly inside a shape of mask MDO (a box, or a
// ball of radius hdim x); tracts flagged already are skipped.  Result: the
// number newly flagged; 0 for the shadow mask or an unknown mask type
// ("Not ready for mask type %s"); -1 for a null argument.
int PLIV_TractMaskIntersect(PLIV_TractDO *TDO, const PLIV_MaskDO *MDO, unsigned char **ptmask);

// Selects the tracts of TDO into TDO->tmask by every mask (expression "or",
// also for null or empty), all of them ("and") or the expression, and
// stores their number in TDO->N_tmask; nothing is recomputed while the
// mask-change counter equals TDO->MaskStateID.  Result: the number
// selected; 0 on failure (after a message), -1 for a null object.
int PLIV_TractMasksIntersect(PLIV_TractDO *TDO, const char *expr);

// What turning the expression off does without a viewer: the error is
// printed (as PLIV_TractMasksIntersect's), nothing else.
void PLIV_TractMaskExpressionOffWithoutViewer(const char *message);
// The mask of the hooks' masks (N_masks, mask) with this identifier code,
// or null: the lookup without a viewer.
PLIV_MaskDO *PLIV_TractMaskByIdWithoutViewer(const char *idcode);
