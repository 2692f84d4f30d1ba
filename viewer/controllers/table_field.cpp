/*
 * Keeps a table's record consistent without touching a display: it creates and releases the
 * record, converts between cell indices and rows or columns, judges typed text and re-indexes the
 * per-cell arrays when the row count changes. Those arrays share one layout whose stride is
 * N_Rows, so a new row count moves cells in every column after the first and the arrays are
 * replaced together. The change first allocates into a separate bundle and then moves pointers, so
 * a failed allocation leaves the record as it was. CurrentCell carries the pending edit between
 * calls: the entry decision reads it and clears it when nothing is left to do, and a row change
 * translates it to the new stride.
 */
#include "viewer/controllers/table_field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

const char *const kModule = "PLIV_display_b";

// Null counts as blank, and so does an empty string, for which the loop does not run. The loop
// stops at the terminator before strchr sees it, since strchr would match a zero character.
bool is_blank_text(const char *s) {
  if (s == nullptr) return true;
  for (; *s != '\0'; ++s)
    if (std::strchr(" \t\n\v\f\r", *s) == nullptr) return false;
  return true;
}

// A new record has -1 rows and -1 columns, whose product would be 1. Testing the signs first makes
// it count as having no cells.
int cell_count(const PLIV_TABLE_FIELD *TF) {
  if (TF->N_Rows <= 0 || TF->N_Cols <= 0) return 0;
  return TF->N_Rows * TF->N_Cols;
}

void free_texts(char **texts, int n) {
  if (texts == nullptr) return;
  for (int k = 0; k < n; ++k) std::free(texts[k]);
  std::free(texts);
}

// Frees the arrays but no strings: it runs while the text entries are still the nulls from calloc.
// Arrays that failed to allocate are null, which free accepts.
void release_rows(PLIV_TableRows *rows) {
  std::free(rows->Cells);
  std::free(rows->CellFlags);
  std::free(rows->NumValues);
  std::free(rows->TextValues);
  std::free(rows->RowObjectIds);
  *rows = PLIV_TableRows{};
}

}  // namespace

PLIV_TABLE_FIELD *PLIV_AllocTableField(const char *name) {
  static const char FuncName[] = {"PLIV_AllocTableField"};
  // Zeroed memory already gives null pointers and cleared flags, so only the defaults that differ
  // from zero, and the name, are set below.
  auto *TF = static_cast<PLIV_TABLE_FIELD *>(std::calloc(1, sizeof(PLIV_TABLE_FIELD)));
  if (TF == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  TF->N_Rows = -1;
  TF->N_Cols = -1;
  TF->ValueType = PLIV_VT_TEXT;
  TF->CurrentCell = -1;
  std::snprintf(TF->Name, PLIV_TABLE_NAME_SIZE - 1, "%s", name != nullptr ? name : "UNNAMED");
  return TF;
}

PLIV_TABLE_FIELD *PLIV_FreeTableField(PLIV_TABLE_FIELD *TF) {
  if (TF == nullptr) return nullptr;
  std::free(TF->Cells);
  std::free(TF->ColWidths);
  std::free(TF->NumValues);
  std::free(TF->CellFlags);
  // The counts come from the record, so N_Rows and N_Cols must still describe the arrays here, and
  // the record itself is freed last.
  free_texts(TF->TextValues, cell_count(TF));
  free_texts(TF->RowObjectIds, TF->N_Rows > 0 ? TF->N_Rows : 0);
  std::free(TF);
  return nullptr;
}

// The index splits into row n % N_Rows and column n / N_Rows. With 3 rows and both kinds of
// titles, 3 is row 0, column 1, a column title, and 2 is row 2, column 0, a row title.
int PLIV_cellvariety(const PLIV_TABLE_FIELD *TF, int n) {
  if (TF == nullptr || TF->N_Rows < 1) return PLIV_CELL_NONE;
  const int i = n % TF->N_Rows;
  const int j = n / TF->N_Rows;
  if (i == 0 && TF->HasColTitles) return PLIV_CELL_COL_TITLE;
  if (j == 0 && TF->HasRowTitles) return PLIV_CELL_ROW_TITLE;
  return PLIV_CELL_DATA;
}

int PLIV_RowTitCell(const PLIV_TABLE_FIELD *TF, int r) {
  if (TF == nullptr || r < 0 || r >= TF->N_Rows || !TF->HasRowTitles) return -1;
  return r;
}

int PLIV_ColTitCell(const PLIV_TABLE_FIELD *TF, int c) {
  if (TF == nullptr || c < 0 || c >= TF->N_Cols || !TF->HasColTitles) return -1;
  return c * TF->N_Rows;
}

int PLIV_ObjectID_Row(const PLIV_TABLE_FIELD *TF, const char *id) {
  if (TF == nullptr || TF->RowObjectIds == nullptr || id == nullptr) return -1;
  for (int r = 0; r < TF->N_Rows; ++r)
    if (TF->RowObjectIds[r] != nullptr && std::strcmp(TF->RowObjectIds[r], id) == 0) return r;
  return -1;
}

PLIV_TableEntry PLIV_TableF_Entry(PLIV_TABLE_FIELD *TF, const char *text) {
  static const char FuncName[] = {"PLIV_TableF_Entry"};
  if (TF == nullptr) return PLIV_ENTRY_IGNORED;
  const int k = TF->CurrentCell;
  // An index beyond the cells is dropped like a missing one, because the array accesses below rely
  // on k being in range.
  if (k < 0 || k >= cell_count(TF)) {
    TF->CurrentCell = -1;
    return PLIV_ENTRY_IGNORED;
  }
  if (TF->ValueType == PLIV_VT_INT || TF->ValueType == PLIV_VT_FLOAT) {
    // The blank test must come before the copies are made, as a std::string cannot be built from
    // null.
    if (is_blank_text(text) || TF->NumValues == nullptr) {
      TF->CurrentCell = -1;
      return PLIV_ENTRY_IGNORED;
    }
    // Both readers clean their text in place: each gets its own copy.
    std::string for_units(text), for_number(text);
    const int units = PLIV_NumStringUnits(for_units.data(), 0);
    float v = 0.0f;
    // On a bad value CurrentCell stays set, so the caller still knows which cell to render again.
    if (PLIV_StringToNum(for_number.data(), &v, 1, 1) != 1) {
      // Logged only, not printed.
      if (PLIV_message_log() != nullptr)
        PLIV_RegisterMessage(PLIV_message_log(), "Bad value in text field", FuncName, MLK_Error, MLA_Log);
      return PLIV_ENTRY_BAD;
    }
    // Truncating before the comparison makes 4.5 typed over a stored 4 count as unchanged.
    if (TF->ValueType == PLIV_VT_INT) v = std::trunc(v);
    if (v == TF->NumValues[k] && units == TF->ValueUnits) {
      TF->CurrentCell = -1;
      return PLIV_ENTRY_UNCHANGED;
    }
    TF->NumValues[k] = v;
    TF->ValueUnits = units;
    return PLIV_ENTRY_STORED;
  }
  // Nothing is stored on this path: TextValues[k] still holds the old text when the caller
  // notifies the owner.
  if (TF->ValueType == PLIV_VT_TEXT && TF->TextValues != nullptr && TF->TextValues[k] != nullptr &&
      text != nullptr && std::strcmp(TF->TextValues[k], text) == 0) {
    TF->CurrentCell = -1;
    return PLIV_ENTRY_UNCHANGED;
  }
  return PLIV_ENTRY_NOTIFY;
}

bool PLIV_TableRows_Prepare(const PLIV_TABLE_FIELD *TF, int n, PLIV_TableRows *rows, const char *routine) {
  const char *FuncName = routine != nullptr ? routine : "PLIV_TableRows_Prepare";
  if (rows != nullptr) *rows = PLIV_TableRows{};
  if (TF == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "NULL TF");
    return false;
  }
  if (n < 0) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Negative Nrows (%d)", n);
    return false;
  }
  if (n == TF->N_Rows || rows == nullptr) return false;
  if (TF->ValueType != PLIV_VT_INT && TF->ValueType != PLIV_VT_FLOAT && TF->ValueType != PLIV_VT_TEXT) {
    PLIV_report(MLK_Error, MLA_Log, FuncName, kModule, __LINE__, "Comme tu es bete!");
    return false;
  }
  const int cols = TF->N_Cols > 0 ? TF->N_Cols : 0;
  // The product is formed in size_t, so a large row count does not overflow int.
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(cols);
  // calloc(0) may return null: allocate at least one element.
  const size_t c1 = cells > 0 ? cells : 1, r1 = n > 0 ? static_cast<size_t>(n) : 1;
  rows->n = n;
  rows->Cells = static_cast<PLIV_TableWidget *>(std::calloc(c1, sizeof(PLIV_TableWidget)));
  rows->CellFlags = static_cast<unsigned char *>(std::calloc(c1, 1));
  rows->RowObjectIds = static_cast<char **>(std::calloc(r1, sizeof(char *)));
  bool ok = rows->Cells != nullptr && rows->CellFlags != nullptr && rows->RowObjectIds != nullptr;
  // Only the value array that suits the type is allocated. The other stays null, and
  // PLIV_TableRows_Apply tests for that before copying.
  if (TF->ValueType == PLIV_VT_TEXT) {
    rows->TextValues = static_cast<char **>(std::calloc(c1, sizeof(char *)));
    ok = ok && rows->TextValues != nullptr;
  } else {
    rows->NumValues = static_cast<float *>(std::calloc(c1, sizeof(float)));
    ok = ok && rows->NumValues != nullptr;
  }
  if (!ok) {
    release_rows(rows);
    PLIV_report(MLK_Critical, MLA_Log, FuncName, kModule, __LINE__, "Failed to allocate");
    return false;
  }
  return true;
}

void PLIV_TableRows_Apply(PLIV_TABLE_FIELD *TF, PLIV_TableRows *rows) {
  if (TF == nullptr || rows == nullptr) return;
  const int old_rows = TF->N_Rows > 0 ? TF->N_Rows : 0;
  const int cols = TF->N_Cols > 0 ? TF->N_Cols : 0;
  const int n = rows->n;
  int edit_row = -1, edit_col = -1;
  // The edited cell must be decoded with the old stride. Index 9 with 4 rows is row 1, column 2,
  // and becomes 2 * 3 + 1 = 7 when 3 rows remain.
  if (TF->CurrentCell >= 0 && old_rows > 0) {
    edit_row = TF->CurrentCell % old_rows;
    edit_col = TF->CurrentCell / old_rows;
  }
  TF->CurrentCell = -1;
  // Texts and identifiers of removed rows.
  for (int r = n; r < old_rows; ++r) {
    if (TF->TextValues != nullptr)
      for (int j = 0; j < cols; ++j) std::free(TF->TextValues[r + j * old_rows]);
    if (TF->RowObjectIds != nullptr) std::free(TF->RowObjectIds[r]);
  }
  const int kept = n < old_rows ? n : old_rows;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < kept; ++i) {
      // Growing from 2 to 3 rows moves cell (1, 4) from 1 + 4 * 2 = 9 to 1 + 4 * 3 = 13.
      const int from = i + j * old_rows, to = i + j * n;
      if (TF->Cells != nullptr) rows->Cells[to] = TF->Cells[from];
      if (TF->CellFlags != nullptr) rows->CellFlags[to] = TF->CellFlags[from];
      if (TF->NumValues != nullptr && rows->NumValues != nullptr) rows->NumValues[to] = TF->NumValues[from];
      if (TF->TextValues != nullptr && rows->TextValues != nullptr) rows->TextValues[to] = TF->TextValues[from];
    }
  }
  for (int i = 0; i < kept; ++i)
    if (TF->RowObjectIds != nullptr) rows->RowObjectIds[i] = TF->RowObjectIds[i];
  // Only the arrays are freed here, since the kept strings now belong to the new ones.
  std::free(TF->Cells);
  std::free(TF->CellFlags);
  std::free(TF->NumValues);
  std::free(TF->TextValues);
  std::free(TF->RowObjectIds);
  TF->Cells = rows->Cells;
  TF->CellFlags = rows->CellFlags;
  TF->NumValues = rows->NumValues;
  TF->TextValues = rows->TextValues;
  TF->RowObjectIds = rows->RowObjectIds;
  TF->N_Rows = n;
  *rows = PLIV_TableRows{};
  if (edit_row >= 0 && edit_row < n && edit_col < cols) TF->CurrentCell = edit_col * n + edit_row;
}

bool PLIV_ResizeTableRecord(PLIV_TABLE_FIELD *TF, int n) {
  PLIV_TableRows rows{};
  if (!PLIV_TableRows_Prepare(TF, n, &rows, "PLIV_ResizeTableRecord")) return false;
  PLIV_TableRows_Apply(TF, &rows);
  return true;
}
