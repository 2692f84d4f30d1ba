// Images to X images and back on the private server: index images in both
// byte orders, nearest-neighbour resizing, blanked rectangles, read-back as
// grey or colour images, and an image put on a window read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/gui/private_display.h"

// X and Motif after GoogleTest (their macros clash with its templates).
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include "widgets/display_context.h"
#include "widgets/x_images.h"

namespace {

// Builds the context on the first successful call and hands the same one to every later test, so a
// test that alters it or its display must put things back. A null return means the display could
// not be opened or the context not made; nothing is cached then, and the next call tries again.
KDX_DC *true_color_context() {
  static KDX_DC *dc = nullptr;
  if (dc != nullptr) return dc;
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  int argc = 0;
  Display *dpy =
      XtOpenDisplay(app, ornu_test::private_display_name().c_str(), "test", "Test", nullptr, 0, &argc, nullptr);
  if (dpy == nullptr) return nullptr;
  Widget w = XtVaAppCreateShell("test", "Test", applicationShellWidgetClass, dpy, nullptr);
  dc = KDX_new_DC(w, 4, 0, nullptr, nullptr, 1.0, 0);
  if (dc != nullptr) {
    DC_add_overlay_color(dc, "#ff0000", "red");
    DC_add_overlay_color(dc, "#00ff00", "green");
  }
  return dc;
}

// Makes an n by 1 short image, each value narrowed to 16 bits. The caller owns it and releases it
// with mri_free.
MRI_IMAGE *short_row(std::initializer_list<int> v) {
  MRI_IMAGE *im = mri_new(static_cast<int>(v.size()), 1, MRI_short);
  int i = 0;
  for (int x : v) mri_short_ptr(im)[i++] = static_cast<int16_t>(x);
  return im;
}

// Lays out the low b bytes of v as they should sit in image memory. For v = 0x00ff8001 and b = 4,
// lsb gives 01 80 ff 00 and otherwise 00 ff 80 01.
std::vector<unsigned char> bytes_of(unsigned long v, int b, bool lsb) {
  std::vector<unsigned char> out(static_cast<size_t>(b));
  for (int k = 0; k < b; ++k) out[lsb ? k : b - 1 - k] = static_cast<unsigned char>((v >> (8 * k)) & 0xff);
  return out;
}

TEST(XImages, IndexImageInBothByteOrders) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = true_color_context();
  ASSERT_NE(dc, nullptr);
  MRI_IMAGE *im = short_row({3, -2});
  const int b = dc->bytes_per_pixel;
  ASSERT_EQ(b, 4);
  for (int order : {LSBFirst, MSBFirst}) {
    // Xvfb serves its own byte order only: the other is set by hand.
    auto *priv = reinterpret_cast<_XPrivDisplay>(dc->display);
    const int saved = priv->byte_order;
    // The override spans just the conversion and is undone before the first assertion, because a
    // failing ASSERT returns at once and would leave the shared display with the wrong order.
    priv->byte_order = order;
    XImage *xi = mri_to_XImage(dc, im);
    priv->byte_order = saved;
    ASSERT_NE(xi, nullptr);
    EXPECT_EQ(xi->byte_order, order);
    // Index 3 selects palette pixel 3, while the negative index -2 selects overlay pixel 2.
    const auto a = bytes_of(dc->image_pixels[3], b, order == LSBFirst);
    const auto o = bytes_of(dc->overlays->pixels[2], b, order == LSBFirst);
    EXPECT_EQ(std::memcmp(xi->data, a.data(), 4), 0);
    EXPECT_EQ(std::memcmp(xi->data + 4, o.data(), 4), 0);
    KDX_kill_XImage(xi);
  }
  mri_free(im);

  MRI_IMAGE *fl = mri_new(2, 2, MRI_float);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_to_XImage(dc, fl), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ILLEGAL image input to mri_to_XImage"), std::string::npos);
  mri_free(fl);
}

TEST(XImages, ResizeAndBlank) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = true_color_context();
  ASSERT_NE(dc, nullptr);
  const unsigned long px[4] = {10, 11, 12, 13};
  XImage *row = pixar_to_XImage(dc, 4, 1, px);
  ASSERT_NE(row, nullptr);
  // An unchanged size returns the input pointer itself, so killing both the result and row here
  // would free one image twice.
  EXPECT_EQ(resize_XImage(dc, row, 4, 1), row);
  struct Case {
    int width;
    std::vector<int> columns;
  };
  // The expected columns fit sampling at pixel centres, floor((i + 0.5) * 4 / width): width 2
  // gives 1 and 3, width 8 gives each column twice.
  for (const Case &c : {Case{2, {1, 3}}, Case{8, {0, 0, 1, 1, 2, 2, 3, 3}}}) {
    XImage *r = resize_XImage(dc, row, c.width, 1);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < c.width; ++i) EXPECT_EQ(XGetPixel(r, i, 0), px[c.columns[i]]) << c.width << " " << i;
    KDX_kill_XImage(r);
  }
  EXPECT_EQ(resize_XImage(dc, row, 0, 1), nullptr);
  KDX_kill_XImage(row);

  std::vector<unsigned long> ones(100, 0xffffff);
  XImage *sq = pixar_to_XImage(dc, 10, 10, ones.data());
  // The rectangle ends at x = -1, wholly left of the image, so nothing may change.
  rectzero_XImage(dc, sq, -5, 2, -1, 4);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(XGetPixel(sq, x, y), 0xffffffUL);
  // Corners are inclusive and clipped to the image: this one covers x 0 to 3 and y 2 to 9, 32
  // pixels.
  rectzero_XImage(dc, sq, -5, 2, 3, 100);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(XGetPixel(sq, x, y), (y >= 2 && x <= 3) ? 0UL : 0xffffffUL) << x << y;
  KDX_kill_XImage(sq);
}

TEST(XImages, ReadBackAsGreyOrColour) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = true_color_context();
  ASSERT_NE(dc, nullptr);
  std::vector<unsigned long> grey(dc->image_pixels, dc->image_pixels + 8);
  XImage *xi = pixar_to_XImage(dc, 8, 1, grey.data());
  MRI_IMAGE *g = XImage_to_mri(dc, xi, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, MRI_byte);
  EXPECT_EQ(mri_byte_ptr(g)[0], dc->image_red[0]);
  mri_free(g);
  MRI_IMAGE *c = XImage_to_mri(dc, xi, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, MRI_rgb);
  mri_free(c);
  // One yellow pixel among the greys makes the same request, 1, yield an rgb image instead of a
  // byte one. Pixel 5 starts at byte 15, so 15 is its red and 17 its blue.
  XPutPixel(xi, 5, 0, DC_rgb_to_pixel(dc, 255, 255, 0));
  MRI_IMAGE *y = XImage_to_mri(dc, xi, 1);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->kind, MRI_rgb);
  EXPECT_EQ(mri_rgb_bytes(y)[15], 255);
  EXPECT_EQ(mri_rgb_bytes(y)[17], 0);
  mri_free(y);
  KDX_kill_XImage(xi);
}

TEST(XImages, AnRgbImageOnAWindowReadsBackAsItself) {
  ORNU_REQUIRE_DISPLAY();
  KDX_DC *dc = true_color_context();
  ASSERT_NE(dc, nullptr);
  MRI_IMAGE *im = mri_new(16, 8, MRI_rgb);
  uint8_t *p = mri_rgb_bytes(im);
  for (int i = 0; i < 16 * 8; ++i) {
    p[3 * i] = static_cast<uint8_t>(i * 2);
    p[3 * i + 1] = static_cast<uint8_t>(255 - i);
    p[3 * i + 2] = static_cast<uint8_t>((i * 7) & 0xff);
  }
  XImage *xi = mri_to_XImage(dc, im);
  ASSERT_NE(xi, nullptr);
  Display *dpy = dc->display;
  Window win = XCreateSimpleWindow(dpy, RootWindowOfScreen(dc->screen), 0, 0, 16, 8, 0, 0, 0);
  // Selected before mapping, or the MapNotify awaited below could be missed.
  XSelectInput(dpy, win, StructureNotifyMask);
  XMapWindow(dpy, win);
  bool mapped = false;
  // Drawing on a window that is not yet mapped can be lost, so the second lambda drains the event
  // queue until the first sees the flag.
  ASSERT_TRUE(ornu_test::wait_until([&] { return mapped; }, 30000, dpy,
                                    [&] {
                                      while (XPending(dpy) > 0) {
                                        XEvent ev;
                                        XNextEvent(dpy, &ev);
                                        if (ev.type == MapNotify) mapped = true;
                                      }
                                    }));
  XPutImage(dpy, win, dc->gc, xi, 0, 0, 0, 0, 16, 8);
  XSync(dpy, False);
  // Step 13 samples ten pixels in differing columns: i = 13 is (13, 0) with red 26, green 242,
  // blue 91, so 0x1af25b is wanted.
  for (int i = 0; i < 16 * 8; i += 13) {
    const unsigned long want = (static_cast<unsigned long>(p[3 * i]) << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2];
    EXPECT_EQ(ornu_test::read_pixel(dpy, win, i % 16, i / 16), want) << i;
  }
  XImage *back = XGetImage(dpy, win, 0, 0, 16, 8, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  MRI_IMAGE *again = XImage_to_mri(dc, back, 3);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::memcmp(mri_rgb_bytes(again), p, 16 * 8 * 3), 0);
  mri_free(again);
  XDestroyImage(back);
  XDestroyWindow(dpy, win);
  KDX_kill_XImage(xi);
  mri_free(im);
}

}  // namespace
