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
    if (top == nullptr) return;
    button = XtVaCreateManagedWidget("caller", xmPushButtonWidgetClass, top, XmNwidth, width, XmNheight, height,
                                     nullptr);
    XtRealizeWidget(top);
    pump();
  }
  ~Caller() {
    if (top != nullptr) XtDestroyWidget(top);
    pump();
  }
};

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

bool popped_up(Widget shell) { return shell != nullptr && reinterpret_cast<ShellWidget>(shell)->shell.popped_up; }

Pixel foreground(Widget w) {
  Pixel p = 0;
  XtVaGetValues(w, XmNforeground, &p, nullptr);
  return p;
}

Choice *current = nullptr;

void on_choice(Widget, void *data, KDX_choose_cbs *cbs) {
  Choice &c = *current;
  ++c.calls;
  c.data = data;
  c.reason = cbs->reason;
  c.int_value = cbs->int_value;
  c.float_value = cbs->float_value;
  c.indices.assign(cbs->index_list, cbs->index_list + (cbs->index_list != nullptr ? cbs->index_count : 0));
  if (cbs->reason == 203) c.text = static_cast<const char *>(cbs->value_ptr);
  if (cbs->reason == 208) {
    auto *v = static_cast<const float *>(cbs->value_ptr);
    c.floats.assign(v, v + cbs->int_value);
  }
  c.shell_up = popped_up(c.watch_shell);
  if (c.watch_button != nullptr) c.inverted = foreground(c.watch_button) != c.button_fg;
}

Widget button_of(Widget shell, const char *name) {
  return XtNameToWidget(shell, (std::string("*") + name).c_str());
}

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
  KDX_choose_integer(caller.button, "n", 1, 9, 9, on_choice, &second);
  Widget shell = KDX_chooser_shell(KDX_SHELL_INTEGER);
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(shell, old_shell);
  EXPECT_TRUE(popped_up(shell));
  c.watch_shell = shell;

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
    for (Cardinal i = 0; i < n; ++i)
      if (std::string(XtName(kids[i])) == "arrow") inc = kids[i];
    XEvent ev{};
    ev.type = KeyPress;
    XmArrowButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ARM;
    cbs.event = &ev;
    XtCallCallbacks(inc, XmNarmCallback, &cbs);
    cbs.reason = XmCR_DISARM;
    XtCallCallbacks(inc, XmNdisarmCallback, &cbs);
  }
  c.watch_button = button_of(shell, "Apply");
  c.button_fg = foreground(c.watch_button);
  press(shell, "Apply");
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.reason, 202);
  EXPECT_EQ(c.int_value, 1);
  EXPECT_FLOAT_EQ(c.float_value, 1.0f);
  EXPECT_EQ(c.indices, std::vector<int>{1});
  EXPECT_EQ(c.data, &second);
  EXPECT_TRUE(c.shell_up);
  EXPECT_TRUE(c.inverted);
  EXPECT_EQ(foreground(c.watch_button), c.button_fg);  // restored after the call
  c.watch_button = nullptr;

  press(shell, "Set");
  EXPECT_EQ(c.calls, 2);
  EXPECT_FALSE(c.shell_up);  // the window went before the callback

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
  KDX_choose_vector(caller.button, nullptr, 2, nullptr, nullptr, on_choice, nullptr);
  int n = 0;
  KDX_arrowval **fields = KDX_choose_vector_fields(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(fields[0]->label, nullptr);
  EXPECT_EQ(fields[1]->int_value, 0);
  const float initial[] = {2.0f, 123456.0f, -4.0f};
  KDX_choose_vector(caller.button, "crop", 3, nullptr, initial, on_choice, nullptr);
  press(KDX_chooser_shell(KDX_SHELL_VECTOR), "Set");
  EXPECT_EQ(c.reason, 208);
  EXPECT_EQ(c.floats, (std::vector<float>{2.0f, 99999.0f, -4.0f}));
  KDX_choose_vector(caller.button, "gone", 0, nullptr, nullptr, on_choice, nullptr);
  EXPECT_EQ(KDX_chooser_shell(KDX_SHELL_VECTOR), nullptr);

  static DC_overlay_table table;
  static KDX_DC dc;
  const char *labels[] = {"none", "Red", "Green", "Blue"};
  for (int i = 0; i < 4; ++i) table.labels[i] = const_cast<char *>(labels[i]);
  dc.overlays = &table;
  table.count = 1;
  testing::internal::CaptureStderr();
  KDX_choose_ovcolor(caller.button, &dc, 0, on_choice, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal call to KDX_choose_ovcolor: caller 1"),
            std::string::npos);
  table.count = 4;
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
  c.watch_button = field;
  c.button_fg = foreground(field);
  XmAnyCallbackStruct enter{};
  enter.reason = XmCR_ACTIVATE;
  XtCallCallbacks(field, XmNactivateCallback, &enter);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.reason, 203);
  EXPECT_EQ(c.text, "snap");
  EXPECT_TRUE(c.inverted);
  EXPECT_TRUE(c.shell_up);
  c.watch_button = nullptr;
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
