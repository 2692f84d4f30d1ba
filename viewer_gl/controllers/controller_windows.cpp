#include "viewer_gl/controllers/controller_windows.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Notebook.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "runtime/pliv_env.h"
#include "runtime/string_fields.h"
#include "runtime/trace.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/registered_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/session/state_choice.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/standard_views.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/widget_tree.h"
#include "viewer_gl/masks/mask_controller.h"
#include "viewer_gl/masks/tract_masks_button.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/slices/render_fields.h"
#include "viewer_gl/slices/slice_rows.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controls/menu_builder.h"
#include "viewer_gl/controls/window_placement.h"
#include "widgets/text_window.h"
#include "widgets/widget_helpers.h"

namespace {

const char *const kModule = "PLIV_display";
PLIV_ControllerPanelHooks g_hooks{};

PLIV_X_Shared *shared() { return PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr; }
bool same_window() { return shared() != nullptr && shared()->UseSameSurfCont; }
Widget W(PLIV_Widget w) { return static_cast<Widget>(w); }

// The controller's help prefix and the words of its window.
struct Kind {
  const char *cont;        // help-name prefix
  const char *what;        // "Surface", ...
  const char *properties;  // properties frame title
  const char *props_key;   // its help-name part
  const char *summary_widget;
  const char *dset_frame;  // dataset frame title
  const char *dset_key;
  const char *mapping;  // mapping frame title
  const char *mapping_key;
  const char *close_hint;    // hint of "Close"
  const char *cont_hint;     // hint of the controller's own help entry
  const char *props_hint;    // hint of the properties frame
  const char *xhair_hint;    // hint of the cross-hair frame
  const char *mapping_hint;  // hint of the mapping frame
  const char *switch_label;  // name of the object label of the shared controls
  const char *more_hint;     // hint of the "more" button
};

const Kind kSurface = {"SurfCont",      "Surface",       "Surface Properties", "Surface_Properties", "dingel-1",
                       "Dset Controls", "Dset_Controls", "Dset Mapping",       "Dset_Mapping",
                       "Close Surface controller", "Surface Cont.", "Surface Properties", "Crosshair Information",
                       "Dset Color Mapping", "dingel-2", "More info on Surface"};
const Kind kGraph = {"GraphCont",      "Graph",          "Graph Dset Properties", "Graph_Dset_Properties", "dingel-3",
                     "GDset Controls", "GDset_Controls", "GDset Mapping",         "GDset_Mapping",
                     "Close Graph controller", "Graph Cont.", "Properties of graph dset", "Crosshair Information",
                     "Control mapping of edge/cell values to color map", "dingel-4", "More info on Graph Dset"};
const Kind kTract = {"TractCont",         "Tract",        "Tract Properties",
                     "Tract_Properties",  "hagel",        "Coloring Controls",
                     "Coloring_Controls", "Dset Mapping", "Dset_Mapping",
                     "Close Surface controller", "Network/Tracts Cont.", "Tract Properties",
                     "Information at crosshair", "Tract Dset Color Mapping", "dingel-5",
                     "More info on network of tracts"};
const Kind kVolume = {"VolCont",       "Volume",        "Volume Properties", "Volume_Properties", "shagel",
                      "Dset Controls", "Dset_Controls", "Dset Mapping",      "Dset_Mapping",
                      "Close Surface controller", "Volume Cont.", "Volume Properties", "Information at crosshair",
                      "Dset Color Mapping", "dingel-6", "More info on Volume"};

std::string key(const Kind &k, const char *a, const char *b = nullptr) {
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

PLIV_MENU_WIDGET *menu_slot(PLIV_MENU_WIDGET *&slot, int n) {
  if (slot == nullptr) slot = PLIV_Alloc_MenuWidget(n);
  return slot;
}

Widget make_toggle(Widget parent, const char *label, bool state, XtCallbackProc cb, void *ado, const char *help_name,
                   const char *hint, const char *help) {
  Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, parent, nullptr);
  XmToggleButtonSetState(t, state ? True : False, False);
  if (cb != nullptr) XtAddCallback(t, XmNvalueChangedCallback, cb, ado);
  Pixel fg = 0;
  XtVaGetValues(t, XmNforeground, &fg, nullptr);
  XtVaSetValues(t, XmNselectColor, fg, nullptr);
  PLIV_Register_Widget_Help(t, PLIV_HELP_WIDGET, help_name, hint, help);
  return t;
}

Widget make_button(Widget parent, const char *label, XtCallbackProc cb, void *data, const char *help_name,
                   const char *hint, const char *help, bool managed = true) {
  Widget b = XtVaCreateWidget(label, xmPushButtonWidgetClass, parent, nullptr);
  if (cb != nullptr) XtAddCallback(b, XmNactivateCallback, cb, data);
  if (help_name != nullptr) PLIV_Register_Widget_Help(b, PLIV_HELP_WIDGET, help_name, hint, help);
  if (managed) XtManageChild(b);
  return b;
}

// The pages of notebook but skip, by their page numbers.
std::vector<std::pair<int, Widget>> notebook_pages(Widget notebook, Widget skip) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(notebook, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  std::vector<std::pair<int, Widget>> pages;
  for (Cardinal i = 0; i < n; ++i) {
    if (kids[i] == skip) continue;
    unsigned char type = 0;
    int number = 0;
    XtVaGetValues(kids[i], XmNnotebookChildType, &type, XmNpageNumber, &number, nullptr);
    if (type == XmPAGE) pages.emplace_back(number, kids[i]);
  }
  std::sort(pages.begin(), pages.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  return pages;
}

}  // namespace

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
  const char *shell_name = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  if (same_window() && X->SharedContShell != nullptr) {
    c->TLS = X->SharedContShell;
  } else {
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
      if (Widget scroller = XtNameToWidget(nb, "PageScroller")) XtUnmanageChild(scroller);
      X->SharedContNotebook = nb;
    }
    c->TLS = shell;
  }
  if (!same_window()) return W(c->TLS);
  // The new page comes after the pages there are (numbered 1 to their
  // count, also after a page was taken out).
  Widget nb = W(X->SharedContNotebook);
  const int number = static_cast<int>(notebook_pages(nb, nullptr).size()) + 1;
  const char *label = PLIV_ADO_Label(ado);
  Arg args[2];
  XtSetArg(args[0], XmNnotebookChildType, XmPAGE);
  XtSetArg(args[1], XmNpageNumber, number);
  Widget page = XmCreateRowColumn(nb, const_cast<char *>(label ? label : "page"), args, 2);
  if (PLIV_Notebook_PageCount(nb) < number) XtVaSetValues(nb, XmNlastPageNumber, number, nullptr);
  c->NotebookPage = page;
  return page;
}

namespace {

// The window (or page), the skeleton of frames, and the summary row.  Null
// when the controller cannot be built; the columns in *left and *right.
Widget build_skeleton(Widget w, void *ado, PLIV_X_SurfCont *c, const Kind &k, const std::string &title,
                      const std::string &summary, Widget *left, Widget *right, Widget *props_rc) {
  Widget holder = PLIV_ControllerWindow(w, ado, c, title.c_str(), PLIV_cb_closeSurfaceCont, ado);
  if (holder == nullptr) return nullptr;
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, holder, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  c->MainForm = form;
  Widget top = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, form, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                XmVERTICAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  c->DispFrame = PLIV_CloseBhelp_Frame(top, PLIV_cb_closeSurfaceCont, ado, k.cont, k.close_hint,
                                       "Close Surface controller window.\nCurrent settings are preserved\nwhen "
                                       "controller is reopened.\n",
                                       nullptr, nullptr, nullptr, nullptr);
  PLIV_Register_Widget_Help(W(c->DispFrame), 0, k.cont, k.cont_hint, nullptr);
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
  PLIV_Register_Widget_Help(W(c->SummaryLabel), PLIV_HELP_WIDGET, key(k, k.props_key, "label").c_str(),
                            "Summary object information", "Summary object information");
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, row, XmNorientation, XmVERTICAL, nullptr);
  void *cur = PLIV_SurfCont_GetcurDOp(c);
  c->MoreButton = make_button(row, "more", PLIV_cb_moreNelvost, cur, key(k, k.props_key, "more").c_str(),
                              k.more_hint,
                              "Opens a dialog with detailed information about the object in geek speak.");
  XtVaSetValues(W(c->MoreButton), XmNuserData, cur, nullptr);
  XtManageChild(row);
  *props_rc = rc;
  // Cross-hair and mapping frames, filled by their modules.
  Widget xrc = nullptr;
  c->XhairFrame =
      PLIV_ControllerSection(*left, "Xhair Info", key(k, "Xhair_Info").c_str(), k.xhair_hint, &xrc);
  if (g_hooks.create_xhair_widgets != nullptr) g_hooks.create_xhair_widgets(xrc, ado);
  XtManageChild(xrc);
  XtManageChild(W(c->XhairFrame));
  Widget mrc = nullptr;
  c->DsetMapFrame =
      PLIV_ControllerSection(*right, k.mapping, key(k, k.mapping_key).c_str(), k.mapping_hint, &mrc);
  if (g_hooks.create_cmap_widgets != nullptr) g_hooks.create_cmap_widgets(mrc, ado);
  XtManageChild(mrc);
  XtManageChild(W(c->DsetMapFrame));
  return columns;
}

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

void switch_page_CB(void *ado) { PLIV_cb_SurfCont_SwitchPage(ado); }

// The dataset label table and the rows common to every kind.
void label_table(Widget rc, PLIV_X_SurfCont *c, const Kind &k, bool with_parent, const char *hint) {
  PLIV_TABLE_FIELD *TF = PLIV_ContTable(c, "ColPlaneLabelTable");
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

// Shared mode: "All Objs.", the "Switch" field and the object's name in the
// "Disp. Cont." frame.
void shared_additions(PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  PLIV_ControllerSharedControls(c, ado, k.cont, k.switch_label, switch_page_CB, ado);
}

// Ends the properties frame and starts the dataset frame in left; its
// content row-column is returned.
Widget dataset_frame(PLIV_X_SurfCont *c, Widget props_rc, Widget left, const Kind &k, const char *hint) {
  XtManageChild(props_rc);
  XtManageChild(W(c->PropertiesFrame));
  Widget rc = nullptr;
  c->ColPlaneFrame = PLIV_ControllerSection(left, k.dset_frame, key(k, k.dset_key).c_str(), hint, &rc);
  return rc;
}

// Manages the dataset controls dset_rc and the tree, adds the shared-mode
// parts, pops the window up and marks the controller open.
void finish(PLIV_X_SurfCont *c, void *ado, const Kind &k, Widget dset_rc, Widget left, Widget right, Widget columns) {
  XtManageChild(dset_rc);
  XtManageChild(W(c->ColPlaneFrame));
  shared_additions(c, ado, k);
  XtManageChild(right);
  XtManageChild(left);
  XtManageChild(columns);
  XtManageChild(XtParent(columns));
  XtManageChild(W(c->MainForm));
  if (KDX_x11_redraw_mode() != 0) {
    XtInsertEventHandler(W(c->MainForm), StructureNotifyMask, False, PLIV_surfcont_expose_EV, c, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) {
      const int tp = PLIV_ADO_type(ado);
      std::printf("-- Added event handler for PLIV %s controller resize\n",
                  tp == GRAPH_LINK_type ? "graph" : tp == TRACT_type ? "tract" : tp == VO_type ? "volume" : "object");
    }
  }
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
  if (plane != nullptr && PLIV_ADO_N_Overlays(ado) > 0) PLIV_InitializeColPlaneShell(ado, plane);
}

// Steps shared by every builder before any widget: the controller, its
// current object and plane, and no window yet.
// The surface controller's message of a refused current object names no
// object; the other kinds' messages name it.
PLIV_X_SurfCont *start_build(const char *FuncName, void *ado, PLIV_OVERLAYS **plane, bool name_in_curdop = true) {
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
  if (c->TLS != nullptr) {
    std::fprintf(stderr, "Error %s: SurfCont->TopLevelShell!=NULL.\nShould not be here.\n", FuncName);
    return nullptr;
  }
  return c;
}

std::string title_of(void *ado, const char *fmt_kind) {
  const char *label = PLIV_ADO_CropLabel(ado, 40);
  return std::string("[") + (label ? label : "") + "] " + fmt_kind;
}

// Ord, Opa and Dim rows of the colour-plane controls.
void order_opacity_row(Widget rc, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  Widget row = PLIV_ControllerRow(rc, 1);
  PLIV_CreateContArrowField(row, "Ord", 1, settings(2, 2, false, 0, 20, 1, ado, PLIV_cb_ColPlane_NewOrder),
                            key(k, k.dset_key, "Ord").c_str(), "Order of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ORDER]);
  PLIV_CreateContArrowField(row, "Opa", 1, settings(3, 3, false, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewOpacity),
                            key(k, k.dset_key, "Opa").c_str(), "Opacity of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_OPACITY]);
  XtManageChild(row);
}

void dim_field(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  PLIV_CreateContArrowField(row, "Dim", 1, settings(3, 3, true, 0.1f, 2, 0.1f, ado, PLIV_cb_ColPlane_NewDimFact),
                            key(k, k.dset_key, "Dim").c_str(), "Dimming factor to apply to colormap or color datasets.",
                            nullptr, c->ArrowFields[PLIV_CONT_ARROW_DIM]);
}

Widget one_fore_toggle(Widget row, PLIV_X_SurfCont *c, void *ado, const Kind &k) {
  return make_toggle(row, "1", c->ShowOneOnly, PLIV_cb_ColPlaneShowOneFore_toggled, ado,
                     key(k, k.dset_key, "1").c_str(), "Show ONLY ONE selected Dset. Foreground only. (BHelp for more)",
                     nullptr);
}

}  // namespace

void PLIV_ControllerSharedControls(PLIV_X_SurfCont *c, void *ado, const char *cont, const char *label_name,
                                   void (*switch_cb)(void *), void *switch_data) {
  if (!same_window() || c == nullptr) return;
  Widget cbf = PLIV_FindChildWidgetNamed(W(c->DispFrame), "rowcolumnCBF");
  if (cbf == nullptr) return;
  const std::string stem = std::string(cont) + "->Disp_Cont->";
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, cbf, XmNorientation, XmVERTICAL, nullptr);
  make_button(cbf, "All Objs.", PLIV_cb_AllConts, nullptr, (stem + "AllObjs").c_str(),
              "Initialize Controllers for All Objects",
              "Initialize controllers for all objects that have one. This is particularly useful when a particular "
              "may not be visible under the default settings.");
  PLIV_CreateContArrowField(cbf, "Switch", 1, settings(2, 2, true, 1, 20, 1, switch_data, switch_cb),
                            (stem + "Switch").c_str(), "Switch to other object controller",
                            "Switch to controllers of other objects. You can use the arrows, or set the controller's "
                            "index directly.",
                            c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE]);
  XmString s = XmStringCreateLocalized(const_cast<char *>(PLIV_ADO_CropLabel(ado, 40)));
  c->SwitchObjLabel = XtVaCreateManagedWidget(label_name, xmLabelWidgetClass, cbf, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

void PLIV_ControllerShow(PLIV_X_SurfCont *c, void *ado) {
  if (c == nullptr || c->TLS == nullptr) return;
  if (same_window() && c->NotebookPage != nullptr) XtManageChild(W(c->NotebookPage));
  if (same_window()) XtManageChild(W(shared()->SharedContNotebook));
  // A shared window that was closed (unrealised) stays marked as popped up,
  // and Xt would only raise its missing window: realise it and map it.
  Widget shell = W(c->TLS);
  XtRealizeWidget(shell);
  XtPopup(shell, XtGrabNone);
  XMapRaised(XtDisplay(shell), XtWindow(shell));
  PLIV_MarkSurfContOpen(1, ado);
}

void PLIV_set_controller_panel_hooks(const PLIV_ControllerPanelHooks *hooks) {
  g_hooks = hooks != nullptr ? *hooks : PLIV_ControllerPanelHooks{};
}
const PLIV_ControllerPanelHooks &PLIV_controller_panel_hooks(void) { return g_hooks; }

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
    case MASK_type: PLIV_cb_createSurfaceCont_MDO(w, ado, nullptr); break;
    case CDOM_type: break;
    default: {
      const int t = PLIV_ADO_type(ado);
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No controller for type %d (%s)", t,
                          PLIV_ObjectTypeCode2ObjectTypeName(t));
      (void)data;
    }
  }
}

void PLIV_cb_createSurfaceCont_SO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_SO"};
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p, false);
  if (c == nullptr) return;
  if (PLIV_ADO_type(ado) != SO_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "This function is only for SOs");
    return;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  char summary[256];
  std::snprintf(summary, sizeof summary, "%s\n%d nodes: %d tri.", padded_label(ado, 27).c_str(), SO->N_Node,
                SO->N_FaceSet);
  Widget left = nullptr, right = nullptr, props = nullptr;
  Widget columns =
      build_skeleton(w, ado, c, kSurface, title_of(ado, "Surface Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  const Kind &k = kSurface;
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, props, nullptr);
  Widget row = PLIV_ControllerRow(props, 1);
  PLIV_ControllerTableMenu(row, "Drw", PLIV_RenderModeMenu, ado, key(k, k.props_key, "Drw").c_str(),
                           "Choose the rendering (drawing) mode for this surface.",
                           menu_slot(c->ModeMenus[PLIV_CONT_MODE_RENDER], 6));
  PLIV_ControllerTableMenu(row, "Trn", PLIV_TransMode_Menu, ado, key(k, k.props_key, "Trn").c_str(),
                           "Choose the transparency for this surface.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRANS], 19));
  make_button(row, "Dsets", PLIV_cb_ToggleManagementColPlaneWidget, ado, key(k, k.props_key, "Dsets").c_str(),
              "Show/Hide Dataset (previously Color Plane) controllers",
              "Show/Hide Dataset (previously Color Plane) controllers");
  XtManageChild(row);
  Widget rc = dataset_frame(c, props, left, k, "Dset Controls");
  label_table(rc, c, k, true, "Label of Dset");
  order_opacity_row(rc, c, ado, k);
  row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  PLIV_MENU_WIDGET *dsp = menu_slot(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 5);
  PLIV_ControllerTableMenu(row, "Dsp", PLIV_DsetViewMode_Menu, ado, key(k, k.dset_key, "Dsp").c_str(),
                           "Choose the rendering mode for this dataset.", dsp);
  PLIV_Set_Menu_Widget(dsp, PLIV_ShowMode2ShowModeMenuItem(p->ShowMode));
  c->ShowOneForeToggle = one_fore_toggle(row, c, ado, k);
  XtManageChild(row);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, nullptr);
  row = PLIV_ControllerRow(rc, 1);
  if (c->ChooserList == nullptr)
    c->ChooserList =
        PLIV_AllocateScrolledList("Switch Dset", 0, false, false, W(c->TLS), 5, 125, PLIV_cb_SelectSwitchColPlane, ado,
                                  PLIV_cb_SelectSwitchColPlane, ado, PLIV_cb_CloseSwitchColPlane, nullptr);
  // The list's close callback gets the list itself.
  if (auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList)) SL->OnCloseData = SL;
  make_button(row, "Switch Dset", PLIV_cb_SurfCont_SwitchColPlane, ado, key(k, k.dset_key, "Switch_Dset").c_str(),
              "Switch between datasets", "Switch between datasets.");
  make_button(row, "Load Dset", PLIV_cb_Dset_Load, ado, key(k, k.dset_key, "Load_Dset").c_str(),
              "Load a new dataset (much more with BHelp)", nullptr);
  make_button(row, "Delete", PLIV_cb_ColPlane_Delete, ado, nullptr, nullptr, nullptr, false);
  make_button(row, "Load Col", PLIV_cb_ColPlane_Load, ado, key(k, k.dset_key, "Load_Col").c_str(),
              "Load a new color plane (more with BHelp)", nullptr);
  XtManageChild(row);
  finish(c, ado, k, rc, left, right, columns);
}

void PLIV_cb_createSurfaceCont_GLDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_GLDO"};
  if (ado == nullptr || PLIV_ADO_type(ado) != GRAPH_LINK_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than SDSET_GRAPH_Link type,\nI don't like that, call me with GLDO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  if (PLIV_ADO_GSaux(ado) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No GSaux for ado %s",
                        PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
    return;
  }
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  const Kind &k = kGraph;
  char summary[256];
  // The summary names the graph dataset the link shows.
  const PLIV_DSET *gdset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
  const char *glabel = gdset != nullptr && gdset->ngr != nullptr ? NI_get_attribute(gdset->ngr, "label") : nullptr;
  const char *variant = PLIV_ADO_variant(ado);
  if (glabel != nullptr) {
    std::string padded(glabel);
    padded.resize(27, ' ');
    std::snprintf(summary, sizeof summary, "%s \n%d edges, variant %s.", padded.c_str(), PLIV_ADO_N_Datum(ado),
                  variant ? variant : "");
  } else {
    std::snprintf(summary, sizeof summary, "???\n%d edges.", PLIV_ADO_N_Datum(ado));
  }
  Widget left = nullptr, right = nullptr, props = nullptr;
  const std::string title = title_of(ado, (std::string(PLIV_ObjectKind_Label(ado)) + " Dset Controller").c_str());
  Widget columns = build_skeleton(w, ado, c, k, title, summary, &left, &right, &props);
  if (columns == nullptr) return;
  Widget rc = dataset_frame(c, props, left, k, "Graph Dset Controls");
  label_table(rc, c, k, false, "Label of Graph Dset");
  Widget row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  c->ShowBundlesToggle =
      make_toggle(row, "Bundles", false, PLIV_cb_GDSET_ShowBundles_toggled, ado, key(k, k.dset_key, "Bundles").c_str(),
                  "Show bundles instead of edges if possible.", nullptr);
  PLIV_MENU_WIDGET *cn = menu_slot(c->PanelMenus[PLIV_CONT_MENU_THROUGH], 6);
  PLIV_ControllerTableMenu(row, "CN", PLIV_DsetThrough_Menu, ado, key(k, k.dset_key, "CN").c_str(),
                           "How to display connection to selected graph node.", cn);
  PLIV_Set_Menu_Widget(cn, PLIV_Through2ThroughMenuItem(p->Through));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Rd", PLIV_DsetNodeRad_Menu, ado, key(k, k.dset_key, "Rd").c_str(),
                           "Choose the sizing option for graph nodes.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_NODE_RAD], 4));
  PLIV_CreateContArrowField(row, "Gn", 1, settings(3, 3, false, 0, 200, 1, ado, PLIV_cb_ColPlane_NewNodeRadGain),
                            key(k, k.dset_key, "Rd->Gn").c_str(), "Gain factor to apply to node radius.",
                            "Gain to apply to node radius.\nThis multiplier is always applied to whatever\nradius "
                            "value the node gets, whether is it constant\nor data derived.\n",
                            c->ArrowFields[PLIV_CONT_ARROW_NODE_RAD_GAIN]);
  PLIV_ControllerTableMenu(row, "Br", PLIV_DsetGmatBord_Menu, ado, key(k, k.dset_key, "Br").c_str(),
                           "Choose the partition ratio of matrix.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_GMAT_BORD], 6));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_MENU_WIDGET *fo = menu_slot(c->PanelMenus[PLIV_CONT_MENU_FONT], 9);
  PLIV_ControllerTableMenu(row, "Fo", PLIV_DsetFont_Menu, ado, key(k, k.dset_key, "Fo").c_str(),
                           "Choose the font for graph node labels.", fo);
  PLIV_Set_Menu_Widget(fo, PLIV_Font2FontMenuItem(p->Font));
  PLIV_MENU_WIDGET *cl = menu_slot(c->PanelMenus[PLIV_CONT_MENU_NODE_COL], 10);
  PLIV_ControllerTableMenu(row, "Cl", PLIV_DsetNodeCol_Menu, ado, key(k, k.dset_key, "Cl").c_str(),
                           "Choose the coloring option for graph nodes.", cl);
  PLIV_Set_Menu_Widget(cl, p->NodeCol);
  PLIV_ControllerTableMenu(row, "Sh", PLIV_DsetTxtShad_Menu, ado, key(k, k.dset_key, "Sh").c_str(),
                           "Choose the shading options for node labels.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TXT_SHAD], 7));
  c->ShowUnconToggle =
      make_toggle(row, "U", false, PLIV_cb_GDSET_ShowUncon_toggled, ado, key(k, k.dset_key, "U").c_str(),
                  "Show Unconnected graph nodes.", "Show graph nodes even if unconnected to other nodes.\n");
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Th", PLIV_DsetEdgeThick_Menu, ado, key(k, k.dset_key, "Th").c_str(),
                           "Choose the thickness option for graph edges.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_EDGE_THICK], 3));
  PLIV_CreateContArrowField(row, "Gn", 1, settings(3, 3, false, 0, 200, 1, ado, PLIV_cb_ColPlane_NewEdgeThickGain),
                            key(k, k.dset_key, "Th->Gn").c_str(), "Gain factor to apply to edge thickness.",
                            "Gain to apply to edge thickness.\nThis multiplier is always applied to whatever\n"
                            "thickness value the edge gets, whether is it constant\nor data derived.\n",
                            c->ArrowFields[PLIV_CONT_ARROW_EDGE_THICK_GAIN]);
  PLIV_ControllerTableMenu(row, "St", PLIV_DsetEdgeStip_Menu, ado, key(k, k.dset_key, "St").c_str(),
                           "Choose the stippling option for graph edges.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_EDGE_STIP], 18));
  XtManageChild(row);
  finish(c, ado, k, rc, left, right, columns);
}

void PLIV_cb_createSurfaceCont_TDO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_TDO"};
  if (ado == nullptr || PLIV_ADO_type(ado) != TRACT_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than TRACT_type type,\nI don't like that, call me with TDO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  if (PLIV_ADO_TSaux(ado) == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get TSaux");
    return;
  }
  const Kind &k = kTract;
  auto *TDO = static_cast<PLIV_TractDO *>(ado);
  const int B = TDO->net != nullptr ? TDO->net->N_bundles : -1;
  const int T = TDO->net != nullptr ? Network_N_tracts(TDO->net, false) : -1;
  char summary[256];
  std::snprintf(summary, sizeof summary, "%s \n%d bnd. %d trc. %d pts.", padded_label(ado, 27).c_str(), B, T,
                PLIV_ADO_N_Datum(ado));
  Widget left = nullptr, right = nullptr, props = nullptr;
  Widget columns = build_skeleton(w, ado, c, k, title_of(ado, "Tract Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  Widget rc = dataset_frame(c, props, left, k, "Coloring Controls");
  label_table(rc, c, k, false, "Label of dataset displayed on tracts");
  Widget row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  PLIV_CreateContArrowField(row, "Ord", 1, settings(2, 2, false, 0, 20, 1, ado, PLIV_cb_ColPlane_NewOrder),
                            key(k, k.dset_key, "Ord").c_str(), "Order of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ORDER]);
  c->ShowOneForeToggle =
      make_toggle(row, "1", c->ShowOneOnly, PLIV_cb_ColPlaneShowOneFore_toggled, ado, key(k, k.dset_key, "1").c_str(),
                  "Show ONLY selected set. (BHelp for more)", nullptr);
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_CreateContArrowField(row, "Opa", 1, settings(3, 3, false, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewOpacity),
                            key(k, k.dset_key, "Opa").c_str(), "Opacity of Dset's colorplane.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_OPACITY]);
  PLIV_ControllerTableMenu(row, "Ln", PLIV_TractStyle_Menu, ado, key(k, k.dset_key, "Ln").c_str(), "Line drawing style",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRACT_STYLE], 18));
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  c->TractMaskButton = make_button(row, "Masks", PLIV_cb_Mask, ado,
                                   key(k, k.dset_key, "Masks").c_str(), "Create/Switch to Masks controller", nullptr);
  Widget mask_menu = PLIV_ControllerTableMenu(row, "", PLIV_TractMask_Menu, ado, key(k, k.dset_key, "Hde").c_str(),
                                              "Choose how masked tracts are displayed.",
                                              menu_slot(c->PanelMenus[PLIV_CONT_MENU_TRACT_MASK], 6));
  PLIV_TRACT_AUX *TA = PLIV_ADO_TSaux(ado);
  PLIV_ARROW_TEXT_FIELD *gry = c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY];
  PLIV_CreateContArrowField(
      row, "Gry", TA != nullptr ? TA->MaskGray : 20, settings(3, 2, false, 0, 100, 5, ado, PLIV_cb_Tract_NewGray),
      key(k, k.dset_key, "Gry").c_str(), "Gray level (0--100) of tracts outside of mask (only for Msk --> Gry)",
      "Set the gray level for masked tracts. 0 for black, 100 for white\n   This arrow field only "
      "has an effect when 'Msk' menu is set to 'Gry'\n",
      gry);
  // Usable once a mask exists.
  bool have_mask = false;
  for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr && !have_mask; ++i)
    have_mask = PLIVg_DOv[i].ObjectType == MASK_type;
  XtSetSensitive(mask_menu, have_mask ? True : False);
  if (gry->rc != nullptr) XtSetSensitive(W(gry->rc), have_mask ? True : False);
  XtManageChild(row);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, nullptr);
  row = PLIV_ControllerRow(rc, 1);
  if (c->ChooserList == nullptr)
    c->ChooserList =
        PLIV_AllocateScrolledList("Switch Coloring", 0, false, false, W(c->TLS), 5, 125, PLIV_cb_SelectSwitchColPlane,
                                  ado, PLIV_cb_SelectSwitchColPlane, ado, PLIV_cb_CloseSwitchColPlane, nullptr);
  // The list's close callback gets the list itself.
  if (auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList)) SL->OnCloseData = SL;
  make_button(row, "Switch Dset", PLIV_cb_SurfCont_SwitchColPlane, ado, key(k, k.dset_key, "Switch_Dset").c_str(),
              "Switch between datasets", nullptr);
  make_button(row, "Load Dset", PLIV_cb_Dset_Load, ado, key(k, k.dset_key, "Load_Dset").c_str(),
              "Load a new dataset (much more with BHelp)", nullptr, false);
  make_button(row, "Delete", PLIV_cb_ColPlane_Delete, ado, nullptr, nullptr, nullptr, false);
  XtManageChild(row);
  (void)p;
  finish(c, ado, k, rc, left, right, columns);
}

void PLIV_cb_createSurfaceCont_VO(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createSurfaceCont_VO"};
  if (ado == nullptr || PLIV_ADO_type(ado) != VO_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Calling me with (%s) other than VO_type type,\nI don't like that, call me with VO",
                        PLIV_ObjectTypeCode2ObjectTypeName(ado != nullptr ? PLIV_ADO_type(ado) : NOT_SET_type));
    return;
  }
  PLIV_OVERLAYS *p = nullptr;
  PLIV_X_SurfCont *c = start_build(FuncName, ado, &p);
  if (c == nullptr) return;
  const Kind &k = kVolume;
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  char summary[256];
  const std::string label = padded_label(ado, 27);
  if (VO->VE != nullptr && VO->VE[0] != nullptr)
    std::snprintf(summary, sizeof summary, "%s\n%d x %d x %d (%d vox)", label.c_str(), PLIV_VE_Ni(VO->VE, 0),
                  PLIV_VE_Nj(VO->VE, 0), PLIV_VE_Nk(VO->VE, 0), PLIV_ADO_N_Datum(ado));
  else
    std::snprintf(summary, sizeof summary, "%s\n%d voxels", label.c_str(), PLIV_ADO_N_Datum(ado));
  Widget left = nullptr, right = nullptr, props = nullptr;
  Widget columns = build_skeleton(w, ado, c, k, title_of(ado, "Volume Controller"), summary, &left, &right, &props);
  if (columns == nullptr) return;
  // Slices and rendering come before the dataset frame in the left column.
  Widget src = nullptr;
  c->SliceFrame = PLIV_ControllerSection(left, "Slice Controls", key(k, "Slice_Controls").c_str(),
                                         "Set up which and how many slices are displayed", &src);
  PLIV_CreateVolumeSliceRows(src, ado);
  Widget row = PLIV_ControllerRow(src, 0);
  PLIV_ControllerTableMenu(row, "Trn", PLIV_ATransMode_Menu, ado, key(k, "Slice_Controls", "Trn").c_str(),
                           "Choose the transparency for these slices.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_ATRANS], 20));
  c->SliceAtXYZToggle =
      make_toggle(row, "Slices At +", PLIV_ADO_VSaux(ado) != nullptr && PLIV_ADO_VSaux(ado)->SlicesAtCrosshair,
                  PLIV_cb_VSliceAtXYZ_toggled, ado, key(k, "Slice_Controls", "Slices_At_+").c_str(),
                  "Make slices jump to crosshair location", "Make slices jump to crosshair location");
  XtManageChild(row);
  XtManageChild(src);
  XtManageChild(W(c->SliceFrame));
  Widget vrc = nullptr;
  c->VRFrame = PLIV_ControllerSection(left, "Volume Rendering Controls", key(k, "Volume_Rendering_Controls").c_str(),
                                      "Set the parameters for 3D rendering", &vrc);
  PLIV_CreateVolumeRenderRow(vrc, ado);
  XtManageChild(vrc);
  XtManageChild(W(c->VRFrame));
  Widget rc = dataset_frame(c, props, left, k, "Dset Controls");
  label_table(rc, c, k, false, "Label of Volume Dset");
  row = PLIV_ControllerRow(rc, 1);
  dim_field(row, c, ado, k);
  XtManageChild(row);
  row = PLIV_ControllerRow(rc, 1);
  PLIV_ControllerTableMenu(row, "Avl", PLIV_DsetAlphaVal_Menu, ado, key(k, k.dset_key, "Avl").c_str(),
                           "Choose method for computing color alpha value for voxels.",
                           menu_slot(c->PanelMenus[PLIV_CONT_MENU_ALPHA_VAL], 8));
  PLIV_CreateContArrowField(row, "Ath", 1, settings(3, 3, true, 0, 1, 0.1f, ado, PLIV_cb_ColPlane_NewAlphaThresh),
                            key(k, k.dset_key, "Ath").c_str(), "Threshold for voxel alpha value.", nullptr,
                            c->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH]);
  XtManageChild(row);
  finish(c, ado, k, rc, left, right, columns);
}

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

bool PLIV_BringUpSurfContTLS(Widget shell) {
  if (shell == nullptr) return false;
  XtRealizeWidget(shell);
  Display *dpy = XtDisplay(shell);
  XSync(dpy, False);
  XMapRaised(dpy, XtWindow(shell));
  return true;
}

bool PLIV_Cont_has_Shell(const PLIV_X_SurfCont *c) { return c != nullptr && c->TLS != nullptr; }

namespace {

// Places a controller window next to the viewer window viewer_top (a shared
// window only while it holds its first page), once per viewer.
void place_beside(PLIV_X_SurfCont *c, Widget viewer_top) {
  if (viewer_top == nullptr || c->TLS == nullptr || viewer_top == W(c->PlaceRef)) return;
  c->PlaceRef = viewer_top;
  PLIV_X_Shared *X = shared();
  if (!same_window() || X == nullptr || X->SharedContNotebook == nullptr ||
      PLIV_Notebook_PageCount(W(X->SharedContNotebook)) == 1)
    PLIV_PositionWindowRelative_current(W(c->TLS), viewer_top, 8);
}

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
  if (sv == nullptr) sv = PLIV_BestViewerForADO(ado);
  if (sv == nullptr) return false;
  Widget viewer_top = sv->X != nullptr ? W(sv->X->TOPLEVEL) : nullptr;
  if (c->TLS != nullptr) {
    if (!PLIV_BringUpSurfContTLS(W(c->TLS))) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to raise the roof");
      return false;
    }
  } else {
    PLIV_X_Shared *X = shared();
    if (same_window() && X->SharedContShell != nullptr && !X->SameSurfContOpen)
      PLIV_BringUpSurfContTLS(W(X->SharedContShell));
    PLIV_cb_createSurfaceCont(w != nullptr ? w : viewer_top, ado, nullptr);
    // A controller whose window did not come up is not shown: false, not true.
    if (c->TLS == nullptr) return false;
  }
  place_beside(c, viewer_top);
  PLIV_MarkSurfContOpen(1, ado);
  PLIV_Init_SurfCont_SurfParam(ado);
  PLIV_Init_SurfCont_CrossHair(ado);
  PLIV_InitializeColPlaneShell(ado, static_cast<PLIV_OVERLAYS *>(c->curColPlane));
  // The controller's windows may have taken the GL context: the next
  // redisplay binds the viewer's again.
  PLIV_set_redisplay_flag();
  return true;
}

bool PLIV_OpenCloseSurfaceCont(Widget w, void *ado, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenCloseSurfaceCont"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return false;
  if (PLIV_ADO_Cont_Window(ado)) return true;
  if (w != nullptr) {
    PLIV_cb_createSurfaceCont(w, ado, nullptr);
    place_beside(c, shell_of(w));
  } else {
    if (sv == nullptr) sv = PLIV_BestViewerForADO(ado);
    if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return false;
    if (!PLIV_ADO_Cont_has_Shell(ado)) {
      PLIV_cb_createSurfaceCont(W(sv->X->TOPLEVEL), ado, nullptr);
      place_beside(c, W(sv->X->TOPLEVEL));
    } else if (!PLIV_viewSurfaceCont(W(sv->X->TOPLEVEL), ado, sv)) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to open surf cont anew");
      return false;
    }
  }
  PLIV_InitializeColPlaneShell(ado, PLIV_ADO_CurColPlane(ado));
  if (!same_window() && c->TLS != nullptr && XtIsRealized(W(c->TLS))) {
    Display *dpy = XtDisplay(W(c->TLS));
    XIconifyWindow(dpy, XtWindow(W(c->TLS)), 0);
  }
  return true;
}

bool PLIV_OpenSurfCont_if_other(Widget w, void *ado, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_OpenSurfCont_if_other"};
  if (!same_window()) return true;
  if (ado == nullptr || PLIV_ADO_Cont(ado) == nullptr) return false;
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
  if (c == nullptr || c->TLS == nullptr || !c->IsOpen) return;
  if (same_window() && !shared()->SameSurfContOpen) return;
  XtUnrealizeWidget(W(c->TLS));
  PLIV_MarkSurfContOpen(0, ado);
}

void **PLIV_DOsInSurfContNotebook(Widget notebook) {
  static const char FuncName[] = {"PLIV_DOsInSurfContNotebook"};
  static void *list[1000];
  int n = 0;
  list[0] = nullptr;
  if (notebook == nullptr) return list;
  const int pages = PLIV_Notebook_PageCount(notebook);
  for (int pg = 1; pg <= pages; ++pg) {
    XmNotebookPageInfo info{};
    if (XmNotebookGetPageInfo(notebook, pg, &info) != XmPAGE_FOUND) return list;
    for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr; ++i) {
      const int t = PLIVg_DOv[i].ObjectType;
      // The mask controller has its page too: without it, it would not
      // open and close with the other pages.
      if (t != SO_type && t != VO_type && t != GDSET_type && t != TRACT_type && t != MASK_type) continue;
      PLIV_X_SurfCont *c = PLIVg_DOv[i].OP != nullptr ? PLIV_ADO_Cont(PLIVg_DOv[i].OP) : nullptr;
      void *cur = c != nullptr ? PLIV_SurfCont_curADO(c) : nullptr;
      if (cur == nullptr) continue;
      const char *id = PLIV_ADO_idcode(cur);
      bool listed = false;
      for (int k = 0; k < n && !listed; ++k) {
        const char *other = PLIV_ADO_idcode(list[k]);
        listed = list[k] == cur || (id != nullptr && other != nullptr && std::strcmp(id, other) == 0);
      }
      if (listed || W(c->NotebookPage) != info.page_widget) continue;
      if (n >= 999) {
        PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                            "Too many surface controllers (%d)\nWill need to increase limit", n);
        return list;
      }
      list[n++] = cur;
      list[n] = nullptr;
    }
  }
  return list;
}

bool PLIV_MarkSurfContOpen(int flag, void *ado) {
  if (same_window()) {
    shared()->SameSurfContOpen = flag ? 1 : 0;
    if (PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr) c->IsOpen = flag;
    void **objs = PLIV_DOsInSurfContNotebook(W(shared()->SharedContNotebook));
    for (int k = 0; objs[k] != nullptr; ++k)
      if (PLIV_X_SurfCont *c = PLIV_ADO_Cont(objs[k])) c->IsOpen = flag;
  } else if (ado != nullptr) {
    if (PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado)) c->IsOpen = flag;
  }
  return true;
}

int PLIV_Notebook_PageCount(Widget notebook) {
  if (notebook == nullptr) return 0;
  int last = 0;
  XtVaGetValues(notebook, XmNlastPageNumber, &last, nullptr);
  return last;
}

Widget PLIV_find_flagged_widget(Widget w) {
  for (; w != nullptr; w = XtParent(w))
    if (XtIsShell(w)) return w;
  return nullptr;
}

void PLIV_surfcont_expose_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static bool busy = false;
  static int held_height = -1;
  const bool verbose = ORNU_yesenv("ORNU_X11_REDRAW_VERB");
  if (verbose) std::fprintf(stderr, "-- PLIV_surfcont_expose_EV\n");
  if (busy || ev == nullptr) return;
  busy = true;
  if (XtIsRealized(w)) {
    XEvent drop;
    for (int i = 1; XCheckTypedWindowEvent(XtDisplay(w), XtWindow(w), ConfigureNotify, &drop); ++i) {
      if (verbose) std::fprintf(stderr, "waiting for events to clear - iteration %d\n", i);
      NI_sleep(10);
    }
  }
  switch (ev->type) {
    case ConfigureNotify: {
      int height = 0;
      KDX_widget_geom(w, nullptr, &height, nullptr, nullptr);
      if (held_height < 0) {
        held_height = height;
        if (verbose) std::fprintf(stderr, "-- SC: first hold height is %d\n", held_height);
      } else {
        XtVaSetValues(w, XmNheight, static_cast<Dimension>(held_height), nullptr);
        if (verbose) std::fprintf(stderr, "-- SC: new height %d, reset to old %d\n", height, held_height);
      }
      if (verbose) std::fprintf(stderr, "-- ConfigureNotify event for resizing object controller2\n");
      KDX_force_expose(w, 0);
      break;
    }
    case DestroyNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: DestroyNotify\n"); break;
    case UnmapNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: UnmapNotify\n"); break;
    case MapNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: MapNotify\n"); break;
    case ReparentNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: ReparentNotify\n"); break;
    case GravityNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: GravityNotify\n"); break;
    case CirculateNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: CirculateNotify\n"); break;
    default: if (verbose) std::fprintf(stderr, "-- C2 evt: other\n"); break;
  }
  busy = false;
}

int PLIV_PageWidgetToNumber(Widget notebook, Widget page) {
  if (notebook == nullptr || page == nullptr) return 0;
  const int last = PLIV_Notebook_PageCount(notebook);
  for (int pg = 1; pg <= last; ++pg) {
    XmNotebookPageInfo info{};
    if (XmNotebookGetPageInfo(notebook, pg, &info) != XmPAGE_FOUND) return 0;
    if (info.page_widget == page) return pg;
  }
  return 0;
}

void PLIV_RemoveContPage(Widget notebook, Widget page) {
  if (notebook == nullptr || page == nullptr) return;
  int current = 0;
  XtVaGetValues(notebook, XmNcurrentPageNumber, &current, nullptr);
  const int removed = PLIV_PageWidgetToNumber(notebook, page);
  // The other pages in their order, numbered again from 1.
  const std::vector<std::pair<int, Widget>> pages = notebook_pages(notebook, page);
  XtUnmanageChild(page);
  XtVaSetValues(page, XmNpageNumber, static_cast<int>(pages.size()) + 1, nullptr);
  for (size_t k = 0; k < pages.size(); ++k)
    XtVaSetValues(pages[k].second, XmNpageNumber, static_cast<int>(k) + 1, nullptr);
  const int last = pages.empty() ? 1 : static_cast<int>(pages.size());
  if (removed > 0 && current > removed) --current;
  if (current > last) current = last;
  if (current < 1) current = 1;
  XtDestroyWidget(page);
  XtVaSetValues(notebook, XmNlastPageNumber, last, XmNcurrentPageNumber, current, nullptr);
}

int PLIV_isCurrentContPage(Widget notebook, Widget page) {
  if (notebook == nullptr) return 0;
  int current = 0;
  XtVaGetValues(notebook, XmNcurrentPageNumber, &current, nullptr);
  XmNotebookPageInfo info{};
  if (XmNotebookGetPageInfo(notebook, current, &info) != XmPAGE_FOUND) return 0;
  return info.page_widget == page ? 1 : 0;
}

bool PLIV_ADO_isCurColPlane_Shown(const PLIV_OVERLAYS *cp, void *ado) {
  const PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  if (X == nullptr || !X->UseSameSurfCont) return PLIV_ADO_isCurColPlane(cp, ado);
  const PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || X->SharedContNotebook == nullptr) return false;
  return PLIV_ADO_isCurColPlane(cp, ado) &&
         PLIV_isCurrentContPage(W(X->SharedContNotebook), W(c->NotebookPage)) == 1;
}

int PLIV_SetSurfContPageNumber(Widget notebook, int page) {
  static const char FuncName[] = {"PLIV_SetSurfContPageNumber"};
  if (notebook == nullptr || page < 1) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "NULL widget or bad page number %d", page);
    return 0;
  }
  const int last = PLIV_Notebook_PageCount(notebook);
  if (page > last) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Request to switch to page %d, but have %d pages total.", page, last);
    return 0;
  }
  XtVaSetValues(notebook, XmNcurrentPageNumber, page, nullptr);
  if (PLIVg_DOv == nullptr || PLIVg_N_DOv <= 0) return 1;
  std::vector<int> list(static_cast<size_t>(PLIVg_N_DOv));
  const int n = PLIV_ADOs_WithSurfCont(PLIVg_DOv, PLIVg_N_DOv, list.data());
  for (int k = 0; k < n; ++k) {
    void *ado = PLIVg_DOv[list[k]].OP;
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
    PLIV_ARROW_TEXT_FIELD *AF = c != nullptr ? c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE] : nullptr;
    if (AF == nullptr || AF->rc == nullptr) continue;
    PLIV_ArrowField_SetMax(AF, static_cast<float>(last));
    PLIV_ArrowField_SetValue(AF, static_cast<float>(page));
    if (c->SwitchObjLabel != nullptr) {
      XmString s = XmStringCreateLocalized(const_cast<char *>(PLIV_ADO_CropLabel(ado, 40)));
      XtVaSetValues(W(c->SwitchObjLabel), XmNlabelString, s, nullptr);
      XmStringFree(s);
    }
  }
  return 1;
}

void PLIV_cb_SurfCont_SwitchPage(void *ado) {
  static const char FuncName[] = {"PLIV_cb_SurfCont_SwitchPage"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_ARROW_TEXT_FIELD *AF = c != nullptr ? c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE] : nullptr;
  if (AF == nullptr) return;
  if (!same_window()) {
    std::fprintf(stderr, "Error %s: UseSameSurfCont is not set\n", FuncName);
    return;
  }
  Widget nb = W(shared()->SharedContNotebook);
  if (!PLIV_SetSurfContPageNumber(nb, static_cast<int>(AF->value)))
    PLIV_ArrowField_SetValue(AF, static_cast<float>(PLIV_PageWidgetToNumber(nb, W(c->NotebookPage))));
}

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
    std::snprintf(text, sizeof text, "%d", i - 1);
    XtVaSetValues(af->text_field, XmNvalue, text, nullptr);
    af->value = static_cast<float>(i - 1);
    return 1;
  }
  if (menu->mw != nullptr && i < menu->N_mw && menu->mw[i] != nullptr && menu->mw[0] != nullptr)
    XtVaSetValues(W(menu->mw[0]), XmNmenuHistory, W(menu->mw[i]), nullptr);
  return 1;
}

namespace {

void object_info_gone(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return;
  if (c->MoreButton != nullptr) KDX_invert_widget(W(c->MoreButton));
  c->Nelvost_TextShell = nullptr;
}

}  // namespace

void PLIV_cb_moreNelvost(Widget w, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_moreNelvost"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return;
  char *report = PLIV_ADO_Info(ado, PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr, 0);
  if (report == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed in PLIV_SurfaceObject_Info.");
    return;
  }
  const char *label = PLIV_ADO_Label(ado);
  if (c->Nelvost_TextShell != nullptr) {
    auto *tw = static_cast<KDX_textwin *>(c->Nelvost_TextShell);
    KDX_textwin_alter(tw, report);
    std::free(report);
    if (XtIsRealized(tw->shell)) XRaiseWindow(XtDisplay(tw->shell), XtWindow(tw->shell));
    return;
  }
  Widget near = c->MoreButton != nullptr ? W(c->MoreButton) : w;
  KDX_textwin *tw = near != nullptr ? new_KDX_textwin_2001(near, report, 0, object_info_gone, ado) : nullptr;
  std::free(report);
  if (tw == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed in PLIV_CreateTextShellStruct.");
    return;
  }
  if (label != nullptr) XtVaSetValues(tw->shell, XmNtitle, label, nullptr);
  c->Nelvost_TextShell = tw;
  if (c->MoreButton != nullptr) KDX_invert_widget(W(c->MoreButton));
}

void PLIV_file_expose_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static bool busy = false;
  const bool verbose = ORNU_yesenv("ORNU_X11_REDRAW_VERB");
  if (verbose) std::fprintf(stderr, "-- PLIV_file_expose_EV\n");
  if (busy || ev == nullptr) return;
  busy = true;
  if (XtIsRealized(w)) {
    XEvent drop;
    for (int i = 1; XCheckTypedWindowEvent(XtDisplay(w), XtWindow(w), ConfigureNotify, &drop); ++i)
      if (verbose) std::fprintf(stderr, "... waiting for events to clear - iteration %d ...\n", i);
  }
  const char *what = nullptr;
  switch (ev->type) {
    case ConfigureNotify:
      KDX_force_expose(w, 1);
      what = "ConfigureNotify event";
      break;
    case DestroyNotify: what = "DestroyNotify"; break;
    case UnmapNotify: what = "UnmapNotify"; break;
    case MapNotify: what = "MapNotify"; break;
    case ReparentNotify: what = "ReparentNotify"; break;
    case GravityNotify: what = "GravityNotify"; break;
    case CirculateNotify: what = "CirculateNotify"; break;
    default: what = "not ConfigureNotify event"; break;
  }
  if (verbose) std::fprintf(stderr, "-- SC file: %s\n", what);
  busy = false;
}
