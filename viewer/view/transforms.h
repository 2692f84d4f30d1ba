// Transforms: named, registered operations that derive child datasets from
// parent datasets (or surfaces) shown on surfaces.  All transforms of the
// process live in the transform list of the common fields (PLIVg_CF->
// XformList), appended at its tail and released with the list.  The only
// kind is the dot-product transform "Dot".  The controller window is built
// and raised through hooks that the window code installs; without them a
// transform simply has no window (gui stays null).
#pragma once

#include <cstdio>

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "surface/log/lists.h"
#include "viewer/common_fields.h"

#define PLIV_XFORM_MAX_PARENTS 32
#define PLIV_XFORM_MAX_CHILDREN 32
#define PLIV_XFORM_CODE_LENGTH 50  // 49 characters and the terminating zero
#define PLIV_XFORM_NAME_LENGTH 128

// The controller window of a transform; the three arrow fields are owned
// (AF0 the low band-pass frequency, AF1 the high one, AF2 the baseline
// degree).  ShowPreProc_tb is never built and stays null.
typedef struct {
  PLIV_Widget AppShell;
  PLIV_Widget Active_tb;
  PLIV_Widget ParentLabel_lb;
  PLIV_ARROW_TEXT_FIELD *AF0;
  PLIV_ARROW_TEXT_FIELD *AF1;
  PLIV_ARROW_TEXT_FIELD *AF2;
  PLIV_Widget SaveOpts_pb;
  PLIV_Widget SavePreProc_pb;
  PLIV_Widget ShowPreProc_tb;
  PLIV_Widget Apply_pb;
  PLIV_Widget OrtFile_pb;
  PLIV_Widget OrtFileLabel_lb;
} PLIV_XformInterface;
typedef PLIV_XformInterface PLIV_XFORM_INTERFACE;

typedef struct {
  char name[PLIV_XFORM_NAME_LENGTH];
  char idcode_str[PLIV_XFORM_CODE_LENGTH];
  char parents[PLIV_XFORM_MAX_PARENTS][PLIV_XFORM_CODE_LENGTH];
  char parent_domains[PLIV_XFORM_MAX_PARENTS][PLIV_XFORM_CODE_LENGTH];
  int N_parents;
  char children[PLIV_XFORM_MAX_CHILDREN][PLIV_XFORM_CODE_LENGTH];
  int N_children;
  int active;       // 1 active; 0 or -1 not
  int ShowPreProc;  // show the preprocessed parents in the window
  NI_group *XformOpts;
  PLIV_XformInterface *gui;
} PLIV_Xform;
typedef PLIV_Xform PLIV_XFORM;

// Window hooks.  create builds xf->gui (showing the current values); raise
// maps and raises an existing window; initialize refreshes its widgets.
typedef void (*PLIV_XformWindowRoutine)(PLIV_Xform *xf);
// Hook that finds (building when needed) the preprocessed copy of a "Dot"
// parent dataset for the "dotopts" element; true when it exists.
typedef bool (*PLIV_DotPreprocessRoutine)(const char *parent_idcode, NI_element *dotopts);
// Hook that shows a field's value in its text (an integer with "%d", a
// real with "%.3f").
typedef void (*PLIV_XformFieldRoutine)(PLIV_ARROW_TEXT_FIELD *field, bool integer);
typedef struct {
  // Headless defaults: the transform has no window.
  PLIV_XformWindowRoutine xform_create_window;
  PLIV_XformWindowRoutine xform_raise_window;
  PLIV_XformWindowRoutine xform_initialize_window;
  // Headless default: nothing is shown.
  PLIV_XformFieldRoutine xform_show_field;
  // Headless default: no copy can be had (false).
  PLIV_DotPreprocessRoutine dot_preprocess;
} PLIV_TransformHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_TransformHooks &PLIV_transform_hooks(void);
void PLIV_install_transform_hooks(const PLIV_TransformHooks &hooks);
using PLIV_TransformHooksScope =
    ORNU_UpcallScope<PLIV_TransformHooks, PLIV_transform_hooks, PLIV_install_transform_hooks>;

// A new inactive transform with the one parent, an empty "XformOpts" group
// and no window, appended to the common list.  Null: silently for null
// arguments or a missing list; with an error when the parent is neither a
// loaded surface nor a loaded dataset ("Invalid parent_idcode"), when a
// "Dot" transform already has this parent, or when the parent can't be
// added.
PLIV_Xform *PLIV_NewXform(const char *name, const char *parent_idcode, const char *parent_domain);
// Releases the options group, the window record and the record (null ok);
// does not unlink it.
void PLIV_FreeXform(PLIV_Xform *xf);
PLIV_XformInterface *PLIV_NewXformInterface(void);
void PLIV_FreeXformInterface(PLIV_XformInterface *gui);

// Finders over the common list (first in list order, then lowest slot).
// The slot index is stored only on a match.
PLIV_Xform *PLIV_Find_XformByID(const char *idcode);
PLIV_Xform *PLIV_Find_XformByParent(const char *name, const char *idcode, int *iloc);
PLIV_Xform *PLIV_Find_XformByChild(const char *name, const char *idcode, int *iloc);
bool PLIV_is_XformParent(const PLIV_Xform *xf, const char *idcode, int *iloc);
bool PLIV_is_XformChild(const PLIV_Xform *xf, const char *idcode, int *iloc);

// Adds a parent (with its domain: the given one, else a dataset parent's
// domain parent, else empty) or a child.  False with an error for null
// input, a code already there, a code of 50 or more characters or a full
// list (32 slots).
bool PLIV_AddXformParent(PLIV_Xform *xf, const char *idcode, const char *domain);
bool PLIV_AddXformChild(PLIV_Xform *xf, const char *idcode);

// Shows the transform's window: made when there is none; else, unless the
// call comes from the window (fromgui), raised and, with initialize, its
// widgets refreshed.  PLIV_SetXformActive (callbacks.h) and
// PLIV_SetXformShowPreProc show it so.
void PLIV_ShowXformWindow(PLIV_Xform *xf, int fromgui, bool initialize);
// Sets ShowPreProc, shows the window, then makes sure every parent of a
// "Dot" transform has its preprocessed copy.  False for null, for another
// name, without "dotopts", for a parent that is no dataset or has no copy.
bool PLIV_SetXformShowPreProc(PLIV_Xform *xf, int ShowPreProc, int fromgui);

// The report of a transform list (new text, caller frees; null when it
// can't be built) and its printing (stream null: standard output).
char *PLIV_Xforms_Info(DList *dl, int detail);
void PLIV_Show_Xforms(DList *dl, FILE *out, int detail);
