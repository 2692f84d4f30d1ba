// The pluck sound and the melt effect.
#include "widgets/sound_and_melt.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/program_launch.h"
#include "runtime/program_lookup.h"
#include "widgets/widget_helpers.h"

namespace {
// -1 means not looked up yet, 0 not found and 1 found. A failed lookup is remembered as well, so a
// sox installed later goes unnoticed until the process restarts.
int have_sox = -1;
const char *sox_path = nullptr;
}  // namespace

std::vector<std::string> XVQ_pluck_arguments(int i) {
  const bool even = i % 2 == 0;
  return {"-n",   "-d",   "synth", "0.5",   "pluck", even ? "E3" : "F3", "pluck", even ? "F3" : "E3",
          "gain", "-h",  "-27",  "delay", "0.2",   "0",     "fade",             "t",     "0.05"};
}

void XVQ_pluck_sound(int n) {
  if (n < 1) return;
  if (have_sox < 0) {
    sox_path = THD_find_executable("sox");
    have_sox = sox_path != nullptr ? 1 : 0;
  }
  if (have_sox == 0) return;
  // Run as argument words, not a shell line; the output is discarded as "&> /dev/null" would discard it.
  for (int i = 0; i < n; ++i) THD_run_program(sox_path, XVQ_pluck_arguments(i), -1, 10);
}

void XVQ_melt_widget(Widget w) {
  if (w == nullptr || !XtIsWidget(w) || !XtIsRealized(w) || !XtIsManaged(w) || XtWindow(w) == 0) return;
  int W = 0, H = 0;
  KDX_widget_geom(w, &W, &H, nullptr, nullptr);
  if (W < 58 || H < 8) return;
  Display *dpy = XtDisplay(w);
  Window parent = XtWindow(w);
  XSetWindowAttributes attr{};
  attr.override_redirect = True;
  attr.do_not_propagate_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
  // The child has no background set, so mapping it leaves the pixels already on the screen. The
  // melt moves those pixels while the widget's own window stays untouched underneath.
  Window win = XCreateWindow(dpy, parent, 0, 0, static_cast<unsigned>(W), static_cast<unsigned>(H), 0,
                             CopyFromParent, CopyFromParent, CopyFromParent, CWOverrideRedirect | CWDontPropagate,
                             &attr);
  XMapWindow(dpy, win);
  XGCValues v{};
  v.foreground = 1;
  v.background = 0;
  v.graphics_exposures = False;
  GC copy_gc = XCreateGC(dpy, win, GCForeground | GCBackground | GCGraphicsExposures, &v);
  const int scr = DefaultScreen(dpy);
  GC fill_gc = XCreateGC(dpy, win, 0, nullptr);
  XSetForeground(dpy, fill_gc, (lrand48() % 2 == 0) ? BlackPixel(dpy, scr) : WhitePixel(dpy, scr));
  XSync(dpy, False);
  std::vector<unsigned short> depth(static_cast<size_t>(W) + 1, 0);
  int finished = 0;
  // This is 0 for small windows, hence the test before the modulo below. A 200 x 100 window gets
  // no pauses; 400 x 400 gives 4, so about one move in four sleeps.
  const int slow = (W * H) / 34567;
  for (;;) {
    const int s = static_cast<int>(lrand48() % 8);
    const int sw = 8 + s;
    const int p = static_cast<int>(lrand48() % (W + 8));
    // Keeps the strip inside the window. With W = 100 and s = 3, p = 50 gives columns 42 to 52,
    // while p = 98 would run over and gives 88 to 98.
    const int x = (p + s < W) ? std::max(p - 8, 0) : W - s - 9;
    int t = H;
    for (int c = x; c < x + sw; ++c) t = std::min<int>(t, depth[static_cast<size_t>(c)]);
    if (t >= H) continue;
    const int dy = static_cast<int>(lrand48() % (t / 8 + 4));
    const int ch = static_cast<int>(lrand48() % (t < 88 ? 26 : t / 4 + 4));
    XCopyArea(dpy, win, win, copy_gc, x, t, static_cast<unsigned>(sw), static_cast<unsigned>(ch), x, t + dy);
    XFillRectangle(dpy, win, fill_gc, x, t, static_cast<unsigned>(sw), static_cast<unsigned>(dy));
    if (slow > 0 && lrand48() % slow == 0) XVQ_sleep(1);
    if (lrand48() % 33 == 0) XSync(dpy, False);
    for (int c = x; c < x + sw; ++c) {
      unsigned short &d = depth[static_cast<size_t>(c)];
      // Counts a column once, when its depth first reaches H - 4. As t is the smallest depth in
      // the strip and d only grows, a counted column cannot pass the test again. The loop ends
      // with up to 50 columns uncounted, so it need not wait for the last few.
      if (d < H - 4 && t + dy >= H - 4) ++finished;
      d = static_cast<unsigned short>(std::max<int>(d, t + dy));
    }
    if (finished >= W - 50) break;
    if (lrand48() % 47 == 0)
      XSetForeground(dpy, fill_gc, (lrand48() % 3 == 0) ? WhitePixel(dpy, scr) : BlackPixel(dpy, scr));
  }
  // Removing the child uncovers the widget's window, which the server then exposes.
  XDestroyWindow(dpy, win);
  XFreeGC(dpy, copy_gc);
  XFreeGC(dpy, fill_gc);
  XSync(dpy, False);
  XVQ_sleep(200);
}
