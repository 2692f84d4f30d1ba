/*
 * Opens, raises, places and closes the controller windows of displayable objects and tracks which
 * are open. PLIV_viewSurfaceCont is the main path: it raises an existing shell or has
 * PLIV_cb_createSurfaceCont build one by object type, then places it beside the viewer, marks it
 * open and refreshes its contents. Controllers either have a window each or share one notebook
 * window, and in the shared case the open state applies to all pages together. Closing only
 * unrealizes the shell, so the widgets remain for the next opening. The rest sets menu choices and
 * shows an object's report in a text window.
 */
#include "viewer_gl/controllers/controller_windows.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/object_centre_range.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_windows_internal.h"
#include "viewer_gl/controllers/graph_controller.h"
#include "viewer_gl/controllers/surface_controller.h"
#include "viewer_gl/controllers/tract_controller.h"
#include "viewer_gl/controllers/volume_controller.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/widget_tree.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controls/window_placement.h"
#include "viewer_gl/slices/render_fields.h"
#include "viewer_gl/slices/slice_rows.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "widgets/text_window.h"
#include "widgets/widget_helpers.h"

using namespace controller_windows_internal;

namespace {

// Before the mask module installs its builder a mask builds no window.
void no_window(Widget, XtPointer, XtPointer) {}
constexpr PLIV_ControllerBuilders kHeadless = {.create_mask_controller = no_window};
PLIV_ControllerBuilders g_builders = kHeadless;

}  // namespace

void PLIV_install_controller_builders(const PLIV_ControllerBuilders &builders) {
  // The given table is combined with the defaults because the mask case below calls its builder
  // without testing for null.
  g_builders = ORNU_with_defaults(builders, kHeadless);
}
// Returns a reference to the live table, so a caller that keeps it sees later installs too.
const PLIV_ControllerBuilders &PLIV_controller_builders(void) { return g_builders; }

// Gives no result: a caller learns whether a window came up by looking at the controller's TLS
// afterwards. The object must already have its controller record, since the builders are not
// reached without one.
void PLIV_cb_createSurfaceCont(Widget w, XtPointer ado, XtPointer data) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont"};
  if (PLIV_ADO_Cont(ado) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get Controller for ado %s",
                        ado && PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
    return;
  }
  switch (PLIV_ADO_type(ado)) {
    case SO_type: PLIV_cb_createSurfaceCont_SO(w, ado, nullptr); break;
    case VO_type: PLIV_cb_createSurfaceCont_VO(w, ado, nullptr); break;
    case GDSET_type:
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                          "Cannot create a controller for a datasetwith no rendering variant");
      break;
    case TRACT_type: PLIV_cb_createSurfaceCont_TDO(w, ado, nullptr); break;
    case GRAPH_LINK_type: PLIV_cb_createSurfaceCont_GLDO(w, ado, nullptr); break;
    // Goes through the installed table; with the default builder the call returns and no window
    // exists.
    case MASK_type: g_builders.create_mask_controller(w, ado, nullptr); break;
    // These objects have no controller of their own, and asking for one here is silently ignored.
    case CDOM_type: break;
    default: {
      const int t = PLIV_ADO_type(ado);
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No controller for type %d (%s)", t,
                          PLIV_ObjectTypeCode2ObjectTypeName(t));
      (void)data;
    }
  }
}

// Builds nothing for any type; it only reports which kind of wrong call was made.
void PLIV_cb_createSurfaceCont_CO(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_CO"};
  const int t = PLIV_ADO_type(ado);
  if (t == CDOM_type)
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "CIFTI objects do not have their own controller");
  else
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than VO_type type,\nI don't like that, call me with VO",
                        PLIV_ObjectTypeCode2ObjectTypeName(t));
}

// Serves windows that were never shown, were closed or are iconified. Realizing comes first
// because XtWindow has no window to give before that, and it does nothing to a shell already
// realized. XMapRaised then maps the window and puts it on top.
bool PLIV_BringUpSurfContTLS(Widget shell) {
  if (shell == nullptr) return false;
  XtRealizeWidget(shell);
  Display *dpy = XtDisplay(shell);
  XSync(dpy, False);
  XMapRaised(dpy, XtWindow(shell));
  return true;
}

// Tells whether the shell was built, not whether it is visible: a closed controller still has one.
bool PLIV_Cont_has_Shell(const PLIV_X_SurfCont *c) { return c != nullptr && c->TLS != nullptr; }

namespace {

// Places a controller window next to the viewer window viewer_top (a shared
// window only while it holds its first page), once per viewer.
void place_beside(PLIV_X_SurfCont *c, Widget viewer_top) {
  // Placing only when the viewer changes leaves a window where the user moved it, until the
  // controller is opened from another viewer.
  if (viewer_top == nullptr || c->TLS == nullptr || viewer_top == c->PlaceRef) return;
  c->PlaceRef = viewer_top;
  PLIV_X_Shared *X = shared();
  // In the shared window, a second object's page must not move a window that is already in use, so
  // only the first page places it.
  if (!same_window() || X == nullptr || X->SharedContNotebook == nullptr ||
      PLIV_Notebook_PageCount(X->SharedContNotebook) == 1)
    PLIV_PositionWindowRelative_current(c->TLS, viewer_top, 8);
}

// Starts with w itself, so a shell is its own answer; null when there is no shell above.
Widget shell_of(Widget w) {
  while (w != nullptr && !XtIsShell(w)) w = XtParent(w);
  return w;
}

}  // namespace

bool PLIV_viewSurfaceCont(Widget w, void *ado, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_viewSurfaceCont"};
  if (ado == nullptr || PLIV_ADO_type(ado) == CDOM_type) return false;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr) return false;
  // Without a viewer from the caller the best one for the object is used; with none at all nothing
  // is opened.
  if (sv == nullptr) sv = PLIV_BestViewerForADO(ado);
  if (sv == nullptr) return false;
  Widget viewer_top = sv->X != nullptr ? sv->X->TOPLEVEL : nullptr;
  if (PLIV_ADO_Cont_has_Shell(ado)) {
    if (!PLIV_BringUpSurfContTLS(c->TLS)) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to raise the roof");
      return false;
    }
  } else {
    PLIV_X_Shared *X = shared();
    // A shared window that exists but is closed is brought up before the new page is built into
    // it.
    if (same_window() && X->SharedContShell != nullptr && !X->SameSurfContOpen)
      PLIV_BringUpSurfContTLS(X->SharedContShell);
    PLIV_cb_createSurfaceCont(w != nullptr ? w : viewer_top, ado, nullptr);
    // A controller whose window did not come up is not shown: false, not true.
    if (c->TLS == nullptr) return false;
  }
  // These steps need a controller whose shell exists, so both branches above return early on
  // failure. The window is marked open only now, and PLIV_cb_closeSurfaceCont ignores a controller
  // not marked so.
  place_beside(c, viewer_top);
  PLIV_MarkSurfContOpen(1, ado);
  PLIV_Init_SurfCont_SurfParam(ado);
  PLIV_controller_panel_hooks().fill_xhair_widgets(ado);
  PLIV_InitializeColPlaneShell(ado, static_cast<PLIV_OVERLAYS *>(c->curColPlane));
  // The controller's windows may have taken the GL context: the next
  // redisplay binds the viewer's again.
  PLIV_set_redisplay_flag();
  return true;
}

// Gets a controller built without leaving it in the user's way: a separate window ends up
// iconified. A controller that already has a window is left as it is.
bool PLIV_OpenCloseSurfaceCont(Widget w, void *ado, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenCloseSurfaceCont"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return false;
  if (PLIV_ADO_Cont_Window(ado)) return true;
  // With a widget the controller is built from it and placed beside its shell. Without one a
  // viewer with a top-level window is required, and an existing shell is reopened through
  // PLIV_viewSurfaceCont.
  if (w != nullptr) {
    PLIV_cb_createSurfaceCont(w, ado, nullptr);
    place_beside(c, shell_of(w));
  } else {
    if (sv == nullptr) sv = PLIV_BestViewerForADO(ado);
    if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return false;
    if (!PLIV_ADO_Cont_has_Shell(ado)) {
      PLIV_cb_createSurfaceCont(sv->X->TOPLEVEL, ado, nullptr);
      place_beside(c, sv->X->TOPLEVEL);
    } else if (!PLIV_viewSurfaceCont(sv->X->TOPLEVEL, ado, sv)) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to open surf cont anew");
      return false;
    }
  }
  PLIV_InitializeColPlaneShell(ado, PLIV_ADO_CurColPlane(ado));
  // The shared window is not iconified, as it may hold other objects' pages. The realized test is
  // needed because XIconifyWindow acts on an actual X window.
  if (!same_window() && c->TLS != nullptr && XtIsRealized(c->TLS)) {
    Display *dpy = XtDisplay(c->TLS);
    XIconifyWindow(dpy, XtWindow(c->TLS), 0);
  }
  return true;
}

// Matters only for the shared window: with separate windows it returns true at once.
bool PLIV_OpenSurfCont_if_other(Widget w, void *ado, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenSurfCont_if_other"};
  if (!same_window()) return true;
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr) return false;
  // A closed shared window stays closed; the false result tells the caller that nothing is shown.
  if (!shared()->SameSurfContOpen) return false;
  if (PLIV_ADO_Cont_Window(ado)) return true;
  if (!PLIV_viewSurfaceCont(w, ado, sv)) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to view surface cont");
    return false;
  }
  return true;
}

void PLIV_cb_closeSurfaceCont(Widget, XtPointer ado, XtPointer) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  // The IsOpen test makes a second close harmless.
  if (c == nullptr || c->TLS == nullptr || !c->IsOpen) return;
  if (same_window() && !shared()->SameSurfContOpen) return;
  // Unrealizing destroys the X windows but keeps the widget tree, so PLIV_BringUpSurfContTLS can
  // show the same controller again.
  XtUnrealizeWidget(c->TLS);
  PLIV_MarkSurfContOpen(0, ado);
}

// With a shared window the flag covers every page, since they appear and vanish together; with
// separate windows only ado changes. Returns true in all cases.
bool PLIV_MarkSurfContOpen(int flag, void *ado) {
  if (same_window()) {
    shared()->SameSurfContOpen = flag ? 1 : 0;
    // Set directly as well as in the loop, so ado is marked even if the notebook does not list it.
    if (PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr) c->IsOpen = flag;
    void **objs = PLIV_DOsInSurfContNotebook(shared()->SharedContNotebook);
    for (int k = 0; objs[k] != nullptr; ++k)
      if (PLIV_X_SurfCont *c = PLIV_ADO_Cont(objs[k])) c->IsOpen = flag;
  } else if (ado != nullptr) {
    if (PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado)) c->IsOpen = flag;
  }
  return true;
}

// Whatever its name suggests, it returns the nearest shell at or above w, or null.
Widget PLIV_find_flagged_widget(Widget w) {
  for (; w != nullptr; w = XtParent(w))
    if (XtIsShell(w)) return w;
  return nullptr;
}

// Items count from 1 because slot 0 of the record is the menu itself. Returns 0 for a bad index, a
// null record or a missing arrow field.
int PLIV_Set_Menu_Widget(PLIV_MENU_WIDGET *menu, int i) {
  static const char FuncName[] = {"PLIV_Set_Menu_Widget"};
  if (i < 1) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "i must be >=1");
    return 0;
  }
  if (menu == nullptr) {
    PLIV_report_printed(MLK_Notice, FuncName, kModule, __LINE__, "NULL widget struct");
    DBG_traceback();
    return 0;
  }
  if (menu->mw_type == PLIV_MENU_ARROW_FIELD) {
    // The arrow field in place of a long menu counts its items from 0.
    auto *af = static_cast<PLIV_ARROW_FIELD *>(menu->af);
    if (af == nullptr || af->text_field == nullptr) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Null AF for arrow field menu!");
      return 0;
    }
    char text[32];
    // Item 1 is therefore shown as 0 and item 5 as 4; the text and af->value are set together so
    // that they agree.
    std::snprintf(text, sizeof text, "%d", i - 1);
    XtVaSetValues(af->text_field, XmNvalue, text, nullptr);
    af->value = static_cast<float>(i - 1);
    return 1;
  }
  // An index beyond the record changes nothing but still returns 1: with N_mw of 5, items 1 to 4
  // can be chosen and 5 is ignored. Setting the menu history changes the displayed choice without
  // running the entry's callbacks.
  if (menu->mw != nullptr && i < menu->N_mw && menu->mw[i] != nullptr && menu->mw[0] != nullptr)
    XtVaSetValues(menu->mw[0], XmNmenuHistory, menu->mw[i], nullptr);
  return 1;
}

namespace {

// Given to the text window together with ado. It inverts the button back and clears the pointer,
// so the next press makes a new window and does not write to one that is gone.
void object_info_gone(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return;
  if (c->MoreButton != nullptr) KDX_invert_widget(c->MoreButton);
  c->Nelvost_TextShell = nullptr;
}

}  // namespace

void PLIV_cb_moreNelvost(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_moreNelvost"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return;
  // The report is allocated for this call, and each path below that receives one frees it.
  char *report = PLIV_ADO_Info(ado, PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr, 0);
  if (report == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed in PLIV_SurfaceObject_Info.");
    return;
  }
  const char *label = PLIV_ADO_Label(ado);
  // An open report window is reused with fresh text. The button stays inverted on this path, as a
  // second inversion would make it look released.
  if (c->Nelvost_TextShell != nullptr) {
    auto *tw = static_cast<KDX_textwin *>(c->Nelvost_TextShell);
    KDX_textwin_alter(tw, report);
    std::free(report);
    // XtWindow is meaningful only for a realized shell, so an unrealized one is updated but not
    // raised.
    if (XtIsRealized(tw->shell)) XRaiseWindow(XtDisplay(tw->shell), XtWindow(tw->shell));
    return;
  }
  Widget near = c->MoreButton != nullptr ? c->MoreButton : w;
  KDX_textwin *tw = near != nullptr ? new_KDX_textwin_2001(near, report, 0, object_info_gone, ado) : nullptr;
  std::free(report);
  if (tw == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed in PLIV_CreateTextShellStruct.");
    return;
  }
  if (label != nullptr) XtVaSetValues(tw->shell, XmNtitle, label, nullptr);
  c->Nelvost_TextShell = tw;
  // Inverted once per window created; object_info_gone is the matching second inversion.
  if (c->MoreButton != nullptr) KDX_invert_widget(c->MoreButton);
}
