// Display contexts on the private server's three screens (24-bit and 16-bit
// TrueColor, 8-bit PseudoColor): masks and shifts, pixel conversions, the
// image ramps, the overlay table and colour text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/trace.h"
#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include "widgets/colour_scale_tables.h"
#include "widgets/display_context.h"

namespace {

// One application shell per screen, on a toolkit connection of its own.
Widget shell_on_screen(int screen) {
  // The toolkit context and connection are made once and shared by all later calls.
  static XtAppContext app = nullptr;
  static Display *dpy = nullptr;
  // The context is the marker for having tried: if opening the display fails, later calls do not
  // try again but return null.
  if (app == nullptr) {
    XtToolkitInitialize();
    app = XtCreateApplicationContext();
    int argc = 0;
    dpy = XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "test", "Test", nullptr, 0, &argc, nullptr);
  }
  if (dpy == nullptr) return nullptr;
  // Depth, colormap and visual are given together because they must agree with one another; a
  // visual of one screen with another's depth or colormap would be refused by the server when the
  // window is created.
  return XtVaAppCreateShell("test", "Test", applicationShellWidgetClass, dpy, XtNscreen, ScreenOfDisplay(dpy, screen),
                            XtNdepth, DefaultDepth(dpy, screen), XtNcolormap, DefaultColormap(dpy, screen), XtNvisual,
                            DefaultVisual(dpy, screen), nullptr);
}

// A null result means that there was no shell or no context, so callers assert on it before use.
// The colour count matters on the PseudoColor screen; the 24-bit one reports 256 image colours
// even when asked for 4.
KDX_DC *context_on(int screen, int colors = 4) {
  Widget w = shell_on_screen(screen);
  return w != nullptr ? KDX_new_DC(w, colors, 0, nullptr, nullptr, 1.0, 0) : nullptr;
}

TEST(DisplayContext, TrueColorMasksShiftsAndPixels) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->visual_class, KDX_TRUE_COLOR);
  EXPECT_EQ(dc->depth, 24);
  // A shift says how far a masked component moves to become an 8-bit value, negative meaning to
  // the right: red in 0xff0000 moves 16 bits, and blue is already in place.
  EXPECT_EQ(dc->red_shift, -16);
  EXPECT_EQ(dc->green_shift, -8);
  EXPECT_EQ(dc->blue_shift, 0);
  EXPECT_EQ(dc->image_color_count, 256);
  EXPECT_EQ(dc->bytes_per_pixel, 4);
  EXPECT_EQ(DC_rgb_to_pixel(dc, 255, 0, 0), 0xff0000UL);
  EXPECT_EQ(DC_rgb_to_pixel(dc, 255, 255, 255), 0xffffffUL);
  EXPECT_EQ(DC_rgb_to_pixel(dc, 0, 0, 0), 0UL);
  // 18, 52 and 86 are 0x12, 0x34 and 0x56, so a swapped component would be visible in the pixel.
  EXPECT_EQ(DC_rgb_to_pixel(dc, 18, 52, 86), 0x123456UL);
  unsigned char r, g, b;
  DC_pixel_to_rgb(dc, 0x123456, &r, &g, &b);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  EXPECT_EQ(DC_first_context() != nullptr, true);
  // The first context's GC draws with pixel 0 on pixel 0 (no overlays yet).
  XGCValues v;
  XGetGCValues(dc->display, dc->gc, GCForeground | GCBackground, &v);
  EXPECT_EQ(v.foreground, 0UL);
  EXPECT_EQ(v.background, 0UL);
  EXPECT_TRUE(DC_icon_size_ok(32, 32, dc));
  EXPECT_FALSE(DC_icon_size_ok(0, 10, dc));
}

TEST(DisplayContext, SixteenBitTrueColor) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(1);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->depth, 16);
  EXPECT_EQ(dc->red_mask, 0xf800UL);
  // The top bit of 0xf800 is bit 15 and has to land on bit 7, hence 8 to the right. Red has only
  // five bits, so full red reads back as 0xf8 = 248 and not 255.
  EXPECT_EQ(dc->red_shift, -8);
  EXPECT_EQ(dc->bytes_per_pixel, 2);
  EXPECT_EQ(DC_rgb_to_pixel(dc, 255, 255, 255), 0xffffUL);
  // Starting from 1 shows that the zeros expected for green and blue were really written.
  unsigned char r = 1, g = 1, b = 1;
  DC_pixel_to_rgb(dc, 0xf800, &r, &g, &b);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
}

TEST(DisplayContext, PseudoColorOwnsItsImageCells) {
  ORNU_REQUIRE_DISPLAY();
  testing::internal::CaptureStderr();
  KDX_DC *dc = context_on(2, 3);  // an illegal count: 4 colours
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ILLEGAL number of colors: 3 0"), std::string::npos) << err;
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->visual_class, KDX_PSEUDO_COLOR);
  EXPECT_EQ(dc->depth, 8);
  EXPECT_EQ(dc->image_color_count, 4);
  EXPECT_EQ(dc->colors_allocated, 1);
  // The cells hold the grey ramp, read back from the server.
  for (int i = 0; i < 4; ++i) {
    XColor c{};
    c.pixel = dc->image_pixels[i];
    XQueryColor(dc->display, dc->colormap, &c);
    // Only the high bytes are compared, which is the precision image_red keeps as well.
    EXPECT_EQ(c.red & 0xff00, dc->gray_ramp[i].red & 0xff00) << i;
    EXPECT_EQ(dc->image_red[i], dc->gray_ramp[i].red >> 8);
  }
  // Nearest-colour search with its tolerant cache: (11,10,10) after
  // (10,10,10) answers the same pixel.
  const unsigned long p1 = DC_rgb_to_pixel(dc, 10, 10, 10);
  EXPECT_EQ(DC_rgb_to_pixel(dc, 11, 10, 10), p1);
  // The colour ramp of 4 entries comes from scale rows 0, 85, 170 and 255.
  const int rows[4] = {0, 85, 170, 255};
  for (int i = 0; i < 4; ++i) {
    const double c = kDC_turbo_scale[rows[i]][0];
    // This repeats the ramp's formula: the table value to the power 1/1.555, scaled and truncated.
    // An entry of 0 passes through log as minus infinity and comes out as 0, which the limits
    // below lift to 256; an entry of 1 gives 255 * 256 = 65280, the upper limit.
    const long v = static_cast<long>(std::exp((1.0 / 1.555) * std::log(c)) * 255.39999389648438);
    long want = v * 256;
    want = want >= 65280 ? 65280 : (want < 257 ? 256 : want);
    EXPECT_EQ(dc->color_ramp[i].red, want) << i;
  }
  // Colour brightness scales every component by 0.995 per step and never
  // goes below 256 (PseudoColor stores the ramp as it is).
  DC_use_color_ramp(dc);
  const unsigned short red0 = dc->color_ramp[2].red;
  DC_ramp_brightness(dc, 1);
  EXPECT_EQ(dc->color_ramp[2].red, static_cast<unsigned short>(red0 * 0.995));
  // 0.995 to the power 1500 is about 0.0005, which takes even 65280 far below 256, so the lower
  // limit must have been reached.
  for (int k = 0; k < 1500; ++k) DC_ramp_brightness(dc, 1);
  EXPECT_EQ(dc->color_ramp[2].red, 256);
  DC_use_gray_ramp(dc);
}

TEST(DisplayContext, GreyRampAndItsAdjustments) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->gray_levels[0], 33 * 256);
  EXPECT_EQ(dc->gray_levels[255], 254 * 256);
  int saved[256];
  // The reference for the whole test; each group of adjustments must be undone before the next one
  // starts.
  std::copy(dc->gray_levels, dc->gray_levels + 256, saved);
  DC_ramp_rotate(dc, 1);
  EXPECT_EQ(dc->gray_levels[1], saved[0]);
  // Turns the ramp back by one place. The two reversals after it cancel each other, so all 256
  // levels must match again.
  DC_ramp_rotate(dc, -1);
  DC_ramp_reverse(dc);
  DC_ramp_reverse(dc);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dc->gray_levels[i], saved[i]) << i;
  DC_gray_shift(dc, 3);
  EXPECT_NE(dc->gray_levels[0], saved[0]);
  DC_set_gamma(dc, 0);  // back to the initial gamma, adjustments gone
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dc->gray_levels[i], saved[i]) << i;
  // The plain stretch: d = ((range >> 6) * k) / n = (221 * 256 >> 6) * 2 / 256 = 6 per level.
  DC_gray_stretch_plain(dc, 2);
  // The step is 6 per level, so level 10 gains 60 while level 0 stays where it was.
  EXPECT_EQ(dc->gray_levels[10], saved[10] + 60);
  EXPECT_EQ(dc->gray_levels[0], saved[0]);
  DC_set_gamma(dc, 0);
  // The colour ramp's scaling, in either mode: every component times 1 - 0.005 k, truncated.
  const XColor c5 = dc->color_ramp[5];
  DC_color_ramp_scale(dc, 20);
  EXPECT_EQ(dc->color_ramp[5].red, static_cast<unsigned short>(c5.red * 0.9));
  EXPECT_EQ(dc->color_ramp[5].blue, static_cast<unsigned short>(c5.blue * 0.9));
  // Scaling changes the ramp itself, so it is built anew to get the unscaled colours back.
  DC_build_color_ramp(dc);
  // In colour mode the grey-only adjustments change nothing.
  DC_use_color_ramp(dc);
  DC_gray_shift(dc, 3);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dc->gray_levels[i], saved[i]) << i;
  DC_use_gray_ramp(dc);

  struct Case {
    const char *bot;
    int first;
  };
  // 0 and 254.9 are accepted, whereas 255 and -1 fall outside and give the default bottom of 33.
  // Text that is no number acts like 0, and the lowest level is 256, not 0.
  const Case cases[] = {{"0", 256}, {"254.9", 65280}, {"255", 33 * 256}, {"-1", 33 * 256}, {"x", 256}};
  for (const Case &c : cases) {
    EnvGuard env;
    env.set("ORNU_GRAYSCALE_BOT", c.bot);
    // The variable takes effect when the ramp is built, so it must be set before this call.
    DC_build_gray_ramp(dc);
    EXPECT_EQ(dc->gray_ramp[0].red, c.first) << c.bot;
    EXPECT_EQ(dc->gray_levels[0], c.first) << c.bot;
  }
  DC_build_gray_ramp(dc);
}

TEST(DisplayContext, OverlayTableLabelsAndExtremes) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(0);
  ASSERT_NE(dc, nullptr);
  DC_overlay_table *t = dc->overlays;
  // The table is shared between contexts and may hold entries from other tests, so the counts
  // below are relative to this one.
  const int base = t->count;
  const int red = DC_add_overlay_color(dc, "#ff0000", "red");
  ASSERT_GT(red, 0);
  EXPECT_EQ(DC_add_overlay_color(dc, "#ff0000", "red"), red);
  EXPECT_EQ(t->count, base + 1);
  EXPECT_EQ(DC_add_overlay_color(dc, "#00ff00", "red"), red);  // redefined in place
  EXPECT_EQ(t->green[red], 255);
  EXPECT_EQ(DC_add_overlay_color(dc, "#ff0000", "red"), red);
  // Full tracing notes the colour asked for and the entry it went to.
  FILE *notes = std::tmpfile();
  ASSERT_NE(notes, nullptr);
  FILE *old_fp = DBG_fp;
  const int old_trace = DBG_trace;
  // The trace settings are global to the process. They are put back right after the one traced
  // call, with no assertion in between that could leave the test early.
  DBG_fp = notes;
  DBG_trace = 2;
  const int Red = DC_add_overlay_color(dc, "#ff0000", "Red");
  DBG_trace = old_trace;
  DBG_fp = old_fp;
  EXPECT_NE(Red, red);
  std::string noted;
  // Besides going back to the start, this allows the stream to change from writing to reading. The
  // characters are read as int so that EOF differs from every byte.
  std::rewind(notes);
  for (int c; (c = std::fgetc(notes)) != EOF;) noted += char(c);
  std::fclose(notes);
  EXPECT_NE(noted.find("color=#ff0000 label=Red"), std::string::npos) << noted;
  EXPECT_NE(noted.find("overlay color index=" + std::to_string(Red)), std::string::npos) << noted;
  // Adding compares labels exactly, so "Red" became an entry of its own, but this lookup ignores
  // case and answers the earlier "red".
  EXPECT_EQ(DC_overlay_index_by_label(dc, "RED"), red);
  EXPECT_EQ(DC_add_overlay_color(dc, "notacolour", "bad"), -1);
  EXPECT_EQ(t->count, base + 2);
  DC_add_overlay_color(dc, "#00ff00", "green");
  DC_add_overlay_color(dc, "#0000ff", "blue");
  DC_add_overlay_color(dc, "#ffff00", "yellow");
  DC_find_overlay_extremes(t);
  EXPECT_STREQ(t->labels[t->brightest], "yellow");
  EXPECT_STREQ(t->labels[t->darkest], "blue");
  EXPECT_STREQ(t->labels[t->bluest], "blue");
  EXPECT_STREQ(t->labels[t->yellowest], "yellow");
  // A second context shares the table.
  KDX_DC *other = context_on(0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->overlays, t);
  EXPECT_EQ(DC_overlay_index_for_text(other, "blue"), DC_overlay_index_by_label(dc, "blue"));
  // The table holds 256 entries at most.
  char name[32];
  int last = 0;
  // 300 different labels are more than the table can take, so the loop must end on the first
  // refusal. The shared table then stays full for the tests that follow.
  for (int i = 0; i < 300 && last >= 0; ++i) {
    snprintf(name, sizeof name, "filler%d", i);
    last = DC_add_overlay_color(dc, "#123456", name);
  }
  EXPECT_EQ(last, -1);
  EXPECT_EQ(t->count, 256);
}

TEST(DisplayContext, ColourTextForms) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(0);
  ASSERT_NE(dc, nullptr);
  struct Case {
    const char *text;
    int status;
    // Components are fractions of 255: 128 reads as about 0.502 and 300 is cut to 1.0. They are
    // compared only when the status is 0.
    float r, g, b;
  };
  const Case cases[] = {
      {"RGB:255/128/0", 0, 1.0f, 128 / 255.0f, 0.0f},
      {"RGB:300,0,0", 0, 1.0f, 0.0f, 0.0f},
      {"KWZ:0", 0, 1.0f, 11 / 255.0f, 0.0f},
      {"KWZ:", 1, 0, 0, 0},
      {"", 1, 0, 0, 0},
      {"notacolour", 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    float r = -1, g = -1, b = -1;
    EXPECT_EQ(DC_color_text_to_rgb(dc, c.text, &r, &g, &b), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_NEAR(r, c.r, 1e-6) << c.text;
      EXPECT_NEAR(g, c.g, 1e-6) << c.text;
      EXPECT_NEAR(b, c.b, 1e-6) << c.text;
    }
  }
}

}  // namespace

TEST(DisplayContext, GraphicsStateGlyphMetricsAndOverlayMatching) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = context_on(0);
  ASSERT_NE(dc, nullptr);
  XGCValues v{};
  DC_set_fg_named(dc, "red");
  XGetGCValues(dc->display, dc->gc, GCForeground, &v);
  XColor red{};
  XParseColor(dc->display, dc->colormap, "red", &red);
  // The server is asked for the same colour independently, so the expected pixel does not come
  // from the code under test.
  XAllocColor(dc->display, dc->colormap, &red);
  EXPECT_EQ(v.foreground, red.pixel);
  testing::internal::CaptureStderr();
  DC_set_fg_named(dc, "no such colour");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\n** XAllocNamedColor problem: no such colour **\n"),
            std::string::npos);
  XGetGCValues(dc->display, dc->gc, GCForeground, &v);
  EXPECT_EQ(v.foreground, red.pixel);  // left as it was
  DC_set_line_style(dc, LineOnOffDash);
  XGetGCValues(dc->display, dc->gc, GCLineStyle, &v);
  EXPECT_EQ(v.line_style, LineOnOffDash);
  DC_set_line_style(dc, LineSolid);

  // A context may have no font, in which case the glyph measurements are skipped; the zero results
  // below hold with or without one.
  if (dc->font != nullptr) {
    int asc = -1, desc = -1;
    DC_glyph_ascent_descent(dc, 'g', &asc, &desc);
    EXPECT_EQ(DC_glyph_height(dc, 'g'), asc + desc);
    EXPECT_GT(DC_glyph_width(dc, 'W'), 0);
  }
  EXPECT_EQ(DC_glyph_width(dc, 0), 0);
  EXPECT_EQ(DC_glyph_height(nullptr, 'x'), 0);

  const int blue =
      DC_add_overlay_color(dc, "#0000ff", "blue");  // the table may be full: an entry of this name is reused
  ASSERT_GT(blue, 0);
  DC_set_fg_overlay(dc, blue);
  XGetGCValues(dc->display, dc->gc, GCForeground, &v);
  EXPECT_EQ(v.foreground, dc->overlays->pixels[blue]);
  DC_set_bg_overlay(dc, blue);
  XGetGCValues(dc->display, dc->gc, GCBackground, &v);
  EXPECT_EQ(v.background, dc->overlays->pixels[blue]);
  // a dark blue goes to the listed blue; a near-grey colour becomes grey
  unsigned char r = 10, g = 10, b = 200;
  // The candidate list holds just the blue entry, and the colour is changed in place: (10, 10,
  // 200) becomes the entry's pure (0, 0, 255), while (100, 101, 100) below ignores the list and
  // turns into an even grey of 101.
  DC_match_overlay_rgb(dc, 1, &blue, 0, &r, &g, &b);
  EXPECT_EQ(std::vector<int>({r, g, b}), (std::vector<int>{0, 0, 255}));
  r = 100, g = 101, b = 100;
  DC_match_overlay_rgb(dc, 1, &blue, 0, &r, &g, &b);
  EXPECT_EQ(std::vector<int>({r, g, b}), (std::vector<int>{101, 101, 101}));
}
