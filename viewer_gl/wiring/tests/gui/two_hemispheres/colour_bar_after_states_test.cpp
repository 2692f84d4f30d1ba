// The Surface Controller's colour bar, on the README's steps over two
// hemispheres in pial and inflated forms: after a map chosen from "Cmp",
// "." and "," and a dataset loaded with "Load Dset", the bar on the screen
// shows the current plane's whole map, its first colour at the bottom.
// The viewer's own steps between (the home view that "." and "," run among
// them) act on the viewer's context, never on the bar's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "surface/colour/overlay_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "viewer/objects/object_controller.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/colour_bar/colour_bar_widget.h"

namespace {

using namespace two_hemispheres;

// Where the bar on the screen differs from the map of the controller's
// current plane: every row of the bar's middle column, read from its window,
// is the colour of the band the row's middle lies in (or of a band beside
// it, where an edge meets the row); "" when every row is.
std::string bar_differs_from_plane(PLIV_X_SurfCont *c) {
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  const PLIV_COLOR_MAP *CM = plane != nullptr ? PLIV_CmapOfPlane(plane) : nullptr;
  if (CM == nullptr) return "the plane has no map";
  Widget bar = static_cast<Widget>(c->CmapRender->CmapWidget);
  if (bar == nullptr || !mapped(bar)) return "the bar is not on the screen";
  Display *dpy = XtDisplay(bar);
  XSync(dpy, False);
  auto near = [&](unsigned long got, int band) {
    if (band < 0 || band >= CM->N_Col) return false;
    for (int k = 0; k < 3; ++k)
      if (std::labs(std::lround(CM->M[band][k] * 255.0f) - static_cast<long>((got >> (16 - 8 * k)) & 0xff)) > 2)
        return false;
    return true;
  };
  std::string out;
  int wrong = 0;
  for (int row = 0; row < PLIV_CMAP_BAR_HEIGHT; ++row) {
    const int band = static_cast<int>((row + 0.5) * CM->N_Col / PLIV_CMAP_BAR_HEIGHT);
    const unsigned long got =
        ornu_test::read_pixel(dpy, XtWindow(bar), PLIV_CMAP_BAR_WIDTH / 2, PLIV_CMAP_BAR_HEIGHT - 1 - row);
    if (near(got, band) || near(got, band - 1) || near(got, band + 1)) continue;
    if (wrong++ < 4) {
      char line[160];
      std::snprintf(line, sizeof line, "row %d from the bottom is %06lx, not band %d (%.3f %.3f %.3f)\n", row, got,
                    band, CM->M[band][0], CM->M[band][1], CM->M[band][2]);
      out += line;
    }
  }
  if (wrong > 0)
    out += std::to_string(wrong) + " of " + std::to_string(PLIV_CMAP_BAR_HEIGHT) + " rows differ from map " + CM->Name +
           " of " + std::to_string(CM->N_Col) + " colours";
  return out;
}

// The README's steps, in the order, three times over: every time
// the bar shows the plane's map after the last step.
TEST(ColourBarAfterStates, TheBarShowsThePlanesWholeMapAfterCmpStatesAndLoadDset) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  ASSERT_NE(c->CmapRender, nullptr);
  std::string rows;
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  ASSERT_NE(SO, nullptr);
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(SO->NodeList[3 * i + 2]) + "\n";
  const char *maps[] = {"byr64", "bgyr64", "ygbrp64"};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(choose_map(c, maps[round], &said)) << said;
    for (KeySym key : {XK_period, XK_comma}) {
      Printed printed;
      const int state = v.sv->iState;
      // The bar exposed (as a window over it goes) and redrawn: its
      // context is the last one used when the key comes.
      Widget bar = static_cast<Widget>(c->CmapRender->CmapWidget);
      XClearArea(XtDisplay(bar), XtWindow(bar), 0, 0, 0, 0, True);
      XSync(XtDisplay(bar), False);
      settle();
      type_key(v.sv, key, 0, UNRAISED);
      const bool switched = ornu_test::wait_until([&] { return v.sv->iState != state; }, 10000, nullptr, settle);
      said += printed.take();
      ASSERT_TRUE(switched) << "the key did not switch the state\n" << said;
    }
    const std::string name = "height" + std::to_string(round);
    const std::string dset = v.dir.write(name + ".1D.dset", rows);
    ASSERT_TRUE(load_dset(c, dset, name.c_str(), &said)) << said;
    settle();
    EXPECT_EQ(bar_differs_from_plane(c), "") << said;
  }
}

}  // namespace
