// The table widget: a grid of one-line Motif text fields built from a
// table-field record (viewer/controllers/table_field.h), with optional
// column titles (row 0) and row titles (column 0), typed values that reach
// the owner through the record's callback, and rows added or removed in
// place.
//
// Use:
//   PLIV_TABLE_FIELD *TF = PLIV_AllocTableField("SurfCont->Xhair_Info");
//   PLIV_CreateTable(parent, 2, 3, TF->Name, row_titles, col_titles,
//                    row_hints, col_hints, row_helps, col_helps, widths,
//                    True, PLIV_VT_FLOAT, on_value, owner, nullptr, nullptr,
//                    nullptr, nullptr, TF);
//   // Writing cell k from the program:
//   TF->CurrentCell = k; TF->NumValues[k] = v; PLIV_TableF_SetString(TF);
//   TF->CurrentCell = -1;
//   // on_value(owner) runs with TF->CurrentCell at the typed cell; it reads
//   // TF->NumValues[TF->CurrentCell] (and TF->ValueUnits), or the widget's
//   // text for a text table.
//   PLIV_ModifyTable(TF, 5);   // five rows now, kept cells keep their state
//   PLIV_FreeTableField(TF);   // after the widgets are gone
//
// All routines run on the toolkit's thread.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "viewer/controllers/table_field.h"

// The font list that every table, slice field and volume-render field draws
// in, made on w's display first when it does not exist yet
// ("*9x15*" when PLIV_SurfContFontSize is "BIG", else "*8x13*"); null
// when the font cannot be loaded.
XmFontList PLIV_EnsureTableFontList(Widget w);

// Loads the X font matching font_name on w's display and appends it to
// font_list (null: a new list) under tag (null: the default tag).  The new
// list, or null after "Failed to get font named %s" when the font cannot be
// loaded (font_list is then left as it was).
XmFontList PLIV_AppendToFontList(XmFontList font_list, Widget w, const char *font_name, const char *tag);

// Builds the table into TF under parent: a horizontal "rowcolumn" holder,
// a vertical one for the rows, one horizontal one per row, and a text field
// per cell (titles named "table", data cells "entry" with their index as
// user data and the text "-").  Counts include the titles; title arrays may
// be null (no titles of that kind); hint and help arrays may be null or hold
// nulls; col_widths has n_cols entries.  Title cells are registered for
// help as "<name>.r<row>" and "<name>.c<column mod 100, two digits>".  Errors ("NULL parent", "NULL TF",
// "Comme tu es bete!" for a type other than 2, 3 or 8, "Failed to allocate")
// are reported and nothing is built.
void PLIV_CreateTable(Widget parent, int n_rows, int n_cols, const char *name, const char **row_titles,
                      const char **col_titles, const char **row_hints, const char **col_hints,
                      const char **row_helps, const char **col_helps, const int *col_widths, Boolean editable,
                      int value_type, PLIV_TableNewValueCallback on_new_value, void *on_new_value_data,
                      XtEventHandler on_title_press, void *on_title_press_data, XtEventHandler on_cell_press,
                      void *on_cell_press_data, PLIV_TABLE_FIELD *TF);

// Writes the number of cell CurrentCell into its widget: float tables in
// the column's width (compact form), integer tables as "%-4d" of the
// truncated value.  Nothing when CurrentCell is negative or the table is
// not numeric.
void PLIV_TableF_SetString(PLIV_TABLE_FIELD *TF);
// Replaces the text of cell k: its stored copy (when the table keeps texts)
// and its widget.  Nothing for a null or unbuilt table or a cell outside it.
void PLIV_TableF_SetText(PLIV_TABLE_FIELD *TF, int k, const char *text);
// Stores v as the number of cell k and writes it into the widget (as
// PLIV_TableF_SetString does); CurrentCell is -1 afterwards.  False, with
// nothing changed, for a null table or one that is not numeric.
bool PLIV_TableF_SetNumber(PLIV_TABLE_FIELD *TF, int k, float v);
// Makes cell (i, j) editable (mode 1) or read-only (mode 0); editable cells
// carry the three entry handlers below.  "NULL TF" or "What?" for bad
// arguments (the cell then has no entry handlers).
void PLIV_SetCellEditMode(PLIV_TABLE_FIELD *TF, int i, int j, int mode);

// Entry handlers of editable cells (client data: the record).  Typing marks
// the cell as pending; Return, or the pointer leaving while a cell is
// pending, commits the text: a new number is stored and the owner told, a
// bad one rings the bell, is logged, the stored value is shown again and
// the owner is still told; a blank or unchanged entry does nothing.
void PLIV_TableF_cb_label_Modify(Widget w, XtPointer client_data, XtPointer call_data);
void PLIV_TableF_cb_label_change(Widget w, XtPointer client_data, XtPointer call_data);
void PLIV_leave_TableField(Widget w, XtPointer client_data, XEvent *ev, Boolean *continue_to_dispatch);

// Sets the number of rows (titles included) of a built table to n in place:
// removed rows' widgets are destroyed, kept cells keep widgets, values and
// flags at their new indices, new rows get placeholder titles "x" and data
// cells "-" in the table's edit mode (new titles take the help names that
// PLIV_CreateTable gives); the cell being edited follows its
// row.  False (nothing changed) for a null table, a negative n, n equal to
// the row count, a bad value type or an allocation failure.
bool PLIV_ModifyTable(PLIV_TABLE_FIELD *TF, int n);
