// The snapshot viewer on the private server: buffers turned into images,
// the duplicate rule, the viewer it opens, its getter, its frame savers and
// closing it.
// clang-format off
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include "image/mri_scale.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// A w x h buffer of `bytes`-byte pixels whose bytes count up from `seed`.
std::vector<unsigned char> buffer(int w, int h, int bytes, int seed) {
  std::vector<unsigned char> b(static_cast<size_t>(w) * h * bytes);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(seed + 7 * i);
  return b;
}

TEST(ImseqSnapshots, BuffersBecomeUprightColourImages) {
  const auto b3 = buffer(4, 3, 3, 1);
  MRI_IMAGE *up = ISQ_snap_to_mri_image(4, 3, b3.data());
  MRI_IMAGE *down = ISQ_snap_to_mri_image(4, -3, b3.data());
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(up->kind, MRI_rgb);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(std::memcmp(mri_rgb_bytes(up) + 12 * r, b3.data() + 12 * r, 12), 0) << r;
    EXPECT_EQ(std::memcmp(mri_rgb_bytes(down) + 12 * r, b3.data() + 12 * (2 - r), 12), 0) << r;
  }
  // Four bytes a pixel: the fourth is dropped.
  auto b4 = buffer(4, 3, 4, 9);
  std::vector<unsigned char> first3;
  for (size_t i = 0; i < b4.size(); ++i)
    if (i % 4 != 3) first3.push_back(b4[i]);
  MRI_IMAGE *four = ISQ_snap4_to_mri_image(4, 3, b4.data());
  MRI_IMAGE *three = ISQ_snap_to_mri_image(4, 3, first3.data());
  EXPECT_TRUE(mri_equal(four, three));
  for (MRI_IMAGE *im : {up, down, four, three}) mri_free(im);
  EXPECT_EQ(ISQ_snap_to_mri_image(1, 3, b3.data()), nullptr);
  EXPECT_EQ(ISQ_snap_to_mri_image(4, -1, b3.data()), nullptr);
  EXPECT_EQ(ISQ_snap_to_mri_image(4, 3, nullptr), nullptr);
}

TEST(ImseqSnapshots, DuplicatesViewerGetterSaversAndClosing) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  Widget w = t.shell;
  const auto a = buffer(32, 24, 3, 3), b = buffer(32, 24, 3, 50);
  struct store {
    const std::vector<unsigned char> *pixels;
    bool accept;
    int count;
    bool rejected;
  };
  const store stores[] = {
      {&a, false, 1, false}, {&a, false, 1, true}, {&b, false, 2, false},
      {&a, false, 3, false}, {&a, true, 4, false}, {&a, true, 5, false},
  };
  for (const store &s : stores) {
    if (s.accept)
      SNAP_accept_duplicates();
    else
      SNAP_reject_duplicates();
    testing::internal::CaptureStderr();
    ISQ_snapsave(32, 24, s.pixels->data(), w);
    const std::string err = testing::internal::GetCapturedStderr();
    pump();
    EXPECT_EQ(SNAP_count(), s.count);
    EXPECT_EQ(err.find("++ Image recorder: reject duplicate image at #0") != std::string::npos, s.rejected) << err;
  }
  SNAP_reject_duplicates();
  KDX_imseq *v = SNAP_viewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->current_index, 4) << "the newest snapshot is shown";
  EXPECT_EQ(v->status->image_count, 5);
  EXPECT_FALSE(XtIsManaged(v->colour_bar));
  EXPECT_FALSE(XtIsManaged(v->colr_button));
  EXPECT_TRUE(XtIsManaged(v->save_button));
  char *title = nullptr;
  XtVaGetValues(v->shell, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Snapshots");

  // The getter hands out clamped copies.
  for (const auto &[index, seed] :
       std::vector<std::pair<int, const std::vector<unsigned char> *>>{{-5, &a}, {1, &b}, {99, &a}}) {
    auto *im = static_cast<MRI_IMAGE *>(SNAP_imseq_getim(index, ISQ_GET_IMAGE, nullptr));
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(std::memcmp(mri_rgb_bytes(im), seed->data(), seed->size()), 0) << index;
    mri_free(im);
  }
  EXPECT_EQ(SNAP_imseq_getim(0, ISQ_GET_OVERLAY, nullptr), nullptr);

  // The frame savers: numbered PNG files through the (copying) stand-in
  // hold each snapshot; the GIF assembler is missing here.
  ornu_test::TempDir out{"snap_frames"};
  const std::string prefix = out.file("snap");
  testing::internal::CaptureStderr();
  ISQ_snap_png_rng(prefix.c_str(), 1, 2);
  ISQ_snap_agif_all(prefix.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("2 images saved in files " + prefix + ".00001.png .. " + prefix + ".00002.png"), std::string::npos)
      << err;
  EXPECT_NE(err.find("Can't save AGIF - missing filter!"), std::string::npos) << err;
  const std::string header = "P6\n32 24\n255\n";
  EXPECT_EQ(ornu_test::read_file(prefix + ".00001.png"), header + std::string(b.begin(), b.end()));
  EXPECT_EQ(ornu_test::read_file(prefix + ".00002.png"), header + std::string(a.begin(), a.end()));
  // The whole-sequence form writes every snapshot.
  const std::string all = out.file("all");
  testing::internal::CaptureStderr();
  ISQ_snap_png_all(all.c_str());
  const std::string all_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(all_err.find("5 images saved in files " + all + ".00000.png .. " + all + ".00004.png"), std::string::npos)
      << all_err;

  // Closing frees every snapshot; the next one starts over.
  drive_KDX_imseq(v, ISQ_DRIVE_DESTROY, nullptr);
  pump();
  EXPECT_EQ(SNAP_viewer(), nullptr);
  EXPECT_EQ(SNAP_count(), 0);
  ISQ_snapsave(32, 24, a.data(), w);
  pump();
  EXPECT_EQ(SNAP_count(), 1);
  ASSERT_NE(SNAP_viewer(), nullptr);
  EXPECT_EQ(SNAP_viewer()->onoff_state, 0) << "one snapshot: the image alone";
  drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  pump();
  EXPECT_EQ(SNAP_viewer(), nullptr);
}

TEST(ImseqSnapshots, WidgetWindowGrabbedIntoTheSnapshots) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  Widget box = XtVaCreateWidget("grabbed", coreWidgetClass, t.shell, XtNwidth, 40, XtNheight, 30, nullptr);
  const int before = SNAP_count();
  ISQ_snapshot(box);  // no window yet: nothing
  EXPECT_EQ(SNAP_count(), before);
  XtManageChild(box);
  XtRealizeWidget(t.shell);
  pump();
  ISQ_snapshot(box);
  pump();
  EXPECT_EQ(SNAP_count(), before + 1);
  ASSERT_NE(SNAP_viewer(), nullptr);
  drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  pump();
  XtDestroyWidget(box);
  pump();
}

// In a child process: three frames recorded, the Snapshots window left
// open, then the program ends.  The leak check of the child sees any frame
// that the end of the program did not free (its status is then not 0).
[[noreturn]] void record_then_exit() {
  if (ornu_test::private_display() == nullptr) std::_Exit(3);
  toolkit &t = connection();
  SNAP_accept_duplicates();
  for (int seed : {1, 2, 3}) {
    const auto frame = buffer(64, 48, 3, seed);
    ISQ_snapsave(64, 48, frame.data(), t.shell);
  }
  std::fprintf(stderr, "frames: %d\n", SNAP_count());
  std::exit(0);
}

TEST(ImseqSnapshots, FramesLeftInTheWindowAreFreedWhenTheProgramEnds) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(record_then_exit(), testing::ExitedWithCode(0), "frames: 3");
}

}  // namespace
