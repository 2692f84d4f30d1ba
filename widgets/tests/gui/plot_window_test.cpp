// Plot windows on the private server: size and place from the geometry
// setting, the plot drawn in the drawing area, the save dialog's names
// (savers by suffix, PostScript otherwise, refused names, no overwriting,
// nothing ever run by a shell), the print command, expose series, closing
// order, the Freeze button's one-shot action; live time-series windows
// drawing only what is added.
// clang-format off
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "widgets/tests/gui/plot_test_support.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <Xm/DrawingA.h>
#include <Xm/TextF.h>

#include "plot/memplot.h"
#include "plot/memplot_rgb.h"
#include "plot/tsplot.h"
#include "plot/tsplot_variants.h"
#include "runtime/program_lookup.h"
#include "widgets/plot_window.h"
#include "widgets/plot_x11.h"
#include "widgets/tsplot_windows.h"
// clang-format on

namespace {

using plot_test::connection;

// A stat that fails for whatever reason counts as "not there", so a false here also covers an
// unreadable parent directory.
bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// A plot of a red box over most of the page, under a fresh unique name.
memplot_record *box_plot() {
  // The unique name lets several windows hold such plots at once. The new plot becomes the active
  // one, which is how the colour and box calls, and the returned pointer, find it.
  memplot_create_unique("boxplot", 1.3f);
  memplot_set_color(1.0f, 0.0f, 0.0f);
  memplot_fill_box(0.2f, 0.2f, 1.1f, 0.8f);
  return memplot_get_active();
}

// XtWindow gives 0 until the widget is realized. Tests wait for this before they read pixels or
// build events, because both need a real window id.
bool drawn(memplot_window *w) { return XtWindow(w->drawing) != 0; }

// The parsing half runs before ORNU_REQUIRE_DISPLAY, so it is checked even where no private server
// can be had.
TEST(PlotWindow, GeometrySettingGivesSizeAndPlace) {
  // The value -1 stands for a part that was not given or could not be read. In "640xab" the width
  // is taken before the text goes bad, so the result is 640 with -1 for the height.
  struct Case {
    const char *text;
    int w, h, x, y;
  } parse[] = {
      {"300x200+10+20", 300, 200, 10, 20},
      {"800x600", 800, 600, -1, -1},
      {"+5+5", -1, -1, 5, 5},
      {"", -1, -1, -1, -1},
      {"junk", -1, -1, -1, -1},
      {"640xab", 640, -1, -1, -1},
  };
  for (const Case &c : parse) {
    int w, h, x, y;
    memplot_parse_geometry(c.text, &w, &h, &x, &y);
    EXPECT_EQ(w, c.w) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }

  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  // The opened size differs from the parsed one: 300x200 comes out as 520x400, the same size as
  // when only a place is given, while 800x600 is kept as asked.
  struct Open {
    const char *geom;
    int w, h, x, y;  // x, y -1: not checked
  } opens[] = {{"300x200+10+20", 520, 400, 10, 20}, {"800x600", 800, 600, -1, -1}, {"+5+5", 520, 400, 5, 5}};
  for (const Open &o : opens) {
    EnvGuard env;
    env.set("ORNU_tsplotgeom", o.geom);
    memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
    ASSERT_NE(w, nullptr);
    // XtVaGetValues writes through these pointers with the resource's own size, so they must be
    // Dimension and Position; an int would be only partly filled.
    Dimension width = 0, height = 0;
    Position x = 0, y = 0;
    XtVaGetValues(w->top, XtNwidth, &width, XtNheight, &height, XtNx, &x, XtNy, &y, nullptr);
    EXPECT_EQ(width, o.w) << o.geom;
    EXPECT_EQ(height, o.h) << o.geom;
    // A place is checked only when the setting names one; otherwise the position is left open. The
    // x value stands for both, as the table gives x and y together.
    if (o.x >= 0) {
      EXPECT_EQ(x, o.x) << o.geom;
      EXPECT_EQ(y, o.y) << o.geom;
    }
    memplot_window_delete(w);
  }
  EXPECT_EQ(memplot_to_window(nullptr, nullptr, nullptr), nullptr);
}

TEST(PlotWindow, DrawsThePlotFillingTheDrawingArea) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  // The size is read and the window id taken only once the drawing area is realized.
  ASSERT_TRUE(plot_test::wait_for([&] { return drawn(w); }));
  Dimension dw = 0, dh = 0;
  XtVaGetValues(w->drawing, XtNwidth, &dw, XtNheight, &dh, nullptr);
  ASSERT_GT(dw, 100);
  // Free aspect: the page spans the whole area, so its centre is in the box
  // and its corners are white.
  const Window win = XtWindow(w->drawing);
  // The first drawing comes through events, so the centre is polled instead of read once. In page
  // units the centre is (0.65, 0.5), inside the box that spans 0.2 to 1.1 across and 0.2 to 0.8
  // up.
  ASSERT_TRUE(plot_test::wait_for([&] { return ornu_test::read_pixel(t.dpy, win, dw / 2, dh / 2) == 0xff0000UL; }));
  // An explicit redraw over the finished picture must leave the same pixels, both in the box and
  // in the white margin.
  memplot_window_redraw(w);
  plot_test::pump();
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, win, dw / 2, dh / 2), 0xff0000UL);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, win, 2, 2), 0xffffffUL);
  EXPECT_EQ(ornu_test::read_pixel(t.dpy, win, dw - 3, dh - 3), 0xffffffUL);
  memplot_window_delete(w);
}

TEST(PlotWindow, TitleAndDoubleBufferSettings) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_window_set_title("Row graph");
  memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  char *title = nullptr;
  // The title returned here is the shell's own string, so it is not freed, and it must not be used
  // after the window is deleted. The name from XFetchName below is a copy owned by the caller and
  // goes back with XFree.
  XtVaGetValues(w->top, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Row graph");
  char *wm = nullptr;  // what the window manager is shown
  ASSERT_NE(XFetchName(t.dpy, XtWindow(w->top), &wm), 0);
  EXPECT_STREQ(wm, "Row graph");
  XFree(wm);
  memplot_window_delete(w);
  // A null title brings back the default one, which also keeps "Row graph" from reaching windows
  // opened by later tests.
  memplot_window_set_title(nullptr);
  w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  XtVaGetValues(w->top, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "ORNU");
  memplot_window_delete(w);
  // The setting is shared by the whole process, so the old value is kept and put back.
  const int old = memplot_window_get_nodbe();
  memplot_window_set_nodbe(1);
  EXPECT_EQ(memplot_window_get_nodbe(), 1);
  memplot_window_set_nodbe(old);
  plot_test::pump();
}

// Drawing functions are plain pointers with no user data, so the count has to live in a global.
int g_draws = 0;
void count_draws(Display *, Drawable, memplot_record *, int, int, int) { ++g_draws; }

TEST(PlotWindow, OnlyTheLastExposeOfASeriesDraws) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  // This is set before the window opens, so that the drawable bound below is the same window that
  // the exposes are for.
  memplot_window_set_nodbe(1);  // the drawing goes to the window itself
  memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(plot_test::wait_for([&] { return drawn(w); }));
  plot_test::pump();
  // The next plot drawn takes this function and binds it to its drawable. The redraw below makes
  // that binding, and the counter is cleared only afterwards so that this draw is not counted.
  memplot_set_X11_drawfunc(count_draws);
  memplot_window_redraw(w);
  g_draws = 0;
  XEvent ev{};
  ev.xexpose.type = Expose;
  ev.xexpose.display = t.dpy;
  ev.xexpose.window = XtWindow(w->drawing);
  XmDrawingAreaCallbackStruct cbs{XmCR_EXPOSE, &ev, ev.xexpose.window};
  // The count in an expose event tells how many more are to follow. The events with 2 and 1 are
  // passed over and the one with 0 draws, giving a single call.
  for (int count : {2, 1, 0}) {
    ev.xexpose.count = count;
    memplot_window_draw(w->drawing, w, &cbs);
  }
  EXPECT_EQ(g_draws, 1);
  memplot_window_set_nodbe(0);
  memplot_window_delete(w);
}

// The dialog's text is typed and Save pressed.
void type_and_save(memplot_window *w, const char *name) {
  // A refused name leaves the dialog open and a save closes it, so it is opened only when missing;
  // asking again while it is shown would just ring the bell.
  if (w->dialog == nullptr) memplot_save_dialog(nullptr, w, nullptr);
  XmTextFieldSetString(w->save_text, const_cast<char *>(name));
  // The callback is called directly instead of through a button event, so its result can be
  // checked as soon as it returns.
  memplot_save_CB(nullptr, w, nullptr);
}

TEST(PlotWindow, SaveDialogWritesBySuffixAndRefusesUnsafeNames) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  plot_test::scratch_dir dir;
  ASSERT_FALSE(dir.path().empty());
  // A stand-in JPEG converter: a JPEG start marker, then the PNM it is fed.
  mkdir(dir.file("bin").c_str(), 0700);
  // The doubled backslashes leave octal escapes for the shell's printf, which writes the bytes ff
  // d8 ff, the same three that the table below expects at the head of plot.jpg.
  plot_test::write_script(dir.file("bin"), "cjpeg", "printf '\\377\\330\\377'; cat");
  EnvGuard env;
  env.set("PATH", (dir.file("bin") + ":/usr/bin:/bin").c_str());
  // Program lookups are remembered, so they are dropped after PATH changes. The same call at the
  // end of the test keeps a path into the removed directory from being used later.
  THD_forget_path_programs();
  memplot_register_saver(".jpg", memplot_write_jpg);

  memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  memplot_save_dialog(nullptr, w, nullptr);
  ASSERT_NE(w->dialog, nullptr);
  Widget first = w->dialog;
  memplot_save_dialog(nullptr, w, nullptr);  // already shown: only the bell
  EXPECT_EQ(w->dialog, first);

  // A name without a suffix gets ".ps", so "plot" is written as plot.ps; names with a suffix are
  // kept as typed.
  struct Case {
    const char *typed, *written, *magic;
  } saved[] = {
      {"plot.jpg", "plot.jpg", "\xff\xd8\xff"},
      {"plot", "plot.ps", "%!PS"},
      {"plot.eps", "plot.eps", "%!PS"},
      {"$(touch_hacked).ps", "$(touch_hacked).ps", "%!PS"},  // a file name, never a command
  };
  for (const Case &c : saved) {
    type_and_save(w, c.typed);
    EXPECT_EQ(w->dialog, nullptr) << c.typed;
    // The helper gives back nothing for a file that can't be opened, so this comparison fails for
    // a missing file as well as for wrong contents.
    EXPECT_EQ(plot_test::head_of(dir.file(c.written), std::strlen(c.magic)), c.magic) << c.typed;
  }
  EXPECT_FALSE(exists(dir.file("touch_hacked")));

  // Blanks, tabs, slashes, semicolons and pipes are refused. The dialog stays open after the last
  // of these, and the next save types into that same dialog.
  for (const char *bad : {"a b.ps", "sub/x.ps", "x;y.ps", "|lpr", "", "a\tb"}) {
    type_and_save(w, bad);
    EXPECT_NE(w->dialog, nullptr) << "'" << bad << "' is refused and the dialog stays";
  }
  EXPECT_FALSE(exists(dir.file("a b.ps")));
  EXPECT_FALSE(exists(dir.file("sub")));

  // An existing file is not replaced: the writer says so, and the dialog
  // goes as after any save.
  const std::string before = plot_test::head_of(dir.file("plot.ps"), 1 << 20);
  testing::internal::CaptureStderr();
  // This resolves to plot.ps, which the table above already wrote. The contents read before and
  // after must be equal, and the message must name the file.
  type_and_save(w, "plot");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w->dialog, nullptr);
  EXPECT_NE(err.find("plot.ps"), std::string::npos) << err;
  EXPECT_EQ(plot_test::head_of(dir.file("plot.ps"), 1 << 20), before);
  memplot_save_dialog(nullptr, w, nullptr);
  memplot_save_cancel_CB(nullptr, w, nullptr);
  EXPECT_EQ(w->dialog, nullptr);
  memplot_window_delete(w);
  THD_forget_path_programs();
}

TEST(PlotWindow, PrinterButtonFeedsThePageToTheUsersCommand) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  plot_test::scratch_dir dir;
  ASSERT_FALSE(dir.path().empty());
  // The script copies its input to its first argument and ignores the others, so the ";", "touch"
  // and second path handed to it have no effect.
  const std::string printer = plot_test::write_script(dir.path(), "printer", "cat > \"$1\"");
  EnvGuard env;
  // Split into words, run without a shell: the ';' reaches the script as
  // an argument and nothing else runs.
  env.set("ORNU_PSPRINT", (printer + " " + dir.file("printed.ps") + " ; touch " + dir.file("hacked")).c_str());
  memplot_window *w = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(w, nullptr);
  memplot_save_ps_CB(nullptr, w, nullptr);
  // The file is read right after the callback, so the callback has to wait for the print command
  // to finish.
  EXPECT_EQ(plot_test::head_of(dir.file("printed.ps"), 4), "%!PS");
  EXPECT_FALSE(exists(dir.file("hacked")));
  memplot_window_delete(w);
}

struct kill_record {
  int calls = 0;
  // Set inside the callback: true when a lookup by name still leads to the window's own plot.
  bool plot_still_there = false;
  std::string name;
};
kill_record g_kill;
void on_kill(memplot_window *w) {
  ++g_kill.calls;
  // The lookup goes by name because the pointer in the window says nothing about whether the plot
  // is still registered.
  g_kill.plot_still_there = memplot_find(g_kill.name.c_str()) == w->plot;
}

TEST(PlotWindow, ClosingRunsTheKillCallbackBeforeThePlotGoes) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  for (int how = 0; how < 2; ++how) {
    memplot_record *mp = box_plot();
    g_kill = kill_record{};
    // The name is copied now because the record is gone once the window closes, and the final
    // lookup still needs it.
    g_kill.name = mp->name;
    memplot_window *w = memplot_to_window(t.dpy, mp, on_kill);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(plot_test::wait_for([&] { return drawn(w); }));
    if (how == 0) {
      memplot_window_kill(nullptr, w, nullptr);  // "Done"
    } else {
      // The key q in the drawing area.
      XEvent ev{};
      ev.xkey.type = KeyPress;
      ev.xkey.display = t.dpy;
      ev.xkey.window = XtWindow(w->drawing);
      // The keycode is asked from the server's own keyboard map, so the event means q under
      // whatever layout it uses.
      ev.xkey.keycode = XKeysymToKeycode(t.dpy, XK_q);
      XmDrawingAreaCallbackStruct cbs{XmCR_INPUT, &ev, ev.xkey.window};
      memplot_window_input_CB(w->drawing, w, &cbs);
    }
    EXPECT_EQ(g_kill.calls, 1) << how;
    EXPECT_TRUE(g_kill.plot_still_there) << how;
    EXPECT_EQ(memplot_find(g_kill.name.c_str()), nullptr) << how;
    plot_test::pump();
  }
}

int g_clones = 0;
void count_clone(memplot_window *) { ++g_clones; }

TEST(PlotWindow, FreezeButtonRunsItsActionOnceAndSharesThePrinterPlace) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  // Plain windows have no Freeze button.
  memplot_window *plain = memplot_to_window(t.dpy, box_plot(), nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->clone_button, nullptr);
  memplot_window_delete(plain);

  // A press after the action ran: the warning comes with the first such
  // press of the process only.
  std::string warnings;
  for (const bool printer : {false, true}) {
    EnvGuard env;
    if (printer) env.set("ORNU_PSPRINT", "lpr");
    memplot_window *w = memplot_to_window_with_freeze(t.dpy, box_plot(), nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->clone_button, nullptr);
    EXPECT_TRUE(XtIsManaged(w->clone_button));
    int left = 0;
    XtVaGetValues(w->clone_button, XmNleftPosition, &left, nullptr);
    // The button sits at 20 in a window without a print command. With one set it moves to 30,
    // leaving its former place to the printer button.
    EXPECT_EQ(left, printer ? 30 : 20) << printer;
    g_clones = 0;
    w->clone_func = count_clone;
    testing::internal::CaptureStderr();
    // The first press runs the action and clears clone_func; the second finds it null and leads to
    // the warning.
    XtCallCallbacks(w->clone_button, XmNactivateCallback, nullptr);
    XtCallCallbacks(w->clone_button, XmNactivateCallback, nullptr);
    // Output from both windows is joined. Of the four presses two come after the action ran, yet
    // one warning is expected in all, so an earlier test making such a press would break this one.
    warnings += testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_clones, 1) << "one-shot";
    EXPECT_EQ(w->clone_func, nullptr);
    memplot_window_delete(w);
  }
  const size_t first = warnings.find("Not expecting to be here with a NULL CB");
  ASSERT_NE(first, std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("Not expecting", first + 1), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("Warning clonebut_CB:"), std::string::npos) << warnings;  // the callback's own name
}

std::vector<int> g_starts;
void record_start(Display *, Drawable, memplot_record *, int start, int, int) { g_starts.push_back(start); }
// Passed to plot_ts_live_open so that the parameters kept in userdata are released.
void free_params(memplot_window *w) { std::free(w->userdata); }

TEST(LivePlot, AddsAreDrawnAloneAndExposesRedrawAll) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  memplot_window_set_nodbe(1);
  const char *names[] = {"a", "b", "c"};
  memplot_window *w =
      plot_ts_live_open(t.dpy, -3, "time", "value", "live", names, 0.0f, 100.0f, -1.0f, 1.0f, free_params);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->userdata, nullptr);
  ASSERT_TRUE(plot_test::wait_for([&] { return drawn(w); }));
  plot_test::pump();

  std::vector<float> x(11), y0(11), y1(11), y2(11);
  // The x values run from 0 to 100 and all y values lie within -1 to 1, matching the ranges given
  // when the window was opened.
  for (int i = 0; i <= 10; ++i) {
    x[i] = 10.0f * i;
    y0[i] = 0.5f;
    y1[i] = -0.5f;
    y2[i] = i % 2 ? 0.9f : -0.9f;
  }
  const float *ys[] = {y0.data(), y1.data(), y2.data()};
  g_starts.clear();
  memplot_set_X11_drawfunc(record_start);  // binds the drawing area's window
  const int before = w->plot->element_count;
  plot_ts_live_add(w, 11, x.data(), -3, ys);
  const int after_first = w->plot->element_count;
  // Eleven points make 10 segments, and three series make 30 elements.
  EXPECT_EQ(after_first - before, 30);  // 10 lines per box
  plot_ts_live_add(w, 11, x.data(), -3, ys);
  memplot_window_redraw(w);
  // Each add draws from the element count as it stood before that add, while the redraw starts
  // again at 0.
  EXPECT_EQ(g_starts, (std::vector<int>{before, after_first, 0}));

  // Nothing for bad pieces.
  plot_ts_live_add(w, 1, x.data(), -3, ys);
  plot_ts_live_add(w, 11, nullptr, -3, ys);
  plot_ts_live_add(w, 11, x.data(), 0, ys);
  EXPECT_EQ(g_starts.size(), 3U);
  // The binding goes by window id, so it is dropped while the drawing area still has its window,
  // before the delete below.
  memplot_X11_forget_drawable(XtWindow(w->drawing));
  memplot_window_set_nodbe(0);
  memplot_window_delete(w);

  // No window comes back for zero series, for an x range whose ends are equal (1 to 1), or without
  // a display.
  EXPECT_EQ(plot_ts_live_open(t.dpy, 0, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(plot_ts_live_open(t.dpy, 1, nullptr, nullptr, nullptr, nullptr, 1, 1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(plot_ts_live_open(nullptr, 1, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, nullptr), nullptr);
}

// The top-level windows of the screen.
std::vector<Window> top_windows(Display *dpy) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  // XQueryTree returns 0 on failure, which leaves the result empty. The list of children belongs
  // to the caller and is freed separately.
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n) != 0) out.assign(kids, kids + n);
  if (kids != nullptr) XFree(kids);
  return out;
}

// Asks every top-level window not in `before` to close, as a window
// manager's close does.
void close_new_windows(Display *dpy, const std::vector<Window> &before) {
  for (Window w : top_windows(dpy)) {
    // Windows that were open before the snapshot are left alone, so windows of other tests stay
    // up.
    if (std::find(before.begin(), before.end(), w) != before.end()) continue;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // here the test's own toolkit connection.
    XSendEvent(dpy, w, False, NoEventMask, &ev);
  }
  XFlush(dpy);
}

int g_killed = 0;
void count_kill(memplot_window *) { ++g_killed; }

// The signs of nx and ny choose the layout: the window's plot is the one
// plot_ts_mem makes with the matching mask.
TEST(SeriesWindow, SignsOfTheSizesChooseBoxesAndScales) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  std::vector<float> y0(20), y1(20), y2(20);
  for (int i = 0; i < 20; ++i) {
    y0[i] = static_cast<float>(i);
    y1[i] = 100.0f + static_cast<float>(i % 3);
    y2[i] = -5.0f * static_cast<float>(i % 2);
  }
  const float *ys[] = {y0.data(), y1.data(), y2.data()};
  // Builds the same plot without a window, keeps only its element count and deletes it. A plot
  // that could not be made counts as -1.
  auto count_of = [&](int mask) {
    memplot_record *p = plot_ts_mem(20, nullptr, 3, mask, ys, "index", nullptr, "t", nullptr);
    const int n = p != nullptr ? p->element_count : -1;
    memplot_delete(p);
    return n;
  };
  const int counts[4] = {count_of(0), count_of(1), count_of(2), count_of(3)};
  // These differences give the comparison below its force: if the masks gave equal counts, a wrong
  // layout would pass unnoticed.
  EXPECT_NE(counts[0], counts[1]);
  EXPECT_NE(counts[1], counts[3]);
  struct Case {
    // A negative ny adds 1 to the mask and a negative nx adds 2, so -20 with -3 gives 3.
    int nx, ny, mask;
  } cases[] = {{20, 3, 0}, {20, -3, 1}, {-20, 3, 2}, {-20, -3, 3}};
  for (const Case &c : cases) {
    // plot_ts_window hands back no window, so the new one is found as the difference from this
    // list, and its plot as the active plot.
    const std::vector<Window> before = top_windows(t.dpy);
    g_killed = 0;
    plot_ts_window(t.dpy, c.nx, nullptr, c.ny, ys, "index", nullptr, "t", nullptr, count_kill);
    memplot_record *shown = memplot_get_active();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->element_count, counts[c.mask]) << c.nx << " " << c.ny;
    plot_test::pump();
    close_new_windows(t.dpy, before);
    // The close request arrives as an event, so the kill callback runs while the wait handles
    // events.
    EXPECT_TRUE(plot_test::wait_for([&] { return g_killed == 1; })) << c.nx << " " << c.ny;
  }
  // Nothing without a display or with too few points.
  const int plots = memplot_active_count();
  plot_ts_window(nullptr, 20, nullptr, 3, ys, nullptr, nullptr, nullptr, nullptr, nullptr);
  plot_ts_window(t.dpy, 1, nullptr, 3, ys, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The refused calls must not leave a plot behind either.
  EXPECT_EQ(memplot_active_count(), plots);
}

}  // namespace

namespace {
int g_errorbar_kills = 0;
void count_errorbar_kill(memplot_window *) { ++g_errorbar_kills; }
}  // namespace

TEST(SeriesWindow, ErrorBarPlotInItsOwnWindow) {
  ORNU_REQUIRE_DISPLAY();
  auto &t = connection();
  const float x[] = {1, 2, 3, 4}, y[] = {2, 3, 1, 4}, dy[] = {0.5f, 0.2f, 0.1f, 0.3f};
  memplot_window *w = plot_ts_errorbar_window(t.dpy, 4, x, y, dy, "x", "y", "bars", count_errorbar_kill);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->plot, nullptr);
  // A twin made without a window from the same data gives the expected element count, so no number
  // is fixed here.
  memplot_record *direct = plot_ts_errorbar_mem(4, x, y, dy, "x", "y", "bars");
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(w->plot->element_count, direct->element_count);
  memplot_delete(direct);
  ASSERT_TRUE(plot_test::wait_for([&] { return drawn(w); }));
  g_errorbar_kills = 0;
  // Deleting the window from the program also runs the kill callback, exactly once.
  memplot_window_delete(w);
  EXPECT_EQ(g_errorbar_kills, 1);
  EXPECT_EQ(plot_ts_errorbar_window(t.dpy, 0, x, y, dy, "x", "y", "bars", nullptr), nullptr);
  plot_test::pump();
}
