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

#include <X11/Intrinsic.h>

#include "surface/colour/overlay_record.h"
#include "viewer/controllers/table_field.h"
#include "viewer/menu_widget.h"
#include "viewer/object_controller.h"

// The widgets of one controller's colour-mapping panel; all null until
// made.
typedef struct PLIV_CmapPanel {
  Widget opts_form = nullptr, opts_rc = nullptr;
  Widget ThrScale = nullptr, ThrStatLabel = nullptr, ThrToggle = nullptr;
  Widget mapping_rc = nullptr, switch_rc = nullptr, switch_menu_rc = nullptr, switch_view_rc = nullptr;
  Widget range_rc = nullptr, range_table_rc = nullptr;
  Widget Int_tb = nullptr, Thr_tb = nullptr, Brt_tb = nullptr;
  Widget AbsThresh_tb = nullptr, SymIrange_tb = nullptr, ShowZero_tb = nullptr;
  // The three column selectors (I, T, B): an option menu (slot 0) with one
  // button per column, or, for datasets of PLIV_ArrowFieldSelectorTrigger
  // columns and more, an arrow field whose container is slot 0.
  PLIV_MENU_WIDGET *SwitchMenu[3] = {nullptr, nullptr, nullptr};
  PLIV_ARROW_TEXT_FIELD *SwitchField[3] = {nullptr, nullptr, nullptr};
  int IntRangeLocked = 0, BrtRangeLocked = 0;
} PLIV_CmapPanel;

// The panel record of controller c (made when create is true); null for a
// null controller or when there is none.
PLIV_CmapPanel *PLIV_ContCmapPanel(PLIV_X_SurfCont *c, bool create);
// The controller's table field named name (one of PLIV_SurfCont_TableNames).
PLIV_TABLE_FIELD *PLIV_ContTable(PLIV_X_SurfCont *c, const char *name);

// Builds, in parent, the controller's threshold block of ado: a form
// (opts_form) holding a horizontal row (opts_rc) with the vertical scale
// "Thr." (maximum 255, scale multiple 5, height 300, user data 0), the
// one-cell threshold table (SetThrScaleTable, typed values through
// PLIV_cb_SetScaleThr), the p-value label "p [N/A]\nq [N/A]" and the toggle
// "v" applying thresholding.  Null when ado has no controller or the block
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
// current plane; false (the plane unchanged) after a message naming the
// dataset when there is no such threshold.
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
// The column number (from 0) a selector shows; -1 when none.
int PLIV_CmapPanel_SelectorColumn(PLIV_X_SurfCont *c, int kind);
