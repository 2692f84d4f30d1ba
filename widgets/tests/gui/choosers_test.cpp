// Chooser dialogs: what Quit, Apply, Set and the other buttons do, placement,
// and each chooser's content.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_strings.h"
#include "runtime/file_name_lists.h"
#include "widgets/choosers.h"
#include "widgets/display_context.h"
#include "widgets/option_menu.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;

// A realized button of the given size to open choosers for.
struct Caller {
  Widget top = nullptr;
  Widget button = nullptr;
  Caller(int width = 200, int height = 100) {
    top = widget_kit_test::shell(40, 40, width, height);
    // The button stays null as well in this case, and the destructor skips the destroy.
    if (top == nullptr) return;
    button = XtVaCreateManagedWidget("caller", xmPushButtonWidgetClass, top, XmNwidth, width, XmNheight, height,
                                     nullptr);
    // Realizing comes after the button is created and managed, so the button gets its window
    // together with the shell. The choosers refuse a widget that is not realized.
    XtRealizeWidget(top);
    pump();
  }
  ~Caller() {
    if (top != nullptr) XtDestroyWidget(top);
    pump();
  }
};

// What on_choice saw at its latest call, with calls counting them all. The watch fields are
// inputs: a test sets them before pressing a button, because the state of the window and the
// button's colours during the callback cannot be seen afterwards.
struct Choice {
  int calls = 0;
  int reason = 0;
  int int_value = 0;
  float float_value = 0;
  std::vector<int> indices;
  std::vector<float> floats;
  std::string text;
  void *data = nullptr;
  bool shell_up = false;
  bool inverted = false;
  Widget watch_shell = nullptr;  // whose popped-up state to note
  Widget watch_button = nullptr;  // whose inversion to note
  Pixel button_fg = 0;
};

// Reads the private shell record, as Xt has no public query for this flag. A null shell counts as
// not popped up, but a destroyed one must not be passed.
bool popped_up(Widget shell) { return shell != nullptr && reinterpret_cast<ShellWidget>(shell)->shell.popped_up; }

Pixel foreground(Widget w) {
  Pixel p = 0;
  XtVaGetValues(w, XmNforeground, &p, nullptr);
  return p;
}

// Where on_choice writes. It cannot travel as the callback's data, since that pointer is itself
// under test. It must point to a live Choice whenever a chooser button is pressed, and each test
// clears it before its local Choice goes away.
Choice *current = nullptr;

void on_choice(Widget, void *data, KDX_choose_cbs *cbs) {
  Choice &c = *current;
  ++c.calls;
  c.data = data;
  c.reason = cbs->reason;
  c.int_value = cbs->int_value;
  c.float_value = cbs->float_value;
  // A null list is given a length of zero whatever index_count says, so the result is empty.
  c.indices.assign(cbs->index_list, cbs->index_list + (cbs->index_list != nullptr ? cbs->index_count : 0));
  // The meaning of value_ptr depends on the reason: a text for 203, and for 208 an array of floats
  // whose length is int_value. Both are copied here, so later checks do not rely on the chooser's
  // memory.
  if (cbs->reason == 203) c.text = static_cast<const char *>(cbs->value_ptr);
  if (cbs->reason == 208) {
    auto *v = static_cast<const float *>(cbs->value_ptr);
    c.floats.assign(v, v + cbs->int_value);
  }
  // Sampled inside the callback to tell the order of events: true when the window is still up
  // during the call, as with Apply, and false when it was popped down first, as with Set.
  c.shell_up = popped_up(c.watch_shell);
  if (c.watch_button != nullptr) c.inverted = foreground(c.watch_button) != c.button_fg;
}

Widget button_of(Widget shell, const char *name) {
  // The leading "*" matches at any depth below the shell, so the layout between shell and button
  // does not matter. The result is null when there is no such name.
  return XtNameToWidget(shell, (std::string("*") + name).c_str());
}

// Runs the button's activate callbacks directly, without a pointer event from the server. A
// missing button fails the test, but the assertion returns from this helper only, so the caller's
// next lines still run.
void press(Widget shell, const char *name) {
  Widget b = button_of(shell, name);
  ASSERT_NE(b, nullptr) << name;
  XEvent ev{};
  ev.type = ButtonRelease;
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  cbs.event = &ev;
  XtCallCallbacks(b, XmNactivateCallback, &cbs);
}

TEST(Chooser, QuitApplyAndSetOfTheIntegerChooser) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  int first = 1, second = 2;
  KDX_choose_integer(caller.button, "n", 1, 9, 9, on_choice, &first);
  Widget old_shell = KDX_chooser_shell(KDX_SHELL_INTEGER);
  ASSERT_NE(old_shell, nullptr);
  // Opening again while the first window is up makes a new shell, so a shell pointer has to be
  // fetched again after each opening.
  KDX_choose_integer(caller.button, "n", 1, 9, 9, on_choice, &second);
  Widget shell = KDX_chooser_shell(KDX_SHELL_INTEGER);
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(shell, old_shell);
  EXPECT_TRUE(popped_up(shell));
  c.watch_shell = shell;

  // Quit pops the window down without a callback. The shell itself must still exist, as its flag
  // is read right after.
  press(shell, "Quit");
  EXPECT_EQ(c.calls, 0);
  EXPECT_FALSE(popped_up(shell));

  KDX_choose_integer(caller.button, "n", 1, 9, 9, on_choice, &second);
  shell = c.watch_shell = KDX_chooser_shell(KDX_SHELL_INTEGER);
  // The spinner wraps: one step up from 9 shows 1.
  Widget up = XtNameToWidget(shell, "*arrow");
  ASSERT_NE(up, nullptr);
  {
    // The second arrow of the row steps up.
    WidgetList kids = nullptr;
    Cardinal n = 0;
    XtVaGetValues(XtParent(up), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
    Widget inc = nullptr;
    // There is no break, so the last child named "arrow" wins, which is the second of the pair.
    for (Cardinal i = 0; i < n; ++i)
      if (std::string(XtName(kids[i])) == "arrow") inc = kids[i];
    XEvent ev{};
    ev.type = KeyPress;
    XmArrowButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ARM;
    cbs.event = &ev;
    // Arm and disarm are sent as a pair, like one press and release. The value starts at 9, the
    // top of the range 1 to 9, so a single step up wraps to 1, which Apply then delivers.
    XtCallCallbacks(inc, XmNarmCallback, &cbs);
    cbs.reason = XmCR_DISARM;
    XtCallCallbacks(inc, XmNdisarmCallback, &cbs);
  }
  c.watch_button = button_of(shell, "Apply");
  // The normal colour has to be taken before the press, since on_choice decides about inversion by
  // comparing with it.
  c.button_fg = foreground(c.watch_button);
  press(shell, "Apply");
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.reason, 202);
  EXPECT_EQ(c.int_value, 1);
  EXPECT_FLOAT_EQ(c.float_value, 1.0f);
  // For this chooser the index list holds the chosen value itself as its one entry.
  EXPECT_EQ(c.indices, std::vector<int>{1});
  EXPECT_EQ(c.data, &second);
  EXPECT_TRUE(c.shell_up);
  EXPECT_TRUE(c.inverted);
  EXPECT_EQ(foreground(c.watch_button), c.button_fg);  // restored after the call
  // Set takes the window down before it calls back, so the button is no longer watched; on_choice
  // would otherwise still query its colours.
  c.watch_button = nullptr;

  press(shell, "Set");
  EXPECT_EQ(c.calls, 2);
  EXPECT_FALSE(c.shell_up);  // the window went before the callback

  // A null widget closes the chooser, and its shell is then reported as null.
  KDX_choose_integer(nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_INTEGER), nullptr);
  current = nullptr;
}

TEST(Chooser, RefusalsClosingAndPlacement) {
  ORNU_REQUIRE_DISPLAY();
  // Closing a chooser that was never opened does nothing.
  KDX_choose_vector(nullptr, nullptr, 2, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_VECTOR), nullptr);

  Widget top = widget_kit_test::shell(0, 0, 50, 50);
  // The shell is not realized in this test, so its button has no window and both choosers must
  // refuse it. Their messages name the function and the widget.
  Widget unrealized = XtVaCreateManagedWidget("hidden", xmPushButtonWidgetClass, top, nullptr);
  testing::internal::CaptureStderr();
  KDX_choose_integer(unrealized, "n", 0, 5, 0, nullptr, nullptr);
  KDX_choose_string(unrealized, "s", "", nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("illegal call to KDX_choose_integer: hidden"), std::string::npos);
  EXPECT_NE(err.find("illegal call to KDX_choose_string: hidden"), std::string::npos);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_INTEGER), nullptr);
  XtDestroyWidget(top);

  // A small caller gets its chooser at (19, 10) from its corner.
  Caller small(80, 40);
  KDX_choose_integer(small.button, "n", 0, 5, 0, nullptr, nullptr);
  Widget shell = KDX_chooser_shell(KDX_SHELL_INTEGER);
  Position sx = 0, sy = 0, cx = 0, cy = 0;
  XtVaGetValues(shell, XmNx, &sx, XmNy, &sy, nullptr);
  // The chooser's position is in root coordinates, so the button's corner is converted to them
  // too. The difference is then the same wherever the caller's window stands.
  XtTranslateCoords(small.button, 0, 0, &cx, &cy);
  EXPECT_EQ(sx - cx, 19);
  EXPECT_EQ(sy - cy, 10);

  // The window manager's close remembers the position and destroys it.
  KDX_kill_chooser_CB(shell, shell, nullptr);
  pump();
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_INTEGER), nullptr);
  int rx = -1, ry = -1;
  KDX_chooser_remembered_position(&rx, &ry);
  EXPECT_NE(rx, -666);
  EXPECT_NE(ry, -666);
}

TEST(Chooser, VectorAndOverlayColour) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  // Without labels and initial values the fields still come up, unlabelled and at 0.
  KDX_choose_vector(caller.button, nullptr, 2, nullptr, nullptr, on_choice, nullptr);
  int n = 0;
  KDX_arrowval **fields = KDX_choose_vector_fields(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(fields[0]->label, nullptr);
  EXPECT_EQ(fields[1]->int_value, 0);
  // The middle value lies beyond what a field accepts and comes back as 99999, while 2 and -4 pass
  // unchanged.
  const float initial[] = {2.0f, 123456.0f, -4.0f};
  KDX_choose_vector(caller.button, "crop", 3, nullptr, initial, on_choice, nullptr);
  press(KDX_chooser_shell(KDX_SHELL_VECTOR), "Set");
  EXPECT_EQ(c.reason, 208);
  EXPECT_EQ(c.floats, (std::vector<float>{2.0f, 99999.0f, -4.0f}));
  // A count of zero closes the chooser even though the caller is a usable widget.
  KDX_choose_vector(caller.button, "gone", 0, nullptr, nullptr, on_choice, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_VECTOR), nullptr);

  // Static storage starts out zero-filled, so members the test does not set are null or zero, and
  // it stays valid after the test returns.
  static DC_overlay_table table;
  static KDX_DC dc;
  const char *labels[] = {"none", "Red", "Green", "Blue"};
  for (int i = 0; i < 4; ++i) table.labels[i] = const_cast<char *>(labels[i]);
  dc.overlays = &table;
  // With only "none" in the table there is no colour to choose, so the call is refused. The
  // message ends with the caller's name and this count.
  table.count = 1;
  testing::internal::CaptureStderr();
  KDX_choose_ovcolor(caller.button, &dc, 0, on_choice, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal call to KDX_choose_ovcolor: caller 1"),
            std::string::npos);
  table.count = 4;
  // Entry 0 is "none", so the colours are 1 to 3. The requests 5 and -1 lie outside and fall back
  // to 1, while 3 is kept.
  for (int asked : {5, -1, 3}) {
    KDX_choose_ovcolor(caller.button, &dc, asked, on_choice, nullptr);
    press(KDX_chooser_shell(KDX_SHELL_OVCOLOR), "Apply");
    EXPECT_EQ(c.reason, 201);
    EXPECT_EQ(c.int_value, asked == 3 ? 3 : 1) << asked;
  }
  KDX_choose_ovcolor(nullptr, nullptr, 0, nullptr, nullptr);
  current = nullptr;
}

TEST(Chooser, TextFieldSizeClearAndEnter) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  // The field is as wide as the longer of the initial text and the label's first line, but at
  // least 9 columns, and accepts 64 characters more than that. The 30-letter text gives 30 and 94;
  // "first line12" gives 12 and 76, its longer second line being ignored. A text of blanks is
  // shown as empty.
  struct Case {
    const char *label, *text;
    short columns;
    int max_length;
    const char *shown;
  } cases[] = {
      {"Prefix", nullptr, 9, 73, ""},
      {"Prefix", "abcdefghijklmnopqrstuvwxyz0123", 30, 94, "abcdefghijklmnopqrstuvwxyz0123"},
      {"first line12\na much longer second line", "", 12, 76, ""},
      {nullptr, "   ", 9, 73, ""},
  };
  for (const Case &k : cases) {
    KDX_choose_string(caller.button, k.label, k.text, nullptr, nullptr);
    Widget shell = KDX_chooser_shell(KDX_SHELL_STRING);
    Widget field = XtNameToWidget(shell, "*XmTextField");
    if (field == nullptr) {
      // Named by the kit: find it by class.
      WidgetList kids = nullptr;
      Cardinal n = 0;
      XtVaGetValues(XtNameToWidget(shell, "menu"), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
      for (Cardinal i = 0; i < n; ++i)
        if (XmIsTextField(kids[i])) field = kids[i];
    }
    ASSERT_NE(field, nullptr);
    short columns = 0;
    int max_length = 0;
    XtVaGetValues(field, XmNcolumns, &columns, XmNmaxLength, &max_length, nullptr);
    EXPECT_EQ(columns, k.columns) << (k.label ? k.label : "none");
    EXPECT_EQ(max_length, k.max_length);
    // Motif returns an allocated copy, which the caller has to free.
    char *t = XmTextFieldGetString(field);
    EXPECT_STREQ(t, k.shown);
    XtFree(t);
  }

  Choice c;
  current = &c;
  KDX_choose_string(caller.button, "Prefix", "snap", on_choice, nullptr);
  Widget shell = c.watch_shell = KDX_chooser_shell(KDX_SHELL_STRING);
  WidgetList kids = nullptr;
  Cardinal n = 0;
  Widget field = nullptr;
  XtVaGetValues(XtNameToWidget(shell, "menu"), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i)
    if (XmIsTextField(kids[i])) field = kids[i];
  // Enter inverts the text field itself rather than a button, so the field is what on_choice
  // watches here.
  c.watch_button = field;
  c.button_fg = foreground(field);
  XmAnyCallbackStruct enter{};
  // Only the reason is filled in and the event stays null. Enter then acts like Apply: one
  // callback, with the window still up.
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(field, XmNactivateCallback, &enter);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.reason, 203);
  EXPECT_EQ(c.text, "snap");
  EXPECT_TRUE(c.inverted);
  EXPECT_TRUE(c.shell_up);
  c.watch_button = nullptr;
  // Clear empties the field without a callback and leaves the window up, so the count of calls
  // stays at 1.
  press(shell, "Clear");
  char *t = XmTextFieldGetString(field);
  EXPECT_STREQ(t, "");
  XtFree(t);
  EXPECT_TRUE(popped_up(shell));
  EXPECT_EQ(c.calls, 1);
  KDX_choose_string(nullptr, nullptr, nullptr, nullptr, nullptr);
  current = nullptr;
}

}  // namespace

namespace {

// Motif counts list positions from 1, so entry i of a chooser appears here as i + 1. With nothing
// selected the query fails and pos stays null, which XtFree accepts.
std::vector<int> selected_positions(Widget list) {
  int *pos = nullptr;
  int n = 0;
  std::vector<int> r;
  if (XmListGetSelectedPos(list, &pos, &n)) r.assign(pos, pos + n);
  XtFree(reinterpret_cast<char *>(pos));
  return r;
}

std::vector<std::string> list_texts(Widget list) {
  XmStringTable items = nullptr;
  int count = 0;
  // The item table belongs to the list and must not be freed. The texts unparsed from it are new
  // allocations and are freed one by one.
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
  std::vector<std::string> r;
  for (int i = 0; i < count; ++i) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    r.push_back(t);
    XtFree(t);
  }
  return r;
}

int visible_rows(Widget list) {
  int v = 0;
  XtVaGetValues(list, XmNvisibleItemCount, &v, nullptr);
  return v;
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> r;
  for (int i = 0; i < n; ++i) r.push_back("entry " + std::to_string(i));
  return r;
}

// The result points into the given strings, so these must stay alive and unchanged while it is
// used. Callers therefore keep both vectors as locals instead of passing a temporary.
std::vector<const char *> pointers(const std::vector<std::string> &texts) {
  std::vector<const char *> r;
  for (const std::string &t : texts) r.push_back(t.c_str());
  return r;
}

// Only the reason is set. The item fields stay zero, so a handler has to find the choice from the
// list's own selection.
void list_call(Widget list, const char *which) {
  XmListCallbackStruct cbs{};
  cbs.reason = XmCR_DEFAULT_ACTION;
  XtCallCallbacks(list, which, &cbs);
}

TEST(ListChooser, VisibleRowsFollowTheLimit) {
  // The first setting wins over the column size: "40" with "10" gives 40. Without it the column
  // size counts, but 3 is too small and gives the default of 25, as does having neither. These
  // cases need no display and come before the requirement for one.
  struct Case {
    const char *setting, *colsize;
    int limit;
  } limits[] = {{nullptr, nullptr, 25}, {nullptr, "3", 25}, {nullptr, "10", 10}, {"40", "10", 40}};
  for (const Case &c : limits) EXPECT_EQ(KDX_parse_list_limit(c.setting, c.colsize), c.limit);

  ORNU_REQUIRE_DISPLAY();
  EnvGuard env;
  // All three variables are cleared so that the default of 25 holds whatever the user's
  // environment says.
  env.set("ORNU_MENU_COLSIZE", nullptr);
  env.set("ORNU_chooser_listmax", nullptr);
  env.set("ORNU_CHOOSER_LISTMAX", nullptr);
  ASSERT_EQ(KDX_chooser_list_limit(), 25);
  Caller caller;
  // The limit takes effect from 30 entries on. A list of 29 shows all its rows although that is
  // more than 25, whereas 30 entries are cut to 25 visible rows.
  for (int n : {29, 30, 3}) {
    const auto texts = numbered(n);
    const auto ptrs = pointers(texts);
    KDX_choose_strlist(caller.button, "rows", n, 0, ptrs.data(), nullptr, nullptr);
    EXPECT_EQ(visible_rows(KDX_strlist_list()), n < 30 ? n : 25) << n;
  }
  KDX_choose_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
}

TEST(ListChooser, InitialSelectionsAndChoices) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  const auto texts = numbered(8);
  const auto ptrs = pointers(texts);
  // Initial selections are zero-based and end with KDX_LIST_END. Entries 2 and 5 therefore appear
  // as list positions 3 and 6, and come back from Apply as 2 and 5, with the first of them in
  // int_value.
  const int several[] = {2, 5, KDX_LIST_END};
  KDX_choose_multi_strlist(caller.button, "", KDX_LIST_MULTIPLE, 8, several, ptrs.data(), on_choice, nullptr);
  Widget shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
  EXPECT_EQ(selected_positions(KDX_strlist_list()), (std::vector<int>{3, 6}));
  EXPECT_EQ(KDX_strlist_index_field(), nullptr);  // multiple mode has none
  press(shell, "Apply");
  EXPECT_EQ(c.reason, 202);
  EXPECT_EQ(c.indices, (std::vector<int>{2, 5}));
  EXPECT_EQ(c.int_value, 2);

  // Entry 7 exists among the eight texts, but the chooser is told of only five, so the initial
  // selection is dropped.
  const int outside[] = {7, KDX_LIST_END};
  KDX_choose_multi_strlist(caller.button, "", KDX_LIST_MULTIPLE, 5, outside, ptrs.data(), on_choice, nullptr);
  shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
  EXPECT_TRUE(selected_positions(KDX_strlist_list()).empty());
  press(shell, "Set");  // nothing selected: no callback, but it pops down
  EXPECT_EQ(c.calls, 1);
  EXPECT_FALSE(popped_up(shell));

  // Lists of no entries open, empty; a negative count selects nothing and
  // stops at the first initial value that is not below it.
  for (int count : {0, -1}) {
    const int first[] = {0, KDX_LIST_END};
    KDX_choose_multi_strlist(caller.button, "", KDX_LIST_MULTIPLE, count, first, ptrs.data(), on_choice, nullptr);
    shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
    ASSERT_NE(shell, nullptr) << count;
    EXPECT_TRUE(list_texts(KDX_strlist_list()).empty()) << count;
    EXPECT_TRUE(selected_positions(KDX_strlist_list()).empty()) << count;
    press(shell, "Set");
  }
  EXPECT_EQ(c.calls, 1);

  // A double-click applies and leaves the chooser up.
  KDX_choose_onoff(caller.button, "switch", 1, nullptr, "", on_choice, nullptr);
  shell = c.watch_shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
  Widget list = KDX_strlist_list();
  // With a null and an empty text passed, the entries read Off and On. The initial value 1 selects
  // the second one, which is position 2.
  EXPECT_EQ(list_texts(list), (std::vector<std::string>{"Off", "On"}));
  EXPECT_EQ(selected_positions(list), std::vector<int>{2});
  list_call(list, XmNdefaultActionCallback);
  EXPECT_EQ(c.calls, 2);
  EXPECT_EQ(c.int_value, 1);
  EXPECT_TRUE(c.shell_up);
  KDX_choose_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
  current = nullptr;
}

TEST(ListChooser, IndexSpinnerSelectsScrollsAndBrowses) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  const auto texts = numbered(40);
  const auto ptrs = pointers(texts);
  KDX_choose_strlist(caller.button, nullptr, 1, 0, ptrs.data(), on_choice, nullptr);
  EXPECT_EQ(KDX_strlist_index_field(), nullptr);  // one entry: no spinner
  {
    // The block ends the guard's life, so the setting is undone before the openings below, which
    // need the index spinner.
    EnvGuard env;
    env.set("ORNU_STRLIST_INDEX", "NO");
    KDX_choose_strlist(caller.button, nullptr, 5, 0, ptrs.data(), on_choice, nullptr);
    EXPECT_EQ(KDX_strlist_index_field(), nullptr);
  }
  KDX_set_chooser_browse_once(1);
  KDX_choose_strlist(caller.button, nullptr, 40, 3, ptrs.data(), on_choice, nullptr);
  KDX_arrowval *index = KDX_strlist_index_field();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->int_value, 3);
  Widget list = KDX_strlist_list();
  // Assigning the value does not move the list, so the spinner's callback is called by hand
  // afterwards. Value 33 selects position 34.
  AV_assign_ival(index, 33);
  KDX_strlist_index_CB(index, nullptr);
  EXPECT_EQ(selected_positions(list), std::vector<int>{34});
  int top = 0;
  XtVaGetValues(list, XmNtopItemPosition, &top, nullptr);
  // Of the 40 entries 25 are visible, so position 34 as the bottom row puts position 10 at the
  // top.
  EXPECT_EQ(top, 34 - 25 + 1);  // scrolled so that it is the bottom row
  EXPECT_EQ(c.calls, 1);        // the browse flag applies each step
  EXPECT_EQ(c.int_value, 33);
  // The flag was for one showing only.
  KDX_choose_strlist(caller.button, nullptr, 40, 3, ptrs.data(), on_choice, nullptr);
  index = KDX_strlist_index_field();
  AV_assign_ival(index, 4);
  KDX_strlist_index_CB(index, nullptr);
  EXPECT_EQ(selected_positions(KDX_strlist_list()), std::vector<int>{5});
  // Without the browse flag a step moves the selection but makes no choice, so the count is
  // unchanged.
  EXPECT_EQ(c.calls, 1);

  // Reopened for the same caller after moving, it opens where it was left.
  Widget shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
  XtVaSetValues(shell, XmNx, 321, XmNy, 234, nullptr);
  pump();
  // For the same caller the position the window was moved to takes precedence over placement
  // beside the caller.
  KDX_choose_strlist(caller.button, nullptr, 40, 3, ptrs.data(), on_choice, nullptr);
  Position x = 0, y = 0;
  XtVaGetValues(KDX_chooser_shell(KDX_SHELL_STRLIST), XmNx, &x, XmNy, &y, nullptr);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 234);
  KDX_choose_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
  current = nullptr;
}

// Given only to the menu with three values, and counted from the start of the process.
int menu_changes = 0;
void count_menu_change(KDX_arrowval *, void *) { ++menu_changes; }

TEST(ListChooser, RightClickListsOfOptionMenus) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Widget area = XtVaCreateManagedWidget("area", xmRowColumnWidgetClass, caller.top, nullptr);
  const char *names[] = {"alpha", "beta", "gamma"};
  KDX_arrowval *menu =
      new_KDX_optmenu(area, "Pick", 0, 2, 1, 0, count_menu_change, nullptr, AV_strlist_text_CB, names);
  KDX_arrowval *single = new_KDX_optmenu(area, "One", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  XtRealizeWidget(caller.top);
  pump();
  // Calls the menu's event handler directly with a made-up button press. The x coordinate matters,
  // because the handler ignores clicks to the right of the label.
  auto click = [](KDX_arrowval *m, unsigned button, int x) {
    XEvent ev{};
    ev.type = ButtonPress;
    ev.xbutton.button = button;
    ev.xbutton.x = x;
    ev.xbutton.display = widget_kit_test::display();
    optmenu_EV(m->row_column, m, &ev, nullptr);
  };
  click(single, Button3, 0);  // one value: nothing
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_STRLIST), nullptr);
  click(menu, Button3, 100000);  // right of the label: nothing
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_STRLIST), nullptr);
  click(menu, Button3, 0);
  Widget shell = KDX_chooser_shell(KDX_SHELL_STRLIST);
  ASSERT_NE(shell, nullptr);
  Widget list = KDX_strlist_list();
  EXPECT_EQ(selected_positions(list), std::vector<int>{2});
  EXPECT_EQ(menu->int_value, 1);  // building the list kept the value
  // False keeps the list from running its own callbacks, so the menu changes through Set alone.
  // Position 3 is value 2, "gamma".
  XmListSelectPos(list, 3, False);
  press(shell, "Set");
  EXPECT_EQ(menu->int_value, 2);
  EXPECT_STREQ(menu->text_value, "gamma");
  // One change in all: neither building the list nor selecting in it called the menu's callback.
  EXPECT_EQ(menu_changes, 1);
  // The chooser's Set writes into the menu, so the chooser is closed before the menu is freed.
  KDX_choose_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
  KDX_free_arrowval(menu);
  KDX_free_arrowval(single);
}

// The list of a chooser shell (inside its scrolled window).
Widget list_in(Widget shell) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(XtNameToWidget(shell, "menu"), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  // The scrolled window is some child of the form "menu", and the list inside it is named "menu"
  // as well. Checking the class tells it from other widgets of that name.
  for (Cardinal i = 0; i < n; ++i)
    if (Widget w = XtNameToWidget(kids[i], "menu"); w != nullptr && XmIsList(w)) return w;
  return nullptr;
}

TEST(EditableListChooser, AddingEntries) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  THD_STRING_LIST *sl = THD_new_string_list();
  KDX_choose_editable_strlist(caller.button, "", sl, 0, on_choice, nullptr);
  Widget field = KDX_editable_strlist_entry();
  ASSERT_NE(field, nullptr);
  Widget shell = KDX_chooser_shell(KDX_SHELL_EDITABLE);
  Widget add = button_of(shell, "Add");
  ASSERT_NE(add, nullptr);
  // Captures by reference on purpose: field and add are assigned again for the second chooser
  // below, and the same lambda then works on that one.
  auto add_text = [&](const char *t) {
    XmTextFieldSetString(field, const_cast<char *>(t));
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(add, XmNactivateCallback, &cbs);
  };
  add_text("");
  EXPECT_EQ(sl->num, 0);
  add_text("first");
  EXPECT_EQ(sl->num, 1);
  // The array grows by an eighth of its slots plus 64. An empty one gets 0 + 0 + 64 = 64, and 64
  // slots become 64 + 8 + 64 = 136.
  EXPECT_EQ(sl->nall, 64);
  add_text("second");
  add_text("first");  // already there: selected, not added
  EXPECT_EQ(sl->num, 2);
  Widget list = list_in(shell);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(selected_positions(list), std::vector<int>{1});
  press(shell, "Apply");
  EXPECT_EQ(c.indices, std::vector<int>{0});
  THD_destroy_string_list(sl);

  // A full array of 64 grows to 136; a list of 29 that gets a 30th shows 25 rows.
  THD_STRING_LIST *full = THD_new_string_list();
  for (int i = 0; i < 29; ++i) THD_add_to_string_list(full, ("e" + std::to_string(i)).c_str());
  KDX_choose_editable_strlist(caller.button, nullptr, full, 0, on_choice, nullptr);
  shell = KDX_chooser_shell(KDX_SHELL_EDITABLE);
  field = KDX_editable_strlist_entry();
  add = button_of(shell, "Add");
  add_text("thirtieth");
  EXPECT_EQ(full->num, 30);
  list = list_in(shell);
  EXPECT_EQ(visible_rows(list), 25);
  // A new entry is selected as it is added, here the last of the 30.
  EXPECT_EQ(selected_positions(list), std::vector<int>{30});
  while (full->num < full->nall) THD_add_to_string_list(full, ("f" + std::to_string(full->num)).c_str());
  // The slots were filled up behind the chooser's back, so the next Add has to enlarge the array.
  // The expected size is worked out from the slots actually present.
  const int slots = full->nall;
  add_text("one more");
  EXPECT_EQ(full->nall, slots + slots / 8 + 64);
  // The chooser edits this list in place, so it is closed before the list is destroyed.
  KDX_choose_editable_strlist(nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  THD_destroy_string_list(full);
  current = nullptr;
}

}  // namespace

namespace {

// The latest delivery of a mixed chooser, except that calls runs on through the whole test.
struct StuffLog {
  int calls = 0;
  std::vector<std::string> texts;  // the values as texts
  bool shell_up = false;
};
StuffLog stuff_log;

// Items: a text, an integer and a No/Yes menu, in that order.
void on_stuff(Widget, void *, int count, void **values) {
  ++stuff_log.calls;
  stuff_log.texts.clear();
  // Checked before values is read up to its third entry. A failure here leaves this callback only.
  ASSERT_EQ(count, 3);
  char *typed = static_cast<char *>(values[0]);
  stuff_log.texts.push_back(typed);
  XtFree(typed);  // the callback owns the typed text
  // An integer item arrives as the pointer's own value and must not be dereferenced, while a menu
  // item arrives as a pointer to the chosen text.
  stuff_log.texts.push_back(std::to_string(reinterpret_cast<intptr_t>(values[1])));
  stuff_log.texts.push_back(static_cast<const char *>(values[2]));
  stuff_log.shell_up = popped_up(KDX_stuff_shell());
}

TEST(MixedChooser, ItemsDeliverOneValueEach) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  const char *one[] = {"only"};
  // Each item is a code followed by its own arguments, and a 0 in place of a code ends the list. A
  // text takes a label; an integer takes a label, bottom, top and initial value; a menu takes a
  // label, count, initial index and texts; a yes/no item takes a label and initial value.
  KDX_choose_stuff(caller.button, "Save", on_stuff, nullptr, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER, "Blowup ",
                   1, 8, 3, KDX_STUFF_MENU, "skipped", 1, 0, one, KDX_STUFF_YESNO, "Again?", 0);
  ASSERT_NE(KDX_stuff_shell(), nullptr);
  // The skipped menu's arguments must still be read off, or the yes/no item after it would be
  // misread.
  ASSERT_EQ(KDX_stuff_item_count(), 3);  // the one-entry menu is skipped
  Widget field = static_cast<Widget>(KDX_stuff_item_control(0));
  XmTextFieldSetString(field, const_cast<char *>("snap"));
  press(KDX_stuff_shell(), "Apply");
  EXPECT_EQ(stuff_log.texts, (std::vector<std::string>{"snap", "3", "No"}));
  EXPECT_TRUE(stuff_log.shell_up);
  press(KDX_stuff_shell(), "Quit");
  EXPECT_EQ(stuff_log.calls, 1);
  // Enter in the text field delivers everything and closes the chooser.
  KDX_choose_stuff(caller.button, nullptr, on_stuff, nullptr, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER, "n", 1,
                   8, 3, KDX_STUFF_YESNO, "Again?", 0);
  // The control of a text item is a widget, but that of an integer or menu item is a KDX_arrowval,
  // so the cast has to follow the kind of item.
  auto *yes = static_cast<KDX_arrowval *>(KDX_stuff_item_control(2));
  AV_assign_ival(yes, 1);
  XmAnyCallbackStruct enter{};
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(static_cast<Widget>(KDX_stuff_item_control(0)), XmNactivateCallback, &enter);
  EXPECT_EQ(stuff_log.calls, 2);
  EXPECT_EQ(stuff_log.texts[2], "Yes");
  // Enter behaves like a closing button here, with the window down before the callback. In the
  // string chooser Enter leaves it up.
  EXPECT_FALSE(stuff_log.shell_up);

  struct Range {
    // A range whose ends are equal is widened by one at the top, so 5 to 5 becomes 5 to 6. The
    // initial value is then brought inside: 9 becomes 6 and 2 becomes 5. A proper range such as 0
    // to 10 is left as it is.
    int bottom, top, initial, lo, hi, start;
  } ranges[] = {{5, 5, 9, 5, 6, 6}, {5, 5, 2, 5, 6, 5}, {0, 10, 4, 0, 10, 4}};
  for (const Range &r : ranges) {
    KDX_choose_stuff(caller.button, nullptr, nullptr, nullptr, KDX_STUFF_INTEGER, "n", r.bottom, r.top, r.initial,
                     0);
    auto *av = static_cast<KDX_arrowval *>(KDX_stuff_item_control(0));
    EXPECT_EQ(av->int_min, r.lo);
    EXPECT_EQ(av->int_max, r.hi);
    EXPECT_EQ(av->int_value, r.start);
    EXPECT_NE(av->wrap_allowed, 0);
  }

  testing::internal::CaptureStderr();
  // The bad code follows a valid text item. The whole window is given up rather than shown with
  // the items read so far, and the next opening shows that a refused call does not block later
  // ones.
  KDX_choose_stuff(caller.button, nullptr, on_stuff, nullptr, KDX_STUFF_TEXT, "Prefix", 7, "bad", 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Illegal code 7 in KDX_choose_stuff()"), std::string::npos);
  EXPECT_FALSE(popped_up(KDX_stuff_shell()));
  KDX_choose_stuff(caller.button, nullptr, on_stuff, nullptr, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER, "n", 1,
                   8, 3, KDX_STUFF_YESNO, "Again?", 0);
  EXPECT_TRUE(popped_up(KDX_stuff_shell()));
  KDX_choose_stuff(nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(KDX_stuff_shell(), nullptr);
}

}  // namespace

namespace {

// Global because the plot hook has no argument through which a test could pass its own record.
struct Plotted {
  int calls = 0, points = 0, series = 0;
  float last = 0;
  std::string x_label, title;
} plotted;

void test_plotter(Display *, int points, int series, float **rows, const char *x_label, const char *title) {
  ++plotted.calls;
  plotted.points = points;
  plotted.series = series;
  // The last point of the last series, which comes out right only if the rows are split at the
  // correct length.
  plotted.last = rows[series - 1][points - 1];
  plotted.x_label = x_label;
  plotted.title = title != nullptr ? title : "";
}

MRI_IMAGE *named_image(int nx, int ny, int kind, const char *name) {
  MRI_IMAGE *im = mri_new(nx, ny, kind);
  // The image gets its own heap copy of the name. With a null name the field stays as mri_new left
  // it.
  if (name != nullptr) im->name = strdup(name);
  return im;
}

TEST(SeriesChooser, EntriesChoiceAndPlot) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, named_image(100, 3, MRI_float, "a"));
  mri_imarr_add(arr, named_image(20, 12, MRI_short, "long_name"));
  mri_imarr_add(arr, nullptr);
  mri_imarr_add(arr, named_image(5, 5, MRI_float, nullptr));
  // Index 299 is the last of 100 x 3 values, 2 * 100 + 99, and is the one test_plotter reads back.
  static_cast<float *>(mri_data_pointer(arr->imarr[0]))[299] = 7.5f;
  KDX_choose_timeseries(caller.button, "series", arr, 1, on_choice, nullptr);
  Widget shell = KDX_chooser_shell(KDX_SHELL_TIMESERIES);
  ASSERT_NE(shell, nullptr);
  Widget list = list_in(shell);
  // The empty slot's text counts for the name width too.
  EXPECT_EQ(list_texts(list), (std::vector<std::string>{"a                 [100 x  3]", "long_name         [ 20 x 12]",
                                                        "** NULL series ??", "** NO NAME ??     [  5 x  5]"}));
  EXPECT_EQ(KDX_chooser_entry_text("a", 100, 3, 9, 3, 2), "a         [100 x  3]");
  EXPECT_EQ(KDX_chooser_entry_text("long_name", 20, 12, 9, 3, 2), "long_name [ 20 x 12]");
  EXPECT_EQ(selected_positions(list), std::vector<int>{2});
  press(shell, "Set");
  EXPECT_EQ(c.reason, 207);
  EXPECT_EQ(c.int_value, 1);

  KDX_ChooserHooksScope plotter;
  plotter.set(&KDX_ChooserHooks::plot_series, test_plotter);
  // (Plot of the integer series pops up a message; that is left out here
  // because the popup tests expect to show the process's first message.)
  XmListSelectPos(list, 1, False);
  // Set above only popped the window down, so the same shell, list and buttons are still usable
  // here.
  press(shell, "Plot");
  EXPECT_EQ(plotted.calls, 1);
  EXPECT_EQ(plotted.points, 100);
  EXPECT_EQ(plotted.series, 3);
  EXPECT_FLOAT_EQ(plotted.last, 7.5f);
  EXPECT_EQ(plotted.x_label, "index");
  EXPECT_EQ(plotted.title, "a");
  // Plot goes through the common handler but makes no choice.
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_TIMESERIES), shell);
  plotter.set(&KDX_ChooserHooks::plot_series, nullptr);

  // An empty array opens nothing and closes the chooser.
  MRI_IMARR *empty = mri_imarr_new();
  KDX_choose_timeseries(caller.button, nullptr, empty, 0, on_choice, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_TIMESERIES), nullptr);
  mri_imarr_destroy(empty);
  // The empty array has closed the chooser by now, so nothing on the screen shows these images any
  // more.
  mri_imarr_destroy(arr);
  current = nullptr;
}

TEST(TableChooser, EntriesAndChoice) {
  ORNU_REQUIRE_DISPLAY();
  Caller caller;
  Choice c;
  current = &c;
  NI_element *nel = NI_new_data_element("table", 3);
  const float col[3] = {1, 2, 3};
  NI_add_column(nel, NI_FLOAT, col);
  NI_add_column(nel, NI_FLOAT, col);
  nel->title = NI_strdup("scores.csv");
  // The null slot stands for a table that is absent. It still gets an entry, whose 15 characters
  // set the width of the name column, so "scores.csv" is padded from 10 to 15 before the sizes.
  NI_element *slots[2] = {nel, nullptr};
  KDX_table_array tables{2, slots};
  KDX_choose_tcsv(caller.button, nullptr, &tables, 0, on_choice, nullptr);
  Widget shell = KDX_chooser_shell(KDX_SHELL_TCSV);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(list_texts(list_in(shell)), (std::vector<std::string>{"scores.csv      [3 x 2]", "** NULL file ??"}));
  ASSERT_NE(button_of(shell, "View"), nullptr);
  press(shell, "Apply");
  EXPECT_EQ(c.reason, 209);
  EXPECT_EQ(c.int_value, 0);
  EXPECT_EQ(c.calls, 1);
  // Closed before the table it lists is freed below.
  KDX_choose_tcsv(nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_TCSV), nullptr);
  NI_free_element(nel);
  current = nullptr;
}

}  // namespace
