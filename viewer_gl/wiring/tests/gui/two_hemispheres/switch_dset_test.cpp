// The Surface Controller's "Switch Dset" list as a new user works it, with
// real clicks (XTest): two datasets loaded with "Load Dset", then the list
// opened with "Switch Dset" and a dataset chosen with a double click, which
// closes the list, three times over: the list opens every time, where the
// pointer pressed the button (not at the screen's corner over the viewer's
// menu), and the chosen dataset becomes the one shown.
#include <gtest/gtest.h>

#include <string>

#include "surface/colour/overlay_record.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/object_controller.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include <Xm/List.h>

namespace {

using namespace two_hemispheres;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box root_box(Widget w) {
  Box b;
  Window child = 0;
  XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, &b.x, &b.y, &child);
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  b.w = wd;
  b.h = ht;
  return b;
}

// The 1-based row of the list whose text holds `stem`, 0 when none.
int row_of(Widget list, const char *stem) {
  XmStringTable items = nullptr;
  int n = 0;
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &n, nullptr);
  for (int i = 0; i < n; ++i) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    const bool found = t != nullptr && std::strstr(t, stem) != nullptr;
    XtFree(t);
    if (found) return i + 1;
  }
  return 0;
}

// A double click of button 1 on row `row` of the list (real events).
void double_click_row(Widget list, int row) {
  Position x = 0, y = 0;
  Dimension w = 0, h = 0;
  XmListPosToBounds(list, row, &x, &y, &w, &h);
  Position rx = 0, ry = 0;
  XtTranslateCoords(list, static_cast<Position>(x + w / 2), static_cast<Position>(y + h / 2), &rx, &ry);
  Display *dpy = XtDisplay(list);
  raise_shells(list);
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  for (int k = 0; k < 2; ++k) {
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  }
  XFlush(dpy);
}

TEST(SwitchDset, TheListOpensAtThePointerEveryTimeAndSwitchesTheDataset) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  std::string rows_a, rows_b;
  for (int i = 0; i < SO->N_Node; ++i) {
    rows_a += std::to_string(i) + "\n";
    rows_b += std::to_string(SO->N_Node - i) + "\n";
  }
  ASSERT_TRUE(load_dset(c, v.dir.write("first.1D.dset", rows_a), "first", &said)) << said;
  ASSERT_TRUE(load_dset(c, v.dir.write("second.1D.dset", rows_b), "second", &said)) << said;
  Widget button = XtNameToWidget(static_cast<Widget>(c->TLS), "*Switch Dset");
  ASSERT_NE(button, nullptr);
  auto shown = [&] { return static_cast<PLIV_OVERLAYS *>(c->curColPlane); };
  for (const char *stem : {"first", "second", "first"}) {
    SCOPED_TRACE(std::string("choosing ") + stem);
    Printed printed;
    click(button, XtGetMultiClickTime(XtDisplayOfObject(button)) + 100);
    auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList);
    ASSERT_NE(SL, nullptr);
    const bool open = ornu_test::wait_until(
        [&] { return SL->ListShell != nullptr && mapped(static_cast<Widget>(SL->ListShell)); }, 10000, nullptr, settle);
    said += printed.take();
    ASSERT_TRUE(open) << "\"Switch Dset\" opened no list\n" << said;
    // At the pointer that pressed the button.
    Widget shell = static_cast<Widget>(SL->ListShell);
    const Box list = root_box(shell);
    int px = 0, py = 0;
    on_root(button, 0.5, 0.5, &px, &py);
    EXPECT_TRUE(px >= list.x && px < list.x + list.w && py >= list.y && py < list.y + list.h)
        << "the list at " << list.x << "," << list.y << " (" << list.w << "x" << list.h
        << ") is not under the pointer at " << px << "," << py;
    const int row = row_of(static_cast<Widget>(SL->ListWidget), stem);
    ASSERT_GT(row, 0) << "no row of the list names " << stem;
    Printed chosen;
    double_click_row(static_cast<Widget>(SL->ListWidget), row);
    const bool switched = ornu_test::wait_until(
        [&] {
          return shown() != nullptr && shown()->Name != nullptr && std::strstr(shown()->Name, stem) != nullptr &&
                 !mapped(shell);
        },
        10000, nullptr, settle);
    said += chosen.take();
    ASSERT_TRUE(switched) << "the double click did not switch to " << stem << " and close the list\n" << said;
    EXPECT_EQ(SL->Hidden, 1);
  }
}

}  // namespace
