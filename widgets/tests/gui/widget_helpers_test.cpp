// The small widget helpers, the settings lookup and screen placement.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/Xresource.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include "widgets/arrow_value.h"
#include "widgets/screen_placement.h"
#include "widgets/tests/gui/widget_kit_support.h"
#include "widgets/widget_helpers.h"

namespace {

// Checks the small widget helpers against fixed expectations: settings lookup, redraw modes,
// colour scaling, widget colours and geometry, file access and the placement of windows on
// monitors. The parsing and fitting tests work on plain values, while the others take their
// display and shells from widget_kit_test and start with ORNU_REQUIRE_DISPLAY. Widgets are
// created, realized and pumped in that order before a result that depends on the server is read.
// Several tests walk through a table of cases and print the failing input with the result.
TEST(WidgetSettings, ResourceThenExactThenUpperCaseVariable) {
  // A name of its own, so that the resource set here reaches no other test.
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = widget_kit_test::display();
  ASSERT_NE(dpy, nullptr);
  EnvGuard env;
  env.set("ORNU_kitshade", nullptr);
  // With the exact name unset only the upper-case variable answers. Setting the exact name
  // afterwards, while the other still holds green, shows which of the two goes first.
  env.set("ORNU_KITSHADE", "green");
  EXPECT_STREQ(KDX_get_setting(dpy, "kitshade"), "green");
  env.set("ORNU_kitshade", "blue");
  EXPECT_STREQ(KDX_get_setting(dpy, "kitshade"), "blue");
  // XtDatabase hands out the display's own database, so the resource counts from the next lookup
  // on and wins over both variables. A lookup without a display has no database to ask and falls
  // back to blue.
  XrmDatabase db = XtDatabase(dpy);
  XrmPutStringResource(&db, "ORNU.kitshade", "yellow");
  EXPECT_STREQ(KDX_get_setting(dpy, "kitshade"), "yellow");
  EXPECT_STREQ(KDX_get_setting(nullptr, "kitshade"), "blue");
  EXPECT_EQ(KDX_get_setting(dpy, ""), nullptr);
  // A name of 251 characters is refused with null, just as the empty name is.
  EXPECT_EQ(KDX_get_setting(dpy, std::string(251, 'a').c_str()), nullptr);
}

TEST(WidgetRedraw, ModeFromTheVariable) {
  struct Case {
    const char *value;
    int mode;
    bool complains;
  } cases[] = {{nullptr, 0, false}, {"no", 0, false},      {"Yes", 1, false},
               {"REMANAGE", 4, false}, {"remanage", 0, true}, {"maybe", 0, true}};
  // REMANAGE is matched by case: in capitals it gives 4 silently, in small letters it gives 0 and
  // a complaint. An unset variable and "no" also give 0 but stay quiet.
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(KDX_parse_redraw_mode(c.value), c.mode) << (c.value ? c.value : "unset");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("** invalid ORNU_DO_X11_REDRAW") != std::string::npos, c.complains) << err;
  }
}

TEST(WidgetColours, ScalingKeepsHueAndNeverGivesZero) {
  unsigned char r = 255, g = 0, b = 0;
  // Red is already at 255, so the factor is held at 1. One is added to each result, which lifts
  // the zero channels to 1, and red is capped at 255.
  KDX_scale_rgb(2.0f, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(b, 1);
  r = 100, g = 50, b = 200;
  KDX_scale_rgb(2.0f, &r, &g, &b);  // blue saturates first: factor 255/200
  EXPECT_EQ(b, 255);
  // The factor 255 / 200 is 1.275, so red becomes 100 * 1.275 + 1 = 128.5 and is cut to 128. Using
  // the same factor for the three channels keeps the hue.
  EXPECT_EQ(r, static_cast<unsigned char>(100 * (255.0f / 200.0f) + 1));
  // Black has no hue to keep, so only upper limits are checked. The repeats would catch a value
  // that goes past them in some calls but not in others.
  for (int i = 0; i < 50; ++i) {
    r = g = b = 0;
    KDX_scale_rgb(0.5f, &r, &g, &b);
    EXPECT_LT(r, 32);
    EXPECT_LT(g, 16);
    EXPECT_LT(b, 24);
  }
}

TEST(WidgetHelpers, InversionGeometryAndNullifying) {
  ORNU_REQUIRE_DISPLAY();
  Widget top = widget_kit_test::shell(10, 10, 200, 100);
  ASSERT_NE(top, nullptr);
  // The shell is not realized yet, so the first geometry query has no window to ask and must take
  // the size the button would like to have.
  Widget b = XtVaCreateManagedWidget("Press me", xmPushButtonWidgetClass, top, nullptr);
  int w = 0, h = 0;
  KDX_widget_geom(b, &w, &h, nullptr, nullptr);
  EXPECT_GT(w, 0) << "an unrealized widget reports its preferred size";
  EXPECT_GT(h, 0);
  XtRealizeWidget(top);
  widget_kit_test::pump();
  EXPECT_EQ(KDX_widget_depth(b), 24);
  Pixel fg0 = 0, bg0 = 0, fg1 = 0, bg1 = 0;
  XtVaGetValues(b, XmNforeground, &fg0, XmNbackground, &bg0, nullptr);
  // Inverting swaps foreground and background, so a second call must bring back the first pair.
  KDX_invert_widget(b);
  XtVaGetValues(b, XmNforeground, &fg1, XmNbackground, &bg1, nullptr);
  EXPECT_EQ(fg1, bg0);
  EXPECT_EQ(bg1, fg0);
  KDX_invert_widget(b);
  XtVaGetValues(b, XmNforeground, &fg1, XmNbackground, &bg1, nullptr);
  EXPECT_EQ(fg1, fg0);
  EXPECT_EQ(bg1, bg0);

  KDX_set_widget_bg(b, "#ff0000", 0);
  XtVaGetValues(b, XmNbackground, &bg1, nullptr);
  // The depth of 24 checked above lets the pixel be compared directly with the red, green and blue
  // bytes of the colour name.
  EXPECT_EQ(bg1, 0xff0000UL);
  // Cursors: none of its own, a cached font cursor, and out of range.
  KDX_alter_widget_cursor(b, -200, nullptr, nullptr);
  KDX_alter_widget_cursor(b, -KDX_CURSOR_HAND, "yellow", "red");
  // These calls return nothing to compare. The unknown colour name shows that a failed colour
  // lookup does not end the program.
  KDX_alter_widget_cursor(b, -KDX_CURSOR_HAND, "not a colour", "red");

  // Flashing leaves the colours as they were.
  XtVaGetValues(b, XmNforeground, &fg0, XmNbackground, &bg0, nullptr);
  KDX_flash_widget(2, b);
  // The list of widgets has no count and ends at the null widget, which must therefore be passed.
  KDX_flash_widgets(1, b, top, static_cast<Widget>(nullptr));
  XtVaGetValues(b, XmNforeground, &fg1, XmNbackground, &bg1, nullptr);
  EXPECT_EQ(fg1, fg0);
  EXPECT_EQ(bg1, bg0);
  // Visual and colormap resources.
  Visual *vis = nullptr;
  XtVaGetValues(top, XmNvisual, &vis, nullptr);
  EXPECT_EQ(KDX_widget_visual(b), vis);  // the shell's own resource (none: copied from the parent window)
  const Colormap cmap = KDX_widget_colormap(b);
  EXPECT_NE(cmap, 0UL);
  KDX_set_widget_colormap(b, cmap);
  EXPECT_EQ(KDX_widget_colormap(b), cmap);
  EXPECT_EQ(KDX_widget_visual(nullptr), nullptr);

  // A cancelled nullification leaves the variable alone.
  Widget kept = b;
  // The cancel call names the same widget and the same variable as the registration. After the
  // destroy, kept still holds the old pointer, which may be compared with null but no longer used.
  XVQ_destroy_nullify(b, &kept);
  XVQ_destroy_nullify_cancel(b, &kept);
  Widget watched = b;
  XVQ_destroy_nullify(b, &watched);
  XtDestroyWidget(b);
  widget_kit_test::pump();
  EXPECT_EQ(watched, nullptr);
  EXPECT_NE(kept, nullptr);
  XtDestroyWidget(top);
}

TEST(WidgetHelpers, EventTypeNames) {
  const struct {
    int type;
    const char *name;
  } cases[] = {{ButtonPress, "press"}, {ButtonRelease, "release"}, {EnterNotify, "enter"},
               {LeaveNotify, "leave"}, {KeyPress, "dunno"},        {0, "dunno"}};
  for (const auto &c : cases) EXPECT_STREQ(KDX_event_typename(c.type), c.name) << c.type;
}

TEST(WidgetHelpers, FileOpenable) {
  char dir[] = "/tmp/kitfileXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string rw = std::string(dir) + "/rw", ro = std::string(dir) + "/ro";
  fclose(fopen(rw.c_str(), "w"));
  fclose(fopen(ro.c_str(), "w"));
  chmod(ro.c_str(), 0444);
  EXPECT_EQ(KDX_file_openable(rw.c_str()), 2);
  // The result is 2 for reading and writing, 1 for reading only and 0 for neither. Root may write
  // in spite of mode 0444, so the expected value depends on the effective user.
  EXPECT_EQ(KDX_file_openable(ro.c_str()), geteuid() == 0 ? 2 : 1);
  EXPECT_EQ(KDX_file_openable((std::string(dir) + "/none").c_str()), 0);
  EXPECT_EQ(KDX_file_openable(""), 0);
  EXPECT_EQ(KDX_file_openable(nullptr), 0);
  unlink(rw.c_str());
  unlink(ro.c_str());
  rmdir(dir);
}

TEST(ScreenPlacement, LayoutTextForms) {
  // The text is a count followed by five numbers for each monitor: index, left, top, width and
  // height. The edges are derived, so the second monitor ends at 1920 + 1280 = 3200.
  const auto a = XVQ_parse_monitor_layout("2:0,0,0,1920,1080:1,1920,0,1280,1024");
  const auto b = XVQ_parse_monitor_layout("2 0 0 0 1920 1080 1 1920 0 1280 1024");
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(a[i].xbot, b[i].xbot);
    EXPECT_EQ(a[i].xtop, b[i].xtop);
    EXPECT_EQ(a[i].ytop, b[i].ytop);
  }
  EXPECT_EQ(a[1].xbot, 1920);
  EXPECT_EQ(a[1].xtop, 3200);
  // A layout of a single monitor gives an empty list even though its group is complete.
  EXPECT_TRUE(XVQ_parse_monitor_layout("1 0 0 0 800 600").empty());
  EXPECT_EQ(XVQ_parse_monitor_layout("3 0 0 0 10 10 1 10 0 10").size(), 1u) << "stops at the first incomplete group";
  // More than 64 monitors are all read; a huge count reads only what is there.
  std::string many = "70";
  // Monitor i starts at 10 * i, so the last of the 70 must start at 690.
  for (int i = 0; i < 70; ++i) many += " " + std::to_string(i) + " " + std::to_string(10 * i) + " 0 10 10";
  const auto m = XVQ_parse_monitor_layout(many.c_str());
  ASSERT_EQ(m.size(), 70u);
  EXPECT_EQ(m[69].xbot, 690);
  EXPECT_EQ(XVQ_parse_monitor_layout("2000000000 0 0 0 10 10 1 10 0 10 10").size(), 2u);
}

TEST(ScreenPlacement, FittingOntoMonitors) {
  const XVQ_monitor one[] = {{0, 0, 1920, 1200}};
  const XVQ_monitor two[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  struct Case {
    const XVQ_monitor *mon;
    int n, x, y, w, h, xe, ye;
  } cases[] = {
      {one, 1, 1800, 10, 300, 200, 1609, 10},  // off the right edge
      {one, 1, 0, 0, 300, 200, 5, 5},          // margins always applied
      {one, 1, 100, 100, 3000, 100, 5, 100},   // wider than the monitor
      {two, 2, 1700, 10, 400, 100, 1509, 10},  // stays on the left monitor
      {two, 2, 2000, 10, 400, 100, 2000, 10},  // stays on the right monitor
      {two, 2, -50, 500, 100, 100, 5, 500},    // nearest monitor: the left one
      {two, 2, 3300, 500, 100, 100, 3089, 500},
  };
  // The right margin is 11 and the left one 5. The first case gives 1920 - 300 - 11 = 1609, and
  // the last 3200 - 100 - 11 = 3089. For the window 3000 wide both margins cannot hold, and the
  // left one wins.
  for (const Case &c : cases) {
    int x = -1, y = -1;
    XVQ_fit_to_monitors(c.mon, c.n, c.x, c.y, c.w, c.h, &x, &y);
    EXPECT_EQ(x, c.xe) << "at " << c.x << "," << c.y;
    EXPECT_EQ(y, c.ye) << "at " << c.x << "," << c.y;
  }
  // A negative width leaves the outputs untouched, so the 77 set here must survive.
  int x = 77, y = 77;
  XVQ_fit_to_monitors(one, 1, 10, 10, -1, 10, &x, &y);
  EXPECT_EQ(x, 77);
}

TEST(ScreenPlacement, WholeScreenAndVisibilize) {
  ORNU_REQUIRE_DISPLAY();
  Display *dpy = widget_kit_test::display();
  ASSERT_NE(dpy, nullptr);
  int x = 0, y = 0;
  XVQ_xineramize(dpy, 1200, 10, 300, 200, &x, &y);  // the server's screen is 1280 wide
  EXPECT_EQ(x, 1280 - 300 - 11);
  EXPECT_EQ(y, 10);
  // At (1200, 950) the 200 by 100 shell would reach 1400 and 1050, past the 1280 by 1024 screen in
  // both directions.
  Widget top = widget_kit_test::shell(1200, 950, 200, 100);
  XtRealizeWidget(top);
  widget_kit_test::pump();
  XVQ_visibilize_widget(top);
  widget_kit_test::pump();
  // The variables are of type Position because XtVaGetValues writes just the size of the resource,
  // which is smaller than an int.
  Position px = 0, py = 0;
  XtVaGetValues(top, XmNx, &px, XmNy, &py, nullptr);
  EXPECT_LE(px + 200, 1280);
  EXPECT_LE(py + 100, 1024);
  XtDestroyWidget(top);
}

}  // namespace
