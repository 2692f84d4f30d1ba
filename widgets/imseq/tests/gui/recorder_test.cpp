// The image recorder on the private server: where each WHERE choice puts a
// recorded image, erasing, the getter's clamping, what is never recorded,
// and closing the recorder viewer.
// clang-format off
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/recorder.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// Images that stay told apart after display scaling: image n is dark with
// one bright column band at x = 8n .. 8n+7.
struct banded : caller {
  explicit banded(int count) : caller(count) {}
  static void *get(int n, int request, void *data) {
    auto *c = static_cast<banded *>(data);
    if (request == ISQ_GET_STATUS) return &c->info;
    if (request != ISQ_GET_IMAGE && request != ISQ_GET_SIZING_IMAGE) return nullptr;
    MRI_IMAGE *im = mri_new(c->nx, c->ny, MRI_float);
    float *p = mri_float_ptr(im);
    for (int y = 0; y < c->ny; ++y)
      for (int x = 0; x < c->nx; ++x) p[x + y * c->nx] = (x / 8 == n) ? 100.0f : 0.0f;
    return im;
  }
};

// Which image a recorded colour copy shows: its brightest band; -1 for none.
int band_of(MRI_IMAGE *im) {
  if (im == nullptr) return -1;
  const uint8_t *p = mri_rgb_bytes(im);
  int best = -1, best_sum = -1;
  for (int x = 0; x < im->nx; ++x) {
    const int s = p[3 * x] + p[3 * x + 1] + p[3 * x + 2];
    if (s > best_sum) best_sum = s, best = x;
  }
  return best * 8 / im->nx;
}

std::vector<int> recorded(KDX_imseq *seq) {
  std::vector<int> ids;
  if (seq->aux.recording == nullptr) return ids;
  for (MRI_IMAGE *im : seq->aux.recording->images) ids.push_back(band_of(im));
  return ids;
}

int recorder_index(KDX_imseq *seq) {
  int32_t n = -1;
  drive_KDX_imseq(seq->aux.recording->viewer, ISQ_DRIVE_GET_INDEX, &n);
  return n;
}

TEST(ImseqRecorder, WhereChoicesPlaceReplaceAndEraseRecordedImages) {
  ORNU_REQUIRE_DISPLAY();
  connection();
  banded c(8);
  KDX_imseq *seq = open_KDX_imseq(connection().dc, banded::get, &c);
  ASSERT_NE(seq, nullptr);
  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  ASSERT_TRUE(wait_for([&] { return KDX_widget_visible(seq->image_area); }));
  seq->record_when = 4;  // Stay On

  struct step {
    const char *what;
    int where;  // record_where; -1: no recording, set the recorder's index to `show`
    int show;   // image shown (recorded) or recorder index
    std::vector<int> want;
    int index;  // the recorder's image afterwards
  };
  const std::vector<step> steps = {
      {"the first recording goes to 0 whatever the choice", 16, 1, {1}, 0},
      {"after end", 1, 2, {1, 2}, 1},
      {"after end again", 1, 3, {1, 2, 3}, 2},
      {"insert before the current image", 4, 4, {1, 2, 4, 3}, 2},
      {"recorder to its first image", -1, 0, {1, 2, 4, 3}, 0},
      {"-- overwrite on the first image replaces it", 32, 5, {5, 2, 4, 3}, 0},
      {"recorder to its last image", -1, 3, {5, 2, 4, 3}, 3},
      {"++ overwrite on the last image replaces it", 64, 6, {5, 2, 4, 6}, 3},
      {"before start", 2, 7, {7, 5, 2, 4, 6}, 0},
      {"insert after the current image", 8, 1, {7, 1, 5, 2, 4, 6}, 1},
      {"overwrite the current image", 16, 3, {7, 3, 5, 2, 4, 6}, 1},
      {"-- overwrite the one before", 32, 0, {0, 3, 5, 2, 4, 6}, 0},
      {"++ overwrite the one after", 64, 4, {0, 4, 5, 2, 4, 6}, 1},
  };
  for (const step &s : steps) {
    if (s.where < 0) {
      ISQ_drive_int(seq->aux.recording->viewer, ISQ_DRIVE_NEW_IMAGE, s.show);
    } else {
      seq->record_where = s.where;
      ISQ_redisplay(seq, s.show, ISQ_DRIVE_NEW_IMAGE);
    }
    pump();
    EXPECT_EQ(recorded(seq), s.want) << s.what;
    ASSERT_NE(seq->aux.recording->viewer, nullptr) << s.what;
    EXPECT_EQ(recorder_index(seq), s.index) << s.what;
    EXPECT_EQ(seq->aux.recording->viewer->status->image_count, static_cast<int>(s.want.size())) << s.what;
  }
  KDX_imseq *rv = seq->aux.recording->viewer;
  EXPECT_EQ(rv->is_recorder, 1);

  // A recorder viewer never records; a viewer with nothing displayed neither.
  ISQ_record_addim(rv, 987654321, 1);
  XImage *keep = seq->given_ximage;
  seq->given_ximage = nullptr;
  ISQ_record_addim(seq, 987654321, 1);
  seq->given_ximage = keep;
  EXPECT_EQ(recorded(seq).size(), 6u);

  // Kill erases the recorder's current image (1) but keeps the slot.
  ISQ_drive_int(rv, ISQ_DRIVE_NEW_IMAGE, 1);
  ISQ_record_kill_CB(nullptr, rv, nullptr);
  pump();
  EXPECT_EQ(recorded(seq), (std::vector<int>{0, -1, 5, 2, 4, 6}));
  EXPECT_EQ(ISQ_record_getim(1, ISQ_GET_IMAGE, seq), nullptr);
  EXPECT_EQ(ISQ_record_getim(1, ISQ_GET_LINES, seq), nullptr);
  // ... until an overwrite fills it again.
  seq->record_where = 16;
  ISQ_redisplay(seq, 7, ISQ_DRIVE_NEW_IMAGE);
  pump();
  EXPECT_EQ(recorded(seq), (std::vector<int>{0, 7, 5, 2, 4, 6}));

  // The getter clamps its index.
  for (const auto &[index, want] : std::vector<std::pair<int, int>>{{-5, 0}, {99, 6}, {2, 5}}) {
    auto *im = static_cast<MRI_IMAGE *>(ISQ_record_getim(index, ISQ_GET_IMAGE, seq));
    EXPECT_EQ(band_of(im), want) << index;
    mri_free(im);
  }

  // Closing the recorder while Stay On frees the sequence and turns recording off.
  ISQ_but_done_CB(nullptr, rv, nullptr);
  pump();
  EXPECT_EQ(seq->aux.recording, nullptr);
  EXPECT_EQ(seq->record_when, 1);
  EXPECT_EQ(KDX_val_bbox(seq->record_when_box), 1u);

  // A new recording starts a new sequence and recorder; closing the
  // recording viewer takes its recorder along.
  seq->record_when = 2;  // Next One
  seq->record_where = 1;
  ISQ_redisplay(seq, 3, ISQ_DRIVE_NEW_IMAGE);
  pump();
  EXPECT_EQ(recorded(seq), (std::vector<int>{3}));
  EXPECT_EQ(seq->record_when, 1) << "Next One records once";
  ASSERT_NE(seq->aux.recording, nullptr);
  close_viewer(seq);
}

}  // namespace
