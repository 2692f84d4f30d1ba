// The image-sequence viewer on the private server: the window a synthetic
// caller gets, the display orientations, zoom and crop through the viewer,
// and the drive codes as one table.
// clang-format off
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Scale.h>
#include <Xm/Xm.h>

#include "image/mri_image.h"
#include "plot/memplot_rgb.h"
#include "runtime/program_lookup.h"
#include "widgets/choosers.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/show.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/plot_window.h"
#include "widgets/widget_helpers.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// Walks one viewer through its whole life. live_state reads 1 after opening and 2 after realizing,
// and the destroy notice arrives on closing. Widget state is checked before the window exists,
// pixels only after it is visible.
TEST(ImseqViewer, OpensTheExpectedWindowForAGradientSequence) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  // connection() returns its toolkit even when the display could not be opened, and dc is then
  // still null, so this must hold before anything uses it.
  ASSERT_NE(t.dc, nullptr);
  // A window large enough that the side controls leave the colour bar free.
  EnvGuard env;
  // The variable is set before the viewer is opened, so that both opening and realizing run with
  // it in place.
  env.set("ORNU_IMAGE_MINFRAC", "0.2");
  caller c(5);
  // The viewer is handed the address of c as its data pointer, and the getter and notify callback
  // go through it on each call. The caller must therefore outlive the viewer.
  KDX_imseq *seq = open_KDX_imseq(t.dc, caller::get, &c);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->live_state, 1);
  // A new viewer starts in the middle of the sequence: five images have indexes 0 to 4, and 5 / 2
  // gives 2.
  EXPECT_EQ(seq->current_index, 2);
  // The first viewer of the process gives plot windows their image savers.
  EXPECT_EQ(memplot_saver_for(".jpg"), &memplot_write_jpg);
  EXPECT_EQ(memplot_saver_for(".png"), &memplot_write_png);
  int lo = -1, hi = -1, value = -1;
  XtVaGetValues(seq->image_slider, XmNminimum, &lo, XmNmaximum, &hi, XmNvalue, &value, nullptr);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 4);
  EXPECT_EQ(value, 2);
  EXPECT_STREQ(ISQ_save_label(&seq->options), "Sav1.ppm");  // the stand-in table starts with ppm
  EXPECT_EQ(seq->options.save_format, 0);
  EXPECT_NE(seq->mix_slider, nullptr);
  // The mix slider and the pen box are built together with the viewer but stay unmanaged, so a
  // null check alone would not show whether they are on screen.
  EXPECT_FALSE(XtIsManaged(seq->mix_slider));
  EXPECT_FALSE(XtIsManaged(seq->pen_box->top));
  // At zoom 1 the whole image is visible, so there is nothing to pan and no lower zoom level to
  // step down to.
  EXPECT_FALSE(XtIsSensitive(seq->pan_button));
  EXPECT_FALSE(XtIsSensitive(seq->zoom_field->arrow_dec));

  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  EXPECT_EQ(seq->live_state, 2);
  // Pixels can only be read from a visible window. The wait keeps processing X events for up to
  // 5000 ms while the condition is false.
  ASSERT_TRUE(wait_for([&] { return KDX_widget_visible(seq->image_area); }));
  ISQ_drive_int(seq, ISQ_DRIVE_REDISPLAY, -1);
  pump();
  // The small image grows to ORNU_IMAGE_MINFRAC of the screen, and the
  // image takes 0.8 of the form each way.
  int fw = 0, fh = 0, iw = 0, ih = 0;
  KDX_widget_geom(seq->form, &fw, &fh, nullptr, nullptr);
  KDX_widget_geom(seq->image_area, &iw, &ih, nullptr, nullptr);
  const double screen = static_cast<double>(t.dc->screen_width) * t.dc->screen_height;
  // The form's 0.8 share is applied to each side, so the image covers 0.64 of the form's area. On
  // a 1000 x 1000 screen a fraction of 0.2 is 200000 pixels, an image side of about 447 and a form
  // side of about 559.
  EXPECT_NEAR(static_cast<double>(fw) * 0.8 * fh * 0.8 / screen, 0.2, 0.01);
  // The images are 64 x 64 with equal pixel sizes in both directions, so the form must come out
  // square.
  EXPECT_EQ(fw, fh);
  EXPECT_NEAR(iw, 0.8 * fw, 2);
  EXPECT_NEAR(ih, 0.8 * fh, 2);
  // Dark on the left, rising to the right, the same down each column.
  std::vector<int> row;
  // The samples stay a little inside both ends, at half height. Image 2 holds x + 2, so its values
  // run from 2 to 65 across the window, and each sample must be strictly brighter than the one
  // before.
  for (double f : {0.02, 0.25, 0.5, 0.75, 0.98}) row.push_back(shown(seq, f, 0.5));
  for (size_t i = 1; i < row.size(); ++i) EXPECT_GT(row[i], row[i - 1]) << i;
  // The gradient depends on x alone, so two points of one column must have exactly equal
  // brightness, not merely similar.
  EXPECT_EQ(shown(seq, 0.5, 0.05), shown(seq, 0.5, 0.95));
  // The colour bar shows the top colour at the top.
  int bw = 0, bh = 0;
  KDX_widget_geom(seq->colour_bar, &bw, &bh, nullptr, nullptr);
  EXPECT_EQ(bw, 16);
  ISQ_show_bar(seq);
  pump();
  // Column 8 is the middle of the 16-pixel bar, and rows 1 and bh - 2 lie one pixel in from its
  // ends.
  EXPECT_GT(brightness(ornu_test::read_pixel(t.dpy, XtWindow(seq->colour_bar), 8, 1)),
            brightness(ornu_test::read_pixel(t.dpy, XtWindow(seq->colour_bar), 8, bh - 2)));
  // Moving the slider shows and reports the new image.
  XmScaleSetValue(seq->image_slider, 4);
  // XmScaleSetValue moves the slider without running its callbacks, so the callback is called by
  // hand, as a user's drag would cause it to be.
  ISQ_scale_CB(seq->image_slider, seq, nullptr);
  EXPECT_EQ(seq->current_index, 4);
  ASSERT_FALSE(c.codes.empty());
  EXPECT_EQ(c.codes.back(), ISQ_NOTE_NEW_IMAGE);
  close_viewer(seq);
  // close_viewer has deleted the viewer by now, so only the caller's own record of notices may
  // still be read.
  EXPECT_EQ(c.codes.back(), ISQ_NOTE_DESTROY);
}

TEST(ImseqViewer, CreationRefusalsAndSingleImages) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  caller none(0);
  // An empty sequence is refused with null, which leaves no viewer to close.
  EXPECT_EQ(open_KDX_imseq(t.dc, caller::get, &none), nullptr);
  caller one(1);
  KDX_imseq *seq = open_KDX_imseq(t.dc, caller::get, &one);
  ASSERT_NE(seq, nullptr);
  int hi = -1;
  XtVaGetValues(seq->image_slider, XmNmaximum, &hi, nullptr);
  // A Motif scale needs its maximum above its minimum, so a single image gives a range of 0 to 1
  // instead of 0 to 0.
  EXPECT_EQ(hi, 1);
  // Before the viewer is in service, dropping the clip level still leaves the clipped range mode.
  seq->options.scaling_range = 4;
  EXPECT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_CLIP_LEVEL, nullptr));
  EXPECT_EQ(seq->options.scaling_range, 2);
  // This viewer was never realized, but its live_state is already above 0, so close_viewer still
  // sends the destroy code before deleting it.
  close_viewer(seq);
  // Non-square pixels: the window keeps the physical aspect.
  caller wide(2);
  wide.dx = 2;
  seq = open_KDX_imseq(t.dc, caller::get, &wide);
  ASSERT_NE(seq, nullptr);
  // The pixels are twice as wide as they are high, so 64 columns times 2 make 128 units against 64
  // rows times 1.
  EXPECT_EQ(seq->image_width, 128);
  EXPECT_EQ(seq->image_height, 64);
  close_viewer(seq);
}

// Each case sets a rotation and a mirror, then finds the gradient's bright end by comparing
// opposite edges of the window.
TEST(ImseqViewer, OrientationsTurnTheShownImage) {
  ORNU_REQUIRE_DISPLAY();
  caller c(5);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  // Where the bright end of the rising-to-the-right gradient appears.
  enum side { right, left, top, bottom };
  // The mirror acts on the image after it has been turned. Rotation 2 puts the bright end at the
  // top, and a left-right mirror leaves it there; mirroring first would have sent it to the
  // bottom. Rotations 1 and 4 do swap sides.
  struct {
    int rotation, flip;
    side bright;
  } cases[] = {{1, 0, right}, {2, 0, top}, {4, 0, left}, {8, 0, bottom},
               {1, 1, left},  {2, 1, top}, {4, 1, right}, {8, 1, bottom}};
  for (const auto &o : cases) {
    // Starting from the viewer's present options keeps all other settings as they are. Both
    // orientation fields are set in each case, so no case depends on the one before it.
    KDX_imseq_options opt = seq->options;
    opt.rotation = o.rotation;
    opt.flip_lr = o.flip;
    ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SET_OPTIONS, &opt));
    pump();
    // One point is taken near the middle of each edge. Opposite edges must differ along the
    // gradient and match exactly across it.
    const int l = shown(seq, 0.05, 0.5), r = shown(seq, 0.95, 0.5), tp = shown(seq, 0.5, 0.05),
              b = shown(seq, 0.5, 0.95);
    const std::string where = "rotation " + std::to_string(o.rotation) + " mirror " + std::to_string(o.flip);
    switch (o.bright) {
      case right: EXPECT_GT(r, l) << where; EXPECT_EQ(tp, b) << where; break;
      case left: EXPECT_GT(l, r) << where; EXPECT_EQ(tp, b) << where; break;
      case top: EXPECT_GT(tp, b) << where; EXPECT_EQ(l, r) << where; break;
      case bottom: EXPECT_GT(b, tp) << where; EXPECT_EQ(l, r) << where; break;
    }
    // Every displayed pixel maps to an image pixel and back.
    for (int y = 0; y < 64; y += 7)
      for (int x = 0; x < 64; x += 5) {
        // Both functions change the coordinates in place, so copies are passed and x and y stay
        // for the comparison. The round trip only shows that the two are inverses; the brightness
        // checks above show that the direction is right.
        int px = x, py = y;
        ISQ_flipxy(seq, &px, &py);
        ISQ_unflipxy(seq, &px, &py);
        EXPECT_EQ(px, x) << where;
        EXPECT_EQ(py, y) << where;
      }
    // The arrow pad reports directions in image coordinates.
    const int want_right = o.rotation == 1 ? (o.flip ? ISQ_NOTE_ARROW_MINUS_X : ISQ_NOTE_ARROW_PLUS_X)
                           : o.rotation == 4 ? (o.flip ? ISQ_NOTE_ARROW_PLUS_X : ISQ_NOTE_ARROW_MINUS_X)
                                             : 0;
    // With rotations 2 and 8 the right arrow does not run along the image's x axis, so 0 marks
    // those cases and they are passed over. A half turn and a mirror cancel sideways, which is why
    // rotation 4 with the mirror gives plus x again.
    if (want_right != 0) {
      EXPECT_EQ(ISQ_arrowpad_notice_code(seq, AP_RIGHT), want_right) << where;
    }
  }
  close_viewer(seq);
}

TEST(ImseqViewer, ZoomOffsetsAndCropSizes) {
  ORNU_REQUIRE_DISPLAY();
  caller c(5);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  int z = 2;
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z));
  EXPECT_EQ(seq->zoom_level, 2);
  // The offset is the fraction of the image hidden before the visible part. Centred at zoom z it
  // is (1 - 1/z) / 2, which gives 0.25 at zoom 2 and 0.375 at zoom 4.
  EXPECT_FLOAT_EQ(seq->zoom_h, 0.25f);
  EXPECT_FLOAT_EQ(seq->zoom_v, 0.25f);
  EXPECT_TRUE(XtIsSensitive(seq->pan_button));
  EXPECT_EQ(c.codes.back(), ISQ_NOTE_ZOOM_PAN);
  pump();
  // Zoomed by 2 around the middle: the left edge of the window is a quarter in.
  const int zoomed_left = shown(seq, 0.02, 0.5);
  z = 4;
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z);
  EXPECT_FLOAT_EQ(seq->zoom_h, 0.375f);
  // Zoom 4 is the highest level, so the field's increase arrow is disabled, just as the decrease
  // arrow is at zoom 1.
  EXPECT_FALSE(XtIsSensitive(seq->zoom_field->arrow_inc));
  pump();
  // The sampled point moves from about 0.26 to about 0.38 of the way across the image, and the
  // gradient is brighter there.
  EXPECT_GT(shown(seq, 0.02, 0.5), zoomed_left);
  float pan[2] = {0.9f, -1.0f};
  // Clearing the list lets the check below prove that the pan sends exactly one notice, even
  // though both of its values are clamped.
  c.codes.clear();
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_SET_PAN, pan));
  // The request for 0.9 is held at 2.999 / 4, about 0.7498, so that the visible quarter ends just
  // inside the right edge. The request for -1 is held at 0.
  EXPECT_FLOAT_EQ(seq->zoom_h, (4 - 1.001f) / 4);
  EXPECT_EQ(seq->zoom_v, 0.0f);
  EXPECT_EQ(c.codes, std::vector<int>{ISQ_NOTE_ZOOM_PAN});
  z = 1;
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z);
  // Going back to zoom 1 clears the offsets, so no old pan can carry over into a later zoom.
  EXPECT_EQ(seq->zoom_h, 0.0f);
  EXPECT_FALSE(XtIsSensitive(seq->pan_button));
  // Panning at zoom 1 does nothing and says nothing.
  c.codes.clear();
  ISQ_actually_pan(seq, 1, 1);
  EXPECT_TRUE(c.codes.empty());

  // The crop-size chooser's answers.
  struct {
    // The images are 64 x 64. A side equal to the full 64 is refused in either direction, although
    // 20 is acceptable for the other side.
    float w, h;
    bool accepted;
  } sizes[] = {{8, 100, false}, {64, 20, false}, {20, 64, false}, {20.7f, 30, true}};
  for (const auto &s : sizes) {
    // The crop is cleared before each try, so a crop left by an earlier size cannot pass for
    // acceptance of this one.
    seq->crop_active = 0;
    float v[2] = {s.w, s.h};
    KDX_choose_cbs cbs{};
    cbs.value_ptr = v;
    ISQ_cropsize_CB(nullptr, seq, &cbs);
    EXPECT_EQ(seq->crop_active != 0, s.accepted) << s.w << " x " << s.h;
  }
  // The crop is centred, its corners are inclusive and 20.7 is cut to 20. Across, (64 - 20) / 2 =
  // 22 and 22 + 20 - 1 = 41; down, (64 - 30) / 2 = 17 and 17 + 30 - 1 = 46.
  EXPECT_EQ(seq->crop_x1, 22);
  EXPECT_EQ(seq->crop_x2, 41);
  EXPECT_EQ(seq->crop_y1, 17);
  EXPECT_EQ(seq->crop_y2, 46);
  EXPECT_EQ(seq->first_nx, 20);  // the shown image is the crop
  // Zoom is refused while a montage is set.
  int mont[5] = {2, 2, 1, 0, 0};
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_MONTAGE, mont));
  z = 2;
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z);
  EXPECT_EQ(seq->zoom_level, 1);
  // The zoom field must go back to 1 as well, or it would show a level the viewer is not using.
  EXPECT_EQ(seq->zoom_field->int_value, 1);
  close_viewer(seq);
}

// One viewer goes through the whole table in order, and many steps rely on the state left by
// earlier ones. Move or insert a step only after checking what those after it expect.
TEST(ImseqViewer, DriveCodes) {
  ORNU_REQUIRE_DISPLAY();
  caller c(5);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  ornu_test::TempDir out{"imseq_saves"};
  const std::string png = out.file("shot.png");
  // The starting values differ from the expected answers, so a read that wrote nothing would be
  // noticed.
  int32_t n = -1, crop[4] = {0, 0, 0, 0}, level = 0;
  // The corners are given as x1, x2, y1, y2 and are inclusive: 0 to 9 is 10 wide and leaves the
  // crop off, 0 to 10 is 11 wide and is taken. The drive call returns True for both.
  int32_t crop_narrow[4] = {0, 9, 0, 20}, crop_ok[4] = {0, 10, 0, 20};
  int32_t mont_bad[5] = {0, 3, 1, 0, 0}, mont_ok[5] = {3, 3, 0, 20, -1};
  // 0.2 and 1.5 are refused. 0.96 is accepted but hides the controls and leaves the stored share
  // at 0.8, and 0.8 itself brings the controls back.
  float share_low = 0.2f, share_high = 1.5f, share_hide = 0.96f, share_ok = 0.8f;
  float pan[2] = {0.3f, 0.3f};
  KDX_imseq_options opt{};
  ISQ_save_filter copy;
  // A single stage that copies its input means the saved file holds the PPM stream itself, which
  // the check recognises by its P6 header.
  copy.stages = {{"/bin/cat"}};
  const std::string filtered_name = out.file("filtered.ppm");
  // The record only points at the filter and at the name's characters, so both must stay alive and
  // unchanged until the save step has run.
  ISQ_filtered_save filtered{&copy, filtered_name.c_str()};
  const std::string jpg_bad = out.file("a;b");
  // Some codes take a pointer to data and others take the number itself in the pointer argument.
  // This packs a number for the second kind.
  auto I = [](long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); };

  // result is the expected return value, which is not the same as success: the statistics reset
  // and the colour toggle do their work and return False. An empty check means that the return
  // value alone is tested.
  struct step {
    const char *what;
    int code;
    void *arg;
    bool result;
    std::function<bool()> check;
  };
  // The checks capture by reference and run after their step, so they see what the drive call has
  // just written to n, crop, pan or opt. Examples of the order that matters: the second PNG save
  // is refused because the first made the file, turning save_single off lets the 3 x 3 montage
  // show that it turns it on again, and nothing but a refused call can follow the destroy step.
  const std::vector<step> steps = {
      {"illegal code", 999, nullptr, false, nullptr},
      {"hole in the table", 103, nullptr, false, nullptr},
      {"help: none", ISQ_DRIVE_IMAGE_HELP, nullptr, false, nullptr},
      {"help", ISQ_DRIVE_IMAGE_HELP, const_cast<char *>("Sagittal"), true,
       [&] { return std::strcmp(seq->image_help, "Sagittal") == 0; }},
      {"controls already shown", ISQ_DRIVE_CONTROLS, I(1), true, [&] { return seq->onoff_state == 1; }},
      {"controls toggled off", ISQ_DRIVE_CONTROLS, I(2), true,
       [&] { return seq->onoff_state == 0 && !XtIsManaged(seq->colr_button); }},
      {"controls toggled on", ISQ_DRIVE_CONTROLS, I(2), true,
       [&] { return seq->onoff_state == 1 && XtIsManaged(seq->colr_button); }},
      {"index", ISQ_DRIVE_GET_INDEX, &n, true, [&] { return n == 2; }},
      {"montage notice", ISQ_DRIVE_RESEND_MONTAGE, nullptr, true,
       [&] { return c.codes.back() == ISQ_NOTE_MONTAGE && c.extra == std::vector<int>{0, 0, 0}; }},
      {"montage: no layout", ISQ_DRIVE_MONTAGE, nullptr, false, nullptr},
      {"montage: 0 columns", ISQ_DRIVE_MONTAGE, mont_bad, false, [&] { return seq->montage[0] == 1; }},
      {"options: one at a time off", ISQ_DRIVE_SET_OPTIONS, &opt, true,
       [&] { return seq->options.save_single == 0 && seq->options.save_format == 0; }},
      {"montage 3 x 3", ISQ_DRIVE_MONTAGE, mont_ok, true,
       [&] {
         // The last two layout values, 20 and -1, are out of range and are stored as 0, while the
         // 3 x 3 grid is still accepted.
         return seq->montage[0] == 3 && seq->montage[1] == 3 && seq->montage[2] == 0 && seq->montage[3] == 0 &&
                seq->montage[4] == 0 && seq->options.save_single == 1 &&
                std::strcmp(ISQ_save_label(&seq->options), "Sav1.ppm") == 0 && c.extra == std::vector<int>{4, 4, 0};
       }},
      {"image share too small", ISQ_DRIVE_IMAGE_SHARE, &share_low, false, nullptr},
      {"image share too large", ISQ_DRIVE_IMAGE_SHARE, &share_high, false, nullptr},
      {"image share hides", ISQ_DRIVE_IMAGE_SHARE, &share_hide, true,
       [&] { return seq->onoff_state == 0 && seq->image_share == 0.8f; }},
      {"image share shows", ISQ_DRIVE_IMAGE_SHARE, &share_ok, true, [&] { return seq->onoff_state == 1; }},
      {"options: no record", ISQ_DRIVE_GET_OPTIONS, nullptr, false, nullptr},
      {"options read back", ISQ_DRIVE_GET_OPTIONS, &opt, true, [&] { return opt.owner == seq; }},
      {"axes text", ISQ_DRIVE_AXES_TEXT, const_cast<char *>("Obliquely"), true,
       [&] { return std::strcmp(seq->axes_text, "Obliqu") == 0; }},
      {"axes text reset", ISQ_DRIVE_AXES_TEXT, nullptr, true, [&] { return std::strcmp(seq->axes_text, "OK") == 0; }},
      {"drawing on", ISQ_DRIVE_DRAW_ON, nullptr, true,
       [&] { return seq->draw_enabled == 1 && XtIsManaged(seq->pen_box->top); }},
      {"drawing off", ISQ_DRIVE_DRAW_OFF, nullptr, true,
       [&] { return seq->draw_enabled == 0 && !XtIsManaged(seq->pen_box->top); }},
      {"freeze", ISQ_DRIVE_FREEZE, I(1), true, [&] { return seq->redraw_frozen == 1; }},
      {"thaw", ISQ_DRIVE_FREEZE, I(0), true, [&] { return seq->redraw_frozen == 0; }},
      {"statistics reset does its work and returns False", ISQ_DRIVE_RESET_STATS, nullptr, false,
       [&] { return seq->global_stats.computed == 0; }},
      {"colour toggle", ISQ_DRIVE_COLOR_TOGGLE, nullptr, false, [&] { return seq->context->use_color_ramp == 1; }},
      {"colour toggle back", ISQ_DRIVE_COLOR_TOGGLE, nullptr, false,
       [&] { return seq->context->use_color_ramp == 0; }},
      {"colour swap", ISQ_DRIVE_COLOR_SWAP, nullptr, false, nullptr},
      {"colour normal", ISQ_DRIVE_COLOR_NORMAL, nullptr, false, nullptr},
      {"opacity read", ISQ_DRIVE_GET_OPACITY, &level, true, [&] { return level == 9; }},
      {"opacity 10", ISQ_DRIVE_SET_OPACITY, I(10), false, nullptr},
      {"opacity 3", ISQ_DRIVE_SET_OPACITY, I(3), true,
       [&] { return seq->overlay_opacity == 3 * 0.11111f && seq->opacity_field->int_value == 3; }},
      {"opacity field hidden", ISQ_DRIVE_OPACITY_FIELD, I(0), true,
       [&] { return !XtIsManaged(seq->opacity_field->row_column); }},
      {"save format png", ISQ_DRIVE_SAVE_FORMAT, const_cast<char *>("png"), true,
       [&] { return seq->options.save_format == 1 && std::strcmp(ISQ_save_label(&seq->options), "Sav1.png") == 0; }},
      {"save format .ppm", ISQ_DRIVE_SAVE_FORMAT, const_cast<char *>(".ppm"), true,
       [&] { return seq->options.save_format == 0; }},
      {"save format xyz", ISQ_DRIVE_SAVE_FORMAT, const_cast<char *>("xyz"), false, nullptr},
      {"save format none", ISQ_DRIVE_SAVE_FORMAT, nullptr, false, nullptr},
      {"crop read, none", ISQ_DRIVE_GET_CROP, crop, true, [&] { return crop[0] == -1 && crop[3] == -1; }},
      {"crop 10 wide", ISQ_DRIVE_SET_CROP, crop_narrow, true, [&] { return seq->crop_active == 0; }},
      {"crop 11 wide", ISQ_DRIVE_SET_CROP, crop_ok, true, [&] { return seq->crop_active == 1; }},
      {"crop read", ISQ_DRIVE_GET_CROP, crop, true, [&] { return crop[0] == 0 && crop[1] == 10 && crop[3] == 20; }},
      {"crop off", ISQ_DRIVE_SET_CROP, nullptr, true, [&] { return seq->crop_active == 0; }},
      {"zoom read", ISQ_DRIVE_GET_ZOOM, &n, true, [&] { return n == 1; }},
      {"pan at zoom 1", ISQ_DRIVE_SET_PAN, pan, true, [&] { return seq->zoom_h == 0.0f; }},
      {"pan read", ISQ_DRIVE_GET_PAN, pan, true, [&] { return pan[0] == 0.0f && pan[1] == 0.0f; }},
      {"label mode 6 ignored", ISQ_DRIVE_LABEL_MODE, I(6), true, [&] { return seq->label_mode_menu->int_value == 0; }},
      {"label mode 3", ISQ_DRIVE_LABEL_MODE, I(3), true, [&] { return seq->label_mode_menu->int_value == 3; }},
      {"label menus toggled", ISQ_DRIVE_LABEL_MODE, I(-1), true,
       [&] { return !XtIsManaged(seq->label_mode_menu->row_column); }},
      {"overlay plots off", ISQ_DRIVE_PLOT_OVERLAYS, I(0), true, [&] { return KDX_val_bbox(seq->plots_box) == 0; }},
      {"save jpeg under an unsafe name", ISQ_DRIVE_SAVE_JPEG, const_cast<char *>(jpg_bad.c_str()), false, nullptr},
      {"save png", ISQ_DRIVE_SAVE_PNG, const_cast<char *>(png.c_str()), true,
       [&] { return ornu_test::read_file(png).rfind("P6\n", 0) == 0; }},
      {"save png again refuses to overwrite", ISQ_DRIVE_SAVE_PNG, const_cast<char *>(png.c_str()), false, nullptr},
      {"save through a filter record", ISQ_DRIVE_SAVE_FILTERED, &filtered, true,
       [&] { return ornu_test::read_file(filtered_name).rfind("P6\n", 0) == 0; }},
      {"save animation: prefix with a blank", ISQ_DRIVE_SAVE_AGIF, const_cast<char *>("a b"), false, nullptr},
      {"save animation not available", ISQ_DRIVE_SAVE_AGIF, const_cast<char *>("anim"), false, nullptr},
      {"title", ISQ_DRIVE_TITLE, const_cast<char *>("Snapshots"), true, nullptr},
      {"recorder", ISQ_DRIVE_MAKE_RECORDER, nullptr, true,
       [&] { return seq->is_recorder == 1 && seq->options.save_format == -1 && !XtIsManaged(seq->mont_button); }},
      {"recorder twice", ISQ_DRIVE_MAKE_RECORDER, nullptr, false, nullptr},
      {"destroy", ISQ_DRIVE_DESTROY, nullptr, true, [&] { return seq->live_state == 0; }},
      {"after destruction", ISQ_DRIVE_GET_INDEX, &n, false, nullptr},
  };
  for (const step &s : steps) {
    // GoogleTest allows only one stderr capture at a time, so each step ends its own before the
    // next begins. The text is also shown when the return value is not the expected one.
    testing::internal::CaptureStderr();
    const bool got = drive_KDX_imseq(seq, s.code, s.arg) != False;
    const std::string err = testing::internal::GetCapturedStderr();
    // Pending events are handled before the check, so that it sees the widgets after the step has
    // taken full effect.
    pump();
    EXPECT_EQ(got, s.result) << s.what << ": " << err;
    if (s.check) {
      EXPECT_TRUE(s.check()) << s.what;
    }
    if (s.code == 999) {
      EXPECT_NE(err.find("*** drive_KDX_imseq: code=999 illegal!"), std::string::npos);
    }
  }
  // A null viewer is refused with False, like the destroyed one in the last step of the table.
  EXPECT_FALSE(drive_KDX_imseq(nullptr, ISQ_DRIVE_GET_INDEX, &n));
  // A filtered save takes a pointer to a record, which a text command cannot supply, while a PNG
  // save takes a plain file name.
  EXPECT_FALSE(ISQ_drive_code_from_text_ok(ISQ_DRIVE_SAVE_FILTERED));
  EXPECT_TRUE(ISQ_drive_code_from_text_ok(ISQ_DRIVE_SAVE_PNG));
  EXPECT_FALSE(ISQ_drive_code_from_text_ok(999));
  // The table has already destroyed the viewer, so live_state is 0 and close_viewer skips the
  // destroy code and only deletes the record.
  close_viewer(seq);
}

}  // namespace
