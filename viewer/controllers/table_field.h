// The table-field record: one grid of one-line text cells of an object
// controller (threshold cell, range tables, cross-hair tables, cluster and
// mask tables), with its widgets, titles, one typed value per cell and the
// callbacks of its owner.  This header holds what needs no display: the
// record, its allocation and release, cell addressing, the decision on a
// typed value and the re-indexing of the per-cell arrays when rows change.
// The widgets are built and edited by viewer_gl/controls/table_widget.h.
//
// Cells are column-major: cell (row i, column j) has index i + j * N_Rows.
//
// Field names as other descriptions of this record give them:
//   Container = holder, RowsContainer = column_box, Cells = cell_widgets,
//   HasColTitles = has_col_titles, HasRowTitles = has_row_titles,
//   N_Rows = n_rows, N_Cols = n_cols, ColWidths = col_widths,
//   CellFlags = cell_flags, NumValues = num_values, TextValues = text_values,
//   Editable = editable, ValueType = value_type,
//   NewValueCallback(Data) = on_new_value(_data),
//   TitleEventHandler(Data) = on_title_press(_data),
//   CellEventHandler(Data) = on_cell_press(_data), CurrentCell = edit_cell,
//   ValueUnits = edit_units, RowObjectIds = row_object_ids, Name = name.
#pragma once

// The window system's widget and event records, declared as the toolkit
// declares them, so that the handler type below is exactly Xt's.
struct _WidgetRec;
union _XEvent;
typedef struct _WidgetRec *PLIV_TableWidget;
// An Xt event handler (widget, client data, event, continue-dispatch flag).
typedef void (*PLIV_TableEventHandler)(PLIV_TableWidget, void *, union _XEvent *, char *);
typedef void (*PLIV_TableNewValueCallback)(void *);

// Value types of a table (column type codes of the markup library).
enum { PLIV_VT_INT = 2, PLIV_VT_FLOAT = 3, PLIV_VT_TEXT = 8 };
// Unit codes of a typed number.
enum { PLIV_NO_UNITS = 0, PLIV_MM_UNITS = 1, PLIV_P_VAL_UNITS = 2, PLIV_Q_VAL_UNITS = 3, PLIV_PERC_UNITS = 4 };
// Cell varieties.
enum { PLIV_CELL_NONE = 0, PLIV_CELL_ROW_TITLE = 1, PLIV_CELL_COL_TITLE = 2, PLIV_CELL_DATA = 3 };

#define PLIV_TABLE_NAME_SIZE 64

typedef struct PLIV_TABLE_FIELD {
  PLIV_TableWidget Container;      // outer horizontal row-column
  PLIV_TableWidget RowsContainer;  // vertical row-column of the rows
  PLIV_TableWidget *Cells;         // N_Rows x N_Cols cell widgets
  unsigned char HasColTitles;      // row 0 holds column titles
  unsigned char HasRowTitles;      // column 0 holds row titles
  int N_Rows;                      // titles included; -1 until built
  int N_Cols;
  int *ColWidths;                  // N_Cols widths in characters
  unsigned char *CellFlags;        // on/off state of cells used as buttons
  float *NumValues;                // integer and float tables
  char **TextValues;               // text tables; entries owned, may be null
  unsigned char Editable;
  int ValueType;                   // PLIV_VT_*; 8 in a new record
  PLIV_TableNewValueCallback NewValueCallback;
  void *NewValueCallbackData;      // null: the record is passed
  PLIV_TableEventHandler TitleEventHandler;
  void *TitleEventHandlerData;     // null: the record is the client data
  PLIV_TableEventHandler CellEventHandler;
  void *CellEventHandlerData;      // null: the record is the client data
  int CurrentCell;                 // cell being edited or rendered; -1 none
  int ValueUnits;                  // unit code of the last accepted number
  char **RowObjectIds;             // N_Rows owned identifiers, may be null
  char Name[PLIV_TABLE_NAME_SIZE];
} PLIV_TABLE_FIELD;

// A new record with the defaults (no widgets, N_Rows and N_Cols -1, type
// text, CurrentCell -1) and the name cut to 62 characters ("UNNAMED" for
// null).  Null after the critical "Failed to allocate" when memory runs out.
// Released with PLIV_FreeTableField.
PLIV_TABLE_FIELD *PLIV_AllocTableField(const char *name);
// Releases the record, its arrays and the texts it owns (never the widgets,
// which belong to the widget tree).  Null accepted; returns null.
PLIV_TABLE_FIELD *PLIV_FreeTableField(PLIV_TABLE_FIELD *TF);

// Variety of cell n: PLIV_CELL_NONE for a null record, else column title
// (row 0 of a table with column titles, corner included), row title (column
// 0 of a table with row titles), or data.  N_Rows must be at least 1.
int PLIV_cellvariety(const PLIV_TABLE_FIELD *TF, int n);
// Index of the row-title cell of row r (r itself), -1 when the record is
// null, r is outside the rows, or the table has no row titles.
int PLIV_RowTitCell(const PLIV_TABLE_FIELD *TF, int r);
// Index of the column-title cell of column c (c * N_Rows), -1 when the
// record is null, c is outside the columns, or there are no column titles.
int PLIV_ColTitCell(const PLIV_TABLE_FIELD *TF, int c);
// First row whose identifier equals id exactly; -1 for null arguments, no
// identifiers or no match.
int PLIV_ObjectID_Row(const PLIV_TABLE_FIELD *TF, const char *id);

// What a typed text does to the pending cell (CurrentCell >= 0).
enum PLIV_TableEntry {
  PLIV_ENTRY_IGNORED,    // blank text: CurrentCell is -1, owner not told
  PLIV_ENTRY_UNCHANGED,  // same value and units (same text): CurrentCell -1
  PLIV_ENTRY_BAD,        // not exactly one number: value kept; re-render, then tell the owner
  PLIV_ENTRY_STORED,     // new number stored with its units; render, then tell the owner
  PLIV_ENTRY_NOTIFY      // text table (or other type) with a new text: tell the owner
};
// Decides on text typed in the pending cell and, for a numeric table,
// stores a new value (an integer table truncates toward zero) and its unit
// code.  With no pending cell the result is PLIV_ENTRY_IGNORED.
PLIV_TableEntry PLIV_TableF_Entry(PLIV_TABLE_FIELD *TF, const char *text);

// New per-cell arrays for a table of n rows, made before anything changes.
typedef struct {
  int n;
  PLIV_TableWidget *Cells;
  unsigned char *CellFlags;
  float *NumValues;
  char **TextValues;
  char **RowObjectIds;
} PLIV_TableRows;
// Checks a change to n rows and allocates the new arrays into *rows: false
// for a null record ("NULL TF") or a negative n ("Negative Nrows (%d)"),
// both printed only; false with no message when n is the current count;
// false after "Comme tu es bete!" (logged) for a type other than 2, 3 or 8,
// and after the critical "Failed to allocate" (logged).  The record is not
// changed.  `routine` names the caller in the messages.
bool PLIV_TableRows_Prepare(const PLIV_TABLE_FIELD *TF, int n, PLIV_TableRows *rows, const char *routine);
// Moves the kept cells (rows below min(old, new)) to their new indices,
// releases the texts and identifiers of removed rows and the old arrays,
// and sets N_Rows to rows->n.  The cell being edited keeps its row and
// column when both remain, else CurrentCell becomes -1.  The widgets of
// removed rows must have been destroyed by the caller; new cells are null.
void PLIV_TableRows_Apply(PLIV_TABLE_FIELD *TF, PLIV_TableRows *rows);
// Prepare and apply in one step: the record part of a row change.
bool PLIV_ResizeTableRecord(PLIV_TABLE_FIELD *TF, int n);
