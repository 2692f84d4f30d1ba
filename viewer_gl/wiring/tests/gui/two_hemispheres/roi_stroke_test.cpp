// ROIs drawn on the left inflated surface as the README's "Using the
// viewer" draws them, after a dataset loaded with "Load Dset", a map chosen
// from "Cmp" and "." for the inflated state: ctrl+d opens the Draw ROI
// window (over the Surface Controller), slow strokes of button 3 go across
// the hemisphere at several heights (near its top they run along the long
// thin triangles where its nodes crowd), each ended with "Finish", and
// "Save" writes them.  No stroke reports a tracing oscillation, and no
// saved path comes back to a node more than once (a single step straight
// back is all the README allows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "viewer/masks/roi_actions.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/render/snapshots.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

namespace {

using namespace two_hemispheres;

// The real pointer moved to (x, y) of the drawing area, the motion handled.
void move_to(PLIV_SurfaceViewer *sv, int x, int y) {
  Widget area = static_cast<Widget>(sv->X->GLXAREA);
  Position rx = 0, ry = 0;
  XtTranslateCoords(area, static_cast<Position>(x), static_cast<Position>(y), &rx, &ry);
  XTestFakeMotionEvent(XtDisplay(area), -1, rx, ry, CurrentTime);
  XSync(XtDisplay(area), False);
  settle();
}

// The columns of surface pixels in row `row` (from the top) of the picture,
// left to right.
std::vector<int> lit_columns(PLIV_SurfaceViewer *sv, int row) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, w, h, 1);
  std::vector<int> xs;
  if (pix == nullptr) return xs;
  int bg[3];
  for (int k = 0; k < 3; ++k) bg[k] = static_cast<int>(std::lround(sv->clear_color[k] * 255));
  const int from_bottom = h - 1 - row;  // the grab's rows run from the bottom
  for (int x = 0; x < w; ++x) {
    const unsigned char *p = pix + (static_cast<size_t>(from_bottom) * w + x) * 3;
    if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6) xs.push_back(x);
  }
  std::free(pix);
  return xs;
}

// The node paths of an ROI file in markup form, one a stroke: the rows of
// its data (outside the "#" lines) are "action type count" and that many
// nodes.
std::vector<std::vector<int>> saved_strokes(const std::string &text) {
  std::vector<long> values;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.find('#') == std::string::npos)
      for (double v : ornu_test::parse_numbers(line)) values.push_back(std::lround(v));
    at = end + 1;
  }
  std::vector<std::vector<int>> strokes;
  for (size_t k = 0; k + 2 < values.size();) {
    const size_t n = static_cast<size_t>(values[k + 2]);
    std::vector<int> nodes;
    for (size_t j = 0; j < n && k + 3 + j < values.size(); ++j) nodes.push_back(static_cast<int>(values[k + 3 + j]));
    strokes.push_back(nodes);
    k += 3 + n;
  }
  return strokes;
}

TEST(RoiStroke, SlowStrokesOnTheInflatedSurfaceAreSavedWithoutLoops) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  ASSERT_NE(SO, nullptr);
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(SO->NodeList[3 * i + 2]) + "\n";
  ASSERT_TRUE(load_dset(c, v.dir.write("height.1D.dset", rows), "height", &said)) << said;
  ASSERT_TRUE(choose_map(c, "bgyr64", &said)) << said;
  {
    Printed printed;
    type_key(v.sv, XK_period);
    const bool inflated = ornu_test::wait_until(
        [&] { return v.sv->State != nullptr && std::strcmp(v.sv->State, "inflated") == 0; }, 10000, nullptr, settle);
    type_key(v.sv, XK_d, ControlMask);
    const bool open = ornu_test::wait_until(
        [&] {
          return PLIV_DrawROIWindowShell() != nullptr && mapped(PLIV_DrawROIWindowShell()) && PLIVg_CF->ROI_DrawMode;
        },
        10000, nullptr, settle);
    said += printed.take();
    ASSERT_TRUE(inflated) << "\".\" did not show the inflated state\n" << said;
    ASSERT_TRUE(open) << "ctrl+d opened no Draw ROI window\n" << said;
  }
  Display *dpy = XtDisplay(static_cast<Widget>(v.sv->X->GLXAREA));
  int drawn = 0;
  for (double fy : {0.25, 0.35, 0.45, 0.55, 0.65, 0.75}) {
    const int y = static_cast<int>(fy * v.sv->X->HEIGHT);
    // Across the left hemisphere, the left one of the two in the picture.
    const std::vector<int> xs = lit_columns(v.sv, y);
    if (xs.size() < 40) continue;
    SCOPED_TRACE("the stroke at row " + std::to_string(y));
    const int x0 = xs[xs.size() / 10], x1 = xs[xs.size() * 4 / 10];
    Printed printed;
    XRaiseWindow(dpy, XtWindow(static_cast<Widget>(v.sv->X->TOPLEVEL)));
    move_to(v.sv, x0, y);
    XTestFakeButtonEvent(dpy, 3, True, 600);
    XSync(dpy, False);
    settle();
    // A slow hand: one pixel at a time, a little unsteady.
    for (int x = x0 + 1; x <= x1; ++x) move_to(v.sv, x, y + ((x - x0) % 2));
    XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
    XSync(dpy, False);
    settle();
    PLIV_DrawnROI *roi = nullptr;
    const bool taken = ornu_test::wait_until(
        [&] {
          roi = PLIV_DrawROI_Current();
          return roi != nullptr && roi->DrawStatus != 1 && roi->ROIstrokelist != nullptr && roi->ROIstrokelist->size >= 1;
        },
        10000, nullptr, settle);
    Widget finish = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Finish");
    if (taken && finish != nullptr) click(finish);
    const bool finished =
        taken && finish != nullptr && ornu_test::wait_until([&] { return roi->DrawStatus == 1; }, 10000, nullptr, settle);
    const std::string stroke_said = printed.take();
    ASSERT_TRUE(finished) << "the stroke drew no ROI that \"Finish\" ended\n" << stroke_said;
    EXPECT_EQ(stroke_said.find("oscillation"), std::string::npos) << stroke_said;
    ++drawn;
  }
  ASSERT_GE(drawn, 4) << "the left hemisphere is hardly in the picture";
  const std::string saved = v.dir.file("strokes.zarl.roi");
  {
    Printed printed;
    Widget save = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Save");
    ASSERT_NE(save, nullptr);
    click(save);
    const bool answered = answer_file_dialog(saved);
    const bool written =
        answered && ornu_test::wait_until([&] { return !ornu_test::read_file(saved).empty(); }, 10000, nullptr, settle);
    said += printed.take();
    ASSERT_TRUE(written) << "Save wrote no ROI file\n" << said;
  }
  const std::vector<std::vector<int>> paths = saved_strokes(ornu_test::read_file(saved));
  ASSERT_EQ(static_cast<int>(paths.size()), drawn) << ornu_test::read_file(saved);
  for (size_t k = 0; k < paths.size(); ++k) {
    std::map<int, int> visits;
    std::string again;
    for (int n : paths[k])
      if (++visits[n] == 3) again += " " + std::to_string(n);
    std::string path;
    for (int n : paths[k]) path += " " + std::to_string(n);
    EXPECT_EQ(again, "") << "saved stroke " << k + 1 << " comes back to these nodes more than once:" << again
                         << "\npath:" << path;
  }
}

}  // namespace
