// The colour-mapping block of a controller, per object kind.
// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/controllers/controller_windows.h"
// X after the viewer records.
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/pliv_env.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/option_toggles.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cluster_table_events.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/column_menus.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controls/table_widget.h"
#include "widgets/widget_helpers.h"

namespace {

// Builds and refreshes the colour-mapping block of a controller for surfaces, volumes and graph
// datasets. PLIV_set_cmap_options reads the type code at the start of the object and picks the
// function for its kind, and these share set_cmap_options_kind, which differs only by help prefix
// and index title. Widgets are kept in the controller's PLIV_CmapPanel, where a null pointer means
// "not made yet", so the first call creates the block and later ones mostly bring it up to date.
// The states shown come from the current colour plane and its OptScl, while user changes leave
// through the callbacks.
constexpr const char *kModule = "PLIV_xColBar";
const char *const kSelectorTitles[3] = {"I", "T", "B"};

// The row column is returned unmanaged. Callers fill it first and manage it afterwards, so it is
// laid out with its children in place.
Widget tight_rc(Widget parent, unsigned char orientation) {
  return XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, parent, XmNpacking, XmPACK_TIGHT, XmNorientation,
                          orientation, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
}

// Accepts null, so blocks that exist only for some object kinds need no test at the call.
void manage(Widget w) {
  if (w && !XtIsManaged(w)) XtManageChild(w);
}

void toggle(Widget w, bool on) {
  // The last False keeps the toggle's value-changed callback from running. Showing a plane's state
  // thus does not act like a click and call the setters.
  if (w) XmToggleButtonSetState(w, on ? True : False, False);
}

// A toggle whose changes go to set(ado, state); its help is that of `what`.
Widget make_toggle(Widget parent, const char *name, void (*set)(void *, bool), void *ado, const char *what) {
  // The setter travels in the widget's user data because the callback's client data is already
  // taken by ado. One lambda without captures, as Xt needs a plain function, can then serve all
  // these toggles.
  Widget w = XtVaCreateManagedWidget(name, xmToggleButtonWidgetClass, parent, XmNuserData,
                                     reinterpret_cast<XtPointer>(set), nullptr);
  Pixel fg = 0;
  XtVaGetValues(w, XmNforeground, &fg, nullptr);
  // The mark of a set toggle takes the foreground colour, so it stands out like the label does.
  XtVaSetValues(w, XmNselectColor, fg, nullptr);
  XtAddCallback(
      w, XmNvalueChangedCallback,
      [](Widget t, XtPointer data, XtPointer) {
        XtPointer f = nullptr;
        XtVaGetValues(t, XmNuserData, &f, nullptr);
        if (f != nullptr) reinterpret_cast<void (*)(void *, bool)>(f)(data, XmToggleButtonGetState(t) != 0);
      },
      ado);
  PLIV_RegisterMappingHelp(w, ado, what);
  return w;
}

// These three give the setters the void (void *, bool) form that make_toggle stores and calls.
void abs_thresh_toggled(void *ado, bool on) { PLIV_AbsThreshToggled(ado, on); }
void sym_range_toggled(void *ado, bool on) { PLIV_SymIrangeToggled(ado, on); }
void show_zero_toggled(void *ado, bool on) { PLIV_ShowZeroToggled(ado, on); }

// The number of columns from which a selector is an arrow field.
int arrow_field_trigger() {
  const char *v = std::getenv("PLIV_ArrowFieldSelectorTrigger");
  // An unset or empty variable gives 200, and so does text that atoi reads as 0 or a negative
  // number. With "50", a dataset of 49 columns still gets menus and one of 50 gets arrow fields.
  const int n = v && *v ? std::atoi(v) : 200;
  return n > 0 ? n : 200;
}

// An arrow field's callback receives only the object, so each selector needs its own function to
// say which column it changes.
void int_field_changed(void *ado) { PLIV_SwitchColumnField(ado, 0); }
void thr_field_changed(void *ado) { PLIV_SwitchColumnField(ado, 1); }
void brt_field_changed(void *ado) { PLIV_SwitchColumnField(ado, 2); }
// Indexed by selector kind: 0 for I, 1 for T, 2 for B.
const PLIV_ArrowFieldCallback kColumnFieldCallbacks[3] = {int_field_changed, thr_field_changed, brt_field_changed};

// The plane's column for a selector kind, counted from 0. It can be negative when no column is
// chosen, as the tests on tind and bind below show.
int shown_column(const PLIV_HUEMARK_OPT *O, int kind) { return kind == 0 ? O->find : kind == 1 ? O->tind : O->bind; }

// The longest label of a column menu's button (PLIV_BuildMenuReset).
constexpr int kColumnLabelLimit = 13;

// Whether selector kind's option menu can show the n items in place: built
// for the object, with as many buttons (whose callbacks carry the object
// and the column, which a dataset does not change); the buttons whose
// labels differ are relabelled.
bool relabel_selector(PLIV_CmapPanel *P, void *ado, int kind, const PLIV_MENU_ITEM *items, int n) {
  const PLIV_MENU_WIDGET *rec = P->SwitchMenu[kind];
  // A menu record keeps the option menu in slot 0 and the column buttons from slot 1. Twelve
  // columns therefore match only a record of 13 slots; any other count makes build_selector build
  // the menu anew.
  if (rec == nullptr || rec->mw_type != PLIV_MENU_OPTION || P->SwitchMenuObject[kind] != ado || rec->mw == nullptr ||
      rec->N_mw != n + 1 || rec->mw[0] == nullptr)
    return false;
  for (int k = 0; k < n; ++k) {
    std::string label = items[k].label != nullptr ? items[k].label : "";
    // The label is cut to 12 characters before it is compared and set: "Coefficient_01" becomes
    // "Coefficient_". Compared uncut, a long label would differ from a shortened one on the button
    // at every refresh.
    if (static_cast<int>(label.size()) > kColumnLabelLimit - 1) label.resize(kColumnLabelLimit - 1);
    Widget button = static_cast<Widget>(rec->mw[k + 1]);
    XmString now = nullptr;
    // Motif hands out a copy of the label string, which is why it is freed below.
    XtVaGetValues(button, XmNlabelString, &now, nullptr);
    XmString want = XmStringCreateLocalized(const_cast<char *>(label.c_str()));
    // A button whose label is already right is left alone, which spares the menu a needless new
    // layout.
    if (now == nullptr || !XmStringCompare(now, want)) XtVaSetValues(button, XmNlabelString, want, nullptr);
    XmStringFree(want);
    if (now != nullptr) XmStringFree(now);
  }
  return true;
}

// Rebuilds selector kind (0 I, 1 T, 2 B) for the N columns of dset.
void build_selector(PLIV_CmapPanel *P, void *ado, PLIV_DSET *dset, int kind, const char *prefix) {
  // Problems found here are reported under the name of the public entry point.
  static const char FuncName[] = "PLIV_set_cmap_options";
  // A missing dataset or an empty element record counts as zero columns. The selector is then
  // reported and left as it was.
  const int N = dset && dset->dnel ? dset->dnel->vec_num : 0;
  const char *const record_name = kind == 0 ? "SwitchInt_Menu" : kind == 1 ? "SwitchThr_Menu" : "SwitchBrt_Menu";
  if (N <= 0) {
    PLIV_SL_Err("NULL %s", record_name);
    return;
  }
  // The menu items are formed only when a menu is wanted, so the arrow field path has none to
  // free.
  const bool arrow_field = N >= arrow_field_trigger();
  int n_items = 0;
  PLIV_MENU_ITEM *items = arrow_field ? nullptr : PLIV_FormSwitchColMenuVector(ado, kind, &n_items);
  if (!arrow_field && items == nullptr) {
    // The selector keeps the menu it has.
    PLIV_SL_Err("NULL %s", record_name);
    return;
  }
  // A menu of as many columns is kept and relabelled: remade on every
  // dataset switch and load, the three menus' widgets cost memory that
  // the toolkit never gave back.
  if (!arrow_field && relabel_selector(P, ado, kind, items, n_items)) {
    PLIV_FreeMenuVector(items, n_items);
    // Relabelling does not move the selection, so the menu is set to the plane's column. Button
    // slots start at 1: column 0 is slot 1.
    PLIV_Set_Menu_Widget(P->SwitchMenu[kind], shown_column(PLIV_ADO_CurColPlane(ado)->OptScl, kind) + 1);
    return;
  }
  PLIV_ReleaseColumnSelector(&P->SwitchMenu[kind], false);
  // With no object recorded, relabel_selector does not take an arrow field's record for a menu it
  // could reuse.
  P->SwitchMenuObject[kind] = arrow_field ? nullptr : ado;
  // Deleting a null field is harmless, so this also covers a selector that was a menu before.
  delete P->SwitchField[kind];
  P->SwitchField[kind] = nullptr;
  const std::string help = std::string(prefix) + kSelectorTitles[kind];
  if (arrow_field) {
    // Too many columns for a menu: an arrow field holding the column index.
    P->SwitchMenu[kind] = PLIV_Alloc_MenuWidget(1);
    P->SwitchField[kind] = new PLIV_ARROW_TEXT_FIELD{};
    PLIV_ArrowFieldSettings settings{};
    settings.columns = 5;
    settings.value_type = 2;
    settings.wraps = true;
    settings.min = 0;
    // Column indices start at 0, so 300 columns give the range 0 to 299.
    settings.max = static_cast<float>(N - 1);
    settings.step = 1;
    settings.callback = kColumnFieldCallbacks[kind];
    settings.data = ado;
    PLIV_CreateContArrowField(P->switch_menu_rc, kSelectorTitles[kind], 0, settings, help.c_str(), "Column index",
                              "Index of the dataset column to use", P->SwitchField[kind]);
    if (P->SwitchMenu[kind]) {
      // The field's row takes slot 0, where a menu record has its option menu. The widget of
      // either kind of selector is thus found in the same place.
      P->SwitchMenu[kind]->mw[0] = P->SwitchField[kind]->rc;
      XtAddEventHandler(static_cast<Widget>(P->SwitchField[kind]->rc), ButtonPressMask, False, PLIV_optmenu_EV, ado);
    }
    const int col = shown_column(PLIV_ADO_CurColPlane(ado)->OptScl, kind);
    // Without a chosen column the field keeps the value it was created with, since a negative
    // index lies outside its range.
    if (col >= 0) PLIV_ArrowField_SetValue(P->SwitchField[kind], static_cast<float>(col));
    return;
  }
  P->SwitchMenu[kind] = PLIV_Alloc_MenuWidget(n_items + 1);
  if (P->SwitchMenu[kind] == nullptr) {
    PLIV_FreeMenuVector(items, n_items);
    return;
  }
  // The label limit has to be set before PLIV_BuildMenu makes the buttons. It is the same limit
  // relabel_selector cuts to, so both ways of showing a dataset give the same labels.
  PLIV_BuildMenuReset(kColumnLabelLimit);
  PLIV_BuildMenu(P->switch_menu_rc, PLIV_MENU_OPTION, kSelectorTitles[kind], '\0', true, items, ado, help.c_str(),
                 nullptr, nullptr, P->SwitchMenu[kind]);
  // The item vector serves only the building of the menu. It was formed for this call and is
  // released here, as on the other paths out.
  PLIV_FreeMenuVector(items, n_items);
  Widget menu = static_cast<Widget>(P->SwitchMenu[kind]->mw[0]);
  if (menu == nullptr) return;
  XtManageChild(menu);
  XtAddEventHandler(menu, ButtonPressMask, False, PLIV_optmenu_EV, ado);
  PLIV_RegisterMappingHelp(menu, ado, kSelectorTitles[kind]);
  PLIV_Set_Menu_Widget(P->SwitchMenu[kind], shown_column(PLIV_ADO_CurColPlane(ado)->OptScl, kind) + 1);
}

// Hints and helps of the clipping, cluster and data-range tables.
const char kClipHelp[] =
    "Clipping is done only for colour mapping; the data themselves do not change.";
// One hint for each table row, in the order of the rows in build_clipping_table; entry 0 belongs
// to the title row. The fourth row has a blank title, so its hint and help are what tell the user
// that it holds the modulation factors.
const char *kClipRowHints[] = {"Clipping ranges ",
                                     "Intensity clipping range (append '%' for percentiles, see BHelp)",
                                     "Brightness modulation clipping range (much more with BHelp)",
                                     "Brightness modulation factor range (much more with BHelp)",
                                     "Coordinate bias range (much more with BHelp)"};
const char *kClipRowHelps[] = {
    kClipHelp,
    "Values below Min take the bottom colour of the map, values above Max the top colour, and values in between "
    "follow the 'Col' menu. A value ending in '%' is a percentile, replaced by its value. A left click on 'I' locks "
    "the range (shown in reverse video); a right click resets it to the default range (usually 2% to 98%).",
    "B values are clipped to this row's range before their brightness modulation factor is computed. '%' sets "
    "percentiles; a left click locks the range, a right click resets it.",
    "B values, after clipping, are scaled to fit this range of modulation factors.",
    "Nodes mapped to the first colour get the minimum bias, those mapped to the last colour the maximum; nodes "
    "without a colour get none."};
const char *kClipColHints[] = {"Clipping ranges", "Minimum clip value", "Maximum clip value"};
const char *kClipColHelps[] = {kClipHelp,
                                     "Values v below Min become Min. A value ending in '%' is a percentile.",
                                     "Values v above Max become Max. A value ending in '%' is a percentile."};
const char kClustHelp[] = "The clustering parameters are set here.";
// Entry 0 is for the title row or column here too, so "Clst" is row 1 and "Conn" and "Area" are
// columns 1 and 2.
const char *kClustRowHints[] = {"Clusterizing options", "Clust on/off"};
const char *kClustRowHelps[] = {kClustHelp, "A left click toggles clustering on and off."};
const char *kClustColHints[] = {"Clusterizing options", "Connectedness criterion", "Cluster Area Threshold"};
const char *kClustColHelps[] = {
    kClustHelp,
    "Nodes closer than this distance are in one cluster; -N means N edges. This is option -rmm of the cluster "
    "program Brenlow.",
    "Clusters smaller than this area are not shown; -K masks clusters of fewer than K nodes. This covers options "
    "-amm2 and -n of Brenlow."};
// Used for both the hints and the helps of the data-range table's rows.
const char *kRangeRowHints[] = {"Full range of values in Dset", "Range of values in intensity (I) column",
                                      "Range of values in threshold (T) column",
                                      "Range of values in brightness (B) column"};

// The clipping table, first child of the range block.
void build_clipping_table(void *ado, PLIV_X_SurfCont *c, PLIV_CmapPanel *P, const char *prefix) {
  const std::string stem = prefix;
  PLIV_TABLE_FIELD *SRT = PLIV_ContTable(c, "SetRangeTable");
  // Cells is null until the table has been created, so a repeated call leaves the existing table
  // and its entries alone.
  if (SRT && SRT->Cells == nullptr) {
    const char *rows[] = {" ", "I", "B", " ", "C"};
    const char *cols[] = {" ", "Min", "Max"};
    const int widths[] = {1, 8, 8};
    // The counts include the title row and title column: 5 by 3 gives four rows of Min and Max
    // values.
    PLIV_CreateTable(P->range_rc, 5, 3, (stem + "SetRangeTable").c_str(), rows, cols, kClipRowHints, kClipColHints,
                     kClipRowHelps, kClipColHelps, widths, True, PLIV_VT_FLOAT, PLIV_cb_SetRangeValue, ado,
                     PLIV_SetRangeTableTit_EV, nullptr, nullptr, nullptr, SRT);
  }
}

// The toggle row below the colour-map row, the cluster table (surfaces) and the data-range table.
void build_lower_tables(void *ado, PLIV_X_SurfCont *c, PLIV_CmapPanel *P, const char *prefix,
                        const char *index_title) {
  const std::string stem = prefix;
  // The three toggles are made together, so the first one stands for all. Their row becomes the
  // last child of range_rc, which places it below the colour-map row made earlier.
  if (P->AbsThresh_tb == nullptr) {
    Widget row = tight_rc(P->range_rc, XmHORIZONTAL);
    P->AbsThresh_tb = make_toggle(row, "|T|", abs_thresh_toggled, ado, "abs_T");
    P->SymIrange_tb = make_toggle(row, "sym I", sym_range_toggled, ado, "sym_I");
    P->ShowZero_tb = make_toggle(row, "shw 0", show_zero_toggled, ado, "shw_0");
    // The controller keeps the same widgets under its own names; both sets of pointers have to
    // change together if a toggle is ever remade.
    c->AbsThreshToggle = P->AbsThresh_tb;
    c->SymIrangeToggle = P->SymIrange_tb;
    c->ShowZeroToggle = P->ShowZero_tb;
    XtManageChild(row);
  }
  // The cluster table, for surfaces.
  PLIV_TABLE_FIELD *CT = PLIV_ContTable(c, "SetClustTable");
  // Objects start with their integer type code, which is what this cast reads; 1 is a surface.
  const bool surface = *static_cast<int *>(ado) == 1;
  if (surface && P->clust_rc == nullptr) {
    // Attached to the form's right edge under opts_rc. Made once, and managed below after its
    // table is in place.
    P->clust_rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->opts_form, XmNpacking, XmPACK_TIGHT,
                                   XmNorientation, XmHORIZONTAL, XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment,
                                   XmATTACH_NONE, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, P->opts_rc, nullptr);
    if (CT && CT->Cells == nullptr) {
      const char *rows[] = {" ", "Clst"};
      const char *cols[] = {" ", "Conn", "Area"};
      const int widths[] = {4, 6, 6};
      PLIV_CreateTable(P->clust_rc, 2, 3, "SurfCont->Dset_Mapping->Clst", rows, cols, kClustRowHints,
                       kClustColHints, kClustRowHelps, kClustColHelps, widths, True, PLIV_VT_FLOAT, PLIV_cb_SetClustValue, ado, PLIV_SetClustTableTit_EV,
                       nullptr, PLIV_SetClustTableCell_EV, nullptr, CT);
      // A new table shows the title unmarked by itself, so the plane's clustering state is put on
      // "Clst" (row 1, column 0) at once.
      if (PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado); plane && plane->OptScl)
        PLIV_SetTableTitleButton1(CT, 1, 0, plane->OptScl->Clusterize);
    }
  }
  if (surface) {
    manage(P->clust_rc);
    // Runs at each call, not just at creation, so that the values shown are those of the plane
    // that is current now.
    PLIV_InitClustTable(ado);
  }
  if (P->range_table_rc == nullptr) {
    // The data-range table hangs below the cluster table when there is one and otherwise below
    // opts_rc. The cluster block therefore has to be made before this one.
    P->range_table_rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->opts_form, XmNpacking, XmPACK_TIGHT,
                                         XmNorientation, XmVERTICAL, XmNrightAttachment, XmATTACH_FORM,
                                         XmNleftAttachment, XmATTACH_NONE, XmNtopAttachment, XmATTACH_WIDGET,
                                         XmNtopWidget, P->clust_rc ? P->clust_rc : P->opts_rc, nullptr);
  }
  PLIV_TABLE_FIELD *RT = PLIV_ContTable(c, "RangeTable");
  if (RT && RT->Cells == nullptr) {
    const char *rows[] = {" ", "I", "T", "B"};
    // The index title appears twice: column 2 tells where the minimum lies and column 4 where the
    // maximum lies.
    const char *cols[] = {" ", "Min", index_title, "Max", index_title};
    const int widths[] = {1, 6, 6, 6, 6};
    // Graph controllers pass "Edge" as the index title, which switches the hints and the jump help
    // to edge wording.
    const bool edges = std::strcmp(index_title, "Edge") == 0;
    const char *col_hints[] = {"Full range of values in Dset", "Minimum value in Dset column",
                               edges ? "Edge index at minimum" : "Node index at minimum", "Maximum value in Dset column",
                               edges ? "Edge index at maximum" : "Node index at maximum"};
    const std::string jump = edges ? "A right click in this cell makes the crosshair jump to that edge, the same as "
                                     "ctrl+j or an entry in the 'Edge' cell of the Xhair Info block."
                                   : "A right click in this cell makes the crosshair jump to that node, the same as "
                                     "ctrl+j or an entry in the 'Node' cell of the Xhair Info block.";
    const char *col_helps[] = {col_hints[0], col_hints[1], jump.c_str(), col_hints[3], jump.c_str()};
    PLIV_CreateTable(P->range_table_rc, 4, 5, (stem + "RangeTable").c_str(), rows, cols, kRangeRowHints, col_hints,
                     kRangeRowHints, col_helps, widths, False, PLIV_VT_TEXT, nullptr, nullptr, nullptr, nullptr,
                     PLIV_RangeTableCell_EV, ado, RT);
  }
  manage(P->range_table_rc);
}

// new_dset remakes or relabels the column selectors and refills the data-range table; new_map
// brings the clipping table, mode menus and colour-map menu up to date. A block that does not
// exist yet turns its flag on, whatever the caller passed. The remaining toggles and menus are set
// from the plane at each call that gets past the first tests.
void set_cmap_options_kind(void *ado, int new_dset, int new_map, const char *prefix, const char *index_title) {
  static const char FuncName[] = "PLIV_set_cmap_options";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  // The panel's form and opts_rc must have been made before, and the object needs a current plane
  // with options. Otherwise the call returns without a report.
  if (c == nullptr || P == nullptr || P->opts_form == nullptr || P->opts_rc == nullptr || plane == nullptr ||
      plane->OptScl == nullptr)
    return;
  if (!new_dset && !new_map && P->mapping_rc && P->range_rc) {
    PLIV_SL_Err("Nothing to do");
    return;
  }
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  if (P->mapping_rc == nullptr) {
    P->mapping_rc = tight_rc(P->opts_rc, XmVERTICAL);
    // A new mapping block has no selectors yet, so they are built even if the caller announced no
    // new dataset.
    new_dset = 1;
  }
  if (new_dset) {
    if (P->LinkModeMenu == nullptr) {
      static const char *const kLink[] = {"None", "Pls1", "Same", "Stat"};
      Widget row = tight_rc(P->mapping_rc, XmHORIZONTAL);
      // Four link modes and slot 0 for the menu itself make 5.
      P->LinkModeMenu = PLIV_Alloc_MenuWidget(5);
      PLIV_RegisterMappingHelp(
          PLIV_BuildModeMenu(row, "IxT", kLink, 4, PLIV_cb_SetLinkMode, ado, (std::string(prefix) + "IxT").c_str(),
                             "Set I, T selection linking modes.", P->LinkModeMenu),
          ado, "IxT");
      XtManageChild(row);
    }
    if (P->switch_rc == nullptr) {
      P->switch_rc = tight_rc(P->mapping_rc, XmHORIZONTAL);
      // The fixed height keeps the row from growing and shrinking while its selectors are
      // replaced.
      XtVaSetValues(P->switch_rc, XmNheight, 105, XmNresizeHeight, False, nullptr);
    }
    // Two columns side by side, the selectors on the left and their "v" toggles on the right. Each
    // has one entry for I, T and B in that order, which is what keeps a toggle next to its
    // selector.
    for (Widget *column : {&P->switch_menu_rc, &P->switch_view_rc})
      if (*column == nullptr)
        *column = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, P->switch_rc, XmNpacking, XmPACK_COLUMN,
                                   XmNorientation, XmVERTICAL, XmNnumColumns, 1, XmNmarginHeight, 0, XmNmarginWidth,
                                   0, nullptr);
    for (int k = 0; k < 3; ++k) build_selector(P, ado, plane->dset_link, k, prefix);
    // As with the lower toggles, one pointer stands for the three. They survive a dataset switch;
    // only their states are set again below.
    if (P->Int_tb == nullptr) {
      P->Int_tb = make_toggle(P->switch_view_rc, "v", PLIV_SwitchIntToggled, ado, "I->v");
      P->Thr_tb = make_toggle(P->switch_view_rc, "v", PLIV_SwitchThrToggled, ado, "T->v");
      P->Brt_tb = make_toggle(P->switch_view_rc, "v", PLIV_SwitchBrtToggled, ado, "B->v");
      c->IntToggle = P->Int_tb;
      c->ThrToggle = P->Thr_tb;
      c->BrtToggle = P->Brt_tb;
    }
    toggle(P->Int_tb, plane->ShowMode > 0);
    // Threshold and brightness show as on only with both a chosen column and the flag set: UseThr
    // on with tind at -1 still shows the toggle off.
    toggle(P->Thr_tb, O->tind >= 0 && O->UseThr);
    toggle(P->Brt_tb, O->bind >= 0 && O->UseBrt);
    manage(P->switch_menu_rc);
    manage(P->switch_view_rc);
    // The row is managed after the two columns inside it, so it appears complete.
    manage(P->switch_rc);
  }
  if (P->range_rc == nullptr) {
    P->range_rc = tight_rc(P->mapping_rc, XmVERTICAL);
    // A new range block is empty, so its tables and menus are made even if the caller announced no
    // new map.
    new_map = 1;
  }
  // The range block, top to bottom: clipping table, mode row, colour-map row ("Cmp" left of "New"), and
  // the toggle row made below.
  const bool surface = *static_cast<int *>(ado) == 1;
  if (new_map) {
    PLIV_RegisterMappingHelp(P->range_rc, ado, "SetRangeTable");
    build_clipping_table(ado, c, P, prefix);
    // On a surface the bias menu is the last thing made in this row, so its absence means the row
    // is missing. Other kinds have no bias menu and are judged by the colour mode menu.
    if (surface ? P->CoordBiasMenu == nullptr : P->CmapModeMenu == nullptr) {
      static const char *const kCol[] = {"Dir", "NN", "Int"};
      static const char *const kBias[] = {"-", "x", "y", "z", "n"};
      Widget row = tight_rc(P->range_rc, XmHORIZONTAL);
      if (P->CmapModeMenu == nullptr) P->CmapModeMenu = PLIV_Alloc_MenuWidget(4);
      PLIV_RegisterMappingHelp(PLIV_BuildModeMenu(row, "Col", kCol, 3, PLIV_cb_SetCmapMode, ado,
                                                  (std::string(prefix) + "Col").c_str(),
                                                  "Switch between color mapping modes.", P->CmapModeMenu),
                               ado, "Col");
      if (surface) {
        // Five bias directions and slot 0 make 6.
        P->CoordBiasMenu = PLIV_Alloc_MenuWidget(6);
        PLIV_RegisterMappingHelp(PLIV_BuildModeMenu(row, "Bias", kBias, 5, PLIV_cb_SetCoordBias, ado,
                                                    (std::string(prefix) + "Bias").c_str(),
                                                    "Coordinate bias direction", P->CoordBiasMenu),
                                 ado, "Bias");
      }
      XtManageChild(row);
    }
    // The row must exist before PLIV_CreateUpdatableCmapMenu, which returns without it. The menu
    // in turn comes before the "New" button, because a row column places children in the order
    // they were created.
    if (P->cmap_rc == nullptr) P->cmap_rc = tight_rc(P->range_rc, XmHORIZONTAL);
    PLIV_CreateUpdatableCmapMenu(ado);
    if (P->CmapLoad_pb == nullptr) {
      P->CmapLoad_pb = XtVaCreateManagedWidget("New", xmPushButtonWidgetClass, P->cmap_rc, nullptr);
      XtAddCallback(P->CmapLoad_pb, XmNactivateCallback, PLIV_cb_Cmap_Load, ado);
      PLIV_RegisterMappingHelp(P->CmapLoad_pb, ado, "Cmp->New");
    }
    manage(P->cmap_rc);
  }
  // Modes count from 1, like the button slots, so no offset is needed here: LinkMode 3 selects
  // "Same" and interpmode 2 selects "NN". A mode below 1 leaves the menu as it is.
  if (plane->LinkMode >= 1) PLIV_Set_Menu_Widget(P->LinkModeMenu, plane->LinkMode);
  if (P->CoordBiasMenu && O->BiasMode >= 1) PLIV_Set_Menu_Widget(P->CoordBiasMenu, O->BiasMode);
  if (O->interpmode >= 1) PLIV_Set_Menu_Widget(P->CmapModeMenu, O->interpmode);
  // Called after the mode and colour-map rows exist, since its toggle row has to come below them
  // in range_rc.
  build_lower_tables(ado, c, P, prefix, index_title);
  // Mode 2 thresholds by absolute value and sets "|T|"; mode 1 clears it. For any other mode the
  // toggle keeps its state and the mode is reported.
  if (O->ThrMode == 1 || O->ThrMode == 2)
    toggle(P->AbsThresh_tb, O->ThrMode == 2);
  else
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Not ready to handle ThrModeR of %d yet", O->ThrMode);
  toggle(P->SymIrange_tb, plane->SymIrange != 0);
  // The toggle says "show zero" while the plane stores "mask zero", hence the negation.
  toggle(P->ShowZero_tb, !O->MaskZero);
  manage(P->range_rc);
  // Has to follow build_lower_tables, which creates the data-range table on the first call.
  if (new_dset) PLIV_InitRangeTable(ado, 2);
  // The lock marks come after the clipping rows, which decide a new plane's automatic ranges: marked
  // before, the "I" and "B" titles would show the undecided state until the next refresh.
  PLIV_CmapPanel_ShowLocks(ado);
  // The whole block is managed last, so on the first call it appears with its contents already in
  // place.
  manage(P->mapping_rc);
  if (P->ThrScale) XtVaSetValues(P->ThrScale, XmNheight, 260, nullptr);
}

}  // namespace

// Surfaces only (type code 1); any other object is reported and left untouched. The prefix goes
// into the widgets' help names, and "Node" titles the index columns of the data-range table.
void PLIV_set_cmap_options_SO(void *ado, int new_dset, int new_map) {
  static const char FuncName[] = "PLIV_set_cmap_options_SO";
  if (ado == nullptr) return;
  if (*static_cast<int *>(ado) != 1) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Should not be here");
    return;
  }
  set_cmap_options_kind(ado, new_dset, new_map, "SurfCont->Dset_Mapping->", "Node");
}
// The same for volumes, type code 15, with voxel titles and help names under "VolCont".
void PLIV_set_cmap_options_VO(void *ado, int new_dset, int new_map) {
  static const char FuncName[] = "PLIV_set_cmap_options_VO";
  if (ado == nullptr) return;
  if (*static_cast<int *>(ado) != 15) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Should not be here");
    return;
  }
  set_cmap_options_kind(ado, new_dset, new_map, "VolCont->Dset_Mapping->", "Vox");
}
// Graph datasets. Unlike its neighbours it tests neither null nor the type code, so a direct
// caller must pass a graph object; PLIV_set_cmap_options does both tests before it comes here.
void PLIV_set_cmap_options_GLDO(void *ado, int new_dset, int new_map) {
  set_cmap_options_kind(ado, new_dset, new_map, "GraphCont->GDset_Mapping->", "Edge");
}
// Multi-domain objects get no mapping block yet.
void PLIV_set_cmap_options_CO(void *ado) {
  static const char FuncName[] = "PLIV_set_cmap_options_CO";
  if (ado == nullptr) return;
  if (*static_cast<int *>(ado) != 29) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Should not be here");
    return;
  }
  if (PLIV_ADO_Cont(ado)) PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Nothing here still");
}

// The entry point for an object of unknown kind; null is ignored. The flags are passed on
// unchanged, except for multi-domain objects, which take none. Kinds without a mapping block end
// in a report.
void PLIV_set_cmap_options(void *ado, int new_dset, int new_map) {
  static const char FuncName[] = "PLIV_set_cmap_options";
  if (ado == nullptr) return;
  const int kind = *static_cast<int *>(ado);
  switch (kind) {
    case 1: PLIV_set_cmap_options_SO(ado, new_dset, new_map); return;
    case 15: PLIV_set_cmap_options_VO(ado, new_dset, new_map); return;
    case 24: PLIV_set_cmap_options_GLDO(ado, new_dset, new_map); return;
    case 29: PLIV_set_cmap_options_CO(ado); return;
    // Reported apart from the default case, because this type can be displayed only through a
    // variant.
    case 21:
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                          "No init for a DO that cannot be displayed\nwithout variant");
      return;
    default:
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Nothing for type %s\n",
                          PLIV_ObjectTypeCode2ObjectTypeName(kind));
  }
}

// Gives the column a selector shows now, counted from 0, or -1 for an unknown kind, a missing
// panel or a selector not built yet. It reads the widgets and not the plane.
int PLIV_CmapPanel_SelectorColumn(PLIV_X_SurfCont *c, int kind) {
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P == nullptr || kind < 0 || kind > 2) return -1;
  // The arrow field has to be tried first: its record also has a widget in slot 0, but that one is
  // no option menu and has no menu history.
  if (P->SwitchField[kind]) return static_cast<int>(P->SwitchField[kind]->value);
  PLIV_MENU_WIDGET *m = P->SwitchMenu[kind];
  if (m == nullptr || m->mw == nullptr || m->mw[0] == nullptr) return -1;
  Widget hist = nullptr;
  XtVaGetValues(static_cast<Widget>(m->mw[0]), XmNmenuHistory, &hist, nullptr);
  // The menu history is the button chosen last. Slot 0 is the menu itself, so the search starts at
  // 1 and slot 3 means column 2, the reverse of the + 1 in build_selector.
  for (int k = 1; k < m->N_mw; ++k)
    if (m->mw[k] == hist) return k - 1;
  return -1;
}
