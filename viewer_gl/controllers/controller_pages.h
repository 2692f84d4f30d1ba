// The pages of the shared controller window's notebook: which objects have
// one, their numbers, taking one out, the page in front, and the "Switch"
// field that turns them.
#pragma once

// The viewer records come before the X headers, whose macros (CursorShape)
// clash with their field names.
#include "surface/colour/overlay_record.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// The objects whose controllers have a page in notebook (each controller's
// current object once), null-terminated, in a static table valid until the
// next call (at most 999).
void **PLIV_DOsInSurfContNotebook(Widget notebook);
// The notebook's last page number; 0 for null.
int PLIV_Notebook_PageCount(Widget notebook);
// Takes page out of notebook and destroys it; the pages after it move up
// one number, so that the pages stay numbered 1 to the page count.
void PLIV_RemoveContPage(Widget notebook, Widget page);
// Number (from 1) of the page whose widget is page; 0 when not found.
int PLIV_PageWidgetToNumber(Widget notebook, Widget page);
// 1 when page is the widget of the notebook's current page.
int PLIV_isCurrentContPage(Widget notebook, Widget page);
// True when cp is ado's current colour plane and, with one shared
// controller window, ado's page is the one the notebook shows (false then
// without controller or notebook).
bool PLIV_ADO_isCurColPlane_Shown(const PLIV_OVERLAYS *cp, void *ado);
// Turns the notebook to page number page and shows the number (and the
// page count as maximum) in every built "Switch" field; 0 after an error
// for a null notebook or a page out of range.
int PLIV_SetSurfContPageNumber(Widget notebook, int page);
// Value callback of the "Switch" field of ado's controller.
void PLIV_cb_SurfCont_SwitchPage(void *ado);
// For a surface with a current plane cp: sets the controller's "A" toggle
// to cp's AlphaOpacityFalloff with notification (its callback runs), then
// the "B" toggle to cp's BoxOutlineThresh without; nothing otherwise.
void PLIV_SurfCont_SyncPlaneToggles(void *ado, PLIV_OVERLAYS *cp);
