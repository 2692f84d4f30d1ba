// The marked pick buffer on the private server: shown in the snapshot
// viewer and written to an image file named after the viewer, the buffer
// itself left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/surface_viewer.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/snapshots.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/tests/gui/colour_panel_fixture.h"

using namespace colour_panel_test;

namespace {

// The first pixel of an RGB image (rows top down) that is neither white on
// the cross nor the buffer's colour (RGBA rows bottom up), or "".
template <class Cross>
std::string first_difference(const unsigned char *rgb, int W, int H, const std::vector<unsigned char> &buffer,
                             Cross is_cross) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        const int want = is_cross(x, y) ? 255 : buffer[static_cast<size_t>(4 * (y * W + x) + c)];
        if (rgb[3 * (static_cast<size_t>(H - 1 - y) * W + x) + c] != want)
          return std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c);
      }
  return "";
}

// The marked pick buffer: a white cross of four pixels around the pick
// pixel goes to the snapshot viewer and to an image file named after the
// viewer, and the buffer itself is left as it was.
TEST(PickBufferDisplay, MarkedBufferShownAndWritten) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;  // the viewer started, and a realized shell
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *sv = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(sv, nullptr);
  // The buffer has the viewer's own size, the allocator's 300 by 300.
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  ASSERT_EQ(W, 300);
  ASSERT_EQ(H, 300);
  sv->X->TOPLEVEL = p.holder.top;
  std::vector<unsigned char> buf(static_cast<size_t>(4) * W * H);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>((i * 37) % 200);
  const std::vector<unsigned char> before = buf;
  sv->PickRenderBuffer = static_cast<unsigned char *>(std::malloc(buf.size()));
  std::memcpy(sv->PickRenderBuffer, buf.data(), buf.size());
  sv->PickPix[0] = 2;
  sv->PickPix[1] = 1;  // from the bottom
  ornu_test::TempDir tmp;
  const int snaps = SNAP_count();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_MarkPickInBuffer4(sv, 1, tmp.file("pick.ppm").c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SNAP_count(), snaps + 1) << err;
  EXPECT_EQ(std::memcmp(sv->PickRenderBuffer, before.data(), buf.size()), 0);
  auto is_cross = [](int x, int y) { return (x == 2 && (y == 0 || y == 2)) || (y == 1 && (x == 1 || x == 3)); };
  // The snapshot, rows top down.
  auto *im = static_cast<MRI_IMAGE *>(SNAP_imseq_getim(SNAP_count() - 1, ISQ_GET_IMAGE, nullptr));
  ASSERT_NE(im, nullptr);
  const unsigned char *snap = mri_rgb_bytes(im);
  EXPECT_EQ(first_difference(snap, W, H, before, is_cross), "") << "snapshot";
  mri_free(im);
  drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);  // closing frees the snapshots
  pump();

  // The file: rows top down, RGB; the cross white, the rest the buffer's.
  const std::string name = PLIV_last_snapshot_name();
  ASSERT_NE(name.find("pick."), std::string::npos) << name << err;
  FILE *f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr) << name;
  int w = 0, h = 0, mx = 0;
  ASSERT_EQ(std::fscanf(f, "P6 %d %d %d", &w, &h, &mx), 3);
  std::fgetc(f);
  std::vector<unsigned char> rgb(static_cast<size_t>(3 * W * H));
  ASSERT_EQ(std::fread(rgb.data(), 1, rgb.size(), f), rgb.size());
  std::fclose(f);
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  EXPECT_EQ(first_difference(rgb.data(), W, H, before, is_cross), "") << "file";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MarkPickInBuffer4(sv, 0, nullptr));
  const std::string nothing = testing::internal::GetCapturedStderr();
  EXPECT_NE(nothing.find("Nothing to do here"), std::string::npos);
  std::free(sv->PickRenderBuffer);
  sv->PickRenderBuffer = nullptr;
  sv->X->TOPLEVEL = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(sv, 1);
}

}  // namespace
