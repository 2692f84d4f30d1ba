// The option menus of the object controllers and of the ROI drawing
// window: their entry tables and callbacks.  Each entry's callback data is
// its position in the table (the ROI save menus excepted).  The render and
// transparency choices become engine commands; the dataset display choices
// go to the controllers' setters (installed by the controllers); the ROI
// choices are stored in the ROI window's record.
#pragma once

#include "runtime/upcall_scope.h"

// The viewer record comes before the X headers (one of its field names is an X macro).
#include "viewer/surface_viewer.h"
#include "viewer_gl/controls/menu_builder.h"

extern const PLIV_MENU_ITEM PLIV_RenderModeMenu[];
extern const PLIV_MENU_ITEM PLIV_TransMode_Menu[];
extern const PLIV_MENU_ITEM PLIV_ATransMode_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetViewMode_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetFont_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetNodeCol_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetTxtShad_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetGmatBord_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetNodeRad_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetThrough_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetEdgeThick_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetEdgeStip_Menu[];
extern const PLIV_MENU_ITEM PLIV_TractStyle_Menu[];
extern const PLIV_MENU_ITEM PLIV_DsetAlphaVal_Menu[];
extern const PLIV_MENU_ITEM PLIV_TractMask_Menu[];
extern const PLIV_MENU_ITEM PLIV_DrawROI_SaveMode_Menu[];
extern const PLIV_MENU_ITEM PLIV_DrawROI_SaveWhat_Menu[];
extern const PLIV_MENU_ITEM PLIV_DrawROI_WhatDist_Menu[];

// The controllers' display setters, by menu: (object, entry number,
// update-menu flag) -> 1 on success, 0 on failure.  Unset: the choice is
// reported as not available.
enum PLIV_DsetSetter {
  PLIV_SET_DSET_VIEW_MODE,
  PLIV_SET_DSET_FONT,
  PLIV_SET_DSET_NODE_COL,
  PLIV_SET_DSET_TXT_SHAD,
  PLIV_SET_DSET_GMAT_BORD,
  PLIV_SET_DSET_NODE_RAD,
  PLIV_SET_DSET_THROUGH,
  PLIV_SET_DSET_EDGE_THICK,
  PLIV_SET_DSET_EDGE_STIP,
  PLIV_SET_TRACT_STYLE,
  PLIV_SET_DSET_ALPHA_VAL,
  PLIV_SET_TRACT_MASK,
  PLIV_N_DSET_SETTERS
};
typedef int (*PLIV_DsetSetterRoutine)(void *ado, int entry, int update_menu);
// The setters, one slot per PLIV_DsetSetter; each holds "not available"
// until the colour wiring installs the record.
typedef struct {
  PLIV_DsetSetterRoutine by_setting[PLIV_N_DSET_SETTERS];
} PLIV_DsetSetters;
// The record in force (never a null slot), and its installer (a null slot
// is "not available" again; a second, different setter for a slot already
// set is reported, runtime/slot_owners.h).
const PLIV_DsetSetters &PLIV_dset_setters(void);
void PLIV_install_dset_setters(const PLIV_DsetSetters &setters);
using PLIV_DsetSettersScope = ORNU_UpcallScope<PLIV_DsetSetters, PLIV_dset_setters, PLIV_install_dset_setters>;

void PLIV_cb_SetRenderMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetTransMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetATransMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetViewMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetFont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetNodeCol(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetTxtShad(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetGmatBord(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetNodeRad(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetThrough(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetEdgeThick(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetEdgeStip(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetTractStyle(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDsetAlphaVal(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetTractMask(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDrawROI_SaveMode(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDrawROI_SaveWhat(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_SetDrawROI_WhatDist(Widget w, XtPointer client, XtPointer call);

