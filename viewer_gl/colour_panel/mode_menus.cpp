// The "Col" mode menu and the presses on the column selectors.
#include <Xm/RowColumn.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "surface/colour/interactive_colouring.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"

bool PLIV_SetCmodeMenuChoice(void *ado, const char *name) {
  static const char FuncName[] = "PLIV_SetCmodeMenuChoice";
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(PLIV_ADO_Cont(ado), false);
  PLIV_MENU_WIDGET *m = P ? P->CmapModeMenu : nullptr;
  if (m == nullptr || m->mw == nullptr || m->N_mw < 4 || m->mw[0] == nullptr) return false;
  if (name == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, "PLIV_xColBar", __LINE__, "NULL str");
    return false;
  }
  Widget hist = nullptr;
  XtVaGetValues(static_cast<Widget>(m->mw[0]), XmNmenuHistory, &hist, nullptr);
  if (hist == nullptr) {
    PLIV_SL_Err("NULL whist!");
    return false;
  }
  if (strcasecmp(XtName(hist), name) == 0) return true;
  // From slot 1: matching slot 0 ("Col") would put the menu in the history and answer true for no switch at all.
  for (int s = 1; s < 4; ++s) {
    Widget b = static_cast<Widget>(m->mw[s]);
    if (b && strcasecmp(XtName(b), name) == 0) {
      XtVaSetValues(static_cast<Widget>(m->mw[0]), XmNmenuHistory, b, nullptr);
      PLIV_SetCmapMode(ado, s);
      return true;
    }
  }
  return false;
}

void PLIV_optmenu_EV(Widget w, XtPointer ado, XEvent *ev, Boolean *continue_to_dispatch) {
  static const char FuncName[] = "PLIV_optmenu_EV";
  if (continue_to_dispatch) *continue_to_dispatch = True;
  if (ev == nullptr || ev->type != ButtonPress) return;
  if (ev->xbutton.button == Button2) {
    XUngrabPointer(ev->xbutton.display, CurrentTime);
    return;
  }
  if (w == nullptr || ado == nullptr || ev->xbutton.button != Button3) return;
  if (Widget label = XtNameToWidget(w, "OptionLabel")) {
    Dimension width = 0;
    XtVaGetValues(label, XmNwidth, &width, nullptr);
    if (ev->xbutton.x > width) return;  // on the menu's button: the menu reacts as usual
  } else {
    PLIV_report(MLK_Error, MLA_Log, FuncName, "PLIV_xColBar", __LINE__, "Failed to find la widget");
  }
  if (std::strcmp(XtName(w), "Cmp") == 0) {
    if (!PLIV_CmapSelectList(ado, 0, 1)) PLIV_SLP_Err("Failed to create DsetList");
    return;
  }
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(PLIV_ADO_Cont(ado), false);
  int kind = -1;
  // By widget, not by the names I, T, B: an arrow field's selector is named "rowcolumn" and would open no list.
  for (int k = 0; P && k < 3; ++k)
    if (P->SwitchMenu[k] && P->SwitchMenu[k]->mw && P->SwitchMenu[k]->mw[0] == w) kind = k;
  if (kind < 0) {
    PLIV_SLP_Err("No selection list for %s", XtName(w));
    return;
  }
  if (!PLIV_DsetColSelectList(ado, kind, 0, 1)) PLIV_SLP_Err("Failed to create DsetList");
}
