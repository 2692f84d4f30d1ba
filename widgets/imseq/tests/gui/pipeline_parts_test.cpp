// Parts of the viewer's pipeline around the processed image: window points
// to image points, the information line, moving through and replacing the
// sequence, the slab projection, the crop window, the overlay switch,
// labels and ticks, the montage bounds and the painting effect.
// clang-format off
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <Xm/Scale.h>
#include <Xm/Xm.h>

#include "image/mri_image.h"
#include "plot/memplot.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/overlay_label.h"
#include "widgets/imseq/painting.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/show.h"
#include "widgets/x_images.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

TEST(ImseqPipelineParts, WindowPointsMapToMontagePanes) {
  // A 3 x 3 montage of 10 x 10 images with no border on a 300 x 300 window,
  // current image 10.
  struct pane {
    int x, y, skip, wrap, col, row, num;
  } cases[] = {
      {5, 5, 0, 0, 0, 0, 6},       {150, 150, 0, 0, 5, 5, 10}, {295, 295, 0, 0, 9, 9, 14},
      {295, 295, 0, 1, 9, 9, 2},   {5, 5, 1, 0, 0, 0, 2},      {105, 5, 1, 0, 0, 0, 4},
  };
  for (const pane &p : cases) {
    int m[12] = {3, 3, p.skip, 0, 0, 1, 1, 0, 0, 0, p.wrap, 0};
    int col = -1, row = -1, num = -1;
    ISQ_map_window_point(p.x, p.y, 300, 300, 10, 10, m, 1, 0, 0, 0, 0, 10, 12, &col, &row, &num);
    EXPECT_EQ(col, p.col) << p.x << "," << p.y;
    EXPECT_EQ(row, p.row) << p.x << "," << p.y;
    EXPECT_EQ(num, p.num) << p.x << "," << p.y << " skip " << p.skip << " wrap " << p.wrap;
  }
  // A border column maps to a column of the image width or more.
  int m[12] = {2, 1, 0, 2, 0, 1, 1, 0, 0, 0, 0, 0};
  int col = 0, row = 0, num = 0;
  ISQ_map_window_point(10, 0, 22, 10, 10, 10, m, 1, 0, 0, 0, 0, 5, 12, &col, &row, &num);
  EXPECT_GE(col, 10);
  // Zoomed by 2 with the view panned to the right half: the left window
  // edge shows the middle of the image.
  int one[12] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  ISQ_map_window_point(0, 0, 100, 100, 50, 50, one, 2, 0.5f, 0.0f, 200, 200, 3, 12, &col, &row, &num);
  EXPECT_EQ(col, 25);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(num, 3);
}

TEST(ImseqPipelineParts, InformationLineNamesOrientationAndRange) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  struct line {
    int rotation, mirror;
    const char *side1, *side3, *extra, *prefix;
    const char *label;
  } lines[] = {
      {1, 0, "", "", "", "", "INFO"},
      {1, 0, "", "", "", "P", "INFO"},  // no tag, no prefix
      {4, 1, "", "", "", "", "[180+l] INFO"},
      {1, 1, "", "", "", "Ax", "Ax: [l] INFO"},
      {8, 0, "", "", "", "", "[270] INFO"},
      {2, 0, "ant", "post", "", "", "left=ant INFO"},
      {2, 1, "ant", "post", "", "", "left=post INFO"},
      {2, 0, "ant", "post", "extra", "Ax", "extra INFO"},
  };
  for (const line &l : lines) {
    seq->options.rotation = l.rotation;
    seq->options.flip_lr = l.mirror;
    std::snprintf(seq->side_labels[1], sizeof seq->side_labels[1], "%s", l.side1);
    std::snprintf(seq->side_labels[3], sizeof seq->side_labels[3], "%s", l.side3);
    std::snprintf(seq->info_text, sizeof seq->info_text, "%s", l.extra);
    std::snprintf(seq->info_prefix, sizeof seq->info_prefix, "%s", l.prefix);
    char out[256];
    ISQ_winfo_label(seq, "INFO", out, sizeof out);
    EXPECT_STREQ(out, l.label);
  }
  seq->options.rotation = 1;
  seq->options.flip_lr = 0;
  seq->side_labels[1][0] = seq->side_labels[3][0] = seq->info_text[0] = seq->info_prefix[0] = '\0';
  // The information part: kind, range, sharpening and the blend mark.
  seq->shown.last_kind_known = 1;
  seq->shown.last_kind = MRI_complex;
  seq->options.complex_mode = 2;
  std::snprintf(seq->range_label, sizeof seq->range_label, "[2%%-98%%]");
  seq->options.process_bits = 2;
  seq->sharpen_factor = 0.3f;
  seq->mix_mode = 1;
  char info[128];
  ISQ_winfo_text(seq, info, sizeof info);
  EXPECT_STREQ(info, "complex[arg] [2%-98%] s=3#");
  seq->mix_mode = 0;
  seq->options.process_bits = 0;
  close_viewer(seq);
}

TEST(ImseqPipelineParts, SequenceMovesAndReplacements) {
  ORNU_REQUIRE_DISPLAY();
  // One image: the scale has maximum 1 and an out-of-range move is quiet.
  caller one(1);
  KDX_imseq *seq = open_shown(one);
  ASSERT_NE(seq, nullptr);
  int hi = 0;
  XtVaGetValues(seq->image_slider, XmNmaximum, &hi, nullptr);
  EXPECT_EQ(hi, 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ISQ_set_image_number(seq, 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  close_viewer(seq);

  caller c(5);
  seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  c.codes.clear();
  EXPECT_TRUE(ISQ_set_image_number(seq, seq->current_index));
  EXPECT_TRUE(c.codes.empty());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ISQ_set_image_number(seq, 7));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ILLEGAL IMAGING"), std::string::npos);
  // A new sequence in clipped mode gives up the clipped range.
  caller next(9);
  seq->options.scaling_range = 4;
  seq->clip_level = 50;
  ASSERT_TRUE(ISQ_setup_new(seq, &next));
  EXPECT_EQ(seq->options.scaling_range, 2);
  EXPECT_EQ(seq->shown.clip_used, 1);
  EXPECT_EQ(seq->clip_level, 0);
  EXPECT_EQ(seq->current_index, 4);
  EXPECT_EQ(seq->image_shown, nullptr);
  // A status without images changes nothing.
  caller none(0);
  EXPECT_FALSE(ISQ_setup_new(seq, &none));
  EXPECT_EQ(seq->getter_data, &next);
  close_viewer(seq);
}

// A caller whose images are constant planes of value n (for projections),
// with an overlay and a label it counts.
struct planes {
  KDX_imseq_info info{};
  int nx = 8, ny = 6, overlays = 0, labels = 0, plots = 0, missing = -1;
  std::vector<int> asked;
  planes(int n) { info.image_count = info.series_count = n; }
  static void *get(int n, int request, void *data) {
    auto *p = static_cast<planes *>(data);
    switch (request) {
      case ISQ_GET_STATUS: return &p->info;
      case ISQ_GET_SIZING_IMAGE:
      case ISQ_GET_IMAGE: {
        if (request == ISQ_GET_IMAGE) p->asked.push_back(n);
        if (request == ISQ_GET_IMAGE && n == p->missing) return nullptr;
        MRI_IMAGE *im = mri_new(p->nx, p->ny, MRI_float);
        for (int i = 0; i < p->nx * p->ny; ++i) mri_float_ptr(im)[i] = static_cast<float>(n) + (i == 0 ? 0.5f : 0.0f);
        return im;
      }
      case ISQ_GET_OVERLAY: ++p->overlays; return mri_new(p->nx, p->ny, MRI_short);
      case ISQ_GET_LABEL: ++p->labels; return strdup("L");
      case ISQ_GET_LINES: ++p->plots; return nullptr;
      default: return nullptr;
    }
  }
};

float g_slab_count = 0;
float slab_sum(int n, float *v) {
  g_slab_count = static_cast<float>(n);
  float s = 0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s;
}

KDX_imseq *open_planes(planes &p) {
  KDX_imseq *seq = open_KDX_imseq(connection().dc, planes::get, &p);
  if (seq == nullptr) return nullptr;
  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  wait_for([&] { return KDX_widget_visible(seq->image_area); });
  pump();
  return seq;
}

TEST(ImseqPipelineParts, SlabCropAndOverlaySwitch) {
  ORNU_REQUIRE_DISPLAY();
  planes p(4);
  KDX_imseq *seq = open_planes(p);
  ASSERT_NE(seq, nullptr);
  // Half-width 5 over a series of 4 projects over 2 + 1 + 2 images; at
  // image 0 the lower neighbours repeat image 0.
  seq->shown.slab_func = slab_sum;
  seq->shown.slab_func_index = 1;
  seq->shown.slab_half = 5;
  p.asked.clear();
  MRI_IMAGE *im = ISQ_getimage(0, seq);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(g_slab_count, 5);
  EXPECT_FLOAT_EQ(mri_float_ptr(im)[1], 0 + 0 + 0 + 1 + 2);
  EXPECT_FLOAT_EQ(mri_float_ptr(im)[0], 0.5f * 3 + 1.5f + 2.5f);
  mri_free(im);
  // A series of one image never projects.
  p.info.series_count = 1;
  g_slab_count = 0;
  im = ISQ_getimage(2, seq);
  EXPECT_EQ(g_slab_count, 0);
  mri_free(im);
  p.info.series_count = 4;
  seq->shown.slab_func = nullptr;
  seq->shown.slab_half = 0;

  // The crop window cuts; an image of another size turns cropping off.
  seq->crop_active = 1;
  seq->crop_x1 = 1;
  seq->crop_x2 = 4;
  seq->crop_y1 = 2;
  seq->crop_y2 = 5;
  seq->crop_limit_width = seq->crop_limit_height = -1;
  im = ISQ_getimage(1, seq);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 4);
  EXPECT_EQ(im->ny, 4);
  mri_free(im);
  p.nx = 9;
  im = ISQ_getimage(1, seq);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 9);
  EXPECT_EQ(seq->crop_active, 0);
  EXPECT_EQ(seq->crop_limit_width, -1);
  mri_free(im);

  // With overlays off, neither the overlay nor the plot nor the label is asked for.
  AV_assign_ival(seq->label_mode_menu, 1);
  seq->options.hide_overlay = 1;
  p.overlays = p.labels = 0;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  EXPECT_EQ(p.overlays, 0);
  EXPECT_EQ(p.labels, 0);
  seq->options.hide_overlay = 0;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  EXPECT_EQ(p.overlays, 1);
  EXPECT_EQ(p.labels, 1);
  close_viewer(seq);
}

TEST(ImseqPipelineParts, LabelsTicksAndBarHint) {
  ORNU_REQUIRE_DISPLAY();
  struct lines {
    const char *text;
    int count;
  } counts[] = {{"one", 1}, {"a\\newlineb", 2}, {"end\n", 2}, {"a\nb\\newlinec", 3}};
  for (const lines &l : counts) EXPECT_EQ(ISQ_label_lines(l.text), l.count) << l.text;

  planes p(3);
  KDX_imseq *seq = open_planes(p);
  ASSERT_NE(seq, nullptr);
  EnvGuard env;
  // The label string is appended without a separator; the environment's
  // string serves when the viewer has none.
  env.set("ORNU_IMAGE_LABEL_STRING", "E");
  char *l = ISQ_getlabel(0, seq);
  EXPECT_STREQ(l, "LE");
  std::free(l);
  seq->label_append = XtNewString("V");
  l = ISQ_getlabel(0, seq);
  EXPECT_STREQ(l, "LV");
  std::free(l);
  // Four tick divisions draw 5 ticks on each edge (2 lines each per axis).
  AV_assign_ival(seq->tick_div_menu, 4);
  AV_assign_ival(seq->tick_size_menu, 5);
  memplot_record *ticks = ISQ_getmemplot(0, seq);
  ASSERT_NE(ticks, nullptr);
  int lines_drawn = 0;
  for (int i = 0; i < ticks->element_count; ++i) lines_drawn += memplot_element_code(ticks->elements[i]) == 0;
  EXPECT_EQ(lines_drawn, 4 * 5);
  memplot_delete(ticks);
  // The bar hint needs a range.
  seq->shown.bar_bot = seq->shown.bar_top = 3;
  ISQ_set_barhint(seq, "Focus");
  seq->shown.bar_top = NAN;
  ISQ_set_barhint(seq, nullptr);
  EXPECT_EQ(seq->shown.bar_top, 0);
  close_viewer(seq);
}

TEST(ImseqPipelineParts, MontageBoundsAndPainting) {
  ORNU_REQUIRE_DISPLAY();
  planes p(3);
  KDX_imseq *seq = open_planes(p);
  ASSERT_NE(seq, nullptr);
  // Layouts beyond 1..199, or larger than memory can hold, are refused
  // before anything is built.
  seq->first_nx = seq->first_ny = 512;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ISQ_montage_fits(seq, 200, 1, 0));
  EXPECT_FALSE(ISQ_montage_fits(seq, 199, 199, 13));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("199 x 199"), std::string::npos) << err;
  EXPECT_TRUE(ISQ_montage_fits(seq, 3, 3, 2));
  int32_t m[5] = {199, 199, 1, 0, 0};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(drive_KDX_imseq(seq, ISQ_DRIVE_MONTAGE, m));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(seq->montage[0], 1);

  // Painting: nothing for an image without variation (when no colour noise
  // is added), an rgb painting of the same size otherwise.
  ISQ_set_vg_strength(0.03f);
  EnvGuard env;
  env.set("ORNU_VG_RANCOLOR", "NO");
  MRI_IMAGE *flat = mri_new(16, 12, MRI_float);
  EXPECT_EQ(ISQ_vg_paint(seq, flat), nullptr);
  MRI_IMAGE *dot = mri_new(1, 1, MRI_float);
  mri_float_ptr(dot)[0] = 5;
  EXPECT_EQ(ISQ_vg_paint(seq, dot), nullptr);
  env.set("ORNU_VG_RANCOLOR", nullptr);
  for (int i = 0; i < 16 * 12; ++i) mri_float_ptr(flat)[i] = static_cast<float>((i % 16) * 10);
  MRI_IMAGE *painted = ISQ_vg_paint(seq, flat);
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(painted->kind, MRI_rgb);
  EXPECT_EQ(painted->nx, 16);
  EXPECT_EQ(painted->ny, 12);
  // The same image paints the same way.
  MRI_IMAGE *again = ISQ_vg_paint(seq, flat);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::memcmp(mri_rgb_bytes(painted), mri_rgb_bytes(again), 3 * 16 * 12), 0);
  for (MRI_IMAGE *im : {flat, dot, painted, again}) mri_free(im);
  close_viewer(seq);
}

}  // namespace

namespace {

using namespace imseq_test;

struct stroke_seen {
  int code = 0, count = 0, image = -1;
  std::vector<int> pairs;
};
stroke_seen g_stroke;
void record_stroke(KDX_imseq *, void *, KDX_imseq_notice *n) {
  if (n->code != ISQ_NOTE_STROKE) return;
  g_stroke.code = n->code;
  g_stroke.count = n->keychar;
  g_stroke.image = n->value;
  const int *p = static_cast<const int *>(n->extra);
  g_stroke.pairs.assign(p, p + 2 * n->keychar);
}

XEvent pointer_event(KDX_imseq *seq, int type, int x, int y, unsigned state = 0) {
  XEvent ev{};
  ev.type = type;
  if (type == MotionNotify) {
    ev.xmotion.x = x;
    ev.xmotion.y = y;
    ev.xmotion.state = state;
    ev.xmotion.window = XtWindow(seq->image_area);
  } else {
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button2;
    ev.xbutton.window = XtWindow(seq->image_area);
  }
  return ev;
}

TEST(ImseqPipelineParts, ButtonTwoStrokesAndCropSteps) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  ASSERT_TRUE(ISQ_drive_int(seq, ISQ_DRIVE_DRAW_ON, 0));
  c.info.notify = record_stroke;
  seq->draw_mode = 1;  // closed curve
  int W = 0, H = 0;
  KDX_widget_geom(seq->image_area, &W, &H, nullptr, nullptr);
  const int pts[4][2] = {{10, 10}, {W / 2, 10}, {W / 2, H / 2}, {10, H / 2}};
  XEvent ev = pointer_event(seq, ButtonPress, pts[0][0], pts[0][1]);
  ISQ_button2_EV(seq->image_area, seq, &ev, nullptr);
  for (int i = 1; i < 3; ++i) {
    ev = pointer_event(seq, MotionNotify, pts[i][0], pts[i][1], Button2Mask);
    ISQ_button2_EV(seq->image_area, seq, &ev, nullptr);
  }
  ev = pointer_event(seq, ButtonRelease, pts[3][0], pts[3][1]);
  ISQ_button2_EV(seq->image_area, seq, &ev, nullptr);
  ASSERT_EQ(g_stroke.code, ISQ_NOTE_STROKE);
  EXPECT_EQ(g_stroke.image, seq->current_index);
  ASSERT_EQ(g_stroke.count, 5);  // the four points and the closing one
  for (int i = 0; i < 5; ++i) {
    const int *p = pts[i % 4];
    EXPECT_EQ(g_stroke.pairs[2 * i], static_cast<int>(static_cast<float>(p[0]) / W * 64)) << i;
    EXPECT_EQ(g_stroke.pairs[2 * i + 1], static_cast<int>(static_cast<float>(p[1]) / H * 64)) << i;
  }
  c.info.notify = caller::notify;

  // Shift+Left moves the crop window by the crop step.
  EnvGuard env;
  struct step {
    const char *value;
    int by;
  } steps[] = {{nullptr, 1}, {"20", 9}, {"-3", -3}};
  for (const step &s : steps) {
    env.set("ORNU_IMAGE_CROPSTEP", s.value);
    drive_KDX_imseq(seq, ISQ_DRIVE_DRAW_OFF, nullptr);
    seq->crop_active = 1;
    seq->crop_x1 = 20;
    seq->crop_x2 = 40;
    seq->crop_y1 = 10;
    seq->crop_y2 = 50;
    seq->crop_limit_width = seq->crop_limit_height = 64;
    ISQ_handle_keypress(seq, XK_Left, ShiftMask);
    EXPECT_EQ(seq->crop_x1 - 20, seq->crop_x2 - 40) << (s.value ? s.value : "unset");
    EXPECT_EQ(seq->crop_x1 - 20, s.by) << (s.value ? s.value : "unset");
    EXPECT_EQ(seq->crop_y1, 10);
  }
  seq->crop_active = 0;
  close_viewer(seq);
}

}  // namespace

namespace {

using namespace imseq_test;

TEST(ImseqPipelineParts, IntensityBarTicks) {
  ORNU_REQUIRE_DISPLAY();
  caller c(2);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  EnvGuard env;
  for (const char *tick : {static_cast<const char *>(nullptr), "No"}) {
    env.set("ORNU_PBAR_TICK", tick);
    if (seq->sized_bar != seq->given_bar) KDX_kill_XImage(seq->sized_bar);
    seq->sized_bar = nullptr;
    ISQ_show_bar(seq);
    ASSERT_NE(seq->sized_bar, nullptr);
    const int w = seq->sized_bar->width, h = seq->sized_bar->height;
    int ticked = 0;
    for (int i = 1; i <= 9; ++i) {
      const int y = static_cast<int>(std::rintf(static_cast<float>(h) * (0.1f * static_cast<float>(i))));
      const bool dark = XGetPixel(seq->sized_bar, 0, y) == 0 && XGetPixel(seq->sized_bar, 2, y) == 0 &&
                        XGetPixel(seq->sized_bar, w - 1, y) == 0 && XGetPixel(seq->sized_bar, w - 3, y) == 0;
      ticked += dark;
      EXPECT_NE(XGetPixel(seq->sized_bar, w / 2, y), 0u);  // the middle keeps the bar
    }
    EXPECT_EQ(ticked, tick == nullptr ? 9 : 0) << (tick ? tick : "unset");
  }
  close_viewer(seq);
}

}  // namespace

namespace {

TEST(ImseqPipelineParts, CachedImagesAndAMissingCentreTile) {
  ORNU_REQUIRE_DISPLAY();
  planes p(6);
  KDX_imseq *seq = open_planes(p);
  ASSERT_NE(seq, nullptr);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  ASSERT_NE(seq->image_shown, nullptr);
  // Only the aspect switch changed: the window is re-proportioned from the
  // cached image, nothing is fetched.
  p.asked.clear();
  seq->options.any_aspect = 1;
  ISQ_make_image(seq);
  EXPECT_TRUE(p.asked.empty());
  EXPECT_NE(seq->given_ximage, nullptr);
  seq->options.any_aspect = 0;

  // The centre image of a montage is missing: the others are shown, the
  // image size is unknown and the window keeps its dimensions.
  const float w = seq->phys_width, h = seq->phys_height;
  p.missing = seq->current_index;
  int32_t m[5] = {3, 1, 1, 0, 0};
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_MONTAGE, m));
  ASSERT_NE(seq->image_shown, nullptr);
  EXPECT_EQ(seq->image_shown->nx, 3 * 8);
  EXPECT_EQ(seq->first_nx, 0);
  EXPECT_EQ(seq->phys_width, w);
  EXPECT_EQ(seq->phys_height, h);
  EXPECT_TRUE(std::isfinite(seq->phys_width));
  close_viewer(seq);
}

}  // namespace
