// The table-field record without a display: defaults and release, cell
// addressing, the decision on typed values, and row changes.
#include "viewer/controllers/table_field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/command_lists.h"
#include "surface/log/lists.h"
#include "surface/log/message_log.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/controllers/slice_fields.h"

namespace {

// Strings are allocated with strdup because the record releases them with free.
char *dup(const char *s) { return s ? strdup(s) : nullptr; }

// A record shaped as the builder leaves it (no widgets): cells are fake
// widget pointers equal to 1 + their index, so moves can be followed.
PLIV_TABLE_FIELD *built(int rows, int cols, int type, bool col_titles = false, bool row_titles = false) {
  PLIV_TABLE_FIELD *TF = PLIV_AllocTableField("T");
  TF->N_Rows = rows;
  TF->N_Cols = cols;
  TF->ValueType = type;
  TF->HasColTitles = col_titles;
  TF->HasRowTitles = row_titles;
  // The arrays below come from calloc for the same reason: resizing and releasing the record pass
  // them to free.
  const int n = rows * cols;
  TF->ColWidths = static_cast<int *>(calloc(cols, sizeof(int)));
  TF->Cells = static_cast<PLIV_TableWidget *>(calloc(n, sizeof(PLIV_TableWidget)));
  TF->CellFlags = static_cast<unsigned char *>(calloc(n, 1));
  TF->RowObjectIds = static_cast<char **>(calloc(rows, sizeof(char *)));
  // Adding 1 keeps cell 0 from looking like a null widget, so a new empty cell can be told from a
  // moved one.
  for (int k = 0; k < n; ++k) TF->Cells[k] = reinterpret_cast<PLIV_TableWidget>(static_cast<uintptr_t>(k + 1));
  if (type == PLIV_VT_TEXT) {
    TF->TextValues = static_cast<char **>(calloc(n, sizeof(char *)));
  } else {
    TF->NumValues = static_cast<float *>(calloc(n, sizeof(float)));
    // Each number equals its cell index, which shows where a value came from after a move.
    for (int k = 0; k < n; ++k) TF->NumValues[k] = static_cast<float>(k);
  }
  return TF;
}

// Turns the fake pointer back into its number; the pointer is compared but not followed.
uintptr_t cell_id(const PLIV_TABLE_FIELD *TF, int k) { return reinterpret_cast<uintptr_t>(TF->Cells[k]); }

TEST(TableFieldRecord, DefaultsNamesAndRelease) {
  const std::string long_name(100, 'n');
  PLIV_TABLE_FIELD *TF = PLIV_AllocTableField(long_name.c_str());
  ASSERT_NE(TF, nullptr);
  // The 100 characters are cut to 62, because the copy is limited to 63 bytes with the terminator.
  EXPECT_EQ(std::string(TF->Name), long_name.substr(0, 62));
  EXPECT_EQ(TF->N_Rows, -1);
  EXPECT_EQ(TF->N_Cols, -1);
  EXPECT_EQ(TF->ValueType, PLIV_VT_TEXT);
  EXPECT_EQ(TF->CurrentCell, -1);
  EXPECT_EQ(TF->ValueUnits, 0);
  EXPECT_EQ(TF->Cells, nullptr);
  EXPECT_EQ(PLIV_FreeTableField(TF), nullptr);  // never built: only the record
  PLIV_TABLE_FIELD *U = PLIV_AllocTableField(nullptr);
  EXPECT_STREQ(U->Name, "UNNAMED");
  EXPECT_EQ(PLIV_FreeTableField(U), nullptr);
  EXPECT_EQ(PLIV_FreeTableField(nullptr), nullptr);
  // A built text table releases its texts and identifiers (leak check).
  PLIV_TABLE_FIELD *T = built(2, 2, PLIV_VT_TEXT);
  // Index 3 is the last of the four cells and identifier 1 belongs to the last row, so a release
  // that stopped short would leak.
  T->TextValues[3] = dup("x");
  T->RowObjectIds[1] = dup("id");
  EXPECT_EQ(PLIV_FreeTableField(T), nullptr);
}

TEST(TableFieldRecord, SliceAndRenderFieldDefaults) {
  PLIV_SLICE_FIELD *SF = PLIV_AllocSliceField(std::string(80, 's').c_str());
  ASSERT_NE(SF, nullptr);
  EXPECT_EQ(std::strlen(SF->Name), 62u);
  EXPECT_EQ(SF->SliceValue, 0.0f);
  EXPECT_EQ(SF->MontNum, 1.0f);
  EXPECT_EQ(SF->MontInc, 10.0f);
  EXPECT_EQ(SF->N_Slices, -1);
  EXPECT_EQ(SF->Variant, nullptr);
  char mont[16];
  PLIV_SliceField_MontageText(SF, mont, sizeof mont);
  // The text joins the two montage defaults checked above, 1 and 10, with a colon.
  EXPECT_STREQ(mont, "1:10");
  // Heap strings are put into the record so that the leak checker shows whether its release frees
  // them.
  SF->Variant = dup("Ax");
  SF->SpareText1 = dup("12");
  EXPECT_EQ(PLIV_FreeSliceField(SF), nullptr);
  PLIV_VR_FIELD *VrF = PLIV_AllocVRField(nullptr);
  ASSERT_NE(VrF, nullptr);
  EXPECT_STREQ(VrF->Name, "UNNAMED");
  EXPECT_EQ(VrF->NsValue, -1.0f);
  EXPECT_EQ(VrF->N_Slices, -1);
  EXPECT_EQ(PLIV_FreeVRField(VrF), nullptr);
  EXPECT_EQ(PLIV_FreeSliceField(nullptr), nullptr);
  EXPECT_EQ(PLIV_FreeVRField(nullptr), nullptr);
}

TEST(TableFieldRecord, CellAddressing) {
  // With 3 rows and 4 columns, indices 0 to 2 form column 0. Index 3 is therefore row 0 of column
  // 1, index 4 is row 1 of column 1, and index 11 is the last cell.
  PLIV_TABLE_FIELD *TF = built(3, 4, PLIV_VT_FLOAT, true, true);
  // Index n -> variety, with both title kinds (corner is a column title).
  const struct {
    int n, variety;
  } cases[] = {{0, PLIV_CELL_COL_TITLE}, {1, PLIV_CELL_ROW_TITLE}, {2, PLIV_CELL_ROW_TITLE},
               {3, PLIV_CELL_COL_TITLE}, {4, PLIV_CELL_DATA},      {11, PLIV_CELL_DATA}};
  for (const auto &c : cases) EXPECT_EQ(PLIV_cellvariety(TF, c.n), c.variety) << c.n;
  EXPECT_EQ(PLIV_cellvariety(nullptr, 0), PLIV_CELL_NONE);
  EXPECT_EQ(PLIV_RowTitCell(TF, 2), 2);
  EXPECT_EQ(PLIV_RowTitCell(TF, 3), -1);
  EXPECT_EQ(PLIV_RowTitCell(TF, -1), -1);
  EXPECT_EQ(PLIV_ColTitCell(TF, 3), 9);
  EXPECT_EQ(PLIV_ColTitCell(TF, 4), -1);
  // Only the flags change, not the dimensions, so the same indices lose their title meaning and
  // index 0 becomes data.
  TF->HasRowTitles = 0;
  TF->HasColTitles = 0;
  EXPECT_EQ(PLIV_RowTitCell(TF, 1), -1);
  EXPECT_EQ(PLIV_ColTitCell(TF, 1), -1);
  EXPECT_EQ(PLIV_cellvariety(TF, 0), PLIV_CELL_DATA);
  TF->RowObjectIds[1] = dup("abc");
  // Two rows share an identifier to show that the search returns the first one.
  TF->RowObjectIds[2] = dup("abc");
  EXPECT_EQ(PLIV_ObjectID_Row(TF, "abc"), 1);
  EXPECT_EQ(PLIV_ObjectID_Row(TF, "ABC"), -1);
  EXPECT_EQ(PLIV_ObjectID_Row(TF, nullptr), -1);
  EXPECT_EQ(PLIV_ObjectID_Row(nullptr, "abc"), -1);
  PLIV_FreeTableField(TF);
}

// Gives each test a message log of its own, since a bad value is logged and not printed and would
// otherwise leave no trace to count.
struct TypedValues : testing::Test {
  DList *log = nullptr;
  void SetUp() override {
    log = PLIV_CreateMessageList();
    PLIV_set_message_log(log);
  }
  void TearDown() override {
    // The log is detached before it is destroyed, so that no later message is written to a freed
    // list.
    PLIV_set_message_log(nullptr);
    PLIV_EmptyDestroyList(log);
  }
  // Counts over the whole log, which outlives a single case, so callers compare the count before
  // and after a call.
  int bad_value_entries() const {
    int n = 0;
    for (DListElmt *e = log->head; e != nullptr; e = e->next)
      if (std::strcmp(static_cast<PLIV_MessageData *>(e->data)->text, "Bad value in text field") == 0) ++n;
    return n;
  }
};

// The stored column shows the rules at work: "4mm" is new because its units differ although the
// number is the same, 7.9 and -7.9 lose their fraction toward zero in an integer table, and 4.5 is
// cut to 4 before it is compared.
TEST_F(TypedValues, NumericTablesFollowTheEntryRules) {
  // Each step types into cell 4 of a table whose cell 4 holds 4 and units 0.
  const struct {
    int type;
    const char *text;
    PLIV_TableEntry entry;
    float stored;
    int units;
    bool still_pending;
  } cases[] = {
      {PLIV_VT_FLOAT, "0.05p", PLIV_ENTRY_STORED, 0.05f, PLIV_P_VAL_UNITS, true},
      {PLIV_VT_FLOAT, "4", PLIV_ENTRY_UNCHANGED, 4.0f, 0, false},
      {PLIV_VT_FLOAT, "4mm", PLIV_ENTRY_STORED, 4.0f, PLIV_MM_UNITS, true},
      {PLIV_VT_FLOAT, "12%", PLIV_ENTRY_STORED, 12.0f, PLIV_PERC_UNITS, true},
      {PLIV_VT_FLOAT, "0.2q", PLIV_ENTRY_STORED, 0.2f, PLIV_Q_VAL_UNITS, true},
      {PLIV_VT_FLOAT, "1 2", PLIV_ENTRY_BAD, 4.0f, 0, true},
      {PLIV_VT_FLOAT, "abc", PLIV_ENTRY_BAD, 4.0f, 0, true},
      {PLIV_VT_FLOAT, "", PLIV_ENTRY_IGNORED, 4.0f, 0, false},
      {PLIV_VT_FLOAT, " \t\n", PLIV_ENTRY_IGNORED, 4.0f, 0, false},
      {PLIV_VT_INT, "7.9", PLIV_ENTRY_STORED, 7.0f, 0, true},
      {PLIV_VT_INT, "-7.9", PLIV_ENTRY_STORED, -7.0f, 0, true},
      {PLIV_VT_INT, "4.5", PLIV_ENTRY_UNCHANGED, 4.0f, 0, false},
  };
  for (const auto &c : cases) {
    // A new 2 by 3 table for each case keeps one stored value or unit code from influencing the
    // next.
    PLIV_TABLE_FIELD *TF = built(2, 3, c.type);
    // Cell 4 is row 0 of column 2, and its starting value is its index.
    TF->CurrentCell = 4;
    const int bad_before = bad_value_entries();
    EXPECT_EQ(PLIV_TableF_Entry(TF, c.text), c.entry) << c.text;
    EXPECT_FLOAT_EQ(TF->NumValues[4], c.stored) << c.text;
    EXPECT_EQ(TF->ValueUnits, c.units) << c.text;
    // A stored or bad value leaves the cell pending for the caller to render, while an ignored or
    // unchanged one ends the edit.
    EXPECT_EQ(TF->CurrentCell, c.still_pending ? 4 : -1) << c.text;
    EXPECT_EQ(bad_value_entries() - bad_before, c.entry == PLIV_ENTRY_BAD ? 1 : 0) << c.text;
    // The five other cells must still hold their own index.
    for (int k = 0; k < 6; ++k) {
      if (k == 4) continue;
      EXPECT_EQ(TF->NumValues[k], static_cast<float>(k));
    }
    PLIV_FreeTableField(TF);
  }
}

TEST_F(TypedValues, UnitsAloneMakeANewValueAndTextTablesCompareTexts) {
  PLIV_TABLE_FIELD *TF = built(1, 2, PLIV_VT_FLOAT);
  TF->CurrentCell = 1;
  EXPECT_EQ(PLIV_TableF_Entry(TF, "0.05p"), PLIV_ENTRY_STORED);
  TF->CurrentCell = 1;
  // The number is the same 0.05, but the unit code goes from 2 back to 0, and that alone makes it
  // a new value.
  EXPECT_EQ(PLIV_TableF_Entry(TF, "0.05"), PLIV_ENTRY_STORED);  // units changed
  EXPECT_EQ(TF->ValueUnits, 0);
  TF->CurrentCell = -1;
  EXPECT_EQ(PLIV_TableF_Entry(TF, "3"), PLIV_ENTRY_IGNORED);  // nothing pending
  PLIV_FreeTableField(TF);

  PLIV_TABLE_FIELD *T = built(1, 2, PLIV_VT_TEXT);
  T->TextValues[1] = dup("lh.pial");
  T->CurrentCell = 1;
  EXPECT_EQ(PLIV_TableF_Entry(T, "lh.pial"), PLIV_ENTRY_UNCHANGED);
  EXPECT_EQ(T->CurrentCell, -1);
  // The index must be set again, since the unchanged entry above cleared it.
  T->CurrentCell = 1;
  EXPECT_EQ(PLIV_TableF_Entry(T, "rh.pial"), PLIV_ENTRY_NOTIFY);
  EXPECT_STREQ(T->TextValues[1], "lh.pial");  // the owner stores texts
  // Cell 0 has a null text, so there is nothing to compare with and any typed text goes to the
  // owner.
  T->CurrentCell = 0;
  EXPECT_EQ(PLIV_TableF_Entry(T, "anything"), PLIV_ENTRY_NOTIFY);  // no stored text
  PLIV_FreeTableField(T);
}

TEST(TableRowChanges, KeptCellsMoveByTheReindexingRule) {
  PLIV_TABLE_FIELD *TF = built(2, 10, PLIV_VT_FLOAT);
  TF->RowObjectIds[1] = dup("m1");
  // The stride grows from 2 to 3, so cell (i, j) moves from i + 2 * j to i + 3 * j. In column 0
  // nothing moves, and in column 9 each kept cell moves by nine places.
  ASSERT_TRUE(PLIV_ResizeTableRecord(TF, 3));
  EXPECT_EQ(TF->N_Rows, 3);
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(cell_id(TF, i + 3 * j), static_cast<uintptr_t>(i + 2 * j + 1));
      EXPECT_EQ(TF->NumValues[i + 3 * j], static_cast<float>(i + 2 * j));
    }
  // Cell (1, 4) is now at 1 + 3 * 4 = 13, and its mark is 10 because marks are the old index plus
  // 1.
  EXPECT_EQ(cell_id(TF, 13), 10u);  // old cell (1, 4) was index 9
  // Row 2 is new in every column and has no widget until the caller makes one.
  for (int j = 0; j < 10; ++j) EXPECT_EQ(TF->Cells[2 + 3 * j], nullptr);
  EXPECT_STREQ(TF->RowObjectIds[1], "m1");
  EXPECT_EQ(TF->RowObjectIds[2], nullptr);
  PLIV_FreeTableField(TF);
}

// In the second case index 3 + 2 * 4 = 11 lies in row 3, which 3 rows no longer include, so the
// edit is dropped. In the third, index 1 + 1 * 2 = 3 becomes 1 + 1 * 5 = 6.
TEST(TableRowChanges, EditedCellFollowsItsRowOrIsDropped) {
  const struct {
    int from_rows, to_rows, edit_row, edit_col, expected;
  } cases[] = {
      {4, 3, 1, 2, 7},    // kept: 1 + 2 * 3
      {4, 3, 3, 2, -1},   // its row is removed
      {2, 5, 1, 1, 6},    // growth
      {3, 0, 0, 0, -1},   // everything removed
  };
  for (const auto &c : cases) {
    PLIV_TABLE_FIELD *TF = built(c.from_rows, 3, PLIV_VT_TEXT);
    // Every cell and row gets a string of its own, so one that is lost or released twice shows up
    // in the memory checks.
    for (int k = 0; k < c.from_rows * 3; ++k) TF->TextValues[k] = dup("t");
    for (int r = 0; r < c.from_rows; ++r) TF->RowObjectIds[r] = dup("id");
    TF->CurrentCell = c.edit_row + c.edit_col * c.from_rows;
    ASSERT_TRUE(PLIV_ResizeTableRecord(TF, c.to_rows));
    EXPECT_EQ(TF->CurrentCell, c.expected) << c.from_rows << "->" << c.to_rows;
    PLIV_FreeTableField(TF);  // removed texts freed once (leak and double-free check)
  }
}

TEST(TableRowChanges, RefusedChangesLeaveTheTableAlone) {
  PLIV_TABLE_FIELD *TF = built(3, 2, PLIV_VT_FLOAT);
  TF->CurrentCell = 4;
  // The address is kept because an unchanged pointer at the end proves that the arrays were not
  // replaced.
  float *values = TF->NumValues;
  testing::internal::CaptureStderr();
  // Asking for the present row count changes nothing and is not an error, hence false with no
  // output.
  EXPECT_FALSE(PLIV_ResizeTableRecord(TF, 3));
  const std::string same = testing::internal::GetCapturedStderr();
  EXPECT_EQ(same, "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ResizeTableRecord(TF, -2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Negative Nrows (-2)"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ResizeTableRecord(nullptr, 2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL TF"), std::string::npos);
  TF->ValueType = 5;
  testing::internal::CaptureStderr();
  // The count must differ from 3 here, because an equal count returns before the type is looked
  // at.
  EXPECT_FALSE(PLIV_ResizeTableRecord(TF, 4));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Comme tu es bete!"), std::string::npos);
  TF->ValueType = PLIV_VT_FLOAT;
  EXPECT_EQ(TF->N_Rows, 3);
  EXPECT_EQ(TF->NumValues, values);
  EXPECT_EQ(TF->CurrentCell, 4);
  PLIV_FreeTableField(TF);
}

}  // namespace

namespace {

TEST(ScrolledListRecord, HoldsItsArgumentsAndDefaults) {
  int owner = 0;
  // A width of zero or less is replaced by 125, while a positive one is kept.
  const struct {
    int width, expected;
  } widths[] = {{0, 125}, {-3, 125}, {200, 200}};
  for (const auto &w : widths) {
    PLIV_ScrolledList *SL =
        PLIV_AllocateScrolledList("Switch Dset", 0, true, false, nullptr, 5, w.width, nullptr, &owner, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(SL, nullptr);
    EXPECT_EQ(SL->WidthPixels, w.expected);
    EXPECT_STREQ(SL->Label, "Switch Dset");
    EXPECT_EQ(SL->Hidden, 1);
    EXPECT_EQ(SL->LastPosition, -1);
    EXPECT_EQ(SL->PlaceMode, 5);
    EXPECT_EQ(SL->NoDuplicates, 1);
    EXPECT_EQ(SL->OnDefaultData, &owner);
    // New client data for the callbacks; a null datum keeps the old one.
    int other = 0, closer = 0;
    EXPECT_TRUE(PLIV_UpdateScrolledListData(SL, &other, &other, nullptr));
    EXPECT_EQ(SL->OnDefaultData, &other);
    EXPECT_EQ(SL->OnSelectData, &other);
    // OnCloseData was null from the start, and passing null leaves it so. The next call sets it
    // and leaves the other two alone.
    EXPECT_EQ(SL->OnCloseData, nullptr);
    EXPECT_TRUE(PLIV_UpdateScrolledListData(SL, nullptr, nullptr, &closer));
    EXPECT_EQ(SL->OnDefaultData, &other);
    EXPECT_EQ(SL->OnCloseData, &closer);
    // Gives the list some entries to hold, so that releasing it is tested with that member set
    // too.
    SL->Entries = PLIV_CreateAssembleListStruct();
    EXPECT_EQ(PLIV_FreeScrolledList(SL), nullptr);
  }
  // A missing label makes the allocation return null with a message, whereas the null record and
  // null update below simply return.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AllocateScrolledList(nullptr, 0, false, false, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
            nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null Label"), std::string::npos);
  EXPECT_EQ(PLIV_FreeScrolledList(nullptr), nullptr);
  EXPECT_FALSE(PLIV_UpdateScrolledListData(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
