// Which group and which view state an entry of the displayable-object
// vector belongs to, and whether it lies in the subject's anatomical
// space.  The viewer start-up installs these as the object-state answers
// of viewer/view/view_states.h.  Returned texts live in static buffers that the
// next call of the same routine overwrites.
#pragma once

#include "viewer/objects/display_objects.h"

// "ANY" for every kind but surfaces (their Group); null for null.
const char *PLIV_DO_group(const PLIV_DO *dov);
// The view-state name: a surface's State, a volume's record State, graph
// links "ANY_ANATOMICAL" in variant "G3D" else "<variant>_<label>",
// tracts, masks and CIFTI domains "ANY_ANATOMICAL", others "ANY".
const char *PLIV_DO_state(const PLIV_DO *dov);
// The same for entry i of PLIVg_DOv; null outside 0..N-1.
const char *PLIV_DO_group_i(int i);
const char *PLIV_DO_state_i(int i);
// 1 for volumes, tracts, masks and CIFTI domains, a surface's AnatCorrect,
// graph links in variant "G3D"; 0 otherwise and for null.
int PLIV_ADO_is_AnatCorrect(void *ado);
int PLIV_DO_is_AnatCorrect(const PLIV_DO *dov);
// Of entry i of PLIVg_DOv; 0 ("Bad do_id ...") outside 0..N-1.
int PLIV_is_iDO_AnatCorrect(int i);
// 1 when the graph link's variant is "G3D".
int PLIV_GLDO_is_G3D(void *gldo);
// The number of anatomically correct entries of dov (null: PLIVg_DOv and
// its count), their indices in ascending order into list when given.
int PLIV_N_AnatCorrect_DOs(const PLIV_DO *dov, int N_dov, int *list);
// Installs the three answers in viewer/view/view_states.h.
void PLIV_install_object_state_hooks(void);
