// Fitting rectangles onto one monitor of the display.
#include "widgets/screen_placement.h"

#include <Xm/Xm.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/trace.h"
#include "widgets/widget_helpers.h"

namespace {

// Set before the layout is read, so a missing or unusable layout is not looked up again.
bool layout_loaded = false;
std::vector<XVQ_monitor> monitors;

void load_layout(Display *dpy) {
  layout_loaded = true;
  const char *no = std::getenv("ORNU_XINERAMA");
  if (no != nullptr && (no[0] == 'N' || no[0] == 'n')) {
    if (DBG_trace >= 2) std::fprintf(stderr, "ORNU_XINERAMA is NO\n");
  } else {
    // The X resource wins; the environment variable is read only when the resource is absent.
    const char *text = XGetDefault(dpy, "ORNU", "xinerama");
    if (text == nullptr) text = std::getenv("ORNU_xinerama");
    if (text != nullptr) {
      monitors = XVQ_parse_monitor_layout(text);
    }
  }
  // Guarantees at least one monitor, which XVQ_fit_to_monitors needs to do anything.
  if (monitors.empty()) {
    int s = DefaultScreen(dpy);
    monitors.push_back({0, 0, DisplayWidth(dpy, s), DisplayHeight(dpy, s)});
  }
  if (DBG_trace >= 2)
    for (size_t i = 0; i < monitors.size(); ++i)
      std::fprintf(stderr, " Screen %d: xbot=%4d ybot=%4d xtop=%4d ytop=%4d\n", static_cast<int>(i), monitors[i].xbot,
                   monitors[i].ybot, monitors[i].xtop, monitors[i].ytop);
}

int absdiff(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

// "2:0,0,0,1280,1024:1,1280,0,1280,1024" gives the edges {0, 0, 1280, 1024} and {1280, 0, 2560,
// 1024}.
std::vector<XVQ_monitor> XVQ_parse_monitor_layout(const char *text) {
  std::vector<XVQ_monitor> out;
  if (text == nullptr) return out;
  std::string t(text);
  for (char &c : t)
    if (c == ',' || c == ':' || c == ';' || c == '_') c = ' ';
  std::istringstream in(t);
  int n = 0;
  if (!(in >> n) || n < 2) return out;
  for (int i = 0; i < n; ++i) {
    int index, x, y, w, h;
    // An incomplete last group is dropped and the earlier ones are kept. The index is read only to
    // step over it; order in the text decides.
    if (!(in >> index >> x >> y >> w >> h)) break;
    out.push_back({x, y, x + w, y + h});
  }
  return out;
}

void XVQ_fit_to_monitors(const XVQ_monitor *mon, int n, int xx, int yy, int ww, int hh, int *xn, int *yn) {
  if (mon == nullptr || n < 1 || xn == nullptr || yn == nullptr || ww < 0 || hh < 0) return;
  int s = -1;
  if (n == 1) {
    s = 0;
  } else {
    // Only the top-left corner chooses the monitor. With exclusive top edges, x = 1280 belongs to
    // the second of two 1280-wide monitors; where monitors overlap, the first listed wins.
    for (int i = 0; i < n; ++i)
      if (mon[i].xbot <= xx && xx < mon[i].xtop && mon[i].ybot <= yy && yy < mon[i].ytop) {
        s = i;
        break;
      }
  }
  if (DBG_trace >= 2) std::fprintf(stderr, "Rect: xx=%d yy=%d ww=%d hh=%d; On ss=%d\n", xx, yy, ww, hh, s);
  // The corner lies on no monitor, so the one with the nearest edge by this measure is taken, the
  // earlier on a tie. For (-30, 100) and two 1280x1024 monitors side by side, the first scores 30
  // and the second 1310.
  if (s < 0) {
    int best = 123456789;
    for (int i = 0; i < n; ++i) {
      int dx = xx < mon[i].xbot ? mon[i].xbot - xx : (xx > mon[i].xtop ? xx - mon[i].xtop : 0);
      int dy = yy < mon[i].ybot ? mon[i].ybot - yy : (yy > mon[i].ytop ? yy - mon[i].ytop : 0);
      int d = dx + absdiff(yy, mon[i].ybot);
      int d2 = dx + absdiff(yy, mon[i].ytop);
      int d3 = dy + std::min(absdiff(xx, mon[i].xbot), absdiff(xx, mon[i].xtop));
      d = std::min(d, std::min(d2, d3));
      if (d < best) {
        best = d;
        s = i;
      }
    }
    if (DBG_trace >= 2) std::fprintf(stderr, "New ss=%d\n", s);
  }
  const XVQ_monitor &m = mon[s];
  // On a monitor from 0 to 1280, xx = 1200 with ww = 200 does not fit and becomes 1069.
  int x = (xx + ww + 5 < m.xtop) ? xx : m.xtop - ww - 11;
  // Clamping to the near edge comes last, so a rectangle too wide for the monitor keeps its left
  // side visible: ww = 1300 first gives -31, then 5.
  if (x <= m.xbot + 5) x = m.xbot + 5;
  int y = (yy + hh + 5 < m.ytop) ? yy : m.ytop - hh - 11;
  if (y <= m.ybot + 5) y = m.ybot + 5;
  if (DBG_trace >= 2) std::fprintf(stderr, "New xx=%d yy=%d\n", x, y);
  *xn = x;
  *yn = y;
}

void XVQ_xineramize(Display *dpy, int xx, int yy, int ww, int hh, int *xn, int *yn) {
  if (dpy == nullptr || xn == nullptr || yn == nullptr || ww < 0 || hh < 0) return;
  if (!layout_loaded) load_layout(dpy);
  XVQ_fit_to_monitors(monitors.data(), static_cast<int>(monitors.size()), xx, yy, ww, hh, xn, yn);
}

void XVQ_visibilize_widget(Widget w) {
  if (w == nullptr || !XtIsWidget(w)) return;
  int ww = 0, hh = 0, xx = 0, yy = 0;
  KDX_widget_geom(w, &ww, &hh, &xx, &yy);
  const int sw = WidthOfScreen(XtScreen(w)), sh = HeightOfScreen(XtScreen(w));
  int x = xx, y = yy;
  // First the whole screen: with sw = 1920, xx = 1800 and ww = 300 become x = 1620. The result is
  // then fitted to a monitor.
  if (xx + ww > sw || xx < 0) {
    x = (xx + ww > sw) ? sw - ww : xx;
    if (x <= 0) x = 0;
  }
  if (yy + hh > sh || yy < 0) {
    y = (yy + hh > sh) ? sh - hh : yy;
    if (y <= 0) y = 0;
  }
  // Starting from x and y keeps the screen fit if the call leaves its outputs untouched.
  int xn = x, yn = y;
  XVQ_xineramize(XtDisplay(w), x, y, ww, hh, &xn, &yn);
  if (xn != xx || yn != yy) XtVaSetValues(w, XmNx, static_cast<Position>(xn), XmNy, static_cast<Position>(yn), nullptr);
  XVQ_sleep(1);
  KDX_expose_widget(w);
}

void XVQ_visibilize_timeout_CB(XtPointer shell, XtIntervalId *) { XVQ_visibilize_widget(static_cast<Widget>(shell)); }

// Climbs from the widget to its shell, since the shell is what must move. The timeout lets the map
// callback return first.
void XVQ_visibilize_CB(Widget w, XtPointer, XtPointer) {
  if (ORNU_yesenv("ORNU_DONT_MOVE_MENUS")) return;
  Widget s = w;
  while (s != nullptr && !XtIsShell(s)) s = XtParent(s);
  if (s == nullptr) return;
  XtAppAddTimeOut(XtWidgetToApplicationContext(s), 3, XVQ_visibilize_timeout_CB, s);
}
