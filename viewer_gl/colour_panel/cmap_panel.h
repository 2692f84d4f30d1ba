// The colour-mapping panel of an object controller: the threshold block
// (scale "Thr.", threshold cell, p-value label and "Apply thresholding"
// toggle), the column selectors I, T and B with their 'v' toggles, the
// clipping and data-range tables and the mode toggles.  The widgets of one
// controller are kept in a panel record that lives as long as the
// panel's form.
//
//   Widget form = PLIV_CreateThresholdBlock(parent, ado);  // once per controller
//   PLIV_set_cmap_options(ado, 1, 0);   // builds the mapping block, then refreshes it
//   PLIV_SetScaleRange(ado, range);      // fits the scale to the threshold column
//
// All routines run on the toolkit's thread.
#pragma once

#include "runtime/upcall_scope.h"

#include <X11/Intrinsic.h>

#include <string>

#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_record.h"
#include "viewer/colour_bar/colour_mapping_mode.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/controls/menu_builder.h"

// The widgets of one controller's colour-mapping panel; all null until
// made.
typedef struct PLIV_CmapPanel {
  Widget opts_form = nullptr, opts_rc = nullptr;
  Widget ThrScale = nullptr, ThrStatLabel = nullptr;
  Widget mapping_rc = nullptr, switch_rc = nullptr, switch_menu_rc = nullptr, switch_view_rc = nullptr;
  Widget range_rc = nullptr, range_table_rc = nullptr, clust_rc = nullptr;
  Widget Int_tb = nullptr, Thr_tb = nullptr, Brt_tb = nullptr;
  Widget AbsThresh_tb = nullptr, SymIrange_tb = nullptr, ShowZero_tb = nullptr;
  // The three column selectors (I, T, B): an option menu (slot 0) with one
  // button per column, or, for datasets of PLIV_ArrowFieldSelectorTrigger
  // columns and more, an arrow field whose container is slot 0.
  PLIV_MENU_WIDGET *SwitchMenu[3] = {nullptr, nullptr, nullptr};
  PLIV_ARROW_TEXT_FIELD *SwitchField[3] = {nullptr, nullptr, nullptr};
  // The object whose columns each option menu's buttons choose (their
  // callbacks carry it).
  void *SwitchMenuObject[3] = {nullptr, nullptr, nullptr};
  // The mode menus: "IxT" (5 slots), "Col" (4) and, for surfaces, "Bias" (6).
  PLIV_MENU_WIDGET *LinkModeMenu = nullptr, *CmapModeMenu = nullptr, *CoordBiasMenu = nullptr;
  // The colour-map row: the holder of the "Cmp" menu (kept while the menu
  // is rebuilt; the menu itself is the controller's SwitchCmapMenu) and the
  // "New" button.
  Widget cmap_rc = nullptr, CmapMenuHolder = nullptr, CmapLoad_pb = nullptr;
  // The colour-bar column: the map's title label above the bar.
  Widget cbar_rc = nullptr, CmapTitleLabel = nullptr;
  int IntRangeLocked = 0, BrtRangeLocked = 0;
  // A record still held when the process ends (its window never closed)
  // releases its menu records; the widgets are left to the toolkit.
  ~PLIV_CmapPanel();
} PLIV_CmapPanel;

// The panel record of controller c (made when create is true); null for a
// null controller or when there is none.
PLIV_CmapPanel *PLIV_ContCmapPanel(PLIV_X_SurfCont *c, bool create);
// The controller's table field named name (one of PLIV_SurfCont_TableNames).
PLIV_TABLE_FIELD *PLIV_ContTable(PLIV_X_SurfCont *c, const char *name);

// The plane of ado's contralateral surface that shows the twin of plane's
// dataset, with that surface in *twin; null (and *twin null) for objects
// other than surfaces, surfaces outside a group, or when there is none.
PLIV_OVERLAYS *PLIV_ColPlane_Contralateral(void *ado, PLIV_OVERLAYS *plane, void **twin);

// Builds the colour-mapping area of ado's controller in parent, once: the
// threshold block (with the A and B toggles, insensitive for objects other
// than surfaces), the colour-bar column (title label and the GL colour bar
// "glxarea"), the help of each, and then the mapping block
// (PLIV_set_cmap_options(ado, 1, 0)).  "NULL input" for a missing object
// or controller; a second call is refused with "Non null opts_rc\nThis
// should not be." (logged).
void PLIV_CreateCmapWidgets(Widget parent, void *ado);
// Refreshes that area for plane, the controller's current plane, once the
// colour bar has its context (else, and for a null plane or controller,
// nothing): hidden for a plane with explicit colours or a label dataset,
// else shown (when the dataset block is), the bar redrawn, the mapping
// block refreshed, the plane's map chosen in "Cmp" and the threshold scale
// fitted to the threshold column's range.
void PLIV_RefreshCmapWidgets(void *ado, PLIV_OVERLAYS *plane);

// ---- help texts ----

// "<controller window>-><mapping>->what" for ado's kind ("SurfCont",
// "VolCont", "GraphCont", "TractCont"; "GDset_Mapping" for graph links,
// "Dset_Mapping" otherwise), at most 62 characters.
std::string PLIV_MappingHelpName(void *ado, const char *what);
// Registers w's help entry of the panel widget `what` ("I", "T->v", "Col",
// "Cmp", "Cmp->New", "abs_T", "Cmap->scale", "AlphaOpacityFalloff_tb",
// ...) with its hint and help for ado's kind; false for an unknown what.
bool PLIV_RegisterMappingHelp(Widget w, void *ado, const char *what);

// ---- colour-map selector and chooser ----

// A new item vector for the "Cmp" menu: item k is map k of CMv (a copy of
// its name as label; its callback PLIV_cb_SwitchCmap; as its datum the
// map's position k, which stays valid when a map of the same name replaces
// it), ended by an item with a null label.  Null after "NULL CMv" or
// "N_maps <=0".  Released with PLIV_FreeMenuVector.
PLIV_MENU_ITEM *PLIV_FormSwitchCmapMenuVector(PLIV_COLOR_MAP **CMv, int N);
// Frees the labels and accelerator texts of the first N items and the
// vector ("Don't know how to free subitems yet." for an item with
// sub-items, which are left alone).  Null or N <= 0: nothing.  Returns null.
PLIV_MENU_ITEM *PLIV_FreeMenuVector(PLIV_MENU_ITEM *v, int N);
// Activation of a "Cmp" item (client data: the builder's callback record):
// the object's current plane, and its contralateral twin, take the map.
void PLIV_cb_SwitchCmap(Widget w, XtPointer client, XtPointer call);
// Builds (first call: also the holder in the colour-map row) or rebuilds
// the "Cmp" menu of ado's controller from the colour database, labels cut
// to 9 characters, with PLIV_optmenu_EV on its title.  The old menu stays
// when the database has no maps.  Does not choose the shown item.
void PLIV_CreateUpdatableCmapMenu(void *ado);
// The "New" button (client data: the object): runs the engine's
// "OpenCmapFileSelection", the file dialog "Select Cmap File" ("*.cmap")
// whose choice goes to PLIV_LoadCmapFile with the object.
void PLIV_cb_Cmap_Load(Widget w, XtPointer ado, XtPointer call);
// The chooser's selection and close callbacks (client data: the object,
// and the list or null for the chooser); the close hands on to
// PLIV_cb_CloseSwitchLst.
void PLIV_cb_SelectSwitchCmap(PLIV_TableWidget w, void *ado, void *call);
void PLIV_cb_CloseSwitchCmap(PLIV_TableWidget w, void *list, void *call);
// The chooser's rows, one per map of maps (N of them), labelled with the
// map's name; each row stands for the map's index in maps.
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleCmapList(PLIV_COLOR_MAP *const *maps, int N);
// The shared colour-map chooser list (null until first made).
PLIV_ScrolledList *PLIV_CmapChooser(void);
// Whether it is on the screen; withdrawing it.
bool PLIV_CmapChooserShown(void);
void PLIV_CloseCmapChooser(void);
// Makes (first time, needs ado's controller), refills from the database
// (refresh, or no rows yet) and with bring_up shows the chooser, its
// choices going to ado.  False after "Failed to build color maps.\n",
// "Failed to assemble list", or the notice "No cmaps to choose from.".
bool PLIV_CmapSelectList(void *ado, int refresh, int bring_up);
// The map of chooser row `row` on ado: its "Cmp" menu shows it and the
// current plane takes it (each failure reported, the other still tried);
// a row outside the list switches nothing.  close withdraws the chooser.
// The label field is refreshed.  False only for a null ado or list.
bool PLIV_SelectSwitchCmap_one(void *ado, PLIV_ScrolledList *SL, int row, bool close);
// The same, then on a surface's contralateral twin: the twin's plane that
// shows the matching dataset takes the map.  False (warning "Failed in
// contralaterality") when the twin's switch fails.
bool PLIV_SelectSwitchCmap(void *ado, PLIV_ScrolledList *SL, int row, bool close);
// Lists the direct children of w on standard error (PLIV_DoForTheChildren's
// listing; a debugging aid).
void PLIV_PrintWidgetChildren(Widget w);
// Installs the engine's "OpenCmapFileSelection" handler and the
// colour-panel members of the colour-bar widget operations; the panel's
// part of the drawing library's start-up.
void PLIV_install_colour_panel(void);
void PLIV_install_cmap_file_dialog(void);

// Builds, in parent, the controller's threshold block of ado: a form
// (opts_form) holding a horizontal row (opts_rc) with the vertical scale
// "Thr." (maximum 255, scale multiple 5, height 300, user data 0), the
// one-cell threshold table (SetThrScaleTable, typed values through
// PLIV_cb_SetScaleThr), the p-value label "p [N/A]\nq [N/A]" and the toggle
// "v" applying thresholding, under a row of the toggles "A" (alpha
// threshold) and "B" (box outline).  Null when ado has no controller or the block
// exists already (its form is then returned).
Widget PLIV_CreateThresholdBlock(Widget parent, void *ado);

// ---- threshold controls ----

// Fits the threshold scale of ado's controller to the threshold column's
// range (range multiplied by PLIV_Range_Multiplier when set), moves it to
// the current plane's threshold (clamped into the scale, written back when
// clamped), shows the threshold in the cell and refreshes the p-value.
void PLIV_SetScaleRange(void *ado, double range[2]);
// The scale position of *thr on ado's scale (see PLIV_ThrToScalePos); 0
// with *thr unchanged for a missing object, controller or scale, or a
// scale not realized yet.
int PLIV_ThreshVal2ScalePos(void *ado, float *thr);
// Applies a threshold to one plane of ado (null: the current plane): the
// cell (rewritten when it changed or update_cells is set), the plane's
// threshold and the scale; p-value and percentile entries of the cell are
// converted first.  redisplay 0 never recolours, 1 when thresholding is
// applied, 2 always.  True when the threshold was set (recoloured or not);
// false when it could not be applied or recolouring failed.
bool PLIV_SetScaleThr_one(void *ado, PLIV_OVERLAYS *plane, float *thr, int update_cells, int redisplay);
// PLIV_SetScaleThr_one on ado's current plane (a plane given must be it)
// and then on the twin plane of a contralateral surface, with the value as
// the first call left it.
bool PLIV_SetScaleThr(void *ado, PLIV_OVERLAYS *plane, float *thr, int update_cells, int redisplay);
// The threshold of one plane of ado (null: the current plane; a null
// threshold keeps the plane's): the plane takes it and, with thresholding
// applied, is recoloured; the texts and the p-value follow.  False without
// controller or plane, or when the texts cannot be written.
bool PLIV_set_threshold_one(void *ado, PLIV_OVERLAYS *plane, float *thr);
// PLIV_set_threshold_one, then the twin plane of a contralateral surface
// ("Failed in contralateral" when that fails).
bool PLIV_set_threshold(void *ado, PLIV_OVERLAYS *plane, float *thr);
// New-value callback of the threshold cell (data: the object).
void PLIV_cb_SetScaleThr(void *ado);
// Writes the threshold text for the current plane's mode into the cell and
// refreshes the p-value; false without object, controller, plane or toggle.
bool PLIV_set_threshold_label(void *ado, float a, float b);
// Sets the p-value label from threshold T of ado's current plane (the
// plane's ThreshStats are updated: -1 when the column carries no known
// statistic).
void PLIV_UpdatePvalueField(void *ado, float T);
// The threshold whose p-value is p for the threshold column of ado's
// current plane, in *thr; 0 (and false) when the column has no statistic,
// NaN (and false) when the statistic's inversion failed.
bool PLIV_Pval2ThreshVal(void *ado, double p, double *thr);
// Scale callbacks (client data: the object): dragging changes only the
// texts; a new value sets the threshold of the object and its twin.
void PLIV_cb_set_threshold_label(Widget w, XtPointer ado, XtPointer call);
void PLIV_cb_set_threshold(Widget w, XtPointer ado, XtPointer call);

// ---- tables and selectors ----

// Fills the data-range table and the clipping table of ado's controller
// from its current plane; what -1 leaves the automatic ranges, 0
// recomputes the intensity range, 1 the brightness range, 2 both.  A plane
// whose range changed is recoloured.  1 done; 0 for a missing controller,
// plane or table, a refused what (with a message) or a failed colouring.
int PLIV_InitRangeTable(void *ado, int what);
// Builds the mapping block of ado's controller on the first call and
// refreshes it on later ones; new_dset rebuilds the column selectors and
// range tables, new_map the mapping part.  A second call with neither flag
// logs "Nothing to do" and changes nothing.  Surfaces, volumes and graph
// links have a block; other kinds are refused with a message.
void PLIV_set_cmap_options(void *ado, int new_dset, int new_map);
// The same for one kind (surface, volume, graph link); the multi-domain
// form builds nothing and says so when the object has a controller.
void PLIV_set_cmap_options_SO(void *ado, int new_dset, int new_map);
void PLIV_set_cmap_options_VO(void *ado, int new_dset, int new_map);
void PLIV_set_cmap_options_GLDO(void *ado, int new_dset, int new_map);
void PLIV_set_cmap_options_CO(void *ado);
// The column number (from 0) a selector shows; -1 when none.
int PLIV_CmapPanel_SelectorColumn(PLIV_X_SurfCont *c, int kind);

// ---- typed clipping ranges and cluster options ----

// Sets value x (column 1 or 2; both x and y for column -1) of row r of the
// clipping table on one plane of ado (null: the current plane): 1 "I"
// (symmetric when the plane's SymIrange is set), 2 "B", 3 the brightness
// factor range (never below 0), 4 the coordinate bias.  typed_units 4
// (percent) takes the values at those percentiles (clamped to 0..100) of
// the intensity column, for row 1 only.  Cells are rewritten when
// update_cells is 2 or more, or 1 and the plane is current; redisplay 0
// never recolours, 1 when the change shows, 2 always.  1 done; -1 and -2
// refuse a minimum above the maximum and a maximum below the minimum (the
// value in force in *reset); -3 a reversed pair or a refused percentage;
// 0 without object, controller, table, plane or reset.
int PLIV_SetRangeValueNew_one(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                              int redisplay, float *reset, int typed_units);
// The same, then on the contralateral twin plane (percentages converted
// again on the twin's own data).
int PLIV_SetRangeValueNew(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                          int redisplay, float *reset, int typed_units);
// New-value callback of the clipping table (data: the object); a refused
// bound rings the bell, shows the value in force again and says why.
void PLIV_cb_SetRangeValue(void *ado);
// Sets the connectedness distance (column 1), the minimum area (column 2)
// or both (column -1) of row 1 of the cluster table on one plane; a change
// with clustering on asks for the clusters to be recomputed.  The table's
// cells are rewritten only once it is built, so a controller never opened
// still takes the values.  1 done; -1 refused, a value that is not a
// finite number (the value in force in *reset); 0 without object,
// controller, table record, plane or reset.
int PLIV_SetClustValue_one(void *ado, PLIV_OVERLAYS *plane, int row, int col, float x, float y, int update_cells,
                           int redisplay, float *reset);
// New-value callback of the cluster table (data: the object): the value
// goes to both hemispheres (PLIV_SetClustValue); a refused one rings the
// bell and shows the value in force again.
void PLIV_cb_SetClustValue(void *ado);
// Shows the current plane's cluster options in the cluster table; true for
// volumes (no table), false without controller or table.
bool PLIV_InitClustTable(void *ado);

// ---- column selection lists ----

// Releases a column selector record with its selection list (the list's
// window first, unless widgets_gone says the widget tree is going).
void PLIV_ReleaseColumnSelector(PLIV_MENU_WIDGET **rec, bool widgets_gone);
// Makes (first time), refills when the plane shows another dataset or
// refresh is set, and with bring_up shows the selection list of selector
// kind (0 I, 1 T, 2 B): one row per column, filled in one call.  False
// without controller or selector, for another kind ("Unexpected type") or
// a plane without columns ("Failed to assemble list").
bool PLIV_DsetColSelectList(void *ado, int kind, int refresh, int bring_up);
// The selection callbacks of the I, T and B column lists (client data:
// the object) and their close callback (client data: the list, which it
// withdraws; null does nothing).
void PLIV_cb_SelectSwitchInt(PLIV_TableWidget w, void *ado, void *call);
void PLIV_cb_SelectSwitchThr(PLIV_TableWidget w, void *ado, void *call);
void PLIV_cb_SelectSwitchBrt(PLIV_TableWidget w, void *ado, void *call);
void PLIV_cb_CloseSwitchLst(PLIV_TableWidget w, void *list, void *call);
// Switches selector kind to the column of list row row; false for a row
// outside the list or a failed switch.
bool PLIV_SelectSwitchDsetCol(void *ado, PLIV_ScrolledList *SL, int kind, int row);
// The column switch the selectors and lists call (kind 0 I, 1 T, 2 B):
// installed by the column switches; the lists' own routine the record
// starts with lets the plane take the column and refreshes the range
// tables.
typedef struct {
  bool (*switch_column)(void *ado, int kind, int col);
} PLIV_ColumnSwitchHooks;
// Installs a copy of hooks (a null member: the lists' own routine).
void PLIV_install_column_switch_hooks(const PLIV_ColumnSwitchHooks &hooks);
const PLIV_ColumnSwitchHooks &PLIV_column_switch_hooks(void);  // the record in force
using PLIV_ColumnSwitchHooksScope =
    ORNU_UpcallScope<PLIV_ColumnSwitchHooks, PLIV_column_switch_hooks, PLIV_install_column_switch_hooks>;

// ---- mode menus and selector presses ----

// (The colour-mapping mode itself: PLIV_SetCmapMode of
// viewer/colour_bar/colour_mapping_mode.h.)
// Shows the "Col" menu item named name (any case: "Dir", "NN", "Int") and
// sets that mode; true also when it is already shown.  False without menu,
// for a null name or a name that is no item (the menu's own title
// included).
bool PLIV_SetCmodeMenuChoice(void *ado, const char *name);
// Button-press handler of the column selectors and of "Cmp" (client data:
// the object): a right press on the selector's title opens its selection
// list (the shared colour-map chooser for "Cmp"); a middle press releases
// any pointer grab.
void PLIV_optmenu_EV(Widget w, XtPointer ado, XEvent *ev, Boolean *continue_to_dispatch);

// ---- presses on the tables ----

// Data-range table cells (client data: the object): a press on a node
// cell moves every viewer showing the object to that node
// (PLIV_RangeCellJump); with no such viewer nothing moves.
void PLIV_RangeTableCell_EV(Widget w, XtPointer ado, XEvent *ev, Boolean *continue_to_dispatch);
// Clipping-table titles (client data: the table): a left press on "I" or
// "B" locks or unlocks the range (the title shown inverted while locked);
// a right press recomputes the automatic range once.
void PLIV_SetRangeTableTit_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch);
// Cluster-table titles (client data: the table): a left press on "Clst"
// turns clustering on or off, on the contralateral twin too
// (PLIV_SetClustTableTit); the value cells take the wheel
// (PLIV_SetClustTableCell_EV).
void PLIV_SetClustTableTit_EV(Widget w, XtPointer table, XEvent *ev, Boolean *continue_to_dispatch);
// The cell of TF whose widget is w; -1 when none.
int PLIV_CmapPanel_CellOf(const PLIV_TABLE_FIELD *TF, Widget w);
// Shows cell (i, j) pressed exactly when state is set; false for a null
// or unbuilt table.
bool PLIV_SetTableTitleButton1(PLIV_TABLE_FIELD *TF, int i, int j, int state);
// Shows the "I" and "B" titles of the clipping table inverted exactly while
// the intensity (brightness) range of the current plane is locked, that
// is not automatic.
void PLIV_CmapPanel_ShowLocks(void *ado);
