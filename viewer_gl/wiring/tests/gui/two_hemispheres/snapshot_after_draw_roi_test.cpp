// `r` after the Draw ROI window was opened (ctrl+d) and closed with its
// "Close" button over the Surface Controller puts the viewer's own picture
// into the Snapshots window: the size of its drawing area, the surface on
// it, as the viewer draws it, never the colour bar that the closing window
// uncovered and that drew last.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "image/mri_image.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/render/snapshots.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {

using namespace two_hemispheres;

// The viewer's picture, drawn now in its own context: RGB rows from the top.
std::vector<unsigned char> viewer_picture(PLIV_SurfaceViewer *sv) {
  PLIV_handleRedisplay(sv->X->GLXAREA);
  const int w = sv->X->WIDTH, h = sv->X->HEIGHT;
  unsigned char *pix = PLIV_SwapBuffers_grab(sv, 3, w, h, 1);
  std::vector<unsigned char> out;
  if (pix == nullptr) return out;
  out.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * w * 3], pix + static_cast<size_t>(h - 1 - y) * w * 3, w * 3u);
  std::free(pix);
  return out;
}

TEST(SnapshotAfterDrawROI, RRecordsTheViewerNotTheColourBarAfterTheDrawROIWindowCloses) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  const int W = v.sv->X->WIDTH, H = v.sv->X->HEIGHT;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      Printed printed;
      type_key(v.sv, XK_d, ControlMask);
      const bool open = ornu_test::wait_until(
          [&] { return PLIV_DrawROIWindowShell() != nullptr && mapped(PLIV_DrawROIWindowShell()); }, 10000, nullptr,
          settle);
      said += printed.take();
      ASSERT_TRUE(open) << "ctrl+d opened no Draw ROI window\n" << said;
    }
    {
      Printed printed;
      Widget close = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Close");
      ASSERT_NE(close, nullptr);
      click(close);
      const bool closed =
          ornu_test::wait_until([&] { return !mapped(PLIV_DrawROIWindowShell()); }, 10000, nullptr, settle);
      settle();
      said += printed.take();
      ASSERT_TRUE(closed) << "Close left the Draw ROI window up\n" << said;
    }
    const int before = SNAP_count();
    // The bar uncovered (as the window over it goes: the closing window
    // uncovers it on the first round) has drawn last when the key comes.
    Widget bar = static_cast<Widget>(c->CmapRender->CmapWidget);
    XClearArea(XtDisplay(bar), XtWindow(bar), 0, 0, 0, 0, True);
    XSync(XtDisplay(bar), False);
    settle();
    {
      Printed printed;
      type_key(v.sv, XK_r, 0, UNRAISED | AT_ONCE);
      const bool taken = ornu_test::wait_until([&] { return SNAP_count() > before; }, 10000, nullptr, settle);
      said += printed.take();
      ASSERT_TRUE(taken) << "r took no picture\n" << said;
    }
    MRI_IMAGE *im = static_cast<MRI_IMAGE *>(SNAP_imseq_getim(SNAP_count() - 1, ISQ_GET_IMAGE, nullptr));
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->nx, W);
    EXPECT_EQ(im->ny, H);
    const std::vector<unsigned char> want = viewer_picture(v.sv);
    if (im->nx == W && im->ny == H && want.size() == static_cast<size_t>(W) * H * 3) {
      const unsigned char *got = mri_rgb_bytes(im);
      long differ = 0;
      for (size_t i = 0; i < want.size(); i += 3)
        if (std::abs(got[i] - want[i]) + std::abs(got[i + 1] - want[i + 1]) + std::abs(got[i + 2] - want[i + 2]) > 6)
          ++differ;
      EXPECT_LT(differ, static_cast<long>(W) * H / 100) << "of " << W * H << " pixels differ from the viewer's picture";
    }
    mri_free(im);
    // The next picture is no duplicate: the surface turned a little between.
    type_key(v.sv, XK_Left, 0);
    settle();
  }
}

}  // namespace
