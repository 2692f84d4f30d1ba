// Button boxes, arrow-value fields, option menus and the arrow pad, driven
// by calling their callbacks with constructed events.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <Xm/ArrowB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "widgets/arrow_pad.h"
#include "widgets/arrow_value.h"
#include "widgets/button_box.h"
#include "widgets/display_context.h"
#include "widgets/option_menu.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;
using Clock = std::chrono::steady_clock;

// A realized shell holding a vertical row-column (named as given) to build in.
struct Holder {
  // Both pointers stay null when no shell could be made; the destructor then only pumps.
  Widget top = nullptr;
  Widget area = nullptr;
  // The name carries meaning: is_daddy_popup answers 1 for an area called "popup_menu" and 0 for
  // the default name, which is how the radio test gets popup behaviour from an ordinary
  // row-column.
  explicit Holder(const char *name = "area") {
    top = widget_kit_test::shell(10, 10, 300, 300);
    if (top == nullptr) return;
    area = XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, top, nullptr);
    // The row-column is managed before the shell is realized, so this one call creates the windows
    // of both. Controls built later go into an area that is already realized.
    XtRealizeWidget(top);
    pump();
  }
  ~Holder() {
    // Destroying the shell takes every widget below it along, but not the KDX structures, which
    // each test releases through its own free call.
    if (top != nullptr) XtDestroyWidget(top);
    pump();
  }
};

// Only the type is filled in. Display, window, time and button are all zero, so these events suit
// callbacks that decide by event type.
XEvent event_of(int type) {
  XEvent ev{};
  ev.type = type;
  return ev;
}

// Releases toggle w of a box after the toolkit changed it to `now_on`.
void release_toggle(Widget w, bool now_on) {
  // The False argument suppresses the toolkit's own value-changed callbacks, so the disarm list
  // called below is the one route by which a counter can move.
  XmToggleButtonSetState(w, now_on, False);
  XEvent ev = event_of(ButtonRelease);
  XmToggleButtonCallbackStruct cbs{};
  cbs.reason = XmCR_DISARM;
  cbs.event = &ev;
  cbs.set = now_on;
  XtCallCallbacks(w, XmNdisarmCallback, &cbs);
}

// Any reason other than XmCR_ARM runs the disarm list. The event lives on this function's stack
// and the callbacks run before it returns, so what a control wants to keep must be copied: the
// repeat test still reads av->press_event after the call has ended.
void arrow_call(Widget w, int reason, int event_type) {
  XEvent ev = event_of(event_type);
  XmArrowButtonCallbackStruct cbs{};
  cbs.reason = reason;
  cbs.event = &ev;
  XtCallCallbacks(w, reason == XmCR_ARM ? XmNarmCallback : XmNdisarmCallback, &cbs);
}

// The client data is a plain int owned by the test. It has to outlive the boxes using it, and
// several boxes may share one counter.
void count_toggle_CB(Widget, XtPointer count, XtPointer) { ++*static_cast<int *>(count); }

// There are exactly 31 labels, the largest count accepted. A request for 32 would read one entry
// past the end, so a box has to be refused before its labels are touched.
const char *kLabels[31] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
                           "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "A", "B", "C", "D", "E"};

TEST(ButtonBox, CountsOutsideTheRangeAreRefusedAndInitialStatesFollowTheKind) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  // 0 and 32 lie just outside the accepted range of 1 to 31. The message must carry the refused
  // number, and stderr is captured anew for each count because fetching the text ends the capture.
  for (int bad : {0, 32, -1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(new_KDX_bbox(h.area, bad, kLabels, 1, 0, nullptr, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal new_KDX_bbox has " + std::to_string(bad)),
              std::string::npos);
  }
  struct Case {
    int count, kind;
    // A bit mask with bit i for button i. Kind 2 starts with button 0 on, so its mask is 1, while
    // kinds 1 and 3 start with nothing set.
    uint32_t initial;
  } cases[] = {{1, 1, 0}, {31, 1, 0}, {3, 2, 1}, {3, 3, 0}};
  for (const Case &c : cases) {
    KDX_bbox *box = new_KDX_bbox(h.area, c.count, kLabels, c.kind, 1, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(KDX_val_bbox(box), c.initial) << c.count << " kind " << c.kind;
    EXPECT_NE(box->frame, nullptr);
    EXPECT_EQ(box->top, box->frame);
    if (c.count == 31) {
      // The last toggle is switched through Motif and not through the box, so the value can be
      // right only if it is read back from the widgets. Button 30 must appear as bit 30, the
      // highest in use.
      XmToggleButtonSetState(box->buttons[30], True, False);
      EXPECT_EQ(KDX_val_bbox(box), 1u << 30);
    }
    KDX_free_bbox(box);
  }
  EXPECT_EQ(KDX_val_bbox(nullptr), 0u);
}

TEST(ButtonBox, SettingLeavesInsensitiveTogglesAlone) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  int calls = 0;
  KDX_bbox *box = new_KDX_bbox(h.area, 4, kLabels, 1, 0, count_toggle_CB, &calls);
  ASSERT_NE(box, nullptr);
  XtSetSensitive(box->buttons[1], False);
  KDX_set_bbox(box, 0xF);
  EXPECT_EQ(box->state_bits, 0xFu);  // the cache holds the mask until read
  // Reading goes back to the toggles: of the requested 0xF, bit 1 was skipped because its button
  // is insensitive, which leaves 0xD.
  EXPECT_EQ(KDX_val_bbox(box), 0xDu);
  // Button 1 must be sensitive while it is being turned on, or the call would skip it. It is then
  // made insensitive again, so that enforcing the radio rule meets a set toggle it may not clear.
  XtSetSensitive(box->buttons[1], True);
  KDX_set_bbox(box, 0x2);
  XtSetSensitive(box->buttons[1], False);
  KDX_enforce_radio_bbox(box, 0);  // 1 is insensitive and stays on
  // Bit 0 is clear as well: naming button 0 in the enforcing call does not switch that button on.
  EXPECT_EQ(KDX_val_bbox(box), 0x2u);
  EXPECT_EQ(calls, 0);  // setting runs no callbacks
  KDX_free_bbox(box);
}

TEST(ButtonBox, RadioRuleInsidePopupMenus) {
  ORNU_REQUIRE_DISPLAY();
  Holder popup("popup_menu");
  EXPECT_EQ(is_daddy_popup(popup.area), 1);
  int calls = 0;
  // Exactly one: releasing the set toggle keeps it set and calls nothing.
  KDX_bbox *one = new_KDX_bbox(popup.area, 3, kLabels, 2, 0, count_toggle_CB, &calls);
  ASSERT_NE(one, nullptr);
  // Inside a popup the box makes no row-column of its own and reports the menu itself as its top,
  // whereas a box elsewhere has its own frame as top.
  EXPECT_EQ(one->row_column, nullptr);
  EXPECT_EQ(one->top, popup.area);
  // This plays the toolkit having already turned the set toggle off. The disarm callback must put
  // it back, so the value is 1 again, and since the selection is unchanged the user's callback
  // stays silent.
  release_toggle(one->buttons[0], false);
  EXPECT_EQ(KDX_val_bbox(one), 1u);
  EXPECT_EQ(calls, 0);
  // Setting button 2 must clear button 0, giving 1 << 2 = 4 and not 5, and this real change is
  // reported once.
  release_toggle(one->buttons[2], true);
  EXPECT_EQ(KDX_val_bbox(one), 4u);
  EXPECT_EQ(calls, 1);
  // At most one: releasing the set toggle leaves none set and calls back.
  KDX_bbox *most = new_KDX_bbox(popup.area, 3, kLabels, 3, 0, count_toggle_CB, &calls);
  release_toggle(most->buttons[1], true);
  EXPECT_EQ(KDX_val_bbox(most), 2u);
  release_toggle(most->buttons[1], false);
  EXPECT_EQ(KDX_val_bbox(most), 0u);
  // The counter is shared with the first box and stood at 1. Setting button 1 and then clearing it
  // add one each.
  EXPECT_EQ(calls, 3);
  // Check boxes stay independent in a popup too.
  KDX_bbox *check = new_KDX_bbox(popup.area, 3, kLabels, 1, 0, count_toggle_CB, &calls);
  release_toggle(check->buttons[0], true);
  release_toggle(check->buttons[2], true);
  EXPECT_EQ(KDX_val_bbox(check), 5u);
  for (KDX_bbox *b : {one, most, check}) KDX_free_bbox(b);

  // Outside popups the wrapper never changes states.
  Holder plain;
  EXPECT_EQ(is_daddy_popup(plain.area), 0);
  KDX_bbox *radio = new_KDX_bbox(plain.area, 3, kLabels, 2, 0, count_toggle_CB, &calls);
  // Button 0 is on from creation and button 2 is now set directly. Applying the radio rule here
  // would leave 4; the expected 5 (1 + 4) shows that the box's callback left both alone.
  XmToggleButtonSetState(radio->buttons[2], True, False);
  release_toggle(radio->buttons[2], true);
  EXPECT_EQ(KDX_val_bbox(radio), 5u);
  KDX_free_bbox(radio);
}

// ---- arrow-value fields ----

struct Changes {
  // Passed as callback data, so a record must live as long as its field can still report.
  int calls = 0;
  std::vector<Clock::time_point> times;
  std::vector<float> values;
  std::vector<int> delays;  // the wait each step leaves before the next
  // The count is raised before it is compared, so it is at least 1 at that point and the default
  // of -1 cannot match.
  int stop_after = -1;      // sets repeat_delay 0 on that call
};

void record_change(KDX_arrowval *av, void *data) {
  auto *c = static_cast<Changes *>(data);
  ++c->calls;
  c->times.push_back(Clock::now());
  c->values.push_back(av->float_value);
  // The delay is noted before stop_after may overwrite it, so the list holds the waits the control
  // chose itself and not the 0 written below.
  c->delays.push_back(av->repeat_delay);
  if (c->calls == c->stop_after) av->repeat_delay = 0;
}

std::string field_text(KDX_arrowval *av) {
  // Motif returns an allocated copy, which has to be copied into the string before XtFree releases
  // it.
  char *t = XmTextFieldGetString(av->text);
  std::string s = t;
  XtFree(t);
  return s;
}

void type_into(KDX_arrowval *av, const char *text) {
  // Changing the text commits nothing by itself; the activate callback that follows plays the
  // Enter key. Its event pointer stays null, so that path runs without an event.
  XmTextFieldSetString(av->text, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(av->text, XmNactivateCallback, &cbs);
}

// Press and release follow each other without pumping, so no repeat timer can fire in between and
// one call makes one step at most.
void step(KDX_arrowval *av, Widget arrow) {
  arrow_call(arrow, XmCR_ARM, KeyPress);
  arrow_call(arrow, XmCR_DISARM, KeyRelease);
}

TEST(ArrowValue, BoundsWrapAndScaling) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  Changes c;
  KDX_arrowval *av = new_KDX_arrowval(h.area, "n", 0, 1, 9, 9, AVTEXT_SHOW, 0, record_change, &c, nullptr, nullptr);
  ASSERT_NE(av, nullptr);
  step(av, av->arrow_inc);
  // The field starts at its maximum of 9. Without wrapping, a step up leaves the value as it is
  // and is not reported.
  EXPECT_EQ(av->int_value, 9);
  EXPECT_EQ(c.calls, 0);
  av->wrap_allowed = 1;
  step(av, av->arrow_inc);
  EXPECT_EQ(av->int_value, 1);
  EXPECT_EQ(c.calls, 1);
  // A positive number is shown after one leading space.
  EXPECT_EQ(field_text(av), " 1");
  step(av, av->arrow_dec);
  EXPECT_EQ(av->int_value, 9);
  KDX_free_arrowval(av);

  KDX_arrowval *wide = new_KDX_arrowval(h.area, nullptr, 4, 0, 0, 5, AVTEXT_NONE, 0, nullptr, nullptr, nullptr,
                                        nullptr);
  // Equal bounds of 0 and 0 are replaced by a range of 9999999 either side of zero, so the initial
  // 5 is acceptable.
  EXPECT_EQ(wide->int_min, -9999999);
  EXPECT_EQ(wide->int_max, 9999999);
  EXPECT_EQ(wide->label, nullptr);
  EXPECT_EQ(wide->text, nullptr);
  // The variable must have the resource's own type, unsigned char, because XtVaGetValues writes
  // through the pointer with the size of the resource.
  unsigned char dir = 0;
  XtVaGetValues(wide->arrow_dec, XmNarrowDirection, &dir, nullptr);
  EXPECT_EQ(dir, XmARROW_UP);  // unlisted layouts are layout 0
  KDX_free_arrowval(wide);

  EXPECT_FLOAT_EQ(AV_int_to_float(25, 1), 2.5f);
  // A negative count of decimals multiplies: 3 with -1 gives 30, while 25 with 1 gives 2.5.
  EXPECT_FLOAT_EQ(AV_int_to_float(3, -1), 30.0f);
  EXPECT_FLOAT_EQ(AV_int_to_float(-7, 2), -0.07f);
}

TEST(ArrowValue, TypedValuesAreReadBackAndStepToTheGrid) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  struct Case {
    int mode, d, initial;
    const char *typed;
    float typed_float;
    // The integer is the typed value scaled and cut off: 3.14 with one decimal is 31.4, so 31. A
    // step goes to the next grid point on its side, so up gives 32 and down gives 31, not 30.
    // 2.995 is so near 3 that it steps as if it were 3, up to 4 and down to 2, although its
    // integer reads 2.
    int typed_int, up, down;
  } cases[] = {
      {AVTEXT_EDITABLE, 1, 25, "3.14", 3.14f, 31, 32, 31},
      {AVTEXT_EDITABLE, 0, 0, "2.5", 2.5f, 2, 3, 2},
      {AVTEXT_EDITABLE, 0, 0, "2.995", 2.995f, 2, 4, 2},
  };
  for (const Case &k : cases) {
    Changes c;
    KDX_arrowval *av =
        new_KDX_arrowval(h.area, "v", 1, -100, 100, k.initial, k.mode, k.d, record_change, &c, nullptr, nullptr);
    type_into(av, k.typed);
    EXPECT_FLOAT_EQ(av->float_value, k.typed_float) << k.typed;
    EXPECT_EQ(av->int_value, k.typed_int) << k.typed;
    EXPECT_EQ(c.calls, 1) << k.typed;
    const float at = av->float_value;
    step(av, av->arrow_inc);
    EXPECT_EQ(av->int_value, k.up) << k.typed;
    // Puts the typed, off-grid value back, so that the step down starts from the same point as the
    // step up and not from its result.
    AV_assign_fval(av, at);
    step(av, av->arrow_dec);
    EXPECT_EQ(av->int_value, k.down) << k.typed;
    KDX_free_arrowval(av);
  }

  {  // The wide editable field reads nothing back.
    Changes w;
    KDX_arrowval *wide =
        new_KDX_arrowval(h.area, "v", 1, -100, 100, 0, AVTEXT_WIDE_EDITABLE, 0, record_change, &w, nullptr, nullptr);
    type_into(wide, "2.5");
    EXPECT_EQ(wide->int_value, 0);
    EXPECT_EQ(w.calls, 0);
    KDX_free_arrowval(wide);
  }
  Changes c;
  KDX_arrowval *av =
      new_KDX_arrowval(h.area, "v", 0, 0, 10, 4, AVTEXT_EDITABLE, 0, record_change, &c, nullptr, nullptr);
  type_into(av, field_text(av).c_str());  // the shown text again: no change
  EXPECT_EQ(c.calls, 0);
  type_into(av, "abc");  // no number: value kept, text rewritten
  EXPECT_EQ(av->int_value, 4);
  EXPECT_EQ(field_text(av), " 4");
  EXPECT_EQ(c.calls, 0);
  type_into(av, "99");  // clamped
  EXPECT_EQ(av->int_value, 10);
  EXPECT_EQ(field_text(av), " 10");
  // Leaving the field commits what was typed.
  XmTextFieldSetString(av->text, const_cast<char *>("7"));
  XEvent leave = event_of(LeaveNotify);
  // The handler is called directly with the field as client data. Its last argument, the flag for
  // continuing dispatch, is null, so this path must not write to it.
  AV_leave_EV(av->text, av, &leave, nullptr);
  EXPECT_EQ(av->int_value, 7);
  // A text callback from another widget changes nothing.
  testing::internal::CaptureStderr();
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  AV_textact_CB(av->arrow_inc, av, &cbs);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Illegal call to AV_textact_CB"), std::string::npos);
  KDX_free_arrowval(av);
}

TEST(ArrowValue, TextModesAndTextFunctions) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  // The list is the text function's data and is indexed by the value, so the bounds 0 to 2 have to
  // match its three entries.
  const char *names[] = {"zero", "one", "two"};
  KDX_arrowval *none = new_KDX_arrowval(h.area, "x", 0, 0, 2, 1, AVTEXT_NONE, 0, nullptr, nullptr,
                                        AV_strlist_text_CB, names);
  EXPECT_EQ(none->text, nullptr);
  EXPECT_EQ(none->text_value, nullptr);
  KDX_arrowval *shown = new_KDX_arrowval(h.area, "x", 0, 0, 2, 1, AVTEXT_EDITABLE, 0, nullptr, nullptr,
                                         AV_strlist_text_CB, names);
  ASSERT_NE(shown->text, nullptr);
  // Starts as True so that the check below fails if the resource is not read. A text function
  // makes the field read-only even though AVTEXT_EDITABLE was requested.
  Boolean editable = True;
  XtVaGetValues(shown->text, XmNeditable, &editable, nullptr);
  EXPECT_FALSE(editable);
  EXPECT_EQ(field_text(shown), "one");
  step(shown, shown->arrow_inc);
  EXPECT_STREQ(shown->text_value, "two");
  EXPECT_STREQ(shown->prev_text_value, "one");
  KDX_free_arrowval(none);
  KDX_free_arrowval(shown);

  Changes c;
  KDX_arrowval *fs =
      new_KDX_arrowval(h.area, "f", 0, 0, 15, 10, AVTEXT_SHOW, 1, record_change, &c, nullptr, nullptr);
  // With one decimal the field runs from 1.0 to a maximum of 1.5. Three steps of 0.25 would reach
  // 1.75, so the third is refused and only 1.25 and 1.5 are reported.
  fs->float_step = 0.25f;
  for (int i = 0; i < 3; ++i) step(fs, fs->arrow_inc);
  EXPECT_EQ(c.values, (std::vector<float>{1.25f, 1.5f}));
  KDX_free_arrowval(fs);
}

TEST(ArrowValue, HeldArrowRepeatsOnScheduleUntilReleasedOrStopped) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  Changes c;
  KDX_arrowval *av =
      new_KDX_arrowval(h.area, "r", 0, 0, 1000, 0, AVTEXT_SHOW, 0, record_change, &c, nullptr, nullptr);
  arrow_call(av->arrow_inc, XmCR_ARM, ButtonPress);
  EXPECT_EQ(c.calls, 1);  // the first step comes at once, within the press
  // Pumping is what lets the timers run. Five steps need about 1000 + 3 * 111 = 1333 ms; the 30
  // seconds are only a ceiling for a slow machine.
  ASSERT_TRUE(ornu_test::wait_until([&] { return c.calls >= 5; }, 30000, nullptr, pump));
  arrow_call(av->arrow_inc, XmCR_DISARM, ButtonRelease);
  const int held = c.calls;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  // The schedule is the wait each step leaves before the next: 1000 ms,
  // then the fast delay.  Timers never fire early; how late they fire
  // depends on the machine's load, so only the lower bounds are measured.
  ASSERT_GE(c.delays.size(), 5u);
  EXPECT_EQ(c.delays[0], 1000);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(c.delays[i], 111) << i;
  EXPECT_GE(ms(c.times[0], c.times[1]), 950.0);
  for (int i = 2; i < 5; ++i) EXPECT_GE(ms(c.times[i - 1], c.times[i]), 100.0);
  EXPECT_EQ(av->repeat_timer, static_cast<XtIntervalId>(0));
  // This wait is meant to time out. 300 ms span more than two fast periods of 111 ms, so a timer
  // that survived the release would show up.
  EXPECT_FALSE(ornu_test::wait_until([&] { return c.calls > held; }, 300, nullptr, pump));
  EXPECT_EQ(av->press_event.type, ButtonPress);

  // A callback that sets the delay to 0 stops the repeat.
  Changes s;
  s.stop_after = 1;
  // Redirects later reports to a new record, leaving the counts in c untouched.
  av->value_callback_data = &s;
  arrow_call(av->arrow_inc, XmCR_ARM, ButtonPress);
  EXPECT_EQ(av->repeat_timer, static_cast<XtIntervalId>(0));
  // Waits longer than the first delay of 1000 ms, so a repeat that had been scheduled in spite of
  // the zero delay would be seen.
  EXPECT_FALSE(ornu_test::wait_until([&] { return s.calls > 1; }, 1300, nullptr, pump));
  arrow_call(av->arrow_inc, XmCR_DISARM, ButtonRelease);
  KDX_free_arrowval(av);
}

TEST(ArrowValue, DestroyingTheWidgetsCancelsTheRepeat) {
  ORNU_REQUIRE_DISPLAY();
  Changes c;
  // Declared outside the block because the structure must outlive its widgets: the holder's
  // destructor removes them while the repeat is still pending.
  KDX_arrowval *av = nullptr;
  {
    Holder h;
    av = new_KDX_arrowval(h.area, "r", 0, 0, 10, 0, AVTEXT_SHOW, 0, record_change, &c, nullptr, nullptr);
    arrow_call(av->arrow_inc, XmCR_ARM, ButtonPress);
  }
  // Destroying the widgets clears the pointer and the timer in the structure, after which freeing
  // it must cope with the widgets being gone. The single call counted below is the step made
  // within the press.
  EXPECT_EQ(av->row_column, nullptr);
  EXPECT_EQ(av->repeat_timer, static_cast<XtIntervalId>(0));
  KDX_free_arrowval(av);
  EXPECT_EQ(c.calls, 1);
}

// ---- option menus ----

std::string label_text(Widget w) {
  // For a label string XtVaGetValues hands out a copy, so it is freed here along with the unparsed
  // text.
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string r = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(s);
  return r;
}

// The toolkit returns a pointer to the menu's own child list, which may move when buttons are
// added, so it is copied. Unmanaged buttons are included, which the refit test relies on.
std::vector<Widget> items_of(KDX_arrowval *av) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(av->menu, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  return std::vector<Widget>(kids, kids + n);
}

int managed_count(KDX_arrowval *av) {
  int n = 0;
  for (Widget w : items_of(av)) n += XtIsManaged(w) ? 1 : 0;
  return n;
}

Widget selection(KDX_arrowval *av) {
  Widget w = nullptr;
  XtVaGetValues(av->row_column, XmNmenuHistory, &w, nullptr);
  return w;
}

// The index is not checked, so it must be below the number of items.
void press_item(KDX_arrowval *av, int i) {
  XmPushButtonCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(items_of(av)[static_cast<size_t>(i)], XmNactivateCallback, &cbs);
}

TEST(OptionMenu, ItemsSelectionAndReselection) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  Changes c;
  // AVOPT_STYLE in the layout argument turns the arrow field into an option menu with one item per
  // value, here four for 0 to 3.
  KDX_arrowval *m = new_KDX_arrowval(h.area, "pick", AVOPT_STYLE, 0, 3, 7, AVTEXT_SHOW, 0, record_change, &c,
                                     nullptr, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(items_of(m).size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(label_text(items_of(m)[i]), std::to_string(i));
  EXPECT_EQ(m->int_value, 3);  // the initial value is clamped
  EXPECT_EQ(selection(m), items_of(m)[3]);
  // Choosing the current item again is reported only once notify_on_reselect is set, so the count
  // stays 0 here and becomes 1 after the same press below.
  press_item(m, 3);
  EXPECT_EQ(c.calls, 0);
  m->notify_on_reselect = 1;
  press_item(m, 3);
  EXPECT_EQ(c.calls, 1);
  press_item(m, 1);
  EXPECT_EQ(m->int_value, 1);
  EXPECT_EQ(c.calls, 2);
  AV_assign_ival(m, 2);
  EXPECT_EQ(selection(m), items_of(m)[2]);
  KDX_free_arrowval(m);

  KDX_arrowval *neg = new_KDX_optmenu(h.area, nullptr, -1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(label_text(items_of(neg)[0]), "-1");
  // With a negative number in the range, the others get a leading space to line up; the menu from
  // 0 to 3 above has none. A null label turns into a single space.
  EXPECT_EQ(label_text(items_of(neg)[2]), " 1");
  EXPECT_EQ(label_text(neg->label), " ");
  KDX_free_arrowval(neg);

  // The wrapped form keeps its label as a widget of its own beside the menu.
  KDX_arrowval *wrapped = new_KDX_optmenu_64fix(h.area, "Wrapped", 0, 2, 1, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(XtParent(wrapped->label), XtParent(wrapped->arrow_dec));
  EXPECT_EQ(label_text(wrapped->label), "Wrapped");
  EXPECT_EQ(items_of(wrapped).size(), 3u);
  EXPECT_EQ(selection(wrapped), items_of(wrapped)[1]);
  KDX_free_arrowval(wrapped);

  KDX_arrowval *empty = new_KDX_optmenu(h.area, "", 5, 2, 9, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(items_of(empty).empty());
  EXPECT_EQ(empty->int_value, 5);  // the lower bound wins
  KDX_free_arrowval(empty);
}

TEST(OptionMenu, ColumnSizeAndItemLimitFromTheEnvironment) {
  struct Case {
    const char *value;
    int colsize;
  } cols[] = {{"5", 10}, {"9", 9}, {"33", 33}, {nullptr, 20}};
  for (const Case &c : cols) {
    EnvGuard env;
    env.set("ORNU_MENU_COLSIZE", c.value);
    EXPECT_EQ(AV_colsize(), c.colsize) << (c.value ? c.value : "unset");
  }
  struct Limit {
    const char *value;
    // 0 means the default of 1024, as when unset, and a small setting such as 50 is raised to 99.
    int limit;
  } limits[] = {{nullptr, 1024}, {"0", 1024}, {"50", 99}, {"500", 500}};
  for (const Limit &l : limits) {
    EnvGuard env;
    env.set("ORNU_MAX_OPTMENU", l.value);
    EXPECT_EQ(AV_max_optmenu(), l.limit) << (l.value ? l.value : "unset");
  }
}

TEST(OptionMenu, RefitReusesItsButtons) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  EnvGuard cols;
    cols.set("ORNU_MENU_COLSIZE", nullptr);
  KDX_arrowval *m = new_KDX_optmenu(h.area, "idx", 0, 29, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const std::vector<Widget> first = items_of(m);
  ASSERT_EQ(first.size(), 30u);
  // Shrinking from 30 items to 10 hides the surplus buttons and does not destroy them, so the
  // child list is the same as before.
  refit_KDX_optmenu(m, 0, 9, 4, 0, nullptr, nullptr);
  EXPECT_EQ(items_of(m), first);
  EXPECT_EQ(managed_count(m), 10);
  EXPECT_EQ(selection(m), first[4]);
  refit_KDX_optmenu(m, 100, 124, 110, 0, nullptr, nullptr);
  EXPECT_EQ(items_of(m), first);
  EXPECT_EQ(managed_count(m), 25);
  // Reused buttons get new labels by position: the range starts at 100, so button 24 reads 124 and
  // the value 110 selects button 10.
  EXPECT_EQ(label_text(first[24]), "124");
  EXPECT_EQ(m->int_value, 110);
  EXPECT_EQ(selection(m), first[10]);
  refit_KDX_optmenu(m, 0, 44, 0, 0, nullptr, nullptr);
  EXPECT_EQ(items_of(m).size(), 45u);
  short columns = 0;
  XtVaGetValues(m->menu, XmNnumColumns, &columns, nullptr);
  // With the default column size of 20, 45 items need three columns. The column count is a short
  // resource, hence the type of the variable.
  EXPECT_EQ(columns, 3);

  // A range above the limit is cut, with one warning for the process.
  EnvGuard limit;
    limit.set("ORNU_MAX_OPTMENU", "50");
  // The counter belongs to the process and cuts from other tests may be in it, so only the
  // difference counts. For the same reason the warning, given once, is looked for only when no cut
  // came before.
  const int cuts = AV_refit_cut_count();
  testing::internal::CaptureStderr();
  refit_KDX_optmenu(m, 0, 2000, 0, 0, nullptr, nullptr);
  refit_KDX_optmenu(m, 0, 300, 0, 0, nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The setting of 50 is raised to 99, so both requests end at 99, and the values 0 to 99 make 100
  // items.
  EXPECT_EQ(managed_count(m), 100);
  EXPECT_EQ(m->int_max, 99);
  EXPECT_EQ(AV_refit_cut_count(), cuts + 2);
  if (cuts == 0) {
    EXPECT_NE(err.find("the current maximum of 99"), std::string::npos);
    EXPECT_EQ(err.find("current maximum", err.find("current maximum") + 1), std::string::npos);
  }
  refit_KDX_optmenu(nullptr, 0, 3, 0, 0, nullptr, nullptr);
  KDX_free_arrowval(m);
}

TEST(OptionMenu, ColourMenusPaintTheirItems) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  // A context of its own with a hand-filled overlay table, so the process's
  // first display context stays as the other tests expect it.
  static DC_overlay_table table;
  // Static storage starts out zeroed, so apart from the overlay table set below every field of
  // this context is zero or null.
  static KDX_DC context;
  const char *labels[] = {"none", "Red", "Green", "Blue"};
  table.count = 4;
  for (int i = 0; i < 4; ++i) {
    table.labels[i] = const_cast<char *>(labels[i]);
    // Each entry gets a different pixel (0x101010, 0x202020 and so on), so an item painted with
    // its neighbour's colour would be noticed.
    table.pixels[i] = 0x101010u * static_cast<unsigned>(i + 1);
  }
  context.overlays = &table;
  KDX_DC *dc = &context;
  const int count = dc->overlays->count;
  KDX_arrowval *m = new_KDX_colormenu(h.area, "col", dc, 0, count - 1, 2, nullptr, nullptr);
  ASSERT_NE(m, nullptr);
  const std::vector<Widget> items = items_of(m);
  ASSERT_EQ(static_cast<int>(items.size()), count);
  EXPECT_EQ(label_text(items[0]), dc->overlays->labels[0]);
  EXPECT_EQ(label_text(items[2]), "Green");
  Pixel bg = 0;
  XtVaGetValues(items[1], XmNbackground, &bg, nullptr);
  EXPECT_EQ(bg, dc->overlays->pixels[1]);
  // Item 0 is not painted with its table pixel, 0x101010, but in gray40: 40 percent of 255 is 102,
  // or 0x66, per component.
  XtVaGetValues(items[0], XmNbackground, &bg, nullptr);
  EXPECT_EQ(bg, 0x666666u);  // "gray40" on the 24-bit screen
  colorize_KDX_optmenu(m, "red", count);  // past the last item: nothing
  XtVaGetValues(items[count - 1], XmNbackground, &bg, nullptr);
  EXPECT_EQ(bg, dc->overlays->pixels[count - 1]);
  // An index of -1 addresses the whole menu, so even the items that had table colours end up in
  // the grey of item 0.
  colorize_KDX_optmenu(m, "", -1);
  for (Widget w : items) {
    XtVaGetValues(w, XmNbackground, &bg, nullptr);
    EXPECT_EQ(bg, 0x666666u);
  }
  KDX_free_arrowval(m);
}

// ---- arrow pad ----

struct PadLog {
  std::vector<int> pressed;
  std::vector<Clock::time_point> times;
  std::vector<int> delays;  // the wait each report leaves before the next
  bool stop_first = false;
};

void pad_report(KDX_arrowpad *pad, void *data) {
  auto *log = static_cast<PadLog *>(data);
  log->pressed.push_back(pad->pressed_index);
  log->times.push_back(Clock::now());
  // As with the arrow fields, the delay is noted before it may be zeroed. A zero left by the
  // callback is what keeps the pad from starting its timer.
  log->delays.push_back(pad->repeat_delay);
  if (log->stop_first) pad->repeat_delay = 0;
}

void pad_call(KDX_arrowpad *pad, int index, int reason, int event_type) {
  XEvent ev = event_of(event_type);
  XmAnyCallbackStruct cbs{};
  cbs.reason = reason;
  cbs.event = &ev;
  // A reason that is neither arm nor activate runs the disarm list. The centre button is driven
  // through activate, the arrows through arm and disarm.
  const char *list = reason == XmCR_ARM ? XmNarmCallback : reason == XmCR_ACTIVATE ? XmNactivateCallback
                                                                                    : XmNdisarmCallback;
  XtCallCallbacks(pad->buttons[index], list, &cbs);
}

TEST(ArrowPad, PressesReportOnceOrRepeatWhileHeld) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  PadLog log;
  KDX_arrowpad *pad = new_KDX_arrowpad(h.area, pad_report, &log);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->fast_repeat_delay, 111);
  // A short click, a keyboard arm and the centre button report once.
  pad_call(pad, AP_LEFT, XmCR_ARM, ButtonPress);
  pad_call(pad, AP_LEFT, XmCR_DISARM, ButtonRelease);
  pad_call(pad, AP_UP, XmCR_ARM, KeyPress);
  pad_call(pad, AP_UP, XmCR_DISARM, KeyRelease);
  pad_call(pad, AP_MID, XmCR_ACTIVATE, ButtonRelease);
  EXPECT_EQ(log.pressed, (std::vector<int>{AP_LEFT, AP_UP, AP_MID}));
  EXPECT_EQ(pad->repeat_timer, static_cast<XtIntervalId>(0));

  // Held, with a fast delay of 0: at once, after 1000 ms, then every 111 ms.
  log = PadLog{};
  // A fast delay of 0 does not stop the repeat: 111 ms is used instead. Four reports therefore
  // take about 1000 + 2 * 111 = 1222 ms.
  pad->fast_repeat_delay = 0;
  pad_call(pad, AP_RIGHT, XmCR_ARM, ButtonPress);
  EXPECT_EQ(pad->press_event.type, ButtonPress);
  EXPECT_EQ(log.pressed.size(), 1u);  // the first report comes at once, within the press
  ASSERT_TRUE(ornu_test::wait_until([&] { return log.pressed.size() >= 4; }, 30000, nullptr, pump));
  pad_call(pad, AP_RIGHT, XmCR_DISARM, ButtonRelease);
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  // As for the arrow fields: the schedule from the waits left, and timers
  // measured only as never early.
  ASSERT_GE(log.delays.size(), 4u);
  EXPECT_EQ(log.delays[0], 1000);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(log.delays[i], 111) << i;
  EXPECT_GE(ms(log.times[0], log.times[1]), 950.0);
  for (size_t i = 2; i < 4; ++i) EXPECT_GE(ms(log.times[i - 1], log.times[i]), 100.0);
  // More than four reports may have arrived by the release, so the expected list takes its length
  // from the log.
  EXPECT_EQ(log.pressed, std::vector<int>(log.pressed.size(), AP_RIGHT));

  // A callback that sets the delay to 0 prevents any repeat.
  log = PadLog{};
  log.stop_first = true;
  pad_call(pad, AP_DOWN, XmCR_ARM, ButtonPress);
  EXPECT_EQ(pad->repeat_timer, static_cast<XtIntervalId>(0));
  pad_call(pad, AP_DOWN, XmCR_DISARM, ButtonRelease);
  EXPECT_EQ(log.pressed.size(), 1u);
  KDX_free_arrowpad(pad);
}

}  // namespace
