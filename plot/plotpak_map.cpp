// Coordinate mapping, clipping, dashes and line output of the plot package.
#include <cmath>
#include <cstdio>

#include "plot/memplot.h"
#include "plot/plotpak.h"
#include "runtime/messages.h"

// Turns user coordinates into lines of the active memory plot. A line call maps its points with
// zzphys_, zzline_ cuts the result at the clip window, phline_ breaks it into dashes and zzphph_
// hands the pieces to zzmpli_. The mapping, clip window and pen live in zzzplt_, the output gate
// in zzpltr_ and the dash pattern in zzdash_, shared by all calls. memplt_ must come first, since
// lines are dropped until the device is selected; set_ follows, because it checks its frame
// against the page and setfrm_ wipes the mapping.
zzzplt_record zzzplt_;
zzpltr_record zzpltr_;
// The whole part of xid is the current entry of the pattern, its fraction the share of that entry
// already used, so 1.25 means a quarter into the second.
zzdash_record zzdash_;

namespace {

// Lengths in physical units. Short rows are padded with zeros, so style_counts must give each
// row's real length; the count of 1 makes style 1 solid.
const float style_lengths[5][6] = {
    {1.0f},
    {0.007f, -0.007f},
    {0.002f, -0.003f},
    {0.007f, -0.004f, 0.002f, -0.004f, 0.002f, -0.004f},
    {0.0002f, -0.005f},
};
const pp_int style_counts[5] = {1, 2, 2, 6, 2};

const float colour_table[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0},
                                  {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};

// A pattern of several entries that can be walked: finite lengths, not all
// zero.
bool usable_dash_pattern(pp_int k, const float *lengths) {
  if (k < 1 || k > 8) return false;
  float period = 0.0f;
  for (pp_int i = 0; i < k; ++i) {
    if (!std::isfinite(lengths[i])) return false;
    period += std::fabs(lengths[i]);
  }
  return std::isfinite(period) && period > 0.0f;
}

// Most dash pieces one line is cut into; a denser pattern (invisible at
// that scale anyway) draws the line whole.
constexpr float kMaxDashPieces = 20000.0f;

}  // namespace

int memplt_(float *aspect) {
  const float a = (*aspect > 0.0f) ? *aspect : 1.3f;
  zzpltr_.xpscal = a;
  zzpltr_.ypscal = 1.0f;
  zzpltr_.xpscale = 1.0f;
  zzpltr_.ypscale = 1.0f;
  zzpltr_.iflip = 0;
  // Device 7 opens the gate in zzphph_, colidx_ and colrgb_; with any other value they pass
  // nothing on.
  zzpltr_.nplotr = 7;
  float x0 = 0.0f, x1 = a, y0 = 0.0f, y1 = 1.0f;
  return setfrm_(&x0, &x1, &y0, &y1);
}

// Makes user and physical coordinates the same and undoes earlier set_, setclp_, tick4_, labmod_
// and dash settings, so it belongs before them.
int setfrm_(float *xobj1, float *xobj2, float *yobj1, float *yobj2) {
  zzzplt_record &z = zzzplt_;
  z.xpgmin = *xobj1;
  z.xpgmax = *xobj2;
  z.ypgmin = *yobj1;
  z.ypgmax = *yobj2;
  z.xclbot = z.xbot = z.xmin = z.xpgmin;
  z.xcltop = z.xtop = z.xmax = z.xpgmax;
  z.yclbot = z.ybot = z.ymin = z.ypgmin;
  z.ycltop = z.ytop = z.ymax = z.ypgmax;
  z.ixcoor = z.iycoor = 1;
  z.alphax = z.alphay = 1.0f;
  z.betax = z.betay = 0.0f;
  z.tmajx = z.tmajy = 0.01f * (z.xpgmax - z.xpgmin);
  z.tminx = z.tminy = 0.6f * z.tmajx;
  z.majrx = z.majry = 5;
  z.minrx = z.minry = 10;
  z.isizx = z.isizy = 11;
  z.xphold = z.xpgmin;
  z.yphold = z.ypgmin;
  pp_int one = 1;
  setsty_(&one);
  return 0;
}

int set_(float *xobj1, float *xobj2, float *yobj1, float *yobj2, float *xsub1, float *xsub2,
         float *ysub1, float *ysub2, pp_int *ltype) {
  zzzplt_record &z = zzzplt_;
  const pp_int code = *ltype;
  const bool xlog = (code == 3 || code == 4), ylog = (code == 2 || code == 4);
  // All checks come before the first store, so a refusal changes nothing. The frame must increase
  // and lie on the page, but the two user limits only have to differ, which allows a reversed
  // axis.
  bool ok = z.xpgmin <= *xobj1 && *xobj1 < *xobj2 && *xobj2 <= z.xpgmax && z.ypgmin <= *yobj1 &&
            *yobj1 < *yobj2 && *yobj2 <= z.ypgmax && *xsub1 != *xsub2 && *ysub1 != *ysub2 &&
            code >= 1 && code <= 4;
  if (ok && xlog && !(*xsub1 > 0.0f && *xsub2 > 0.0f)) ok = false;
  if (ok && ylog && !(*ysub1 > 0.0f && *ysub2 > 0.0f)) ok = false;
  if (!ok) {
    std::fprintf(stderr,
                 "\n\n ********** Illegal parameters in SET **********\n"
                 " %12.5g %12.5g %12.5g %12.5g\n %12.5g %12.5g %12.5g %12.5g%6lld\n",
                 *xobj1, *xobj2, *yobj1, *yobj2, *xsub1, *xsub2, *ysub1, *ysub2, (long long)code);
    return 1;
  }
  z.xbot = *xobj1;
  z.xtop = *xobj2;
  z.ybot = *yobj1;
  z.ytop = *yobj2;
  z.xmin = *xsub1;
  z.xmax = *xsub2;
  z.ymin = *ysub1;
  z.ymax = *ysub2;
  z.ixcoor = xlog ? -1 : 1;
  z.iycoor = ylog ? -1 : 1;
  const float x1 = xlog ? std::log10(*xsub1) : *xsub1, x2 = xlog ? std::log10(*xsub2) : *xsub2;
  const float y1 = ylog ? std::log10(*ysub1) : *ysub1, y2 = ylog ? std::log10(*ysub2) : *ysub2;
  // Linear map through both ends, in log10 on a logarithmic axis: a frame 0.2..0.8 for 10..1000
  // gives alpha 0.6 / 2 = 0.3 and beta 0.2 - 0.3 = -0.1, so 100 lands at 0.5.
  z.alphax = (z.xtop - z.xbot) / (x2 - x1);
  z.betax = z.xbot - z.alphax * x1;
  z.alphay = (z.ytop - z.ybot) / (y2 - y1);
  z.betay = z.ybot - z.alphay * y1;
  return 0;
}

// Takes physical values and handles each axis alone: an empty or reversed pair opens it to the
// whole page, otherwise the window is cut to the page.
int setclp_(float *xmin, float *ymin, float *xmax, float *ymax) {
  zzzplt_record &z = zzzplt_;
  if (*xmin >= *xmax) {
    z.xclbot = z.xpgmin;
    z.xcltop = z.xpgmax;
  } else {
    z.xclbot = std::fmax(*xmin, z.xpgmin);
    z.xcltop = std::fmin(*xmax, z.xpgmax);
  }
  if (*ymin >= *ymax) {
    z.yclbot = z.ypgmin;
    z.ycltop = z.ypgmax;
  } else {
    z.yclbot = std::fmax(*ymin, z.ypgmin);
    z.ycltop = std::fmin(*ymax, z.ypgmax);
  }
  return 0;
}

int setsty_(pp_int *style) {
  pp_int s = *style;
  if (s < 1 || s > 5) s = 1;
  pp_int n = style_counts[s - 1];
  return setdsh_(&n, style_lengths[s - 1]);
}

int setdsh_(pp_int *n, const float *lengths) {
  pp_int k = *n;
  if (k > 8) k = 8;
  if (k < 0) k = 0;
  // Patterns of 0 or 1 entries skip the test because phline_ draws them solid.
  if (k > 1 && !usable_dash_pattern(k, lengths)) {
    ERROR_message("dash pattern refused: its lengths must be finite and not all 0");
    return 1;
  }
  zzdash_.ndash = k;
  for (pp_int i = 0; i < k; ++i) zzdash_.xldash[i] = lengths[i];
  zzdash_.xid = 0.0f;
  return 0;
}

// Overwrites its arguments, so callers pass copies. On a logarithmic axis the sign is dropped and
// 1.e-37 added, which gives 0 a logarithm of about -37 instead of minus infinity.
int zzphys_(float *x, float *y) {
  const zzzplt_record &z = zzzplt_;
  if (z.ixcoor < 0) *x = std::log10(std::fabs(*x) + 1.e-37f);
  if (z.iycoor < 0) *y = std::log10(std::fabs(*y) + 1.e-37f);
  *x = *x * z.alphax + z.betax;
  *y = *y * z.alphay + z.betay;
  return 0;
}

// Cuts the line in place, first against x, then y. A line found outside is marked by *x1 = -1.e38,
// which callers must test before using the points.
int zzclip_(float *x1, float *y1, float *x2, float *y2) {
  const zzzplt_record &z = zzzplt_;
  const float xb = z.xclbot, xt = z.xcltop, yb = z.yclbot, yt = z.ycltop;
  auto reject = [&]() {
    *x1 = -1.e38f;
    return 0;
  };
  if (std::fmax(*x1, *x2) < xb || std::fmin(*x1, *x2) > xt) return reject();
  if (std::fmax(*y1, *y2) < yb || std::fmin(*y1, *y2) > yt) return reject();
  // Work on the ends ordered by x, then put the direction back.
  float ax = *x1, ay = *y1, bx = *x2, by = *y2;
  bool swapped = false;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
    swapped = true;
  }
  if (ax != bx) {
    const float slope = (by - ay) / (bx - ax);
    if (ax < xb) {
      // With a window 0..1 and a line from (-1, 0) to (1, 1) the slope is 0.5, so the left end
      // moves to (0, 0.5).
      ay = ay + slope * (xb - ax);
      ax = xb;
    }
    if (bx > xt) {
      by = ay + slope * (xt - ax);
      bx = xt;
    }
  }
  // Tested again, as a line that passes a corner of the window may show itself outside only after
  // the x cut.
  if (std::fmax(ay, by) < yb || std::fmin(ay, by) > yt) return reject();
  bool swapped_y = false;
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
    swapped_y = true;
  }
  if (ay != by) {
    const float slope = (bx - ax) / (by - ay);
    if (ay < yb) {
      ax = ax + slope * (yb - ay);
      ay = yb;
    }
    if (by > yt) {
      bx = ax + slope * (yt - ay);
      by = yt;
    }
  }
  // Two swaps cancel out; a single one left the ends reversed, and dashes have to run from the
  // caller's first point.
  if (swapped != swapped_y) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
  return 0;
}

int zzline_(float *x1, float *y1, float *x2, float *y2) {
  float a = *x1, b = *y1, c = *x2, d = *y2;
  zzclip_(&a, &b, &c, &d);
  if (a > -1.e37f) phline_(&a, &b, &c, &d);
  // The pen goes to the uncut end, even for a rejected line, so the next drawto_ starts from the
  // true point.
  zzzplt_.xphold = *x2;
  zzzplt_.yphold = *y2;
  return 0;
}

// Walks the pattern along the line. xid carries over between calls, so dashes run on through the
// corners of a polyline.
int phline_(float *x1, float *y1, float *x2, float *y2) {
  zzdash_record &dd = zzdash_;
  if (dd.ndash <= 1) return zzphph_(x1, y1, x2, y2);
  const float dx = *x2 - *x1, dy = *y2 - *y1;
  const float total = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(total)) return 0;
  if (total <= 1.e-5f) return 0;
  // The pattern state may have been set directly: one that cannot be
  // walked, or that would cut this line into too many pieces, draws it whole.
  if (!usable_dash_pattern(dd.ndash, dd.xldash)) return zzphph_(x1, y1, x2, y2);
  {
    float period = 0.0f;
    for (pp_int i = 0; i < dd.ndash; ++i) period += std::fabs(dd.xldash[i]);
    // Estimated piece count: a line of 1.4 with 0.007 on and 0.007 off gives 1.4 / 0.014 * 2 =
    // 200.
    if (total / period * (float)dd.ndash > kMaxDashPieces) return zzphph_(x1, y1, x2, y2);
  }
  const float ux = dx / total, uy = dy / total;
  float sx = *x1, sy = *y1, L = total;
  while (L > 1.e-5f) {
    int i = (int)dd.xid;
    if (i < 0 || i >= dd.ndash) i = 0;
    const float d = std::fabs(dd.xldash[i]);
    if (!(d > 0.0f)) {  // an entry of length 0 is passed over
      dd.xid = (float)((i + 1) % dd.ndash);
      continue;
    }
    // What is left of the entry: at xid 1.25 a gap of 0.008 has 0.008 * 0.75 = 0.006 to go.
    const float r = d * ((float)(i + 1) - dd.xid);
    if (L <= r) {
      if (dd.xldash[i] > 0.0f) {
        float ex = *x2, ey = *y2;
        zzphph_(&sx, &sy, &ex, &ey);
      }
      dd.xid += L / d;
      if (dd.xid >= (float)dd.ndash) dd.xid = 0.0f;
      return 0;
    }
    float ex = sx + ux * r, ey = sy + uy * r;
    if (dd.xldash[i] > 0.0f) {
      float a = sx, b = sy, c = ex, e = ey;
      zzphph_(&a, &b, &c, &e);
    }
    sx = ex;
    sy = ey;
    dd.xid = (float)((i + 1) % dd.ndash);
    // Measured afresh to the true end rather than subtracted, so rounding does not build up over
    // many dashes.
    const float rx = *x2 - sx, ry = *y2 - sy;
    L = std::sqrt(rx * rx + ry * ry);
  }
  return 0;
}

int zzphph_(float *x1, float *y1, float *x2, float *y2) {
  if (zzpltr_.nplotr != 7) return 0;
  float a = *x1 * zzpltr_.xpscale, b = *y1 * zzpltr_.ypscale;
  float c = *x2 * zzpltr_.xpscale, d = *y2 * zzpltr_.ypscale;
  zzmpli_(&a, &b, &c, &d);
  return 0;
}

// A zero-length line sent past phline_, which drops lines this short when a dash pattern is on.
int phdot_(float *x, float *y) {
  float a = *x, b = *y, c = *x, d = *y;
  return zzphph_(&a, &b, &c, &d);
}

int usrlin_(float *x1, float *y1, float *x2, float *y2) {
  float a = *x1, b = *y1, c = *x2, d = *y2;
  zzphys_(&a, &b);
  zzphys_(&c, &d);
  return zzline_(&a, &b, &c, &d);
}

int lin2pt_(const float *x, const float *y) {
  float a = x[0], b = y[0], c = x[1], d = y[1];
  return usrlin_(&a, &b, &c, &d);
}

// Keeps the pen in physical units, so a later set_ does not move it.
int frstpt_(float *x, float *y) {
  float a = *x, b = *y;
  zzphys_(&a, &b);
  zzzplt_.xphold = a;
  zzzplt_.yphold = b;
  return 0;
}

int drawto_(float *x, float *y) {
  float a = *x, b = *y;
  zzphys_(&a, &b);
  float px = zzzplt_.xphold, py = zzzplt_.yphold;
  return zzline_(&px, &py, &a, &b);
}

// The pen moves even when the dot falls outside the clip window; points on the window's edge are
// drawn.
int dotpt_(float *x, float *y) {
  float a = *x, b = *y;
  zzphys_(&a, &b);
  zzzplt_.xphold = a;
  zzzplt_.yphold = b;
  const zzzplt_record &z = zzzplt_;
  if (a >= z.xclbot && a <= z.xcltop && b >= z.yclbot && b <= z.ycltop) phdot_(&a, &b);
  return 0;
}

int polyln_(const float *x, const float *y, pp_int *n) {
  pp_int mode = 1, unused = 0;
  return polymk_(x, y, n, &unused, &mode);
}

int polymk_(const float *x, const float *y, pp_int *n, pp_int *, pp_int *mode) {
  if (*n <= 0) return 0;
  // Mode 1 joins the points, so a single point only moves the pen; other modes put a dot at each
  // point.
  if (*mode == 1) {
    float a = x[0], b = y[0];
    frstpt_(&a, &b);
    for (pp_int i = 1; i < *n; ++i) {
      a = x[i];
      b = y[i];
      drawto_(&a, &b);
    }
  } else {
    for (pp_int i = 0; i < *n; ++i) {
      float a = x[i], b = y[i];
      dotpt_(&a, &b);
    }
  }
  return 0;
}

// Indices outside 1..7 go to the nearest end: 0 gives black, 9 gives cyan.
int colidx_(pp_int *index) {
  if (zzpltr_.nplotr != 7) return 0;
  pp_int i = *index;
  if (i < 2) i = 1;
  if (i > 7) i = 7;
  float r = colour_table[i - 1][0], g = colour_table[i - 1][1], b = colour_table[i - 1][2];
  zzmpcol_(&r, &g, &b);
  return 0;
}

int colrgb_(float *r, float *g, float *b) {
  if (zzpltr_.nplotr == 7) zzmpcol_(r, g, b);
  return 0;
}

int frmadv_(void) { return 0; }

int plotpak_set(float xobj1, float xobj2, float yobj1, float yobj2, float xsub1, float xsub2,
                float ysub1, float ysub2, int code) {
  pp_int c = code;
  return set_(&xobj1, &xobj2, &yobj1, &yobj2, &xsub1, &xsub2, &ysub1, &ysub2, &c);
}

// Gives back the frame and user range but not the axis types, which a caller restoring the mapping
// through plotpak_set must know separately.
void plotpak_getset(float *xo1, float *xo2, float *yo1, float *yo2, float *xs1, float *xs2,
                    float *ys1, float *ys2) {
  const zzzplt_record &z = zzzplt_;
  if (xo1) *xo1 = z.xbot;
  if (xo2) *xo2 = z.xtop;
  if (yo1) *yo1 = z.ybot;
  if (yo2) *yo2 = z.ytop;
  if (xs1) *xs1 = z.xmin;
  if (xs2) *xs2 = z.xmax;
  if (ys1) *ys1 = z.ymin;
  if (ys2) *ys2 = z.ymax;
}

void plotpak_setfrm(float xobj1, float xobj2, float yobj1, float yobj2) {
  setfrm_(&xobj1, &xobj2, &yobj1, &yobj2);
}
void plotpak_setclip(float xmin, float ymin, float xmax, float ymax) {
  setclp_(&xmin, &ymin, &xmax, &ymax);
}
void plotpak_setlin(int style) {
  pp_int s = style;
  setsty_(&s);
}
void plotpak_setdsh(int n, const float *lengths) {
  pp_int k = n;
  // No array means a count of 0, which draws solid lines.
  if (lengths == nullptr) k = 0;
  setdsh_(&k, lengths);
}
void plotpak_line(float x1, float y1, float x2, float y2) { usrlin_(&x1, &y1, &x2, &y2); }
// Input is physical, the clip window is bypassed and the pen stays put, unlike plotpak_line.
void plotpak_phline(float x1, float y1, float x2, float y2) { phline_(&x1, &y1, &x2, &y2); }
void plotpak_frstpt(float x, float y) { frstpt_(&x, &y); }
void plotpak_drawto(float x, float y) { drawto_(&x, &y); }
void plotpak_dotpt(float x, float y) { dotpt_(&x, &y); }
void plotpak_phdot(float x, float y) { phdot_(&x, &y); }
void plotpak_polyline(int n, const float *x, const float *y) {
  pp_int k = n;
  if (x != nullptr && y != nullptr) polyln_(x, y, &k);
}
void plotpak_points(int n, const float *x, const float *y, int mode) {
  pp_int k = n, m = mode, u = 0;
  if (x != nullptr && y != nullptr) polymk_(x, y, &k, &u, &m);
}
void plotpak_zzphys(float x, float y, float *px, float *py) {
  zzphys_(&x, &y);
  if (px) *px = x;
  if (py) *py = y;
}
// Inverse of zzphys_: with alpha 0.3 and beta -0.1 on a logarithmic axis, 0.5 gives (0.5 + 0.1) /
// 0.3 = 2 and so 100. A negative value mapped on such an axis comes back positive.
void plotpak_unphys(float px, float py, float *x, float *y) {
  const zzzplt_record &z = zzzplt_;
  float u = (px - z.betax) / z.alphax, v = (py - z.betay) / z.alphay;
  if (z.ixcoor < 0) u = std::pow(10.0f, u);
  if (z.iycoor < 0) v = std::pow(10.0f, v);
  if (x) *x = u;
  if (y) *y = v;
}
void plotpak_frame(void) { frmadv_(); }
void plotpak_noop(void) {}
