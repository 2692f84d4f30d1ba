/*
 * Builds the window of an object controller and puts it on the screen. start_build checks the
 * controller and makes ado its current object, build_skeleton creates the window or notebook page
 * with its frames, helpers add the fields, and finish manages the widgets from the inside out,
 * shows the window and fills the fields from the current plane. With separate windows a controller
 * has its own shell; in shared mode the controllers use one shell and notebook, kept in the shared
 * X record. The cross-hair and mapping frames get their contents through g_hooks.
 */
#include "viewer_gl/controllers/controller_layout.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Notebook.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/environ.h"
#include "runtime/pliv_env.h"
#include "runtime/string_fields.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/overlay_record.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/state_choice.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_expose.h"
#include "viewer_gl/controllers/controller_pages.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/controller_windows_internal.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/widget_tree.h"
#include "widgets/widget_helpers.h"

using namespace controller_windows_internal;

namespace {

// Before their modules install them the frames stay empty and nothing is
// filled.
void empty_frame(Widget, void *) {}
void no_fields(void *) {}
void no_mapping(void *, PLIV_OVERLAYS *) {}
constexpr PLIV_ControllerPanelHooks kHeadless = {.create_xhair_widgets = empty_frame,
                                                 .create_cmap_widgets = empty_frame,
                                                 .fill_xhair_widgets = no_fields,
                                                 .fill_cmap_widgets = no_mapping};
// Starts with functions that do nothing, so the calls through it need no null test. The create
// hooks are read while a controller is built, so installing them later leaves frames built earlier
// as they were.
PLIV_ControllerPanelHooks g_hooks = kHeadless;

void switch_page_CB(void *ado) { PLIV_cb_SurfCont_SwitchPage(ado); }

// Shared mode: "All Objs.", the "Switch" field and the object's name in the
// "Disp. Cont." frame.
void shared_additions(PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  PLIV_ControllerSharedControls(c, ado, k.cont, k.switch_label, switch_page_CB, ado);
}

}  // namespace

namespace controller_windows_internal {

// Joins the parts of a help name. With cont "SurfCont", a "Xhair_Info" and b null the result is
// "SurfCont->Xhair_Info"; a non-null b is appended after another "->".
std::string key(const Kind &k, const char *a, const char *b) {
  std::string s = std::string(k.cont) + "->" + a;
  if (b != nullptr) s += std::string("->") + b;
  return s;
}

std::string padded_label(void *ado, int n) {
  const char *label = PLIV_ADO_Label(ado);
  if (label == nullptr) return "???";
  char *p = PLIV_set_string_length(label, ' ', n);
  std::string s = p != nullptr ? p : "???";
  std::free(p);
  return s;
}

// Allocates on the first call and returns the same menu afterwards, when n no longer matters. The
// slot is a reference, so the caller's own pointer is filled.
PLIV_MENU_WIDGET *menu_slot(PLIV_MENU_WIDGET *&slot, int n) {
  if (slot == nullptr) slot = PLIV_Alloc_MenuWidget(n);
  return slot;
}

Widget make_toggle(Widget parent, const char *label, bool state, XtCallbackProc cb, void *ado, const char *help_name,
                   const char *hint, const char *help) {
  Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, parent, nullptr);
  // The last argument, False, keeps the change silent, so setting the first state while building
  // does not run a value-changed callback.
  XmToggleButtonSetState(t, state ? True : False, False);
  if (cb != nullptr) XtAddCallback(t, XmNvalueChangedCallback, cb, ado);
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  PLIV_Register_Widget_Help(t, PLIV_HELP_WIDGET, help_name, hint, help);
  return t;
}

Widget make_button(Widget parent, const char *label, XtCallbackProc cb, void *data, const char *help_name,
                   const char *hint, const char *help, bool managed) {
  // Created unmanaged so that a caller passing managed as false gets a hidden button it can show
  // later. Callback and help are both optional.
  Widget b = XtVaCreateWidget(label, xmPushButtonWidgetClass, parent, nullptr);
  if (cb != nullptr) XtAddCallback(b, XmNactivateCallback, cb, data);
  if (help_name != nullptr) PLIV_Register_Widget_Help(b, PLIV_HELP_WIDGET, help_name, hint, help);
  if (managed) XtManageChild(b);
  return b;
}

}  // namespace controller_windows_internal

// Gives the parent widget for a controller's form: the shell itself with separate windows, a fresh
// notebook page in shared mode. Null means there was no display or no controller, and then nothing
// has been created.
Widget PLIV_ControllerWindow(Widget w, void *ado, PLIV_X_SurfCont *c, const char *title, XtCallbackProc close_cb,
                             XtPointer close_data) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont"};
  PLIV_X_Shared *X = shared();
  Display *dpy = X != nullptr && X->ControllerDisplay != nullptr ? static_cast<Display *>(X->ControllerDisplay)
                                                                 : (w != nullptr ? XtDisplay(w) : nullptr);
  if (dpy == nullptr || c == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No display for the controller");
    return nullptr;
  }
  // The shell name takes part in X resource lookup, so it selects which font entries of the
  // resource database apply to the widgets below.
  const char *shell_name = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  if (same_window() && X->SharedContShell != nullptr) {
    c->TLS = X->SharedContShell;
  } else {
    // Without XmDO_NOTHING Motif would destroy the shell on a window-manager close, leaving the
    // controller with pointers to dead widgets; closing is left to close_cb. A shared shell gets
    // the callback and data of the call that created it, and later calls do not add theirs.
    Widget shell = XtVaAppCreateShell(shell_name, "Pliv", applicationShellWidgetClass, dpy, XmNtitle,
                                      title != nullptr ? title : "", XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
    if (close_cb != nullptr)
      XmAddWMProtocolCallback(shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False), close_cb,
                              close_data);
    if (same_window()) {
      X->SharedContShell = shell;
      Widget nb = XtVaCreateWidget("ControllerBook", xmNotebookWidgetClass, shell, XmNbindingWidth, 0,
                                   XmNbackPageNumber, 0, XmNmajorTabSpacing, 0, XmNminorTabSpacing, 0, nullptr);
      // The notebook's built-in page scroller is taken off the screen; the Switch field serves for
      // turning pages.
      if (Widget scroller = XtNameToWidget(nb, "PageScroller")) XtUnmanageChild(scroller);
      X->SharedContNotebook = nb;
    }
    c->TLS = shell;
  }
  if (!same_window()) return c->TLS;
  // The new page comes after the pages there are (numbered 1 to their
  // count, also after a page was taken out).
  Widget nb = X->SharedContNotebook;
  const int number = static_cast<int>(notebook_pages(nb, nullptr).size()) + 1;
  const char *label = PLIV_ADO_Label(ado);
  Arg args[2];
  // Type and number are given at creation, so the notebook treats the child as a page from the
  // start. The page stays unmanaged until pop_up.
  XtSetArg(args[0], XmNnotebookChildType, XmPAGE);
  XtSetArg(args[1], XmNpageNumber, number);
  Widget page = XmCreateRowColumn(nb, const_cast<char *>(label ? label : "page"), args, 2);
  if (PLIV_Notebook_PageCount(nb) < number) XtVaSetValues(nb, XmNlastPageNumber, number, nullptr);
  c->NotebookPage = page;
  return page;
}

namespace controller_windows_internal {

// Needs start_build first. Creates the widgets common to the kinds and hands back the two columns
// and the properties row column for the caller to extend; finish needs the returned row of
// columns. On a null result the three output pointers are not set.
Widget build_skeleton(Widget w, void *ado, PLIV_X_SurfCont *c, const Kind &k, const std::string &title,
                      const std::string &summary, Widget *left, Widget *right, Widget *props_rc) {
  Widget holder = PLIV_ControllerWindow(w, ado, c, title.c_str(), PLIV_cb_closeSurfaceCont, ado);
  if (holder == nullptr) return nullptr;
  // Left unmanaged, like the columns below, until finish has the contents complete, so the form is
  // laid out with its final children.
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, holder, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  c->MainForm = form;
  Widget top = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, form, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                XmVERTICAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  c->DispFrame = PLIV_CloseBhelp_Frame(top, PLIV_cb_closeSurfaceCont, ado, k.cont, k.close_hint,
                                       "Close Surface controller window.\nCurrent settings are preserved\nwhen "
                                       "controller is reopened.\n",
                                       nullptr, nullptr, nullptr, nullptr);
  PLIV_Register_Widget_Help(c->DispFrame, 0, k.cont, k.cont_hint, nullptr);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, top, nullptr);
  Widget columns = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, top, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                    XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  *left = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, columns, XmNpacking, XmPACK_TIGHT, XmNorientation,
                           XmVERTICAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  *right = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, columns, XmNpacking, XmPACK_TIGHT, XmNorientation,
                            XmVERTICAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  // Properties frame with the summary row.
  Widget rc = nullptr;
  c->PropertiesFrame = PLIV_ControllerSection(*left, k.properties, key(k, k.props_key).c_str(), k.props_hint, &rc);
  Widget row = PLIV_ControllerRow(rc, 0);
  XmString s = XmStringCreateLtoR(const_cast<char *>(summary.c_str()), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  c->SummaryLabel = XtVaCreateManagedWidget(k.summary_widget, xmLabelWidgetClass, row, XmNlabelString, s, nullptr);
  XmStringFree(s);
  PLIV_Register_Widget_Help(c->SummaryLabel, PLIV_HELP_WIDGET, key(k, k.props_key, "label").c_str(),
                            "Summary object information", "Summary object information");
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, row, XmNorientation, XmVERTICAL, nullptr);
  // Read from the controller, so start_build must have set curDOp by now; the "more" button hands
  // it to its callback and also carries it as user data.
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  c->MoreButton = make_button(row, "more", PLIV_cb_moreNelvost, cur, key(k, k.props_key, "more").c_str(),
                              k.more_hint,
                              "Opens a dialog with detailed information about the object in geek speak.");
  XtVaSetValues(c->MoreButton, XmNuserData, cur, nullptr);
  XtManageChild(row);
  *props_rc = rc;
  // Cross-hair and mapping frames, filled by their modules.
  Widget xrc = nullptr;
  c->XhairFrame =
      PLIV_ControllerSection(*left, "Xhair Info", key(k, "Xhair_Info").c_str(), k.xhair_hint, &xrc);
  // The hook adds its widgets to the still unmanaged row column; then the inner container is
  // managed before its frame. With the default hook the frame appears without contents.
  g_hooks.create_xhair_widgets(xrc, ado);
  XtManageChild(xrc);
  XtManageChild(c->XhairFrame);
  Widget mrc = nullptr;
  c->DsetMapFrame =
      PLIV_ControllerSection(*right, k.mapping, key(k, k.mapping_key).c_str(), k.mapping_hint, &mrc);
  g_hooks.create_cmap_widgets(mrc, ado);
  XtManageChild(mrc);
  XtManageChild(c->DsetMapFrame);
  return columns;
}

// Fills the members named here and leaves any others at their defaults. For "Opa" that is three
// columns, no wrapping, and 0 to 1 in steps of 0.1.
PLIV_ArrowFieldSettings settings(int columns, int type, bool wraps, float min, float max, float step, void *ado,
                                 PLIV_ArrowFieldCallback cb) {
  PLIV_ArrowFieldSettings s;
  s.columns = columns;
  s.value_type = type;
  s.wraps = wraps;
  s.min = min;
  s.max = max;
  s.step = step;
  s.callback = cb;
  s.data = ado;
  return s;
}

// With a parent the table has the rows "Lbl" and "Par", else just "Lbl". Column 0 holds the row
// title and column 1 the text that the initialisers write. If the controller has no such table
// record, the frame goes without it.
void label_table(Widget rc, PLIV_X_SurfCont *c, const Kind &k, bool with_parent, const char *hint) {
  PLIV_TABLE_FIELD *TF = PLIV_SurfCont_Table(c, "ColPlaneLabelTable");
  if (TF == nullptr) return;
  Widget row = PLIV_ControllerRow(rc, 0);
  static const char *row_titles[] = {"Lbl", "Par"};
  const char *row_hints[] = {hint, "Parent surface of Dset"};
  static const char *row_helps[] = {"Label of the dataset shown in this controller.", "Parent surface of Dset."};
  static const int widths[] = {3, 27};
  const std::string name = key(k, k.dset_key, with_parent ? "Lbl+Par" : "Lbl");
  PLIV_CreateTable(row, with_parent ? 2 : 1, 2, name.c_str(), row_titles, nullptr, row_hints, nullptr, row_helps,
                   nullptr, widths, False, PLIV_VT_TEXT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, TF);
  XtManageChild(row);
}

// Call this once the properties row column has its last child, since it manages that container and
// its frame. A non-null ColPlaneFrame is what tells the initialisers that the dataset block
// exists.
Widget dataset_frame(PLIV_X_SurfCont *c, Widget props_rc, Widget left, const Kind &k, const char *hint) {
  XtManageChild(props_rc);
  XtManageChild(c->PropertiesFrame);
  Widget rc = nullptr;
  c->ColPlaneFrame = PLIV_ControllerSection(left, k.dset_frame, key(k, k.dset_key).c_str(), hint, &rc);
  return rc;
}

// The controller's window (or its page of the shared window) realised, popped up and raised.
void pop_up(PLIV_X_SurfCont *c) {
  if (c == nullptr || c->TLS == nullptr) return;
  // In shared mode the page and the notebook were created unmanaged; both must be managed for the
  // shell to have something to show.
  if (same_window() && c->NotebookPage != nullptr) XtManageChild(c->NotebookPage);
  if (same_window()) XtManageChild(shared()->SharedContNotebook);
  // A shared window that was closed (unrealised) stays marked as popped up,
  // and Xt would only raise its missing window: realise it and map it.
  Widget shell = c->TLS;
  XtRealizeWidget(shell);
  XtPopup(shell, XtGrabNone);
  XMapRaised(XtDisplay(shell), XtWindow(shell));
}

// Managing goes from the innermost containers outward, so a parent is laid out when its children
// are known. The dataset fields must have been created before this call.
void finish(PLIV_X_SurfCont *c, void *ado, const Kind &k, Widget dset_rc, Widget left, Widget right, Widget columns) {
  XtManageChild(dset_rc);
  XtManageChild(c->ColPlaneFrame);
  shared_additions(c, ado, k);
  XtManageChild(right);
  XtManageChild(left);
  XtManageChild(columns);
  XtManageChild(XtParent(columns));
  XtManageChild(c->MainForm);
  if (KDX_x11_redraw_mode() != 0) {
    XtInsertEventHandler(c->MainForm, StructureNotifyMask, False, PLIV_surfcont_expose_EV, c, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) {
      const int tp = PLIV_ADO_type(ado);
      std::printf("-- Added event handler for PLIV %s controller resize\n",
                  tp == GRAPH_LINK_type ? "graph" : tp == TRACT_type ? "tract" : tp == VO_type ? "volume" : "object");
    }
  }
  // The volume controller is marked open once, after its planes are filled; the others also before.
  if (PLIV_ADO_type(ado) == VO_type)
    pop_up(c);
  else
    PLIV_ControllerShow(c, ado);
  auto *plane = PLIV_ADO_CurColPlane(ado);
  // A surface without planes of its own takes those of its local domain parent.
  if (PLIV_ADO_type(ado) == SO_type && PLIV_ADO_Overlay0(ado) == nullptr) {
    static const char FuncName[] = {"PLIV_cb_createSurfaceCont_SO"};
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    auto *parent =
        static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SO->LocalDomainParentID, PLIVg_DOv, PLIVg_N_DOv));
    if (parent == nullptr)
      PLIV_report(MLK_Error, MLA_Log, FuncName, kModule, __LINE__, "Failed to find parent, should not be.");
    if (!PLIV_GetOverlaysFromParent(SO, parent)) {
      PLIV_report(MLK_Error, MLA_Log, FuncName, kModule, __LINE__, "Failed to copy overlays!");
      return;
    }
  }
  // The count is taken after the copy above, so planes just received from the parent count too.
  if (plane != nullptr && PLIV_ADO_N_Overlays(ado) > 0) PLIV_InitializeColPlaneShell(ado, plane);
  PLIV_MarkSurfContOpen(1, ado);  // again: in shared mode every page of the notebook
}

// Checks what a build needs, in order: a controller, ado as its current object, a current plane,
// and no window yet. A null result means do not build. When a window exists already, *plane has
// been set all the same.
PLIV_X_SurfCont *start_build(const char *FuncName, void *ado, PLIV_OVERLAYS **plane, bool name_in_curdop) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  const char *label = PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL";
  if (c == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get Controller for ado %s", label);
    return nullptr;
  }
  if (!PLIV_SurfCont_SetcurDOp(c, ado)) {
    if (name_in_curdop)
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to Set curDOp for %s", label);
    else
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to set curDOp");
    return nullptr;
  }
  *plane = PLIV_ADO_CurColPlane(ado);
  if (*plane == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get current col plane for ado %s",
                        PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
    return nullptr;
  }
  // A second build would overwrite the widget pointers of the window that is there.
  if (c->TLS != nullptr) {
    std::fprintf(stderr, "Error %s: SurfCont->TopLevelShell!=NULL.\nShould not be here.\n", FuncName);
    return nullptr;
  }
  return c;
}

// The label is cropped to 40 before the brackets are added: the label "lh" and the kind
// "Controller" give "[lh] Controller".
std::string title_of(void *ado, const char *fmt_kind) {
  const char *label = PLIV_ADO_CropLabel(ado, 40);
  return std::string("[") + (label ? label : "") + "] " + fmt_kind;
}

void order_opacity_row(Widget rc, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  Widget row = PLIV_ControllerRow(rc, 1);
  // Ord runs from 0 to 20 in steps of 1, Opa from 0 to 1 in tenths, and neither wraps. Their slots
  // are the ones PLIV_InitializeColPlaneShell_SO writes.
  PLIV_CreateContArrowField(row, "Ord", 1, settings(2, 2, false, 0, 20, 1, ado, PLIV_cb_ColPlane_NewOrder),
                            key(k, k.dset_key, "Ord").c_str(), "Order of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ORDER]);
  PLIV_CreateContArrowField(row, "Opa", 1, settings(3, 3, false, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewOpacity),
                            key(k, k.dset_key, "Opa").c_str(), "Opacity of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_OPACITY]);
  XtManageChild(row);
}

void dim_field(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  // Unlike Ord and Opa this field is set to wrap. Its range starts at 0.1, so a factor of 0 lies
  // outside it.
  PLIV_CreateContArrowField(row, "Dim", 1, settings(3, 3, true, 0.1f, 2, 0.1f, ado, PLIV_cb_ColPlane_NewDimFact),
                            key(k, k.dset_key, "Dim").c_str(), "Dimming factor to apply to colormap or color datasets.",
                            nullptr, c->ArrowFields[PLIV_CONT_ARROW_DIM]);
}

Widget one_fore_toggle(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  return make_toggle(row, "1", c->ShowOneOnly, PLIV_cb_ColPlaneShowOneFore_toggled, ado,
                     key(k, k.dset_key, "1").c_str(), "Show ONLY ONE selected Dset. Foreground only. (BHelp for more)",
                     nullptr);
}

}  // namespace controller_windows_internal

void PLIV_ControllerSharedControls(PLIV_X_SurfCont *c, void *ado, const char *cont, const char *label_name,
                                   void (*switch_cb)(void *), void *switch_data) {
  if (!same_window() || c == nullptr) return;
  // The row inside DispFrame is found by its widget name, so the frame must have been built
  // before; if no such child is found, nothing is added.
  Widget cbf = PLIV_FindChildWidgetNamed(c->DispFrame, "rowcolumnCBF");
  if (cbf == nullptr) return;
  const std::string stem = std::string(cont) + "->Disp_Cont->";
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, cbf, XmNorientation, XmVERTICAL, nullptr);
  make_button(cbf, "All Objs.", PLIV_cb_AllConts, nullptr, (stem + "AllObjs").c_str(),
              "Initialize Controllers for All Objects",
              "Initialize controllers for all objects that have one. This is particularly useful when a particular "
              "may not be visible under the default settings.");
  // Pages are numbered from 1, hence the lower end; the field is set to wrap within 1 to 20.
  PLIV_CreateContArrowField(cbf, "Switch", 1, settings(2, 2, true, 1, 20, 1, switch_data, switch_cb),
                            (stem + "Switch").c_str(), "Switch to other object controller",
                            "Switch to controllers of other objects. You can use the arrows, or set the controller's "
                            "index directly.",
                            c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE]);
  XmString s = XmStringCreateLocalized(const_cast<char *>(PLIV_ADO_CropLabel(ado, 40)));
  c->SwitchObjLabel = XtVaCreateManagedWidget(label_name, xmLabelWidgetClass, cbf, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

// A controller without a window is ignored, and is not marked open either.
void PLIV_ControllerShow(PLIV_X_SurfCont *c, void *ado) {
  if (c == nullptr || c->TLS == nullptr) return;
  pop_up(c);
  PLIV_MarkSurfContOpen(1, ado);
}

void PLIV_install_controller_panel_hooks(const PLIV_ControllerPanelHooks &hooks) {
  // Null members are replaced by the empty functions, not by hooks installed before. To change one
  // hook, copy the record in force, set that member and install the copy.
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_ControllerPanelHooks &PLIV_controller_panel_hooks(void) { return g_hooks; }
