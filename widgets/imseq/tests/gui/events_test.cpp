// The viewer's event handler and control callbacks, fed constructed events.
// clang-format off
#include <gtest/gtest.h>

#include <cmath>

#include "widgets/imseq/tests/gui/viewer_support.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <X11/keysym.h>
#include <Xm/Xm.h>

#include "runtime/prefilter.h"
#include "widgets/choosers.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/imseq/pointer.h"
#include "widgets/imseq/show.h"
// clang-format on

namespace {

using namespace imseq_test;

XEvent button(KDX_imseq *seq, int type, unsigned b, int x, int y, unsigned state = 0) {
  XEvent ev{};
  ev.xbutton.type = type;
  ev.xbutton.display = connection().dpy;
  ev.xbutton.window = XtWindow(seq->image_area);
  ev.xbutton.button = b;
  ev.xbutton.x = x;
  ev.xbutton.y = y;
  ev.xbutton.state = state;
  return ev;
}

void send(KDX_imseq *seq, XEvent ev, Widget w = nullptr) {
  ISQ_drawing_EV(w != nullptr ? w : seq->image_area, seq, &ev, nullptr);
}

XEvent key(KDX_imseq *seq, KeySym sym, unsigned state = 0) {
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = connection().dpy;
  ev.xkey.window = XtWindow(seq->image_area);
  ev.xkey.keycode = XKeysymToKeycode(connection().dpy, sym);
  ev.xkey.state = state;
  return ev;
}

TEST(ImseqEvents, KeysWheelAndClicks) {
  ORNU_REQUIRE_DISPLAY();
  EnvGuard env;
  env.set("ORNU_INDEX_SCROLLREV", nullptr);
  caller c(5);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  // Keys: an unused character goes to the caller, not while a button is held.
  c.codes.clear();
  send(seq, key(seq, XK_x, Button1Mask));
  EXPECT_TRUE(c.codes.empty());
  send(seq, key(seq, XK_x));
  ASSERT_EQ(c.codes, std::vector<int>{ISQ_NOTE_KEY});

  // The wheel steps through the images: up goes back, and not past the first.
  ISQ_drive_int(seq, ISQ_DRIVE_SHOW_INDEX, 0);
  send(seq, button(seq, ButtonPress, Button4, 10, 10));
  EXPECT_EQ(seq->current_index, 0);
  send(seq, button(seq, ButtonPress, Button5, 10, 10));
  EXPECT_EQ(seq->current_index, 1);
  // With the wheel modifier the wheel asks the caller for a threshold step.
  struct {
    unsigned b;
    int key;
  } wheel[] = {{Button4, '}'}, {Button5, '{'}};
  for (const auto &w : wheel) {
    int keychar = 0;
    c.codes.clear();
    KDX_imseq_notify keep = c.info.notify;
    static int *seen;
    seen = &keychar;
    c.info.notify = [](KDX_imseq *, void *, KDX_imseq_notice *n) { *seen = n->keychar; };
    send(seq, button(seq, ButtonPress, w.b, 10, 10, Mod1Mask));
    c.info.notify = keep;
    EXPECT_EQ(keychar, w.key);
    EXPECT_EQ(seq->current_index, 1);
  }

  // A click is reported at the release when it moved 7 pixels or less.
  struct {
    int dx, dy;
    size_t notices;
  } clicks[] = {{4, 3, 1}, {5, 3, 0}, {0, 0, 1}};
  for (const auto &k : clicks) {
    c.codes.clear();
    send(seq, button(seq, ButtonPress, Button1, 40, 40));
    EXPECT_TRUE(c.codes.empty());
    send(seq, button(seq, ButtonRelease, Button1, 40 + k.dx, 40 + k.dy));
    EXPECT_EQ(c.codes.size(), k.notices) << k.dx << "," << k.dy;
  }
  // Ctrl+Button-1 reaches the caller at once, as a Button-3 press.
  c.codes.clear();
  XEvent ctrl = button(seq, ButtonPress, Button1, 40, 40, ControlMask);
  ISQ_drawing_EV(seq->image_area, seq, &ctrl, nullptr);
  EXPECT_EQ(c.codes, std::vector<int>{ISQ_NOTE_BUTTON});
  EXPECT_EQ(ctrl.xbutton.button, static_cast<unsigned>(Button3));
  // A Shift+Ctrl+Button-1 press takes Shift and Control off the next
  // click's release, unless a press on the colour bar came between.
  for (const bool bar_between : {false, true}) {
    XEvent press = button(seq, ButtonPress, Button1, 40, 40, ShiftMask | ControlMask);
    ISQ_drawing_EV(seq->image_area, seq, &press, nullptr);
    if (bar_between) send(seq, button(seq, ButtonPress, Button2, 2, 2), seq->colour_bar);
    XEvent release = button(seq, ButtonRelease, Button1, 40, 40, ShiftMask | ControlMask);
    ISQ_drawing_EV(seq->image_area, seq, &release, nullptr);
    EXPECT_EQ(release.xbutton.state, bar_between ? static_cast<unsigned>(ShiftMask | ControlMask) : 0u) << bar_between;
  }
  // The mapped position: the top-left pixel of the window is image pixel (0, 0).
  int x = -1, y = -1, nim = -1;
  seq->press_win_width = -1;
  ISQ_mapxy(seq, 0, 0, &x, &y, &nim);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(nim, 1);
  close_viewer(seq);
}

TEST(ImseqEvents, StrokesChangeThePaletteUnlessTurnedOff) {
  ORNU_REQUIRE_DISPLAY();
  EnvGuard env;
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  auto drag = [&](int dx) {
    send(seq, button(seq, ButtonPress, Button1, 20, 20));
    XEvent m{};
    m.xmotion.type = MotionNotify;
    m.xmotion.display = connection().dpy;
    m.xmotion.window = XtWindow(seq->image_area);
    m.xmotion.x = 20 + dx;
    m.xmotion.y = 20;
    m.xmotion.state = Button1Mask;
    send(seq, m);
    const bool stroked = seq->stroking != 0;
    send(seq, button(seq, ButtonRelease, Button1, 20 + dx, 20));
    return stroked;
  };
  env.set("ORNU_STROKE_THRESHOLD", "0");
  EXPECT_FALSE(drag(70));
  env.set("ORNU_STROKE_THRESHOLD", "nan");
  EXPECT_FALSE(drag(70));
  env.set("ORNU_STROKE_THRESHOLD", "1K");  // 1024 pixels a step: no step in 70
  EXPECT_FALSE(drag(70));
  env.set("ORNU_STROKE_THRESHOLD", "10");
  EXPECT_TRUE(drag(70));
  env.set("ORNU_STROKE_THRESHOLD", nullptr);
  EXPECT_FALSE(drag(15));  // below half of the default 32 pixels
  c.codes.clear();
  EXPECT_TRUE(drag(70));
  EXPECT_EQ(c.codes, std::vector<int>{ISQ_NOTE_PALETTE});  // the stroke's end tells a true-colour caller
  // With the stroke plot on, the grey map opens during a stroke and closes
  // at its end; a later grey map is a new window.
  env.set("ORNU_STROKE_AUTOPLOT", "YES");
  EXPECT_TRUE(drag(70));
  EXPECT_EQ(seq->aux.graymap_window, nullptr);
  EXPECT_EQ(seq->graymap_window, nullptr);
  env.set("ORNU_STROKE_AUTOPLOT", nullptr);
  ISQ_graymap_draw(seq);
  EXPECT_NE(seq->aux.graymap_window, nullptr);
  // In colour-ramp mode dragging changes nothing.
  drive_KDX_imseq(seq, ISQ_DRIVE_COLOR_TOGGLE, nullptr);
  EXPECT_FALSE(drag(70));
  drive_KDX_imseq(seq, ISQ_DRIVE_COLOR_TOGGLE, nullptr);
  drive_KDX_imseq(seq, ISQ_DRIVE_COLOR_NORMAL, nullptr);
  close_viewer(seq);
}

TEST(ImseqControls, PaletteFieldsOpacityAndImageFraction) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  KDX_DC *dc = seq->context;
  const double g0 = dc->gamma;
  auto step = [&](KDX_arrowval *av, bool up) {
    av->prev_float_value = av->float_value;
    av->float_value += up ? 1 : -1;
    ISQ_arrow_CB(av, seq);
  };
  for (int i = 0; i < 3; ++i) step(seq->arrow_g, true);
  EXPECT_NEAR(dc->gamma, g0 / std::pow(0.95, 3), 1e-9);
  DC_set_gamma(dc, g0);
  // Image fraction steps stop at 0.95 and 0.25.
  seq->image_share = 0.945f;
  step(seq->arrow_i, true);
  EXPECT_FLOAT_EQ(seq->image_share, 0.945f);  // unchanged: 0.955 would leave the range
  seq->image_share = 0.26f;
  step(seq->arrow_i, false);
  EXPECT_NEAR(seq->image_share, 0.25f, 1e-6);
  step(seq->arrow_i, false);
  EXPECT_NEAR(seq->image_share, 0.25f, 1e-6);
  seq->image_share = 0.8f;
  step(seq->arrow_i, true);
  int pos = 0;
  XtVaGetValues(seq->image_area, XmNrightPosition, &pos, nullptr);
  EXPECT_EQ(pos, 810);
  // Opacity level 9 is 0.99999.
  AV_assign_ival(seq->opacity_field, 9);
  ISQ_opacity_arrow_CB(seq->opacity_field, seq);
  EXPECT_FLOAT_EQ(seq->overlay_opacity, 0.99999f);
  // The colour-bar menu's chooser levels for the default factors.
  EXPECT_EQ(ISQ_sharpen_level(seq->sharpen_factor), 6);
  EXPECT_EQ(ISQ_vg_level(seq->vg_factor), 2);
  close_viewer(seq);
}

TEST(ImseqControls, PanCropPenAndMenus) {
  ORNU_REQUIRE_DISPLAY();
  caller c(3);
  c.nx = c.ny = 16;
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  // The pan button does nothing at zoom 1; pan and crop exclude each other.
  ISQ_zoom_pb_CB(seq->pan_button, seq, nullptr);
  EXPECT_EQ(seq->panning, 0);
  ISQ_crop_pb_CB(seq->crop_button, seq, nullptr);
  EXPECT_EQ(seq->crop_armed, 1);
  int z = 2;
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z);
  ISQ_zoom_pb_CB(seq->pan_button, seq, nullptr);
  EXPECT_EQ(seq->panning, 1);
  EXPECT_EQ(seq->crop_armed, 0);
  ISQ_crop_pb_CB(seq->crop_button, seq, nullptr);
  EXPECT_EQ(seq->panning, 0);
  EXPECT_EQ(seq->crop_armed, 1);
  ISQ_crop_pb_CB(seq->crop_button, seq, nullptr);  // disarmed again
  z = 1;
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_ZOOM, &z);
  // Clicking crop twice uncrops.
  int32_t r[4] = {1, 13, 2, 14};
  drive_KDX_imseq(seq, ISQ_DRIVE_SET_CROP, r);
  ASSERT_EQ(seq->crop_active, 1);
  ISQ_crop_pb_CB(seq->crop_button, seq, nullptr);
  ISQ_crop_pb_CB(seq->crop_button, seq, nullptr);
  EXPECT_EQ(seq->crop_active, 0);
  // The crop-size chooser of a 16 x 16 image without a crop opens at 9 x 9.
  XEvent b3 = button(seq, ButtonPress, Button3, 2, 2);
  ISQ_crop_button_EV(seq->crop_button, seq, &b3, nullptr);
  int count = 0;
  KDX_arrowval **fields = KDX_choose_vector_fields(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(fields[0]->int_value, 9);
  EXPECT_EQ(fields[1]->int_value, 9);
  // The pen toggle without drawing enabled hides itself.
  drive_KDX_imseq(seq, ISQ_DRIVE_PEN_BOX, reinterpret_cast<void *>(1));
  ISQ_pen_bbox_CB(seq->pen_box->buttons[0], seq, nullptr);
  EXPECT_FALSE(XtIsManaged(seq->pen_box->top));
  EXPECT_EQ(seq->pen_on, 0);
  // The automask toggle discards the cached mask even before service.
  drive_KDX_imseq(seq, ISQ_DRIVE_UNREALIZE, nullptr);
  EXPECT_EQ(seq->live_state, 1);
  seq->automask_image = mri_new(4, 4, MRI_byte);
  ISQ_wbar_amask_CB(nullptr, seq, nullptr);
  EXPECT_EQ(seq->automask_image, nullptr);
  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  // The global range mode is process-wide.
  const int keep_mode = ORNU_globalrange_mode();
  c.codes.clear();
  AV_assign_ival(seq->global_range_menu, 2);
  ISQ_wbar_globrange_CB(seq->global_range_menu, seq);
  EXPECT_EQ(ORNU_globalrange_mode(), 2);
  EXPECT_EQ(c.codes, std::vector<int>{ISQ_NOTE_GLOBAL_RANGE});
  ORNU_set_globalrange(keep_mode);
  // Anim_Dup stores the count and does not redraw.
  MRI_IMAGE *before = seq->image_shown;
  AV_assign_ival(seq->anim_dup_menu, 3);
  ISQ_wbar_label_CB(seq->anim_dup_menu, seq);
  EXPECT_EQ(ISQ_anim_dup(), 3);
  EXPECT_EQ(seq->image_shown, before);
  ISQ_set_anim_dup(0);
  // The window manager's close request ends the viewer and tells the caller.
  ISQ_but_done_CB(seq->shell, seq, nullptr);
  EXPECT_EQ(seq->live_state, 0);
  EXPECT_EQ(c.codes.back(), ISQ_NOTE_DESTROY);
  close_viewer(seq);
}

TEST(ImseqRedisplay, KindsDropWhatTheyShould) {
  ORNU_REQUIRE_DISPLAY();
  caller c(5);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  struct {
    const char *what;
    int n, kind, fetched;
  } cases[] = {{"show the same index", -1, ISQ_DRIVE_SHOW_INDEX, 0},
               {"show a new index", 3, ISQ_DRIVE_SHOW_INDEX, 1},
               {"new overlay, same index", 3, ISQ_DRIVE_NEW_OVERLAY, 0},
               {"new image, same index", 3, ISQ_DRIVE_NEW_IMAGE, 1},
               {"full redisplay", -1, ISQ_DRIVE_REDISPLAY, 1},
               {"not a redisplay kind", 1, ISQ_DRIVE_ARROWPAD_ON, 0},
               {"index outside the sequence", 9, ISQ_DRIVE_REDISPLAY, 0}};
  for (const auto &k : cases) {
    const int before = c.fetches;
    ISQ_redisplay(seq, k.n, k.kind);
    EXPECT_EQ(c.fetches - before, k.fetched) << k.what;
  }
  EXPECT_EQ(seq->current_index, 3);
  // Frozen, the redisplay codes do nothing.
  ISQ_drive_int(seq, ISQ_DRIVE_FREEZE, 1);
  const int before = c.fetches;
  ISQ_drive_int(seq, ISQ_DRIVE_REDISPLAY, -1);
  EXPECT_EQ(c.fetches, before);
  ISQ_drive_int(seq, ISQ_DRIVE_FREEZE, 0);
  // Recording "Next One" records one image and turns itself off.
  seq->record_when = 2;
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  EXPECT_EQ(seq->record_when, 1);
  EXPECT_EQ(KDX_val_bbox(seq->record_when_box), 1u);
  // The colour bar image: one column, the top row the highest colour.
  ISQ_make_bar(seq);
  ASSERT_NE(seq->given_bar, nullptr);
  EXPECT_EQ(seq->given_bar->width, 1);
  EXPECT_EQ(seq->given_bar->height, seq->context->image_color_count);
  // A focus query nobody answers.
  int focus[3];
  ISQ_query_focus(seq, focus);
  EXPECT_EQ(focus[0], -666);
  EXPECT_EQ(focus[2], -666);
  close_viewer(seq);
}

TEST(ImseqControls, WheelMaskSetting) {
  struct {
    const char *text;
    int mask, debug;
  } cases[] = {{nullptr, 24, 0}, {"none", 24, 0}, {"CONTROL+Shift", 5, 0}, {"mod4 debug", 64, 1}, {"shft", 1, 0}};
  for (const auto &k : cases) {
    int debug = -1;
    EXPECT_EQ(ISQ_parse_wheel_mask(k.text, &debug), k.mask) << (k.text ? k.text : "(unset)");
    EXPECT_EQ(debug, k.debug);
  }
}

}  // namespace
