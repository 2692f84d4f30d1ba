// The window of a scrolled selection list (viewer/controllers/
// scrolled_list.h) in its least form: a shell named after the list's label
// holding a scrolled Motif list, made on first show, refilled on every show
// and withdrawn by its owner.
#pragma once

#include "viewer/controllers/scrolled_list.h"
// X after the viewer records.
#include <X11/Intrinsic.h>
#include <Xm/List.h>

// Shows SL's window with the texts of SL->Entries, the last entry at the top
// unless SL is sorted: made the first time (on SL->PlaceRef's display when
// dpy is null) and placed by SL->PlaceRef and SL->PlaceMode
// (PLIV_PositionWindowRelative_current), later mapped and raised where it
// was left, also after PLIV_HideScrolledList.  Single or browse selections call OnSelect,
// the default action (double click, Return) OnDefault, the window
// manager's close OnClose.  Hidden becomes 0.  Nothing for a null list.
void PLIV_CreateScrolledList(PLIV_ScrolledList *SL, Display *dpy);
// The index among SL->Entries of the text a list callback chose, -1 when
// none matches; *close is set unless the reason was a single or browse
// selection.  The chosen item's position becomes SL->LastPosition, which
// the next show selects and scrolls to.
int PLIV_GetListIchoice(const XmListCallbackStruct *cbs, PLIV_ScrolledList *SL, bool *close);
// The 1-based row at which SL's window shows entry `entry` of SL->Entries
// (the last entry at the top unless SL is sorted); 0 for none.
int PLIV_ScrolledListRowOf(const PLIV_ScrolledList *SL, int entry);
// Withdraws the window and sets Hidden to 1.
void PLIV_HideScrolledList(PLIV_ScrolledList *SL);
