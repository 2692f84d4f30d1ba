// Callbacks: registered routines that the viewer runs after an event (a
// node selection, event code 1) on one of the datasets they watch, and
// that then refresh the surfaces showing those datasets.  All callbacks of
// the process live in the callback list of the common fields (PLIVg_CF->
// CallbackList), appended at its tail and released with the list.  The
// refresh of a target surface after a run goes through a hook that the
// display code installs; the headless default draws nothing.
#pragma once

#include <cstdio>

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"
#include "viewer/view/transforms.h"

#define PLIV_CALLBACK_MAX_PARENTS 32
#define PLIV_CALLBACK_CODE_LENGTH 50
#define PLIV_CALLBACK_NAME_LENGTH 128

typedef struct PLIV_Callback PLIV_Callback;
// The node-selection transforms know the same record as PLIV_CallbackRecord.
typedef PLIV_Callback PLIV_CallbackRecord;
typedef void (*PLIV_CallbackRoutine)(void *callback);

struct PLIV_Callback {
  int event;  // 1: node selection
  char creator_xform_id[PLIV_CALLBACK_CODE_LENGTH];
  char parents[PLIV_CALLBACK_MAX_PARENTS][PLIV_CALLBACK_CODE_LENGTH];
  char parent_domains[PLIV_CALLBACK_MAX_PARENTS][PLIV_CALLBACK_CODE_LENGTH];
  int N_parents;
  int active;          // > 0: may run
  int pending;         // 1: waits to be run
  int trigger_source;  // source of the request that made it pending; 0 when not
  char function_name[PLIV_CALLBACK_NAME_LENGTH];
  PLIV_CallbackRoutine function;  // called with the record
  NI_group *function_input;       // "input.<name>", holds "event_parameters"
};

// Display refresh of one target surface that shows a parent dataset after
// a run: recolour the dataset's plane, mark the viewers for remixing and
// refresh the selection fields (all of them when doall is set or the
// target is not the current object of the controller of ado).  False when
// the remix marking failed.
typedef bool (*PLIV_CallbackRefreshRoutine)(PLIV_SurfaceObject *target, PLIV_DSET *dset, void *ado, int doall);
typedef struct {
  // Headless default: the target is not refreshed (not a failure).
  PLIV_CallbackRefreshRoutine callback_refresh;
} PLIV_CallbackHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_CallbackHooks &PLIV_callback_hooks(void);
void PLIV_install_callback_hooks(const PLIV_CallbackHooks &hooks);
using PLIV_CallbackHooksScope = ORNU_UpcallScope<PLIV_CallbackHooks, PLIV_callback_hooks, PLIV_install_callback_hooks>;

// A new inactive, not pending callback with one parent and its default
// event parameters ("event.new_node" "-1", "event.DO_idcode" and
// "event.overlay_name" empty), appended to the common list.  Null: silently
// for null arguments, a name of 126 or more characters or a missing list;
// with an error for a parent that is neither a loaded surface nor a loaded
// dataset, a parent already watched by a callback of that name, a parent
// that can't be added or a creator code that names no transform.
PLIV_Callback *PLIV_NewCallback(const char *FunctionName, int event, PLIV_CallbackRoutine FunctionPtr,
                                const char *parent_idcode, const char *parent_domain, const char *CreatorXformID);
// Releases the input group and the record (null ok); does not unlink it.
void PLIV_FreeCallback(PLIV_Callback *cb);

// Finders over the common list (first in list order, then lowest slot); the
// slot index is stored only on a match.
PLIV_Callback *PLIV_Find_CallbackByParent(const char *FunctionName, const char *idcode, int *iloc);
PLIV_Callback *PLIV_Find_CallbackByCreatorXformID(const char *CreatorXformID);
bool PLIV_is_CallbackParent(const PLIV_Callback *cb, const char *idcode, int *iloc);
// Adds a parent with its domain (given, else a dataset parent's domain
// parent, else empty).  False with an error for null input, a code already
// there, a code of 50 or more characters or a full list (32 slots).
bool PLIV_AddCallbackParent(PLIV_Callback *cb, const char *idcode, const char *domain);

// Makes the callback pending from a nonzero source (an inactive one only
// gets a notice and true; a pending one or source 0 is an error, false),
// or clears it (always true).  False for null.
bool PLIV_SetCallbackPending(PLIV_Callback *cb, bool pending, int src);
// Sets a transform's active value, shows its window (raised unless the
// call comes from it) and copies the value into the callbacks the
// transform created, clearing their pending state for a nonzero value.
// False for null.
bool PLIV_SetXformActive(PLIV_Xform *xf, int active, int fromgui);
// After a run of an event-1 callback: saves "event.new_node",
// "event.SO_idcode" and "event.overlay_name" under "last_event." and resets
// them ("-1", empty, empty).  True (with a warning, nothing changed) for
// events -1, 0, 2; false with an error for other codes or bad content.
bool PLIV_FlushCallbackEventParameters(PLIV_Callback *cb);
// Runs the routine, clears the pending state, flushes the event
// parameters, then with refresh set refreshes every surface showing a
// dataset parent (see the refresh hook).  False when a dataset parent's
// domain surface is missing and ado is no surface, or a refresh fails.
bool PLIV_ExecuteCallback(PLIV_Callback *cb, int refresh, void *ado, int doall);

// The report of a callback list (new text, caller frees; null when it
// can't be built) and its printing (stream null: standard output).
char *PLIV_Callbacks_Info(DList *cbl, int detail);
void PLIV_Show_Callbacks(DList *cbl, FILE *out, int detail);
