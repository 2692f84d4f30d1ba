// The table widget on the private server: its widget tree and help names,
// typed values through the entry handlers, and rows added and removed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "runtime/number_text.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/controls/table_widget.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

// XmTextFieldGetString hands back a copy that the caller must release with XtFree; a null result
// reads as empty text, and XtFree accepts null.
std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

// XtVaGetValues writes as many bytes as the resource has, so the variable must have exactly the
// resource's type: short here, Dimension and Boolean in the helpers below.
short columns_of(Widget w) {
  short c = 0;
  XtVaGetValues(w, XmNcolumns, &c, nullptr);
  return c;
}

Dimension margin_width_of(Widget w) {
  Dimension d = 0;
  XtVaGetValues(w, XmNmarginWidth, &d, nullptr);
  return d;
}

Boolean editable_of(Widget w) {
  Boolean b = False;
  XtVaGetValues(w, XmNeditable, &b, nullptr);
  return b;
}

// The user data is a cell index stored in the pointer itself, not an address, so it is converted
// back and never dereferenced.
int user_data_of(Widget w) {
  XtPointer ud = nullptr;
  XtVaGetValues(w, XmNuserData, &ud, nullptr);
  return static_cast<int>(reinterpret_cast<intptr_t>(ud));
}

int children_of(Widget w) {
  Cardinal n = 0;
  XtVaGetValues(w, XmNnumChildren, &n, nullptr);
  return static_cast<int>(n);
}

// The owner of a table: counts calls and records the cell each was for.
struct Owner {
  PLIV_TABLE_FIELD *TF = nullptr;
  std::vector<int> cells;
  static void on_value(void *data) {
    auto *o = static_cast<Owner *>(data);
    // The cell is read during the call, because the table puts CurrentCell back to -1 once the
    // value is committed.
    o->cells.push_back(o->TF->CurrentCell);
  }
};

// Runs the activate callbacks directly, so neither keyboard focus nor a real key event is needed.
void press_return(Widget w) {
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

// Leaving a cell is an event rather than a callback, so a LeaveNotify is built and sent through
// Xt's dispatcher. Xt finds the widget from the display and window, so the widget must be realized
// first.
void leave(Widget w) {
  XEvent ev{};
  ev.xcrossing.type = LeaveNotify;
  ev.xcrossing.display = XtDisplay(w);
  ev.xcrossing.window = XtWindow(w);
  ev.xcrossing.mode = NotifyNormal;
  XtDispatchEvent(&ev);
}

// The first row title is null because the corner cell shows the first column title instead.
const char *kRowTitles[] = {nullptr, "Node", "Tri"};
const char *kColTitles[] = {"Corner", "Index", "X", "Y"};
const char *kColHelps[] = {"corner help", "index help", nullptr, nullptr};
const int kWidths[] = {6, 5, 8, 8};

// The table keeps the address of `owner`, so a Table must stay where it was built. The
// destructor's body runs before the members are destroyed, so the table field is freed while the
// holder still exists.
struct Table {
  Holder holder;
  Owner owner;
  PLIV_TABLE_FIELD *TF = nullptr;
  // `titles` switches the row titles, column titles and column helps together. `widths` needs an
  // entry for each column; the default array has four, so a wider table must bring its own.
  Table(int rows, int cols, int type, bool editable, bool titles = true, const int *widths = kWidths) {
    TF = PLIV_AllocTableField("TestCont->Xhair");
    // Set before the table is created, so the callback has a valid table from its first possible
    // call.
    owner.TF = TF;
    PLIV_CreateTable(holder.area, rows, cols, TF->Name, titles ? kRowTitles : nullptr,
                     titles ? kColTitles : nullptr, nullptr, nullptr, nullptr, titles ? kColHelps : nullptr,
                     widths, editable ? True : False, type, Owner::on_value, &owner, nullptr, nullptr, nullptr,
                     nullptr, TF);
    pump();
  }
  ~Table() { PLIV_FreeTableField(TF); }
  // Cells are stored column by column: with 3 rows, cell (1, 2) is at 1 + 2 * 3 = 7. The index
  // depends on the current row count, so the same cell moves when rows are added or removed.
  Widget cell(int i, int j) const { return TF->Cells[i + j * TF->N_Rows]; }
};

TEST(TableWidget, BuildsTheGridWithTitlesAndHelpNames) {
  ORNU_REQUIRE_DISPLAY();
  Table t(3, 4, PLIV_VT_FLOAT, true);
  PLIV_TABLE_FIELD *TF = t.TF;
  ASSERT_NE(TF->Container, nullptr);
  EXPECT_EQ(XtParent(TF->Container), t.holder.area);
  EXPECT_EQ(XtParent(TF->RowsContainer), TF->Container);
  EXPECT_EQ(children_of(TF->RowsContainer), 3);
  // A numeric table allocates only the number array; the text table further down has TextValues
  // instead.
  ASSERT_NE(TF->NumValues, nullptr);
  EXPECT_EQ(TF->TextValues, nullptr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      Widget w = t.cell(i, j);
      ASSERT_NE(w, nullptr);
      // Two steps up, since each cell sits in a container for its row, and the rows sit in
      // RowsContainer.
      EXPECT_EQ(XtParent(XtParent(w)), TF->RowsContainer);
      const bool data = i > 0 && j > 0;
      EXPECT_STREQ(XtName(w), data ? "entry" : "table") << i << "," << j;
      if (i == 0) {
        EXPECT_EQ(text_of(w), kColTitles[j]);  // the corner shows the first column title
        EXPECT_EQ(margin_width_of(w), j == 0 ? 0 : 7);
        EXPECT_EQ(columns_of(w), kWidths[j]);
      } else if (j == 0) {
        EXPECT_EQ(text_of(w), kRowTitles[i]);
        // A row title is as wide as its own text, 4 for "Node" and 3 for "Tri", and ignores the 6
        // given for column 0.
        EXPECT_EQ(columns_of(w), static_cast<short>(std::strlen(kRowTitles[i])));
      } else {
        EXPECT_EQ(text_of(w), "-");
        EXPECT_EQ(user_data_of(w), i + j * 3);
        EXPECT_EQ(columns_of(w), kWidths[j]);
        EXPECT_TRUE(editable_of(w));
        EXPECT_EQ(XtHasCallbacks(w, XmNactivateCallback), XtCallbackHasSome);
      }
      if (!data) {
        EXPECT_FALSE(editable_of(w));
      }
    }
  int kind = 0;
  // The hint starts as a non-null text so that the null expected for cell [2,3] proves that the
  // lookup wrote it.
  const char *hint = "unset", *help = nullptr;
  ASSERT_TRUE(PLIV_Widget_Help_Entry("TestCont->Xhair", &kind, &hint, &help));
  EXPECT_EQ(kind, PLIV_HELP_CONTAINER);
  ASSERT_TRUE(PLIV_Widget_Help_Entry("TestCont->Xhair.c01", &kind, &hint, &help));
  EXPECT_EQ(kind, PLIV_HELP_WIDGET);
  EXPECT_STREQ(help, "index help");
  // Titles given at creation number the columns with two digits (".c01") but the rows without
  // padding (".r2"). The outputs a caller does not want may be null.
  EXPECT_TRUE(PLIV_Widget_Help_Entry("TestCont->Xhair.r2", nullptr, nullptr, nullptr));
  ASSERT_TRUE(PLIV_Widget_Help_Entry("TestCont->Xhair[2,3]", nullptr, &hint, &help));
  EXPECT_EQ(hint, nullptr);
  EXPECT_STREQ(help, "Use BHelp on table's column and row titlesfor usage information.");
}

TEST(TableWidget, ReadOnlyCellsHaveNoEntryHandlersAndBadTypesBuildNothing) {
  ORNU_REQUIRE_DISPLAY();
  Table t(2, 2, PLIV_VT_INT, false, false);
  Widget w = t.cell(1, 1);
  EXPECT_FALSE(editable_of(w));
  EXPECT_EQ(XtHasCallbacks(w, XmNactivateCallback), XtCallbackHasNone);
  EXPECT_EQ(XtHasCallbacks(w, XmNmodifyVerifyCallback), XtCallbackHasNone);
  // Switching a cell on and off again.
  PLIV_SetCellEditMode(t.TF, 1, 1, 1);
  EXPECT_TRUE(editable_of(w));
  EXPECT_EQ(XtHasCallbacks(w, XmNactivateCallback), XtCallbackHasSome);
  testing::internal::CaptureStderr();
  // A mode other than on or off is reported, and the cell ends without its entry handlers.
  PLIV_SetCellEditMode(t.TF, 1, 1, 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("What?"), std::string::npos);
  EXPECT_EQ(XtHasCallbacks(w, XmNactivateCallback), XtCallbackHasNone);

  // A fresh holder has no children, so the count of 0 below shows that the refused table left no
  // widget behind.
  Holder h;
  PLIV_TABLE_FIELD *TF = PLIV_AllocTableField("bad");
  testing::internal::CaptureStderr();
  PLIV_CreateTable(h.area, 2, 2, "bad", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kWidths, True, 5,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, TF);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Comme tu es bete!"), std::string::npos);
  EXPECT_EQ(TF->Container, nullptr);
  EXPECT_EQ(children_of(h.area), 0);
  PLIV_FreeTableField(TF);
}

TEST(TableWidget, TypedValuesReachTheOwnerAsTheRulesSay) {
  ORNU_REQUIRE_DISPLAY();
  enum Commit { kReturn, kLeave, kReturnUntyped, kLeaveUntyped };
  // Each row is one commit and its result. A unit suffix sets the units, an integer table cuts 7.9
  // to 7, and text that is not one number stores 0 but still calls the owner. Blank text or an
  // unchanged value calls nobody. On an untouched cell Return calls the owner, while leaving does
  // not.
  const struct {
    int type;
    const char *typed;
    Commit how;
    bool owner_called;
    float stored;
    int units;
    const char *shown;  // null: the compact float form of `stored`
  } cases[] = {
      {PLIV_VT_FLOAT, "0.05p", kReturn, true, 0.05f, PLIV_P_VAL_UNITS, nullptr},
      {PLIV_VT_FLOAT, "2.5mm", kLeave, true, 2.5f, PLIV_MM_UNITS, nullptr},
      {PLIV_VT_FLOAT, nullptr, kReturnUntyped, true, 0.0f, 0, "-"},
      {PLIV_VT_FLOAT, nullptr, kLeaveUntyped, false, 0.0f, 0, "-"},
      {PLIV_VT_FLOAT, "0", kReturn, false, 0.0f, 0, "0"},  // unchanged value and units
      {PLIV_VT_FLOAT, "1 2", kReturn, true, 0.0f, 0, nullptr},
      {PLIV_VT_FLOAT, "abc", kLeave, true, 0.0f, 0, nullptr},
      {PLIV_VT_FLOAT, "   ", kReturn, false, 0.0f, 0, "   "},
      {PLIV_VT_INT, "7.9", kReturn, true, 7.0f, 0, "7   "},
  };
  for (const auto &c : cases) {
    // A new table for each case keeps values, units and recorded calls from carrying over. In this
    // 2 by 2 grid cell (1, 1) has index 1 + 1 * 2 = 3, the index used in the checks below.
    Table t(2, 2, c.type, true, false);
    Widget w = t.cell(1, 1);
    if (c.typed != nullptr) {
      XmTextFieldSetString(w, const_cast<char *>(c.typed));
      EXPECT_EQ(t.TF->CurrentCell, 3) << c.typed;  // typing marks the cell
    }
    if (c.how == kReturn || c.how == kReturnUntyped)
      press_return(w);
    else
      leave(w);
    pump();
    const std::string label = c.typed ? c.typed : "(untyped)";
    // Fatal, so that cells[0] is not read from an empty vector.
    ASSERT_EQ(t.owner.cells.size(), c.owner_called ? 1u : 0u) << label;
    if (c.owner_called) {
      EXPECT_EQ(t.owner.cells[0], 3) << label;
    }
    EXPECT_EQ(t.TF->CurrentCell, -1) << label;
    EXPECT_FLOAT_EQ(t.TF->NumValues[3], c.stored) << label;
    EXPECT_EQ(t.TF->ValueUnits, c.units) << label;
    // Without an explicit text, the cell must show the stored number formatted to its column's
    // width, 5 for column 1.
    const std::string shown = c.shown ? c.shown : format_float_compact_width(kWidths[1], c.stored);
    EXPECT_EQ(text_of(w), shown) << label;
  }
}

TEST(TableWidget, TextTablesLeaveStoringToTheOwner) {
  ORNU_REQUIRE_DISPLAY();
  Table t(1, 2, PLIV_VT_TEXT, true, false);
  ASSERT_NE(t.TF->TextValues, nullptr);
  // Gives cell (0, 1) a stored text to compare with; with one row its index is 0 + 1 * 1 = 1.
  t.TF->TextValues[1] = strdup("lh");
  Widget w = t.cell(0, 1);
  XmTextFieldSetString(w, const_cast<char *>("lh"));
  press_return(w);
  // Committing the text already stored is not a change, so the owner is not called.
  EXPECT_TRUE(t.owner.cells.empty());
  XmTextFieldSetString(w, const_cast<char *>("rh"));
  press_return(w);
  ASSERT_EQ(t.owner.cells.size(), 1u);
  EXPECT_EQ(t.owner.cells[0], 1);
  // The stored text is still the old one after the call: in a text table the owner has to read the
  // widget and update TextValues itself.
  EXPECT_STREQ(t.TF->TextValues[1], "lh");
}

TEST(TableWidget, RowsGrowAndShrinkInPlace) {
  ORNU_REQUIRE_DISPLAY();
  const int widths[10] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  Table t(2, 10, PLIV_VT_FLOAT, true, false, widths);
  PLIV_TABLE_FIELD *TF = t.TF;
  // Remembers the 20 widgets by address, to prove that resizing keeps the existing widgets and
  // only moves them to new indices.
  std::vector<Widget> old(TF->Cells, TF->Cells + 20);
  TF->NumValues[9] = 42.0f;
  ASSERT_TRUE(PLIV_ModifyTable(TF, 3));
  pump();
  EXPECT_EQ(children_of(TF->RowsContainer), 3);
  // The stride grows from 2 to 3, so cell (i, j) goes from i + 2j to i + 3j. Values and user data
  // must move with the widgets, or a callback would name the wrong cell.
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(TF->Cells[i + 3 * j], old[i + 2 * j]);
  EXPECT_EQ(TF->NumValues[13], 42.0f);  // cell (1, 4): index 9 before, 13 after
  EXPECT_EQ(user_data_of(TF->Cells[13]), 13);
  for (int j = 0; j < 10; ++j) {
    Widget w = TF->Cells[2 + 3 * j];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_of(w), "-");
    EXPECT_TRUE(editable_of(w));
    EXPECT_EQ(user_data_of(w), 2 + 3 * j);
  }
  // A typed value in a new cell reaches the owner for that cell.
  XmTextFieldSetString(TF->Cells[5], const_cast<char *>("3"));
  // Index 5 is 2 + 3 * 1, column 1 of the row just added.
  press_return(TF->Cells[5]);
  ASSERT_EQ(t.owner.cells.size(), 1u);
  EXPECT_EQ(t.owner.cells[0], 5);

  // Asking for the row count the table already has returns false, so false here means nothing to
  // do.
  EXPECT_FALSE(PLIV_ModifyTable(TF, 3));
  ASSERT_TRUE(PLIV_ModifyTable(TF, 1));
  pump();
  EXPECT_EQ(children_of(TF->RowsContainer), 1);
  // With one row left, cell (0, 4) has index 4; in the first layout of two rows it was 0 + 2 * 4 =
  // 8.
  EXPECT_EQ(TF->Cells[4], old[8]);
}

TEST(TableWidget, EmptiedTableRegainsPlaceholderTitles) {
  ORNU_REQUIRE_DISPLAY();
  Table t(3, 3, PLIV_VT_FLOAT, true);
  PLIV_TABLE_FIELD *TF = t.TF;
  // Marks cell (1, 2), index 7 with three rows. The mark must follow the cell to index 5 when one
  // row goes, and become -1 when no rows are left.
  TF->CurrentCell = 1 + 2 * 3;
  ASSERT_TRUE(PLIV_ModifyTable(TF, 2));
  EXPECT_EQ(TF->CurrentCell, 1 + 2 * 2);
  ASSERT_TRUE(PLIV_ModifyTable(TF, 0));
  EXPECT_EQ(TF->CurrentCell, -1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_ModifyTable(TF, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  // Counts the notices, stepping one character past each hit; one is expected for each of the
  // three columns whose title was lost with the rows.
  for (size_t p = err.find("No col_tit assuming default"); p != std::string::npos;
       p = err.find("No col_tit assuming default", p + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  for (int j = 0; j < 3; ++j) {
    Widget w = TF->Cells[j];
    EXPECT_EQ(text_of(w), "x");
    EXPECT_EQ(margin_width_of(w), j == 0 ? 0 : 6);
    EXPECT_FALSE(editable_of(w));
  }
  // And a further row: title "x" in column 0, data cells "-".
  ASSERT_TRUE(PLIV_ModifyTable(TF, 2));
  // With two rows, index 1 is cell (1, 0), the title of the new row, and index 3 is cell (1, 1),
  // its first data cell.
  EXPECT_EQ(text_of(TF->Cells[1]), "x");
  EXPECT_EQ(text_of(TF->Cells[3]), "-");
  // Added titles: columns ".cNN", an added row's title ".rNN" with two digits.
  const struct {
    int cell;
    const char *name;
  } names[] = {{0, "TestCont->Xhair.c00"}, {2, "TestCont->Xhair.c01"}, {1, "TestCont->Xhair.r01"}};
  for (const auto &n : names) {
    const char *got = PLIV_Widget_Help_Name(TF->Cells[n.cell]);
    ASSERT_NE(got, nullptr) << n.name;
    EXPECT_STREQ(got, n.name);
  }
}

}  // namespace
