#include "viewer_gl/controllers/list_window.h"

#include <X11/Shell.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "surface/log/report.h"
#include "viewer_gl/controls/window_placement.h"

namespace {

void list_CB(Widget w, XtPointer client, XtPointer call) {
  auto *SL = static_cast<PLIV_ScrolledList *>(client);
  auto *cbs = static_cast<XmListCallbackStruct *>(call);
  if (SL == nullptr || cbs == nullptr) return;
  if (cbs->reason == XmCR_DEFAULT_ACTION) {
    if (SL->OnDefault != nullptr) SL->OnDefault(w, SL->OnDefaultData, call);
  } else if (SL->OnSelect != nullptr) {
    SL->OnSelect(w, SL->OnSelectData, call);
  }
}

void close_CB(Widget w, XtPointer client, XtPointer) {
  auto *SL = static_cast<PLIV_ScrolledList *>(client);
  if (SL != nullptr && SL->OnClose != nullptr) SL->OnClose(w, SL->OnCloseData, nullptr);
}

unsigned char policy_of(int p) {
  switch (p) {
    case 1: return XmBROWSE_SELECT;
    case 2: return XmMULTIPLE_SELECT;
    case 3: return XmEXTENDED_SELECT;
    default: return XmSINGLE_SELECT;
  }
}

}  // namespace

void PLIV_CreateScrolledList(PLIV_ScrolledList *SL, Display *dpy) {
  if (SL == nullptr) return;
  const bool made = SL->ListShell == nullptr;
  if (made) {
    if (dpy == nullptr && SL->PlaceRef != nullptr) dpy = XtDisplay(SL->PlaceRef);
    if (dpy == nullptr) return;
    Widget shell = XtVaAppCreateShell(SL->Label, "Pliv", topLevelShellWidgetClass, dpy, XmNdeleteResponse, XmDO_NOTHING,
                                      XmNwidth, SL->WidthPixels, XmNheight, 200, nullptr);
    XmAddWMProtocolCallback(shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False), close_CB, SL);
    Widget rc = XtVaCreateManagedWidget("Tonka", xmRowColumnWidgetClass, shell, nullptr);
    Arg args[2];
    XtSetArg(args[0], XmNselectionPolicy, policy_of(SL->Policy));
    XtSetArg(args[1], XmNvisibleItemCount, 10);
    Widget list = XmCreateScrolledList(rc, const_cast<char *>("list"), args, 2);
    for (const char *cb : {XmNsingleSelectionCallback, XmNbrowseSelectionCallback, XmNmultipleSelectionCallback,
                           XmNextendedSelectionCallback, XmNdefaultActionCallback})
      XtAddCallback(list, cb, list_CB, SL);
    XtManageChild(list);
    SL->ListShell = shell;
    SL->RowCol = rc;
    SL->ListWidget = list;
  }
  Widget list = SL->ListWidget;
  XmListDeleteAllItems(list);
  const int n = SL->Entries != nullptr ? SL->Entries->N_Entries : 0;
  // All rows in one call: lists of many thousand columns stay quick.  A
  // list not kept sorted shows each entry above the ones before it (the
  // last entry at the top); a sorted list shows its entries in their order.
  std::vector<XmString> items;
  items.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int k = 0; k < n; ++k) {
    const int i = SL->Sorted ? k : n - 1 - k;
    items.push_back(
        XmStringCreateLocalized(SL->Entries->Entries[i] ? SL->Entries->Entries[i] : const_cast<char *>("")));
  }
  if (!items.empty()) XmListAddItemsUnselected(list, items.data(), n, 0);
  for (XmString s : items) XmStringFree(s);
  // The row chosen last is selected again and scrolled into view.
  if (SL->LastPosition >= 1 && SL->LastPosition <= n) {
    XmListSelectPos(list, SL->LastPosition, False);
    XmListSetBottomPos(list, SL->LastPosition);
  }
  // Placed once, when made; later shows map and raise the window where it
  // was left (a withdrawn window is not shown again by XtPopup).
  Widget shell = SL->ListShell;
  if (made) {
    XtRealizeWidget(shell);
    (void)PLIV_PositionWindowRelative_current(shell, SL->PlaceRef, SL->PlaceMode);
  }
  XtPopup(shell, XtGrabNone);
  if (!made && XtIsRealized(shell)) XMapRaised(XtDisplay(shell), XtWindow(shell));
  SL->Hidden = 0;
}

int PLIV_GetListIchoice(const XmListCallbackStruct *cbs, PLIV_ScrolledList *SL, bool *close) {
  static const char FuncName[] = {"PLIV_GetListIchoice"};
  if (close != nullptr) *close = false;
  if (SL == nullptr) {
    std::fprintf(stderr, "NULL LW!\n");
    return -1;
  }
  if (close != nullptr)
    *close = cbs == nullptr || (cbs->reason != XmCR_SINGLE_SELECT && cbs->reason != XmCR_BROWSE_SELECT);
  if (cbs == nullptr || cbs->item == nullptr) return -1;
  SL->LastPosition = cbs->item_position;
  char *text = static_cast<char *>(
      XmStringUnparse(cbs->item, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  int found = -1;
  const int n = SL->Entries != nullptr && text != nullptr ? SL->Entries->N_Entries : 0;
  // Departs from taking the first equal label: the entry the chosen row
  // shows (see PLIV_CreateScrolledList), when its label is the text.  Two
  // entries of one label (datasets of one file name) chose the first, and
  // the second's choice showed the first's values.
  const int at = cbs->item_position < 1 ? -1 : SL->Sorted ? cbs->item_position - 1 : n - cbs->item_position;
  if (at >= 0 && at < n && SL->Entries->Entries[at] != nullptr && std::strcmp(SL->Entries->Entries[at], text) == 0)
    found = at;
  for (int i = 0; i < n && found < 0; ++i)
    if (SL->Entries->Entries[i] != nullptr && std::strcmp(SL->Entries->Entries[i], text) == 0) found = i;
  // No equal label: the first one the chosen text begins.
  for (int i = 0; i < n && found < 0; ++i)
    if (SL->Entries->Entries[i] != nullptr && std::strncmp(SL->Entries->Entries[i], text, std::strlen(text)) == 0)
      found = i;
  XtFree(text);
  if (found < 0) PLIV_SLP_Err("Choice not found.");
  return found;
}

int PLIV_ScrolledListRowOf(const PLIV_ScrolledList *SL, int entry) {
  const int n = SL != nullptr && SL->Entries != nullptr ? SL->Entries->N_Entries : 0;
  if (entry < 0 || entry >= n) return 0;
  return SL->Sorted ? entry + 1 : n - entry;
}

void PLIV_HideScrolledList(PLIV_ScrolledList *SL) {
  if (SL == nullptr) return;
  if (SL->ListShell != nullptr && XtIsRealized(SL->ListShell)) {
    Widget shell = SL->ListShell;
    XWithdrawWindow(XtDisplay(shell), XtWindow(shell), XScreenNumberOfScreen(XtScreen(shell)));
  }
  SL->Hidden = 1;
}
