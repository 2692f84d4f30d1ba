// The viewer's graph windows on the private server: opened by their menus,
// refreshed, closed by the menus, by the user and with the viewer; the
// surface graph's arrow pad.
// clang-format off
#include <gtest/gtest.h>

#include <string>

#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

#include <X11/Intrinsic.h>

#include "plot/memplot.h"
#include "widgets/arrow_pad.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
#include "widgets/plot_window.h"
// clang-format on

namespace {

using namespace imseq_test;

// A caller that answers the crosshair query with (fx, fy).
struct focused : caller {
  int fx = 10, fy = 3;
  focused() : caller(4, false) { info.notify = &focused::answer; }
  static void answer(KDX_imseq *, void *data, KDX_imseq_notice *n) {
    auto *c = static_cast<focused *>(data);
    if (n->code == ISQ_NOTE_FOCUS_QUERY) {
      n->x_image = c->fx;
      n->y_image = c->fy;
    }
  }
};

void choose(void (*cb)(KDX_arrowval *, void *), KDX_imseq *seq, int value) {
  KDX_arrowval av{};
  av.int_value = value;
  cb(&av, seq);
  pump();
}

TEST(ImseqGraphWindows, MenusOpenRefreshAndCloseTheWindows) {
  ORNU_REQUIRE_DISPLAY();
  focused c;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);

  // Row graphs: open, refreshed in place, closed by the menu.
  choose(ISQ_rowgraph_CB, seq, 4);
  memplot_window *rows = seq->aux.rowgraph_window;
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->userdata, seq);
  EXPECT_EQ(seq->shown.need_float_copy & 1, 1);
  ISQ_rowgraph_draw(seq);
  EXPECT_EQ(seq->aux.rowgraph_window, rows) << "refreshed, not reopened";
  choose(ISQ_rowgraph_CB, seq, 0);
  EXPECT_EQ(seq->aux.rowgraph_window, nullptr);
  EXPECT_EQ(seq->shown.need_float_copy & 1, 0);

  // Closed by the user: the count goes back to 0.
  choose(ISQ_rowgraph_CB, seq, 2);
  ASSERT_NE(seq->aux.rowgraph_window, nullptr);
  memplot_window_delete(seq->aux.rowgraph_window);
  EXPECT_EQ(seq->aux.rowgraph_window, nullptr);
  EXPECT_EQ(seq->aux.rowgraph_count, 0);
  // The need stays set until the menu callback clears it: the menu already
  // reads 0, so only a later change to graphs and back clears it.
  EXPECT_EQ(seq->shown.need_float_copy & 1, 1);
  choose(ISQ_rowgraph_CB, seq, 0);
  EXPECT_EQ(seq->shown.need_float_copy & 1, 1) << "an unchanged value does nothing";

  // No crosshair: an error and no window.
  c.fx = c.fy = -666;
  testing::internal::CaptureStderr();
  choose(ISQ_rowgraph_CB, seq, 3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("in ISQ_rowgraph_draw: xim=-666 yim=-666"), std::string::npos) << err;
  EXPECT_EQ(seq->aux.rowgraph_window, nullptr);
  c.fx = 10;
  c.fy = 3;

  // The grey map: opened beside the viewer, closed by the user.
  ISQ_graymap_draw(seq);
  ASSERT_NE(seq->aux.graymap_window, nullptr);
  EXPECT_EQ(seq->graymap_window, seq->aux.graymap_window->top);
  EXPECT_EQ(seq->shown.need_float_copy & 4, 4);
  memplot_window_delete(seq->aux.graymap_window);
  EXPECT_EQ(seq->graymap_window, nullptr);
  EXPECT_EQ(seq->shown.need_float_copy & 4, 0);
  seq->context->use_color_ramp = 1;
  ISQ_graymap_draw(seq);
  EXPECT_EQ(seq->aux.graymap_window, nullptr) << "no grey map on a colour palette";
  seq->context->use_color_ramp = 0;

  // The surface graph and its arrow pad.
  choose(ISQ_surfgraph_CB, seq, 1);
  ASSERT_NE(seq->aux.surfgraph_window, nullptr);
  KDX_arrowpad *pad = seq->aux.surfgraph_pad;
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->fast_repeat_delay, 1000);
  struct turn {
    int button;
    unsigned int state;
    float theta0, phi0;
    float theta, phi;
  };
  const turn turns[] = {
      {AP_UP, ShiftMask, 5, 100, 275, 100},  {AP_DOWN, 0, 355, 100, 5, 100},
      {AP_LEFT, Mod1Mask, 55, 359, 55, 1},   {AP_RIGHT, ControlMask, 55, 10, 55, 280},
      {AP_MID, ShiftMask, 123, 45, 55, 285},
  };
  for (const turn &t : turns) {
    seq->aux.surfgraph_theta = t.theta0;
    seq->aux.surfgraph_phi = t.phi0;
    pad->pressed_index = t.button;
    pad->press_event.type = ButtonPress;
    pad->press_event.xbutton.state = t.state;
    ISQ_surfgraph_arrowpad_CB(pad, seq);
    EXPECT_FLOAT_EQ(seq->aux.surfgraph_theta, t.theta) << t.button;
    EXPECT_FLOAT_EQ(seq->aux.surfgraph_phi, t.phi) << t.button;
  }
  seq->aux.surfgraph_theta = 100;
  choose(ISQ_surfgraph_CB, seq, 0);
  EXPECT_EQ(seq->aux.surfgraph_window, nullptr);
  EXPECT_EQ(seq->aux.surfgraph_pad, nullptr);
  EXPECT_FLOAT_EQ(seq->aux.surfgraph_theta, 55) << "closing restores the view";

  // All three open when the viewer closes: they close with it.
  choose(ISQ_rowgraph_CB, seq, 2);
  choose(ISQ_surfgraph_CB, seq, 2);
  ISQ_graymap_draw(seq);
  EXPECT_TRUE(seq->aux.rowgraph_window && seq->aux.surfgraph_window && seq->aux.graymap_window);
  drive_KDX_imseq(seq, ISQ_DRIVE_DESTROY, nullptr);
  EXPECT_TRUE(!seq->aux.rowgraph_window && !seq->aux.surfgraph_window && !seq->aux.graymap_window);
  close_viewer(seq);
}

// The graphs read the float copy that the display pipeline keeps (after
// the caller's transform, turned and mirrored), kept while any graph needs
// it; the panel's graph menus drive them and go back to 0 when the user
// closes a graph window; the grey map spans the display range.
TEST(ImseqGraphWindows, GraphsReadTheShownImageAndFollowThePanelMenus) {
  ORNU_REQUIRE_DISPLAY();
  focused c;
  c.nx = 40;
  c.ny = 24;
  const char *labels[] = {"Square"};
  void *funcs[] = {reinterpret_cast<void *>(&squared)};
  KDX_imseq_funcs pointwise{1, labels, funcs, nullptr};
  c.info.pointwise_funcs = &pointwise;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  ISQ_but_disp_CB(seq->disp_button, seq, nullptr);
  pump();
  KDX_arrowval *rows = ISQ_disp_graph_menu(seq, 0), *surf = ISQ_disp_graph_menu(seq, 1);
  ASSERT_TRUE(rows != nullptr && surf != nullptr) << "graph menus in the panel";
  EXPECT_EQ(rows->value_callback, &ISQ_rowgraph_CB);
  EXPECT_EQ(surf->value_callback, &ISQ_surfgraph_CB);
  auto pick = [](KDX_arrowval *av, int v) {
    AV_assign_ival(av, v);
    av->value_callback(av, av->value_callback_data);
    pump();
  };

  seq->shown.transform0d = squared;
  seq->options.rotation = 2;
  seq->options.flip_lr = 1;
  EXPECT_EQ(seq->shown.float_copy, nullptr) << "no copy while no graph needs one";
  pick(rows, 3);
  ASSERT_NE(seq->aux.rowgraph_window, nullptr);
  const MRI_IMAGE *fc = seq->shown.float_copy;
  ASSERT_NE(fc, nullptr);
  ASSERT_EQ(fc->kind, MRI_float);
  std::string text;
  for (int64_t i = 0; i < fc->nvox; ++i) text += std::to_string(mri_float_ptr(const_cast<MRI_IMAGE *>(fc))[i]) + " ";
  ornu_test::TempDir dir{"imseq_graphs"};
  ornu_test::write_file(dir.file("copy.txt"), text);
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "nx, ny, n = 40, 24, int(sys.argv[4])\n"
      "a = np.fromfunction(lambda y, x: x + n, (ny, nx)).astype(np.float32) ** 2\n"
      "a = np.rot90(a, 1)[:, ::-1]\n"
      "got = np.loadtxt(sys.argv[1], dtype=np.float64)\n"
      "ok = got.size == a.size and (int(sys.argv[2]), int(sys.argv[3])) == (a.shape[1], a.shape[0])\n"
      "print(1 if ok and np.array_equal(got.reshape(a.shape), a) else 0)\n",
      {dir.file("copy.txt"), std::to_string(fc->nx), std::to_string(fc->ny), std::to_string(seq->current_index)});
  ASSERT_TRUE(r.ok()) << r.out;
  EXPECT_EQ(ornu_test::parse_numbers(r.out), std::vector<double>{1}) << "the copy is the shown image's values";

  // Closed by the user: the panel's menu goes back to 0.
  memplot_window_delete(seq->aux.rowgraph_window);
  EXPECT_EQ(rows->int_value, 0);
  EXPECT_EQ(seq->aux.rowgraph_count, 0);
  pick(rows, 2);
  ASSERT_NE(seq->aux.rowgraph_window, nullptr);

  // The grey map: no curve over an empty display range.
  const float bot = seq->shown.bar_bot, top = seq->shown.bar_top;
  seq->shown.bar_bot = seq->shown.bar_top = 7;
  ISQ_graymap_draw(seq);
  EXPECT_EQ(seq->aux.graymap_window, nullptr) << "no grey map when bar_bot equals bar_top";
  seq->shown.bar_bot = bot;
  seq->shown.bar_top = top;
  ISQ_graymap_draw(seq);
  ASSERT_NE(seq->aux.graymap_window, nullptr);

  // Turning the row graphs off keeps the copy while the grey map needs it.
  pick(rows, 0);
  EXPECT_NE(seq->shown.float_copy, nullptr);
  memplot_window_delete(seq->aux.graymap_window);
  EXPECT_EQ(seq->shown.need_float_copy, 0);
  pick(surf, 1);
  ASSERT_NE(seq->aux.surfgraph_window, nullptr);
  memplot_window_delete(seq->aux.surfgraph_window);
  EXPECT_EQ(surf->int_value, 0);
  // Closing the window leaves the need set; the menu's own callback clears it.
  EXPECT_EQ(seq->shown.need_float_copy, 2);
  EXPECT_NE(seq->shown.float_copy, nullptr);
  pick(surf, 1);
  pick(surf, 0);
  EXPECT_EQ(seq->shown.need_float_copy, 0);
  EXPECT_EQ(seq->shown.float_copy, nullptr) << "freed once no graph needs it";
  close_viewer(seq);
}

}  // namespace
