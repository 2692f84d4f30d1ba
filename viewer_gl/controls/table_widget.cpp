/*
 * Builds a grid of Motif text fields from a table record and carries typed values back to the
 * record's owner. Cells are stored column by column, and the record's CurrentCell is the shared
 * state of an edit: the modify callback sets it to the cell being typed in, and Return or the
 * pointer leaving commits that cell. A commit checks the text, shows the stored number again where
 * needed, runs the owner's callback and puts CurrentCell back to -1. Changing the row count
 * renumbers the cells, so arrays, widgets and the index kept in each data cell must change
 * together.
 */
#include "viewer_gl/controls/table_widget.h"

#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/number_text.h"
#include "runtime/pliv_env.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

const char *const kModule = "PLIV_display_b";
// Shared by the tables of the process and loaded on first need. While it is null, add_font sets no
// font resource and the cells take the toolkit's default.
XmFontList g_table_font_list = nullptr;

const char *const kDataCellHelp = "Use BHelp on table's column and row titlesfor usage information.";

// The help names of title cells: "<table>.r<row>" and
// "<table>.c<two digits of the column>"; a row added to a built table
// takes its row number with two digits.
void row_title_help_name(char *out, size_t size, const char *table, int i) {
  // The precision keeps at most 48 characters of the table name. Row 3 of table T gives T.r3 here
  // and T.r03 in the routine for added rows.
  std::snprintf(out, size, "%.*s.r%d", 48, table, i);
}
void added_row_title_help_name(char *out, size_t size, const char *table, int i) {
  std::snprintf(out, size, "%.*s.r%02d", 58, table, i);
}
void col_title_help_name(char *out, size_t size, const char *table, int j) {
  // The remainder holds the number to two digits, so column 103 gets the same ending as column 3,
  // c03.
  std::snprintf(out, size, "%.*s.c%02u", 58, table, static_cast<unsigned>(j % 100));
}

// A managed "rowcolumn" with no margins and tight packing.
Widget make_rowcolumn(Widget parent, unsigned char orientation, bool one_column) {
  Arg args[6];
  int na = 0;
  // XtSetArg is a macro that uses its first argument twice, so the count is raised beside it and
  // not inside the brackets.
  XtSetArg(args[na], XmNorientation, orientation), ++na;
  XtSetArg(args[na], XmNpacking, XmPACK_TIGHT), ++na;
  XtSetArg(args[na], XmNmarginHeight, 0), ++na;
  XtSetArg(args[na], XmNmarginWidth, 0), ++na;
  if (one_column) XtSetArg(args[na], XmNnumColumns, 1), ++na;
  return XtCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, parent, args, na);
}

void add_font(Arg *args, int &na) {
  // The comma joins both steps under the if; as two statements the count would rise without an
  // argument having been set.
  if (g_table_font_list != nullptr) XtSetArg(args[na], XmNfontList, g_table_font_list), ++na;
}

void add_press_handler(Widget w, XtEventHandler handler, void *data, PLIV_TABLE_FIELD *TF) {
  // Without data of its own the handler receives the table record. XtListTail places it after the
  // event handlers already on the widget.
  if (handler != nullptr) XtInsertEventHandler(w, ButtonPressMask, False, handler, data ? data : TF, XtListTail);
}

// A title cell: read-only, no shadow and no cursor.
Widget make_title_cell(Widget row, const char *text, int margin_width, int columns) {
  Arg args[12];
  int na = 0;
  XtSetArg(args[na], XmNvalue, text), ++na;
  XtSetArg(args[na], XmNmarginHeight, 0), ++na;
  XtSetArg(args[na], XmNmarginWidth, margin_width), ++na;
  // An empty row title has length 0, but a text field needs at least one column.
  XtSetArg(args[na], XmNcolumns, columns > 0 ? columns : 1), ++na;
  XtSetArg(args[na], XmNeditable, False), ++na;
  XtSetArg(args[na], XmNshadowThickness, 0), ++na;
  XtSetArg(args[na], XmNcursorPositionVisible, False), ++na;
  add_font(args, na);
  return XtCreateManagedWidget("table", xmTextFieldWidgetClass, row, args, na);
}

// A data cell holding its index n as user data.
Widget make_data_cell(Widget row, int n, int width) {
  Arg args[10];
  int na = 0;
  // The index travels as a pointer-sized value. PLIV_TableF_cb_label_Modify reads it back to learn
  // which cell is being typed in, so it must equal the cell's place in Cells.
  XtSetArg(args[na], XmNuserData, static_cast<XtPointer>(reinterpret_cast<void *>(static_cast<intptr_t>(n)))), ++na;
  XtSetArg(args[na], XmNvalue, "-"), ++na;
  XtSetArg(args[na], XmNmarginHeight, 0), ++na;
  XtSetArg(args[na], XmNmarginWidth, 5), ++na;
  // A width of 0 or less leaves the toolkit's default width.
  if (width > 0) XtSetArg(args[na], XmNcolumns, width), ++na;
  add_font(args, na);
  return XtCreateManagedWidget("entry", xmTextFieldWidgetClass, row, args, na);
}

const char *entry_of(const char **texts, int k) { return texts != nullptr ? texts[k] : nullptr; }

// Gives 0 for a record with no rows or no columns, so the range checks built on it refuse every
// index there.
int cell_count(const PLIV_TABLE_FIELD *TF) { return TF->N_Rows > 0 && TF->N_Cols > 0 ? TF->N_Rows * TF->N_Cols : 0; }

void set_user_data_index(Widget w, int n) {
  XtVaSetValues(w, XmNuserData, static_cast<XtPointer>(reinterpret_cast<void *>(static_cast<intptr_t>(n))), nullptr);
}

// Zero-filled memory to be released with free. At least one element is requested, so a null result
// means failure even when n is 0.
template <class T>
T *new_array(int n) {
  return static_cast<T *>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(T)));
}

}  // namespace

XmFontList PLIV_EnsureTableFontList(Widget w) {
  // The first successful load settles the font: later calls return the same list whatever widget
  // they pass and do not read the environment again. After a failed load the next call tries
  // again.
  if (g_table_font_list == nullptr && w != nullptr) {
    const char *pattern = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "*9x15*" : "*8x13*";
    g_table_font_list = PLIV_AppendToFontList(nullptr, w, pattern, nullptr);
  }
  return g_table_font_list;
}

XmFontList PLIV_AppendToFontList(XmFontList font_list, Widget w, const char *font_name, const char *tag) {
  static const char FuncName[] = {"PLIV_AppendToFontList"};
  if (w == nullptr || font_name == nullptr) return nullptr;
  XmFontListEntry entry = XmFontListEntryLoad(XtDisplay(w), const_cast<char *>(font_name), XmFONT_IS_FONT,
                                              const_cast<char *>(tag != nullptr ? tag : XmFONTLIST_DEFAULT_TAG));
  if (entry == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to get font named %s", font_name);
    return nullptr;
  }
  // Motif releases the old list while making the new one, so the caller must go on with the
  // returned list and drop font_list. The entry stays ours and is freed separately.
  XmFontList list = XmFontListAppendEntry(font_list, entry);
  XmFontListEntryFree(&entry);
  return list;
}

// Works in a fixed order: check the arguments, allocate, release the old contents, fill the
// record, then create widgets. The record must be filled before the first cell, because
// PLIV_cellvariety and PLIV_SetCellEditMode read it. TF must come in zeroed or previously built,
// since its old pointers are freed.
void PLIV_CreateTable(Widget parent, int n_rows, int n_cols, const char *name, const char **row_titles,
                      const char **col_titles, const char **row_hints, const char **col_hints,
                      const char **row_helps, const char **col_helps, const int *col_widths, Boolean editable,
                      int value_type, PLIV_TableNewValueCallback on_new_value, void *on_new_value_data,
                      XtEventHandler on_title_press, void *on_title_press_data, XtEventHandler on_cell_press,
                      void *on_cell_press_data, PLIV_TABLE_FIELD *TF) {
  static const char FuncName[] = {"PLIV_CreateTable"};
  if (parent == nullptr) {
    PLIV_SL_Err("NULL parent");
    return;
  }
  PLIV_EnsureTableFontList(parent);
  if (TF == nullptr) {
    PLIV_SL_Err("NULL TF");
    return;
  }
  // A table without cells or column widths would be built past its arrays:
  // refused, an added check.
  if (n_rows < 1 || n_cols < 1 || col_widths == nullptr) {
    PLIV_SL_Err("Bad table size %d x %d or no column widths", n_rows, n_cols);
    return;
  }
  // An unknown cell type is refused before the record is filled, so no
  // half-filled record (sizes without value arrays) is left behind.
  if (value_type != PLIV_VT_INT && value_type != PLIV_VT_FLOAT && value_type != PLIV_VT_TEXT) {
    PLIV_SL_Err("Comme tu es bete!");  // the table routine's own words; the services summary says "Bad cell type"
    return;
  }
  const int n_cells = n_rows * n_cols;
  auto *cells = new_array<PLIV_TableWidget>(n_cells);
  auto *flags = new_array<unsigned char>(n_cells);
  auto *widths = new_array<int>(n_cols);
  auto *ids = new_array<char *>(n_rows);
  float *nums = value_type == PLIV_VT_TEXT ? nullptr : new_array<float>(n_cells);
  char **texts = value_type == PLIV_VT_TEXT ? new_array<char *>(n_cells) : nullptr;
  // The arrays are obtained before TF is touched, so running out of memory leaves an earlier
  // table's record as it was. Freeing a null pointer does nothing, which lets one line clean up
  // after a partial failure.
  if (!cells || !flags || !widths || !ids || (value_type == PLIV_VT_TEXT ? !texts : !nums)) {
    std::free(cells), std::free(flags), std::free(widths), std::free(ids), std::free(nums), std::free(texts);
    PLIV_SL_Crit("Failed to allocate");
    return;
  }
  // A record built twice gives up what it held before.
  {
    // Taken from the old row and column counts, which are overwritten further down.
    const int old = cell_count(TF);
    if (TF->TextValues != nullptr)
      for (int k = 0; k < old; ++k) std::free(TF->TextValues[k]);
    if (TF->RowObjectIds != nullptr)
      for (int r = 0; r < TF->N_Rows; ++r) std::free(TF->RowObjectIds[r]);
    std::free(TF->Cells), std::free(TF->CellFlags), std::free(TF->ColWidths), std::free(TF->RowObjectIds);
    std::free(TF->NumValues), std::free(TF->TextValues);
  }
  // Callers often pass the record's own name: copy before writing.
  const std::string given = name != nullptr ? name : "NeedToSetMe";
  std::snprintf(TF->Name, PLIV_TABLE_NAME_SIZE, "%s", given.c_str());
  TF->N_Rows = n_rows;
  TF->N_Cols = n_cols;
  TF->Editable = editable ? 1 : 0;
  // The record keeps its own copy, so the caller's width array need not outlive this call.
  std::memcpy(widths, col_widths, sizeof(int) * static_cast<size_t>(n_cols));
  TF->ColWidths = widths;
  TF->RowObjectIds = ids;
  TF->HasColTitles = col_titles != nullptr;
  TF->HasRowTitles = row_titles != nullptr;
  TF->Cells = cells;
  TF->CellFlags = flags;
  TF->NewValueCallback = on_new_value;
  TF->NewValueCallbackData = on_new_value_data;
  TF->TitleEventHandler = on_title_press;
  TF->TitleEventHandlerData = on_title_press_data;
  TF->CellEventHandler = on_cell_press;
  TF->CellEventHandlerData = on_cell_press_data;
  TF->ValueType = value_type;
  TF->ValueUnits = 0;
  // -1 means that no cell is pending.
  TF->CurrentCell = -1;
  TF->NumValues = nums;
  TF->TextValues = texts;

  TF->Container = make_rowcolumn(parent, XmHORIZONTAL, false);
  TF->RowsContainer = make_rowcolumn(TF->Container, XmVERTICAL, true);
  const bool any_help = row_hints || col_hints || row_helps || col_helps;
  char help_name[160];
  for (int i = 0; i < n_rows; ++i) {
    // Each row has its own row-column, and its cells are direct children of it. PLIV_ModifyTable
    // relies on this when it removes a row through the parent of its first cell.
    Widget row = make_rowcolumn(TF->RowsContainer, XmHORIZONTAL, false);
    for (int j = 0; j < n_cols; ++j) {
      // Column by column: with 4 rows, cell (1, 2) has index 1 + 2 * 4 = 9. The row count is the
      // stride, so a new row count moves the cells of every column but the first.
      const int n = i + j * n_rows;
      switch (PLIV_cellvariety(TF, n)) {
        case PLIV_CELL_ROW_TITLE: {
          // row_titles is indexed without a null check, which relies on PLIV_cellvariety answering
          // with this kind only when HasRowTitles is set. The column titles below depend on
          // HasColTitles in the same way.
          const char *t = row_titles[i] != nullptr ? row_titles[i] : "";
          Widget w = make_title_cell(row, t, 0, static_cast<int>(std::strlen(t)));
          TF->Cells[n] = w;
          add_press_handler(w, on_title_press, on_title_press_data, TF);
          row_title_help_name(help_name, sizeof help_name, TF->Name, i);
          PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, entry_of(row_hints, i), entry_of(row_helps, i));
          break;
        }
        case PLIV_CELL_COL_TITLE: {
          const char *t = col_titles[j] != nullptr ? col_titles[j] : "";
          // A title has no shadow, so its margin of 7 equals the margin 5 plus shadow 2 of an
          // editable data cell, and the two texts begin at the same offset.
          Widget w = make_title_cell(row, t, j == 0 ? 0 : 7, col_widths[j]);
          TF->Cells[n] = w;
          add_press_handler(w, on_title_press, on_title_press_data, TF);
          col_title_help_name(help_name, sizeof help_name, TF->Name, j);
          PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, entry_of(col_hints, j), entry_of(col_helps, j));
          break;
        }
        default: {
          Widget w = make_data_cell(row, n, col_widths[j]);
          TF->Cells[n] = w;
          if (any_help) {
            // A table of one row is named by a single number; n equals the column there, because
            // the stride is 1.
            if (n_rows >= 2)
              std::snprintf(help_name, sizeof help_name, "%.*s[%d,%d]", 32, TF->Name, i, j);
            else
              std::snprintf(help_name, sizeof help_name, "%.*s[%d]", 48, TF->Name, n);
            // A lone cell without titles has no title to carry the help, so it takes the texts
            // itself. The column arrays come first, and the row arrays serve only when the column
            // array is null, not when its entry is.
            if (n_rows == 1 && n_cols == 1 && !TF->HasColTitles && !TF->HasRowTitles) {
              const char *hint = col_hints ? col_hints[0] : entry_of(row_hints, 0);
              const char *help = col_helps ? col_helps[0] : entry_of(row_helps, 0);
              if (hint != nullptr || help != nullptr)
                PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, hint, help);
            } else {
              PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, nullptr, kDataCellHelp);
            }
          }
          // The cell must already be in TF->Cells, where PLIV_SetCellEditMode looks up its widget.
          PLIV_SetCellEditMode(TF, i, j, TF->Editable);
          add_press_handler(w, on_cell_press, on_cell_press_data, TF);
          break;
        }
      }
    }
  }
  PLIV_Register_Widget_Help(nullptr, PLIV_HELP_CONTAINER, TF->Name, nullptr, nullptr);
}

void PLIV_TableF_SetString(PLIV_TABLE_FIELD *TF) {
  if (TF == nullptr || TF->CurrentCell < 0 || TF->CurrentCell >= cell_count(TF) || TF->NumValues == nullptr) return;
  Widget w = TF->Cells[TF->CurrentCell];
  if (w == nullptr) return;
  const float v = TF->NumValues[TF->CurrentCell];
  char buf[64];
  if (TF->ValueType == PLIV_VT_FLOAT) {
    // Whole-number division undoes the index: cell 9 of a table with 4 rows lies in column 2.
    const int col = TF->CurrentCell / TF->N_Rows;
    std::snprintf(buf, sizeof buf, "%s", format_float_compact_width(TF->ColWidths[col], v));
  } else if (TF->ValueType == PLIV_VT_INT) {
    // A typed value beyond the int range is shown as it stands, never
    // converted: the cell's new-value routine checks its range and refuses it.
    int i = 0;
    // Left-aligned and padded to four places: 7 is written with three blanks after it, while 12345
    // keeps its five digits.
    if (PLIV_typed_int(v, &i))
      std::snprintf(buf, sizeof buf, "%-4d", i);
    else
      std::snprintf(buf, sizeof buf, "%-4.0f", static_cast<double>(v));
  } else {
    return;
  }
  // Setting the text runs the modify callback of an editable cell, which points CurrentCell at
  // this cell again. Callers therefore set CurrentCell afterwards to the value they want.
  XmTextFieldSetString(w, buf);
}

void PLIV_TableF_SetText(PLIV_TABLE_FIELD *TF, int k, const char *text) {
  if (TF == nullptr || TF->Cells == nullptr || text == nullptr || k < 0 || k >= cell_count(TF)) return;
  if (TF->TextValues != nullptr) {
    // The old copy is freed before text is read, so text must not point to the stored copy itself.
    std::free(TF->TextValues[k]);
    TF->TextValues[k] = strdup(text);
  }
  if (TF->Cells[k] != nullptr) XmTextFieldSetString(TF->Cells[k], const_cast<char *>(text));
}

// k must be a cell of a built table. CurrentCell is borrowed to tell PLIV_TableF_SetString which
// cell to draw and ends at -1, so an edit pending elsewhere in the table loses its mark.
bool PLIV_TableF_SetNumber(PLIV_TABLE_FIELD *TF, int k, float v) {
  if (TF == nullptr || (TF->ValueType != PLIV_VT_INT && TF->ValueType != PLIV_VT_FLOAT)) return false;
  TF->CurrentCell = k;
  TF->NumValues[k] = v;
  PLIV_TableF_SetString(TF);
  TF->CurrentCell = -1;
  return true;
}

void PLIV_SetCellEditMode(PLIV_TABLE_FIELD *TF, int i, int j, int mode) {
  static const char FuncName[] = {"PLIV_SetCellEditMode"};
  if (TF == nullptr) {
    PLIV_SL_Err("NULL TF");
    return;
  }
  if (i < 0 || j < 0 || i >= TF->N_Rows || j >= TF->N_Cols || TF->Cells == nullptr) {
    PLIV_SL_Err("No cell (%d, %d)", i, j);
    return;
  }
  Widget w = TF->Cells[i + j * TF->N_Rows];
  if (w == nullptr) return;
  // Handlers are taken off before they are added, so setting mode 1 twice does not make one Return
  // commit twice. Removing a handler that is not there does nothing.
  XtRemoveCallback(w, XmNactivateCallback, PLIV_TableF_cb_label_change, TF);
  XtRemoveCallback(w, XmNmodifyVerifyCallback, PLIV_TableF_cb_label_Modify, TF);
  XtRemoveEventHandler(w, LeaveWindowMask, False, PLIV_leave_TableField, TF);
  if (mode == 1) {
    XtVaSetValues(w, XmNeditable, True, XmNshadowThickness, 2, XmNcursorPositionVisible, True, nullptr);
    XtAddCallback(w, XmNactivateCallback, PLIV_TableF_cb_label_change, TF);
    XtAddCallback(w, XmNmodifyVerifyCallback, PLIV_TableF_cb_label_Modify, TF);
    XtInsertEventHandler(w, LeaveWindowMask, False, PLIV_leave_TableField, TF, XtListTail);
  } else if (mode == 0) {
    XtVaSetValues(w, XmNeditable, False, XmNshadowThickness, 1, XmNcursorPositionVisible, False, nullptr);
  } else {
    PLIV_SL_Err("What?");
  }
}

void PLIV_TableF_cb_label_Modify(Widget w, XtPointer client_data, XtPointer) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(client_data);
  // The table's own Editable flag decides here: in a read-only table, typing in a cell that was
  // made editable singly does not mark it as pending.
  if (TF == nullptr || !TF->Editable) return;
  XtPointer ud = nullptr;
  XtVaGetValues(w, XmNuserData, &ud, nullptr);
  TF->CurrentCell = static_cast<int>(reinterpret_cast<intptr_t>(ud));
}

void PLIV_leave_TableField(Widget w, XtPointer client_data, XEvent *ev, Boolean *) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(client_data);
  // With nothing pending there is nothing to commit, so merely moving the pointer across the cells
  // does not reach the owner.
  if (TF == nullptr || ev == nullptr || ev->type != LeaveNotify || TF->CurrentCell < 0) return;
  PLIV_TableF_cb_label_change(w, TF, nullptr);
}

// Commits the pending cell, or on Return with none pending reports the cell that has the focus.
// The entry's outcome decides whether the text is redrawn and whether the owner hears of it.
void PLIV_TableF_cb_label_change(Widget w, XtPointer client_data, XtPointer call_data) {
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(client_data);
  if (TF == nullptr) return;
  // PLIV_leave_TableField passes null call data, which is how a leave is told from Return.
  const bool activation =
      call_data != nullptr && static_cast<XmAnyCallbackStruct *>(call_data)->reason == XmCR_ACTIVATE;
  if (TF->CurrentCell < 0) {
    if (!activation) {
      TF->CurrentCell = -1;
      return;
    }
    const int n = cell_count(TF);
    // Return without typing: no value is read or stored, but the owner is still called with
    // CurrentCell at this cell.
    for (int k = 0; k < n; ++k)
      if (TF->Cells[k] == w) {
        TF->CurrentCell = k;
        break;
      }
  } else {
    // The text of the pending cell (the one the value is stored for).
    Widget cell = TF->CurrentCell < cell_count(TF) && TF->Cells[TF->CurrentCell] ? TF->Cells[TF->CurrentCell] : w;
    char *text = XmTextFieldGetString(cell);
    const PLIV_TableEntry entry = PLIV_TableF_Entry(TF, text);
    // The toolkit's copy of the text is released before the switch, because some of its cases
    // return at once.
    XtFree(text);
    switch (entry) {
      // The owner is not called and CurrentCell stays set, so a later Return or leave checks the
      // text again.
      case PLIV_ENTRY_IGNORED:
      case PLIV_ENTRY_UNCHANGED:
        return;
      // Leaves the switch with break, not return, so the owner is called after a refused entry too
      // and finds the earlier number in NumValues.
      case PLIV_ENTRY_BAD: {
        XBell(XtDisplay(cell), 50);
        const int k = TF->CurrentCell;
        PLIV_TableF_SetString(TF);
        TF->CurrentCell = k;  // rendering may pass through the modify callback
        break;
      }
      case PLIV_ENTRY_STORED: {
        const int k = TF->CurrentCell;
        PLIV_TableF_SetString(TF);
        TF->CurrentCell = k;
        break;
      }
      case PLIV_ENTRY_NOTIFY:
        break;
    }
  }
  // The owner finds the cell through CurrentCell, which is valid only during this call. It should
  // save the index before calling PLIV_TableF_SetNumber, since that sets CurrentCell to -1.
  if (TF->NewValueCallback != nullptr)
    TF->NewValueCallback(TF->NewValueCallbackData != nullptr ? TF->NewValueCallbackData : TF);
  TF->CurrentCell = -1;
}

// Prepares the new arrays, destroys surplus rows, switches the record over, builds the added rows
// and renumbers the data cells. Nothing is destroyed until the preparation has succeeded.
bool PLIV_ModifyTable(PLIV_TABLE_FIELD *TF, int n) {
  static const char FuncName[] = {"PLIV_ModifyTable"};
  // A record never built has no row container to put new rows in: refused
  // with a message rather than building cells without a parent.
  if (TF != nullptr && TF->RowsContainer == nullptr && n >= 0 && n != TF->N_Rows) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Table %s was never built", TF->Name);
    return false;
  }
  PLIV_TableRows rows{};
  // A null TF passes the test above and is refused here, before the record is read.
  if (!PLIV_TableRows_Prepare(TF, n, &rows, FuncName)) return false;
  const int old_rows = TF->N_Rows > 0 ? TF->N_Rows : 0;
  const int cols = TF->N_Cols > 0 ? TF->N_Cols : 0;
  // Destroying a row's row-column destroys its cells.
  for (int r = old_rows - 1; r >= n; --r) {
    Widget w = cols > 0 && TF->Cells ? TF->Cells[r] : nullptr;
    if (w != nullptr) XtDestroyWidget(XtParent(w));
  }
  // Must follow the loop above, which finds widgets by their old indices. From here on TF->N_Rows
  // is the new stride.
  PLIV_TableRows_Apply(TF, &rows);
  char help_name[160];
  // Going from 3 rows to 5 builds rows 3 and 4; when rows were removed the loop does not run.
  for (int i = old_rows; i < n; ++i) {
    Widget row = make_rowcolumn(TF->RowsContainer, XmHORIZONTAL, false);
    for (int j = 0; j < cols; ++j) {
      const int k = i + j * TF->N_Rows;
      switch (PLIV_cellvariety(TF, k)) {
        case PLIV_CELL_ROW_TITLE: {
          Widget w = make_title_cell(row, "x", 0, 1);
          TF->Cells[k] = w;
          add_press_handler(w, TF->TitleEventHandler, TF->TitleEventHandlerData, TF);
          added_row_title_help_name(help_name, sizeof help_name, TF->Name, i);
          PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, nullptr, nullptr);
          break;
        }
        // Column titles stand in row 0, so this case needs a table that had no rows before.
        case PLIV_CELL_COL_TITLE: {
          std::fprintf(stderr, "No col_tit assuming default\n");
          Widget w = make_title_cell(row, "x", j == 0 ? 0 : 6, TF->ColWidths[j]);
          TF->Cells[k] = w;
          add_press_handler(w, TF->TitleEventHandler, TF->TitleEventHandlerData, TF);
          col_title_help_name(help_name, sizeof help_name, TF->Name, j);
          PLIV_Register_Widget_Help(w, PLIV_HELP_WIDGET, help_name, nullptr, nullptr);
          break;
        }
        default: {
          Widget w = make_data_cell(row, k, TF->ColWidths[j]);
          TF->Cells[k] = w;
          PLIV_SetCellEditMode(TF, i, j, TF->Editable);
          add_press_handler(w, TF->CellEventHandler, TF->CellEventHandlerData, TF);
          break;
        }
      }
    }
  }
  // A kept cell (1, 1) has index 4 with 3 rows and 6 with 5 rows. If its user data stayed at 4,
  // typing in it would mark another cell as pending.
  for (int k = 0; k < cell_count(TF); ++k)
    if (PLIV_cellvariety(TF, k) == PLIV_CELL_DATA && TF->Cells[k] != nullptr) set_user_data_index(TF->Cells[k], k);
  return true;
}
