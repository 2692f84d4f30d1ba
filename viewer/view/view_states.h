// View states of a viewer and their members: appending a state, finding it
// by name and group, the state of a newly registered object (made on
// demand), the members of given kinds, keeping member indices in step with
// PLIVg_DOv, and the text report of a state.  The records are those of
// viewer/surface_viewer.h (VSv, N_VSv, State, iState, FOV arrays).
#pragma once

#include <cstdio>

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

// Where an object of PLIVg_DOv belongs: its view-state name, its group
// name and whether it is anatomically correct.  The object registry
// installs its routines; the headless defaults answer for surfaces from
// their own State, Group and AnatCorrect fields, and other objects have no
// state.
typedef struct {
  const char *(*state_of)(int iDO);
  const char *(*group_of)(int iDO);
  bool (*anat_correct)(int iDO);
} PLIV_ObjectStateHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_ObjectStateHooks &PLIV_object_state_hooks(void);
void PLIV_install_object_states(const PLIV_ObjectStateHooks &hooks);
using PLIV_ObjectStateHooksScope =
    ORNU_UpcallScope<PLIV_ObjectStateHooks, PLIV_object_state_hooks, PLIV_install_object_states>;
// The answers in force; null / false for an index outside the vector.
const char *PLIV_DO_state_name(int iDO);
const char *PLIV_DO_group_name(int iDO);
bool PLIV_DO_anat_correct(int iDO);

// Appends an empty state (Name and Group null, no members, a new history
// record) and grows the per-state FOV arrays (a new FOV copies state 0's,
// the first ones take FOV_original; auto_FOV_val -1).  False after an
// error when memory runs out; the viewer keeps its states as they were.
bool PLIV_New_ViewState(PLIV_SurfaceViewer *cs);
// Retired: an error (logged) and null.
PLIV_ViewState *PLIV_Alloc_ViewState(int i);
// Index in VSv of the state named nm (group null or "ANY": any group, and
// "ANY_ANATOMICAL" names the first anatomically correct state; otherwise
// the state's Group must equal group or be "ANY"); -1 when none.  A state
// without name ends the search.
int PLIV_WhichState(const char *nm, const PLIV_SurfaceViewer *cs, const char *group);
// The index of the state of object iDO in viewer cSV (null: every viewer,
// last to first; the result is the first viewer's), appending the state
// with the object as its one member when missing and add is set.  -1 on
// failure, -2 when there are no viewers.  A viewer without a current state
// gets the one found (or state 0).
int PLIV_Which_iDO_State(int iDO, PLIV_SurfaceViewer *cSV, int add);
// The first named state of cSV that is usable (its name does not begin
// with "TheShadow") and anatomically correct, else the first named usable
// one; -1 when none (or for null).
int PLIV_FirstGoodState(const PLIV_SurfaceViewer *cSV);
// Index in dov of the axis named "Eye Axis" among cSV's registered objects;
// -1 when none, and after "Error %s: Found more than one Eye Axis." when
// there are several.
int PLIV_GetEyeAxis(const PLIV_SurfaceViewer *cSV, const PLIV_DO *dov, int N_dov);
// AnatCorrect of the viewer's current state; 0 when none.
int PLIV_SV_State_isAnatCorrect(const PLIV_SurfaceViewer *cSV);
// New array (caller frees) of the member indices whose kind is in the
// list ttv (ended by -1), kind by kind, ended by -1; *N gets the count.
// Null when nothing matches.  Kinds other than 1, 15, 23, 24, 25, 29 are
// an error ("Not ready for type %d (%s)") and add nothing.
int *PLIV_ViewState_Membs(const PLIV_ViewState *VS, const int *ttv, int *N);
// Recomputes every member's iDO from its identifier code, dropping members
// whose object (of any kind) has left the vector.  False for null.
bool PLIV_ViewState_MembsRefresh(PLIV_ViewState *VS);
// The same for every state of every viewer of PLIVg_SVv.
bool PLIV_AllViewState_MembsRefresh(void);
// The report of a state (new text, caller frees; "NULL VS.\n" for null)
// and its printing (standard output when out is null); false (error,
// logged) when no report could be built.
char *PLIV_ViewStateInfo(const PLIV_ViewState *VS);
bool PLIV_Show_ViewState(const PLIV_ViewState *VS, FILE *out);
