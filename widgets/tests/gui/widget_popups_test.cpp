// Popup messages, one-time notices, the meter, hints, help, action areas,
// text windows, drags, the sound and the melt.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/IntrinsicP.h>
#include <X11/extensions/XTest.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include "runtime/program_lookup.h"
#include "widgets/action_area.h"
#include "widgets/context_help.h"
#include "widgets/lite_clue.h"
#include "widgets/popup_message.h"
#include "widgets/rubber_band.h"
#include "widgets/sound_and_melt.h"
#include "widgets/tests/gui/widget_kit_support.h"
#include "widgets/text_window.h"
#include "widgets/widget_helpers.h"

namespace {

using widget_kit_test::pump;

// Drives the popup widgets the way a user would and checks what appears, where it appears and what
// is left afterwards. Most tests build a shell through widget_kit_test, realize it, pump the
// events, and then call a widget's callbacks directly or send pointer events through XTest.
// Results are read back from resources, window pixels, standard error or files in a temporary
// directory. Some state outlives a single test, such as the hint widget, the click notice and the
// switch for helps, so tests put back the settings they change. The sound test needs no display
// and watches a script in place of the player.
std::string make_temp_dir() {
  char dir[] = "/tmp/kitpopXXXXXX";
  return mkdtemp(dir) != nullptr ? dir : "";
}

// A file that cannot be opened gives an empty text, so a search in a record that was never written
// simply finds nothing.
std::string slurp(const std::string &name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  // The search goes on one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The result is the button and not its shell, so callers release both by destroying XtParent of
// the result. It is null when there is no display.
Widget realized_button(int x, int y, const char *name = "anchor") {
  Widget top = widget_kit_test::shell(x, y, 120, 40);
  if (top == nullptr) return nullptr;
  Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, top, XmNwidth, 120, XmNheight, 40, nullptr);
  XtRealizeWidget(top);
  pump();
  return b;
}

Widget first_child(Widget shell) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  // The array belongs to the parent widget and must not be freed. It is valid only until the
  // children change.
  XtVaGetValues(shell, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  return n > 0 ? kids[0] : nullptr;
}

std::string label_of(Widget w) {
  XmString s = nullptr;
  // Reading the label gives a copy of the compound string, and unparsing it allocates the text.
  // Each has its own release call, XmStringFree for the first and XtFree for the second.
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string r = t != nullptr ? t : "";
  XtFree(t);
  XmStringFree(s);
  return r;
}

TEST(PopupMessage, PlacementClickNoticeAndClose) {
  ORNU_REQUIRE_DISPLAY();
  Widget b = realized_button(100, 100);
  ASSERT_NE(b, nullptr);
  // An empty message makes no popup and returns null.
  EXPECT_EQ(KDX_popup_message(b, "", 2), nullptr);
  Widget s1 = KDX_popup_message(b, "first", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_LONG);
  ASSERT_NE(s1, nullptr);
  Widget s2 = KDX_popup_message(b, "second", KDX_POPUP_CLICK_CLOSES);
  ASSERT_NE(s2, nullptr);
  // The first message that closes on a click uses up the notice, so the two checks hold only in
  // this order: s1 carries it and s2 shows its bare text.
  EXPECT_NE(label_of(first_child(s1)).find("Click in Text"), std::string::npos);
  EXPECT_EQ(label_of(first_child(s2)), "second") << "the click notice comes once per process";
  Position xr = 0, yr = 0, x = 0, y = 0;
  XtTranslateCoords(b, 0, 0, &xr, &yr);
  XtVaGetValues(s2, XmNx, &x, XmNy, &y, nullptr);
  // The message stands 8 pixels to the right of the button's left edge and 8 below its bottom
  // edge, the button being 40 high.
  EXPECT_EQ(x, xr + 8);
  EXPECT_EQ(y, yr + 40 + 8);
  // A click removes the message and its timer.
  Widget gone = s1;
  // The variable turns null when the shell is destroyed, which lets the test see the closing
  // without touching a widget that no longer exists.
  XVQ_destroy_nullify(s1, &gone);
  XtPointer timer = nullptr;
  // The message's child keeps its timer in the user data, so a value other than null shows that
  // the long timer was started.
  XtVaGetValues(first_child(s1), XmNuserData, &timer, nullptr);
  EXPECT_NE(timer, nullptr);
  // The callbacks are called directly, which has the effect of a click without moving the pointer.
  XtCallCallbacks(first_child(s1), XmNactivateCallback, nullptr);
  pump();
  EXPECT_EQ(gone, nullptr);
  KDX_message_alter(s2, "changed");
  EXPECT_EQ(label_of(first_child(s2)), "changed");
  XtDestroyWidget(s2);
  XtDestroyWidget(XtParent(b));
  pump();
}

TEST(PopupMessage, NoWindowGoesToStandardError) {
  ORNU_REQUIRE_DISPLAY();
  // The shell is never realized and so has no window to place a message at. The text must then
  // come out on standard error with a newline added.
  Widget top = widget_kit_test::shell(0, 0, 50, 50);
  testing::internal::CaptureStderr();
  EXPECT_EQ(KDX_popup_message(top, "nowhere to show", 2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "nowhere to show\n");
  XtDestroyWidget(top);
}

TEST(OneTimeNotice, ExpiryDates) {
  struct Case {
    const char *text;
    bool expired;
  } cases[] = {{"Jan 15 2030", false}, {"15 jan 2030", false}, {"Jan 15 2001", true}, {"15 JAN 2001", true},
               {"Foo 15 2001", false}, {"15 16 2001", false},  {"Jan 32 2001", false}, {"Jan 15", false},
               {"Jan 15 1899", false}, {nullptr, false},       {"", false}};
  // Day and month may come in either order and in any case. A text that is no valid date, such as
  // Jan 32 or one without a year, counts as not expired, so a mistyped date does not hide a
  // notice.
  for (const Case &c : cases) EXPECT_EQ(KDX_notice_expired(c.text), c.expired) << (c.text ? c.text : "null");
}

TEST(OneTimeNotice, RecordedOnceWhenShownAndNeverWithoutHome) {
  ORNU_REQUIRE_DISPLAY();
  const std::string home = make_temp_dir();
  ASSERT_FALSE(home.empty());
  EnvGuard env;
  // HOME points to a new directory, so the record starts empty and the user's own file is left
  // alone.
  env.set("HOME", home.c_str());
  env.set("ORNU_SKIP_ONETIME_POPUPS", nullptr);
  const std::string file = home + "/.ornu.recordings";
  EXPECT_EQ(KDX_recordings_file(), file);

  // Not realized: the text goes to standard error and nothing is recorded.
  Widget unrealized = widget_kit_test::shell(0, 0, 50, 50);
  testing::internal::CaptureStderr();
  KDX_popup_message_once(unrealized, "unseen notice", nullptr, "code-unseen");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(file).find("code-unseen"), std::string::npos);
  XtDestroyWidget(unrealized);

  Widget b = realized_button(50, 50);
  // The popup may hang on the button or on its shell, so both counts are added. The num_popups
  // field is reached through the private header IntrinsicP.h.
  auto popups = [&] { return XtParent(b)->core.num_popups + b->core.num_popups; };
  const Cardinal before = popups();
  KDX_popup_message_once(b, "welcome notice", nullptr, "code-welcome");
  EXPECT_EQ(popups(), before + 1);
  const std::string text = slurp(file);
  EXPECT_EQ(count_of(text, "<ORNU_saw_message"), 1) << text;
  EXPECT_NE(text.find("codestring=\"code-welcome\""), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("seendate=\"[0-9]{2} [A-Z][a-z]{2} [0-9]{4}\""))) << text;
  // The second call finds the code in the record, so neither the popups nor the entries may grow.
  KDX_popup_message_once(b, "welcome notice", nullptr, "code-welcome");
  EXPECT_EQ(popups(), before + 1) << "a seen notice shows nothing";
  EXPECT_EQ(count_of(slurp(file), "<ORNU_saw_message"), 1);

  // A code too long is replaced by the digest of the text, so another long
  // code with the same text is recognised as seen.
  const std::string long1(67, 'a'), long2(67, 'b');
  KDX_popup_message_once(b, "digest notice", nullptr, long1.c_str());
  KDX_popup_message_once(b, "digest notice", nullptr, long2.c_str());
  EXPECT_EQ(count_of(slurp(file), "<ORNU_saw_message"), 2);
  EXPECT_EQ(popups(), before + 2);

  // The second argument is the date after which the notice is no longer shown, and this one has
  // passed.
  KDX_popup_message_once(b, "old notice", "Jan 1 2001", "code-old");
  EXPECT_EQ(popups(), before + 2) << "an expired notice is not shown";

  // Without HOME (unset or empty) nothing is read or written, and the
  // notice shows each time.
  const std::string work = make_temp_dir();
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  // The test moves to an empty directory, because a record opened by a relative name would show up
  // there. The old directory must be restored before this one is removed.
  ASSERT_EQ(chdir(work.c_str()), 0);
  int shown = before + 2;
  // The cast gives both entries of the list the same type, without which the loop could not deduce
  // one.
  for (const char *unset_home : {static_cast<const char *>(nullptr), ""}) {
    env.set("HOME", unset_home);
    EXPECT_STREQ(KDX_recordings_file(), "");
    KDX_popup_message_once(b, "homeless notice", nullptr, "code-homeless");
    KDX_popup_message_once(b, "homeless notice", nullptr, "code-homeless");
    shown += 2;
    EXPECT_EQ(popups(), shown) << "shown each time";
  }
  EXPECT_NE(access((work + "/.ornu.recordings").c_str(), F_OK), 0) << "no record in the working directory";
  ASSERT_EQ(chdir(old_dir), 0);
  rmdir(work.c_str());
  unlink(file.c_str());
  rmdir(home.c_str());
  XtDestroyWidget(XtParent(b));
  pump();
}

TEST(ProgressMeter, RangeAndHueSteps) {
  ORNU_REQUIRE_DISPLAY();
  Widget b = realized_button(300, 300);
  Widget scale = KDX_popup_meter(b, 2);
  ASSERT_NE(scale, nullptr);
  Dimension w = 0;
  XtVaGetValues(scale, XmNscaleWidth, &w, nullptr);
  EXPECT_EQ(w, 120) << "position 2 is as wide as the widget";
  const int hue = KDX_meter_hue_index();
  // Values outside 0 to 100 are ignored, so neither call may move the hue on.
  KDX_set_meter(scale, 101);
  KDX_set_meter(scale, -1);
  EXPECT_EQ(KDX_meter_hue_index(), hue);
  // Setting 40 twice moves the hue by one step only, because the second call changes nothing. The
  // index runs from 0 to 29, so a step from 29 leads back to 0.
  KDX_set_meter(scale, 40);
  KDX_set_meter(scale, 40);
  EXPECT_EQ(KDX_meter_hue_index(), (hue + 1) % 30);
  int v = 0;
  XtVaGetValues(scale, XmNvalue, &v, nullptr);
  EXPECT_EQ(v, 40);
  KDX_popdown_meter(scale);
  // Popping down a null meter does nothing, and asking for a meter without a widget gives null.
  KDX_popdown_meter(nullptr);
  EXPECT_EQ(KDX_popup_meter(nullptr, 2), nullptr);
  XtDestroyWidget(XtParent(b));
  pump();
}

int pressed_with = 0;
// The data is a small number stored in the pointer itself, so it is cast back and never followed.
void record_press(Widget, XtPointer data, XtPointer) { pressed_with = static_cast<int>(reinterpret_cast<intptr_t>(data)); }

TEST(ActionArea, ButtonsShareTheFormAndKeepTheirData) {
  ORNU_REQUIRE_DISPLAY();
  Widget top = widget_kit_test::shell(0, 0, 300, 60);
  // The data member works both ways: it goes in as the value for the callback and comes out as the
  // button that was made. The last number selects the look, where 1 means the red background and
  // -1 an insensitive button.
  KDX_action_item items[3] = {
      {"One", record_press, reinterpret_cast<XtPointer>(11), "help one", "hint one", 0},
      {"Two", record_press, reinterpret_cast<XtPointer>(22), nullptr, nullptr, 1},
      {"Three", record_press, reinterpret_cast<XtPointer>(33), nullptr, nullptr, -1},
  };
  Widget form = KDX_action_area(top, items, 3);
  ASSERT_NE(form, nullptr);
  XtRealizeWidget(top);
  pump();
  int base = 0;
  XtVaGetValues(form, XmNfractionBase, &base, nullptr);
  // Each button takes 24 units with a gap of one between neighbours, so three of them need 3 * 25
  // - 1 = 74.
  EXPECT_EQ(base, 74);
  const int left[3] = {XmATTACH_FORM, XmATTACH_POSITION, XmATTACH_POSITION};
  const int right[3] = {XmATTACH_POSITION, XmATTACH_POSITION, XmATTACH_FORM};
  // The outer edges are attached to the form and the inner ones to positions. The middle button
  // runs from 25 to 49, and the third starts at 50, one unit further.
  for (int i = 0; i < 3; ++i) {
    Widget b = static_cast<Widget>(items[i].data);
    ASSERT_TRUE(XmIsPushButton(b));
    unsigned char la = 0, ra = 0;
    int lp = 0, rp = 0;
    XtVaGetValues(b, XmNleftAttachment, &la, XmNrightAttachment, &ra, XmNleftPosition, &lp, XmNrightPosition, &rp,
                  nullptr);
    EXPECT_EQ(la, left[i]);
    EXPECT_EQ(ra, right[i]);
    if (la == XmATTACH_POSITION) {
      EXPECT_EQ(lp, 25 * i);
    }
    if (ra == XmATTACH_POSITION) {
      EXPECT_EQ(rp, 25 * i + 24);
    }
  }
  // By now the entry holds the button, so the 11 can only come from a copy taken when the button
  // was made.
  XtCallCallbacks(static_cast<Widget>(items[0].data), XmNactivateCallback, nullptr);
  EXPECT_EQ(pressed_with, 11) << "the callback gets the data the entry held before";
  // The first entry came with a help text, which is what gives its button a help callback.
  EXPECT_EQ(XtHasCallbacks(static_cast<Widget>(items[0].data), XmNhelpCallback), XtCallbackHasSome);
  Pixel bg = 0;
  XtVaGetValues(static_cast<Widget>(items[1].data), XmNbackground, &bg, nullptr);
  XColor c{};
  c.pixel = bg;
  XQueryColor(XtDisplay(top), DefaultColormap(XtDisplay(top), 0), &c);
  // XQueryColor returns 16 bits for each channel, and the shift keeps the upper eight, which are
  // 0x8b for red4.
  EXPECT_EQ(c.red >> 8, 0x8b) << "red4";
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(items[2].data)));

  // Helps are switched off only while the area is built, since that is when the callbacks are
  // added. They must be switched on again for the tests that follow.
  KDX_disable_helps();
  KDX_action_item quiet[1] = {{"Quiet", record_press, nullptr, "help", "hint", 0}};
  KDX_action_area(top, quiet, 1);
  KDX_enable_helps();
  EXPECT_EQ(XtHasCallbacks(static_cast<Widget>(quiet[0].data), XmNhelpCallback), XtCallbackHasNone);
  EXPECT_EQ(KDX_action_area(nullptr, quiet, 1), nullptr);
  XtDestroyWidget(top);
  pump();
}

TEST(ContextHelp, HelpWindowPlacedAtTheWidgetAndTextsOwned) {
  ORNU_REQUIRE_DISPLAY();
  Widget top = widget_kit_test::shell(200, 200, 200, 100);
  Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, top, nullptr);
  for (int i = 0; i < 3; ++i) XtVaCreateManagedWidget("b", xmPushButtonWidgetClass, form, nullptr);
  std::string temporary = "help text that goes away";
  KDX_reghelp_children(form, temporary.c_str());
  // The caller's text is overwritten in place after the registration. If only its address had been
  // kept, the window would show a row of X.
  temporary.assign(temporary.size(), 'X');
  XtRealizeWidget(top);
  pump();
  Widget kid = first_child(form);
  // The help was registered on the form's children, so the first button has the callback although
  // it was never named itself.
  EXPECT_EQ(XtHasCallbacks(kid, XmNhelpCallback), XtCallbackHasSome);
  XtCallCallbacks(kid, XmNhelpCallback, nullptr);
  pump();
  Widget shell = KDX_help_shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(label_of(first_child(shell)), "help text that goes away") << "the help text is a copy";
  Position xr = 0, yr = 0, x = 0, y = 0;
  // The window opens 15 pixels right of and below the widget's corner, measured in root
  // coordinates.
  XtTranslateCoords(kid, 15, 15, &xr, &yr);
  XtVaGetValues(shell, XmNx, &x, XmNy, &y, nullptr);
  EXPECT_EQ(x, xr);
  EXPECT_EQ(y, yr);
  KDX_help_CB(nullptr, nullptr, nullptr);
  KDX_unregister_help(kid);
  EXPECT_EQ(XtHasCallbacks(kid, XmNhelpCallback), XtCallbackHasNone);
  XtDestroyWidget(top);
  pump();
}

// Moves the real pointer to root coordinates (x, y).
void move_pointer(Display *dpy, int x, int y) {
  // XTest makes the server itself move the pointer, so real enter and leave events follow. The
  // last argument is a delay in milliseconds, and CurrentTime is zero, which means at once.
  XTestFakeMotionEvent(dpy, 0, x, y, CurrentTime);
  XSync(dpy, False);
}

TEST(Tooltip, AppearsAfterTheDelayOnARealEnter) {
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = widget_kit_test::display();
  Widget top = widget_kit_test::shell(400, 400, 240, 60);
  Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, top, XmNwidth, 240, XmNheight, 60, nullptr);
  Widget a = XtVaCreateManagedWidget("a", xmPushButtonWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                     XmNwidth, 100, XmNheight, 50, nullptr);
  Widget b = XtVaCreateManagedWidget("b", xmPushButtonWidgetClass, form, XmNrightAttachment, XmATTACH_FORM,
                                     XmNwidth, 100, XmNheight, 50, nullptr);
  XtRealizeWidget(top);
  KDX_register_hint(a, "first hint");
  // The second hint for the same widget must replace the first. The width measured further down
  // tells which text is in use.
  KDX_register_hint(a, "hint of a");
  KDX_register_hint(b, "hint of b");
  Widget hint = KDX_hint_widget();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(clue_has_font(hint));
  // The pointer is parked outside the shell, so that the later move onto the button is a true
  // enter.
  move_pointer(dpy, 10, 10);
  ASSERT_TRUE(ornu_test::wait_until([&] { return KDX_widget_visible(a); }, 30000, nullptr, pump));

  Position ax = 0, ay = 0, bx = 0, by = 0;
  XtTranslateCoords(a, 20, 20, &ax, &ay);
  XtTranslateCoords(b, 20, 20, &bx, &by);
  // The clock starts before the pointer moves, so the measured time covers the whole wait. The
  // limit of 450 leaves some room below the 500 ms.
  const auto entered = std::chrono::steady_clock::now();
  move_pointer(dpy, ax, ay);
  ASSERT_TRUE(ornu_test::wait_until([&] { return clue_is_up(hint); }, 30000, nullptr, pump));
  const auto shown_after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - entered).count();
  EXPECT_GE(shown_after, 450) << "the default wait is 500 ms";
  // The hint sits just below the widget, framed in the foreground colour.
  Position hx = 0, hy = 0, wx = 0, wy = 0;
  XtVaGetValues(hint, XmNx, &hx, XmNy, &hy, nullptr);
  XtTranslateCoords(a, 0, 0, &wx, &wy);
  // The hint starts one pixel in from the button's left edge and one below its bottom edge, the
  // button being 50 high.
  EXPECT_EQ(hx, wx + 1);
  EXPECT_EQ(hy, wy + 50 + 1);
  XSync(dpy, False);
  EXPECT_EQ(ornu_test::read_pixel(dpy, XtWindow(hint), 0, 0), 0x000000UL);
  Dimension hw = 0;
  XtVaGetValues(hint, XmNwidth, &hw, nullptr);
  XFontStruct *f = XLoadQueryFont(dpy, "10x20");
  ASSERT_NE(f, nullptr);
  // The nine characters are 10 pixels wide each in this font, so with 10 more for the border and
  // margins the hint is 100 wide.
  EXPECT_EQ(hw, XTextWidth(f, "hint of a", 9) + 10) << "the second registration replaced the text";
  XFreeFont(dpy, f);

  // Moving on to the next watched widget within the cancel period shows
  // its hint at once.
  move_pointer(dpy, bx, by);
  ASSERT_TRUE(ornu_test::wait_until([&] { return clue_is_up(hint); }, 30000, nullptr, pump));
  // Leaving before the delay shows nothing.
  move_pointer(dpy, 10, 10);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !clue_is_up(hint); }, 30000, nullptr, pump));
  // A null widget means every watched widget, so this switches button a off as well.
  clue_set_sensitive(hint, nullptr, False);
  EXPECT_FALSE(clue_get_sensitive(hint, a));
  move_pointer(dpy, ax, ay);
  // The wait of 900 ms is longer than the delay of 500, so a hint that was still active would have
  // come up by then.
  EXPECT_FALSE(ornu_test::wait_until([&] { return clue_is_up(hint); }, 900, nullptr, pump));
  clue_set_sensitive(hint, nullptr, True);
  move_pointer(dpy, 10, 10);
  pump();
  // The first toggle turns hints off by setting a wait of 999999, and the second turns them on
  // again. With 50 in the variable the period comes back as 1066 and not as 50.
  KDX_hint_toggle_CB(nullptr, nullptr, nullptr);
  int period = 0;
  XtVaGetValues(hint, XgcNwaitPeriod, &period, nullptr);
  EXPECT_EQ(period, 999999);
  {
    EnvGuard env;
    env.set("ORNU_waitperiod", "50");
    KDX_hint_toggle_CB(nullptr, nullptr, nullptr);
  }
  XtVaGetValues(hint, XgcNwaitPeriod, &period, nullptr);
  EXPECT_EQ(period, 1066);
  // The hint widget is asked for again by another test, so its usual wait is put back.
  XtVaSetValues(hint, XgcNwaitPeriod, 500, nullptr);
  KDX_unregister_hint(a);
  KDX_unregister_hint(b);
  // A widget that is no longer registered counts as not sensitive, and so does a query to a widget
  // that is not a hint.
  EXPECT_FALSE(clue_get_sensitive(hint, a));
  EXPECT_FALSE(clue_get_sensitive(top, nullptr)) << "a widget of another class";
  XtDestroyWidget(top);
  pump();
}

int killed = 0;
// Takes the place of the kill function of a text window and counts how often it is called.
void count_kill(void *) { ++killed; }

TEST(Tooltip, InsensitiveWidgetsGetTheirCrossingsFedByTheCaller) {
  ORNU_REQUIRE_DISPLAY();
  Widget b = realized_button(300, 300, "fed");
  ASSERT_NE(b, nullptr);
  KDX_register_hint(b, "fed hint");
  Widget hint = KDX_hint_widget();
  ASSERT_NE(hint, nullptr);
  XtVaSetValues(hint, XgcNwaitPeriod, 10, nullptr);
  // The toolkit does not pass crossings on to insensitive widgets, so the caller has to hand them
  // over. The event is built by hand with the fields that name the window, mode and time.
  XEvent ev{};
  ev.xcrossing.type = EnterNotify;
  ev.xcrossing.display = XtDisplay(b);
  ev.xcrossing.window = XtWindow(b);
  ev.xcrossing.mode = NotifyNormal;
  ev.xcrossing.time = 1000000;
  // Refusing the event here keeps a sensitive widget from handling one crossing twice, once
  // through the toolkit and once through the caller.
  EXPECT_FALSE(clue_dispatch_event(hint, &ev)) << "a sensitive widget gets its own events";
  XtSetSensitive(b, False);
  EXPECT_TRUE(clue_dispatch_event(hint, &ev));
  EXPECT_TRUE(ornu_test::wait_until([&] { return clue_is_up(hint); }, 30000, nullptr, pump));
  ev.xcrossing.type = LeaveNotify;
  // The leave is 100 ms later than the enter, so the two times are in order. It must take the hint
  // down at once, without a pump.
  ev.xcrossing.time = 1000100;
  EXPECT_TRUE(clue_dispatch_event(hint, &ev));
  EXPECT_FALSE(clue_is_up(hint));
  ev.xcrossing.type = ButtonPress;
  EXPECT_FALSE(clue_dispatch_event(hint, &ev)) << "only crossings";
  XtVaSetValues(hint, XgcNwaitPeriod, 500, nullptr);
  KDX_unregister_hint(b);
  XtDestroyWidget(XtParent(b));
  pump();
}

TEST(TextWindow, SizedToTextAndClosedOnce) {
  ORNU_REQUIRE_DISPLAY();
  Widget b = realized_button(100, 600);
  // The big setting holds for one window only: this shell is named bigtext, while the editable one
  // made later without a new call is named menu.
  KDX_textwin_setbig(1);
  KDX_textwin *tw = new_KDX_textwin_2001(b, "hello", 1, count_kill, nullptr);
  ASSERT_NE(tw, nullptr);
  EXPECT_STREQ(XtName(tw->shell), "bigtext");
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  KDX_textwin_text_size(tw->text, "hello", &w1, &h1);
  KDX_textwin_text_size(tw->text, std::string(20, 'y').c_str(), &w2, &h2);
  EXPECT_EQ(w1, w2) << "lines shorter than 20 size like 20";
  // The longest line decides the width and the number of lines the height. The line of 300
  // characters is held at 100, while the short one above it still adds to the height.
  KDX_textwin_text_size(tw->text, ("x\n" + std::string(300, 'y')).c_str(), &w2, &h2);
  int w3 = 0, h3 = 0;
  KDX_textwin_text_size(tw->text, std::string(100, 'y').c_str(), &w3, &h3);
  EXPECT_EQ(w2, w3) << "long lines size like 100";
  EXPECT_GT(h2, h3) << "two lines are taller than one";
  EXPECT_EQ(tw->shell_width, w1);
  // A null text is shown as a single blank.
  KDX_textwin_alter(tw, nullptr);
  char *now = XmTextGetString(tw->text);
  EXPECT_STREQ(now, " ");
  XtFree(now);
  Widget quit = XtNameToWidget(tw->action_area, "Quit");
  ASSERT_NE(quit, nullptr);
  // Quit closes the window and calls the kill function once. The window's structure is not touched
  // after this.
  XtCallCallbacks(quit, XmNactivateCallback, nullptr);
  EXPECT_EQ(killed, 1);

  // The editable kind: "Set" only rings the bell and leaves the window open.
  KDX_textwin *ed = new_KDX_textwin(b, "edit me", KDX_TEXTWIN_EDITABLE);
  ASSERT_NE(ed, nullptr);
  EXPECT_STREQ(XtName(ed->shell), "menu");
  Widget set = XtNameToWidget(ed->action_area, "Set");
  ASSERT_NE(set, nullptr);
  XmTextSetString(ed->text, const_cast<char *>("edited"));
  XtCallCallbacks(set, XmNactivateCallback, nullptr);
  // Finding the Set button again shows that the action area is still there, and the text read next
  // must be the edited one.
  EXPECT_NE(XtNameToWidget(ed->action_area, "Set"), nullptr);
  char *kept = XmTextGetString(ed->text);
  EXPECT_STREQ(kept, "edited");
  XtFree(kept);
  XtCallCallbacks(XtNameToWidget(ed->action_area, "Quit"), XmNactivateCallback, nullptr);
  EXPECT_EQ(new_KDX_textwin(nullptr, "x", 1), nullptr);
  XtDestroyWidget(XtParent(b));
  pump();
}

// The background is black so that the drag test can recognise the outline as a pixel other than
// zero. The shell is realized but not waited for, which is left to the caller.
Widget drawing_area(int x, int y) {
  Widget top = widget_kit_test::shell(x, y, 100, 100);
  Widget da = XtVaCreateManagedWidget("draw", xmDrawingAreaWidgetClass, top, XmNwidth, 100, XmNheight, 100,
                                      XmNbackground, BlackPixelOfScreen(XtScreen(top)), nullptr);
  XtRealizeWidget(top);
  return da;
}

TEST(RubberBand, DragUpAndLeftAndGrabRefused) {
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = widget_kit_test::display();
  Widget da = drawing_area(600, 100);
  ASSERT_TRUE(ornu_test::wait_until([&] { return KDX_widget_visible(da); }, 30000, nullptr, pump));
  Position ox = 0, oy = 0;
  XtTranslateCoords(da, 0, 0, &ox, &oy);
  // Another client moves the pointer up and to the left with button 1
  // held, waits until the outline shows at the end point, then lets go.
  std::atomic<bool> done{false};
  // The drag keeps the main thread busy until the button is released, so the pointer has to be
  // moved from a second thread. It opens a connection of its own and does not share the toolkit's.
  std::thread mover([&] {
    Display *other = XOpenDisplay(ornu_test::private_display_name().c_str());
    if (other == nullptr) return;
    XTestFakeMotionEvent(other, 0, ox + 70, oy + 80, CurrentTime);
    XTestFakeButtonEvent(other, 1, True, CurrentTime);
    XTestFakeMotionEvent(other, 0, ox + 40, oy + 50, CurrentTime);
    XTestFakeMotionEvent(other, 0, ox + 20, oy + 30, CurrentTime);
    XSync(other, False);
    // The button is released only after the outline has reached (20, 30). Letting go earlier could
    // end the drag before it had followed the last motion.
    ornu_test::wait_until([&] { return ornu_test::read_pixel(other, XtWindow(da), 20, 30) != 0; }, 30000);
    XTestFakeButtonEvent(other, 1, False, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
    done = true;
  });
  // The drag must begin with button 1 already down, so the main thread asks the server for the
  // button state until the other client has pressed it.
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        Window r, c;
        int rx, ry, wx, wy;
        unsigned m = 0;
        XQueryPointer(dpy, XtWindow(da), &r, &c, &rx, &ry, &wx, &wy, &m);
        return (m & Button1Mask) != 0;
      },
      3000));
  int x2 = -1, y2 = -1;
  // The drag starts at (70, 80) and gives back the opposite corner, which lies above and to the
  // left here, without swapping the two.
  XVQ_drag_rectangle(da, 70, 80, &x2, &y2);
  mover.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(x2, 20);
  EXPECT_EQ(y2, 30);
  XSync(dpy, False);
  // Row 30 is the upper side of the rectangle, and 20, 45 and 70 are its left end, its middle and
  // its right end.
  for (int p : {20, 45, 70}) EXPECT_EQ(ornu_test::read_pixel(dpy, XtWindow(da), p, 30), 0UL) << "outline erased";

  // With the pointer grabbed by another client: the start point at once.
  Display *other = XOpenDisplay(ornu_test::private_display_name().c_str());
  ASSERT_NE(other, nullptr);
  // Only one client can hold the pointer, so while this grab lasts the drags cannot get their own.
  // The rectangle then ends where it began and the circle has radius 0.
  ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime),
            GrabSuccess);
  XSync(other, False);
  XVQ_drag_rectangle(da, 5, 6, &x2, &y2);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y2, 6);
  int r = -1;
  XVQ_drag_circle(da, 5, 6, &r);
  EXPECT_EQ(r, 0);
  // Closing the connection also ends the grab, so later tests can use the pointer again.
  XCloseDisplay(other);
  XtDestroyWidget(XtParent(da));
  pump();
}

TEST(Melt, SmallWidgetsUntouchedAndTheMeltEnds) {
  ORNU_REQUIRE_DISPLAY();
  // At 57 by 40 the widget is too small to melt and must be left alone.
  Widget top = widget_kit_test::shell(0, 0, 57, 40);
  Widget small = XtVaCreateManagedWidget("s", xmDrawingAreaWidgetClass, top, XmNwidth, 57, XmNheight, 40, nullptr);
  XtRealizeWidget(top);
  pump();
  XVQ_melt_widget(small);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  // The melt covers the widget with a child window, so counting the children shows whether one was
  // left behind. The list is allocated by Xlib and must be freed when it is not null.
  XQueryTree(XtDisplay(small), XtWindow(small), &root, &parent, &kids, &n);
  if (kids) XFree(kids);
  EXPECT_EQ(n, 0u);
  XtDestroyWidget(top);
  Widget da = drawing_area(300, 500);
  pump();
  XVQ_melt_widget(da);  // returns once the strips reach the bottom
  XQueryTree(XtDisplay(da), XtWindow(da), &root, &parent, &kids, &n);
  if (kids) XFree(kids);
  EXPECT_EQ(n, 0u) << "the covering window is gone";
  XtDestroyWidget(XtParent(da));
  pump();
}

TEST(PluckSound, RunsTheProgramWithArgumentsOneAfterTheOther) {
  const std::string dir = make_temp_dir();
  const std::string log = dir + "/plays";
  {
    std::ofstream s(dir + "/sox");
    // Each run of the script adds one line with all its arguments, so the log shows the number of
    // plays, their order and the notes.
    s << "#!/bin/sh\necho \"$*\" >> '" << log << "'\n";
  }
  chmod((dir + "/sox").c_str(), 0755);
  EnvGuard env;
  // PATH holds the temporary directory alone, so a real sox cannot be picked up. The script still
  // runs, because it names its shell by a full path.
  env.set("PATH", dir.c_str());
  THD_forget_path_programs();
  XVQ_pluck_sound(0);
  XVQ_pluck_sound(3);
  // The log is read right after the calls, so the programs must have finished by the time these
  // return.
  const std::string plays = slurp(log);
  std::istringstream in(plays);
  std::string line;
  const char *order[3] = {"pluck E3 pluck F3", "pluck F3 pluck E3", "pluck E3 pluck F3"};
  // The two notes change places from one play to the next. Calls with 0 and 3 must leave three
  // lines in all, and the read after the loop makes sure there is no fourth.
  for (const char *want : order) {
    ASSERT_TRUE(std::getline(in, line)) << plays;
    EXPECT_NE(line.find(want), std::string::npos) << line;
    EXPECT_NE(line.find("-n -d synth 0.5"), std::string::npos) << line;
  }
  EXPECT_FALSE(std::getline(in, line));
  unlink(log.c_str());
  unlink((dir + "/sox").c_str());
  rmdir(dir.c_str());
  THD_forget_path_programs();
}

}  // namespace
