// The montage dialog: opening, applying with Draw and Set, the montage
// notice to the caller (and when it is not sent), 1x1, closing, the Save
// One switch, and refusals while zoomed.
// clang-format off
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "widgets/arrow_value.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/montage_dialog.h"
#include "widgets/widget_helpers.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

void press(KDX_imseq *seq, const char *name) {
  Widget w = XtNameToWidget(seq->dialog, (std::string("*") + name).c_str());
  ASSERT_NE(w, nullptr) << name;
  ISQ_montage_action_CB(w, seq, nullptr);
}

void choose(KDX_imseq *seq, int across, int down, int spacing, int border) {
  const int v[4] = {across, down, spacing, border};
  for (int i = 0; i < 4; ++i) AV_assign_ival(ISQ_montage_control(seq, i), v[i]);
}

TEST(ImseqMontageDialog, AppliesTheLayoutAndTellsTheCaller) {
  ORNU_REQUIRE_DISPLAY();
  caller c(12);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  seq->options.save_single = 0;
  EXPECT_EQ(ISQ_handle_keypress(seq, 'M', 0), 1);
  pump();
  ASSERT_NE(seq->dialog, nullptr);
  EXPECT_EQ(seq->dialog_kind, 2);
  char *title = nullptr;
  XtVaGetValues(seq->dialog, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Montage");
  EXPECT_FALSE(XtIsSensitive(seq->disp_button));
  EXPECT_FALSE(XtIsSensitive(seq->mont_button));
  ASSERT_NE(ISQ_montage_control(seq, 0), nullptr);
  EXPECT_EQ(ISQ_montage_control(seq, 5), nullptr);  // no type menu unless asked for

  struct step {
    const char *what;
    int across, down, spacing, border;
    bool notice;
    std::vector<int> extra;
  } steps[] = {
      {"3x2 spacing 2", 3, 2, 2, 1, true, {4, 1, 1}},
      {"the same again", 3, 2, 2, 1, false, {}},
      {"border only", 3, 2, 2, 4, false, {}},
      {"2x1", 2, 1, 2, 4, true, {1, 0, 1}},
  };
  for (const step &s : steps) {
    c.codes.clear();
    c.extra.clear();
    c.fetches = 0;
    choose(seq, s.across, s.down, s.spacing, s.border);
    press(seq, "Draw");
    ASSERT_NE(seq->dialog, nullptr) << s.what;  // Draw keeps the dialog
    EXPECT_EQ(seq->montage[0], s.across) << s.what;
    EXPECT_EQ(seq->montage[1], s.down) << s.what;
    EXPECT_EQ(seq->montage[2], s.spacing - 1) << s.what;
    EXPECT_EQ(seq->montage[3], s.border) << s.what;
    EXPECT_GT(c.fetches, 0) << s.what;  // redisplayed every time
    const bool noticed = std::find(c.codes.begin(), c.codes.end(), ISQ_NOTE_MONTAGE) != c.codes.end();
    EXPECT_EQ(noticed, s.notice) << s.what;
    if (s.notice) {
      EXPECT_EQ(c.extra, s.extra) << s.what;
    }
  }
  // A montage can only be saved as one snapshot.
  EXPECT_EQ(seq->options.save_single, 1);
  EXPECT_EQ(std::string(ISQ_save_label(&seq->options)).substr(0, 4), "Sav1");

  // 1x1 sets the controls only; Set applies and closes.
  c.codes.clear();
  c.extra.clear();
  press(seq, "1x1");
  EXPECT_EQ(seq->montage[0], 2);
  EXPECT_EQ(ISQ_montage_control(seq, 0)->int_value, 1);
  press(seq, "Set");
  EXPECT_EQ(seq->dialog, nullptr);
  EXPECT_EQ(seq->dialog_kind, -1);
  EXPECT_EQ(seq->montage[0], 1);
  EXPECT_EQ(seq->montage[1], 1);
  EXPECT_EQ(c.extra, (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(XtIsSensitive(seq->disp_button));
  EXPECT_TRUE(XtIsSensitive(seq->mont_button));

  // The window manager's close applies nothing.
  ISQ_handle_keypress(seq, 'M', 0);
  ASSERT_NE(seq->dialog, nullptr);
  choose(seq, 4, 4, 1, 0);
  ISQ_montage_action_CB(seq->dialog, seq, nullptr);
  EXPECT_EQ(seq->dialog, nullptr);
  EXPECT_EQ(seq->montage[0], 1);
  EXPECT_TRUE(XtIsSensitive(seq->mont_button));

  // Zoomed views have no montage.
  seq->zoom_level = 2;
  ISQ_handle_keypress(seq, 'M', 0);
  EXPECT_EQ(seq->dialog, nullptr);
  seq->zoom_level = 1;
  close_viewer(seq);
}

}  // namespace
