// Tracking of the few drawing-library capabilities that the surface drawing
// switches on and off (lighting, polygon stipple, depth test, polygon
// offset fill), so that a drawing call can put back what it found.  The
// tracking list is a DList of PLIV_StateTrackEl with PLIV_free_simple as
// its element destructor.  The state is kept in plain fields; the actual
// queries and switches go through PLIV_object_upcalls().gl_state, which the viewer
// installs.  Without hooks every capability reads as disabled and switching
// does nothing.
//
//   PLIV_StateTrackEl *el = PLIV_NewStateTrackEl("GL_LIGHTING", FuncName);
//   PLIV_SetTrackElVal(el, (void *)0, "save");   // record, then disable
//   dlist_ins_next(&list, list.tail, el);
//   ... PLIV_SetTrackElVal(el, nullptr, "revert"); dlist_destroy(&list);
#pragma once

#include "surface/log/lists.h"

#define PLIV_TRACK_TEXT 32

// One tracked capability.
typedef struct {
  char name[PLIV_TRACK_TEXT];      // capability name of the table below
  char val[PLIV_TRACK_TEXT];       // "%d" of i_val
  char init_val[PLIV_TRACK_TEXT];  // "%d" of i_init_val
  int i_val;                       // current value: 1 enabled, 0 disabled
  int i_init_val;                  // value on entry
  char source[PLIV_TRACK_TEXT];    // routine that started tracking, "unknown" when none
} PLIV_StateTrackEl;

// Query and switches of the drawing library; null members: disabled, and
// switching does nothing.
typedef struct {
  int (*is_enabled)(int code);  // 1 enabled, 0 not
  void (*enable)(int code);
  void (*disable)(int code);
} PLIV_GLStateHooks;

// A new zero-filled element (released with free or PLIV_free_simple) with
// name and source (or "unknown").  Null after "Nothing to do" for a null
// name, or after an error for a name or source of 32 characters or more.
PLIV_StateTrackEl *PLIV_NewStateTrackEl(const char *name, const char *source);
// Sets el by action (only its first letter counts): "save" records the
// capability's state on entry and applies val (non-zero: enabled); "init"
// records the state on entry as both values without switching; "apply"
// applies val; "revert" puts back the state on entry when it differs.
// False after "Nothing to do" (null el or action) or "Bad act==%s" (another
// letter); el is then unchanged.
bool PLIV_SetTrackElVal(PLIV_StateTrackEl *el, void *val, const char *action);
// The first element of the list, from the head, whose name equals name
// exactly; null when none or for null arguments.
PLIV_StateTrackEl *PLIV_FindStateTrackEl(const char *name, DList *list);
// Releases one single buffer; null is ignored.
void PLIV_free_simple(void *ptr);
// "GL_LIGHTING" 2896, "GL_POLYGON_STIPPLE" 2882, "GL_DEPTH_TEST" 2929,
// "GL_POLYGON_OFFSET_FILL" 32823; null gives -1, any other name -2.
int PLIV_GLState_Name2Code(const char *name);
// The reverse: null for -1, "unknown" for a code not in the table.
const char *PLIV_GLState_Code2Name(int code);
