// What the mask controller window gives the masks: the bell of a refused
// limit, the row count of a table with its widgets, a cell's text shown in
// its widget, the two switches shown in their toggles, and the toolkit's
// time-outs of the two-press delete.  The record starts with headless
// routines that do what a run without the window does: no bell, only the
// table record resized, only the stored text or switch changed, no
// time-out started (a deletion stays armed until the next press).
//
//   PLIV_mask_window_hooks().bell();
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/controllers/table_field.h"

typedef struct {
  // The bell of a refused limit.
  void (*bell)(void);
  // Changes the row count of a table (the window also rebuilds its rows).
  bool (*resize_table)(PLIV_TABLE_FIELD *TF, int n_rows);
  // Shows a new text in a table cell's widget.
  void (*show_cell)(PLIV_TABLE_FIELD *TF, int cell, const char *text);
  // Shows the number of the cell CurrentCell names in its widget, in the
  // table's own number form.
  void (*show_number)(PLIV_TABLE_FIELD *TF);
  // Show a switch's state in its toggle: the expression's and the length's.
  void (*show_eval_toggle)(int on);
  void (*show_len_toggle)(int on);
  // Starts a one-shot time-out of ms milliseconds that calls
  // PLIV_MaskDeleteTimeout(row) and returns its id (nonzero; 0: none
  // started); cancels one.
  unsigned long (*add_timeout)(unsigned long ms, int row);
  void (*remove_timeout)(unsigned long id);
} PLIV_MaskWindowHooks;

// Installs a copy of hooks (a null member: the headless routines).
void PLIV_install_mask_window_hooks(const PLIV_MaskWindowHooks &hooks);
const PLIV_MaskWindowHooks &PLIV_mask_window_hooks(void);  // the record in force
using PLIV_MaskWindowHooksScope =
    ORNU_UpcallScope<PLIV_MaskWindowHooks, PLIV_mask_window_hooks, PLIV_install_mask_window_hooks>;
