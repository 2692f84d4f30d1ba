// Axes, perimeters, ticks and numeric labels of the plot package.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plotpak.h"

namespace {

// Draws straight axes with ticks and numeric labels, and whole perimeters made of four of them.
// The perimeter entries store division counts in zzzplt_ and hand over to zzperi_, which draws the
// edges through zzaxxx_ and zzaxyy_; these map the user range with zzphys_, pass physical ends to
// the tick routines and write labels through pwritf_. Tick lengths, label sizes and axis types are
// read from zzzplt_ at drawing time, so tick4_, labmod_ and set_ have to run before the perimeter,
// and setfrm_ before them because it resets all of these.
float page_width() { return zzzplt_.xpgmax - zzzplt_.xpgmin; }

// Codes above 3 are taken as the size itself, so 4 gives a size of 4, smaller than the 8 of code
// 0.
pp_int size_code(pp_int s) {
  if (s <= 0) return 8;
  if (s == 1) return 12;
  if (s == 2) return 16;
  if (s == 3) return 24;
  return s;
}

// One tick or axis line in physical coordinates.
void phys_line(float x1, float y1, float x2, float y2) { zzline_(&x1, &y1, &x2, &y2); }

// The field width leaves room for a sign: 3 prints as " 3" and becomes 1.E+3, 12 becomes 1.E+12.
// zzaxyy_ counts on the resulting 5 or 6 characters.
std::string log_label(pp_int exponent) {
  char buf[32];
  const long long e = exponent;
  std::snprintf(buf, sizeof(buf), (e >= 10 || e <= -10) ? "%3lld" : "%2lld", e);
  std::string s(buf);
  if (s[0] == ' ') s[0] = '+';
  return "1.E" + s;
}

std::string linear_label(float v) {
  char buf[32];
  pp_int len = 0;
  zznumf_(&v, buf, &len);
  return std::string(buf, (size_t)len);
}

void write_phys(float x, float y, const std::string &text, pp_int size, pp_int centre) {
  pp_int n = -(pp_int)text.size(), o = 0, sz = size, ce = centre;
  // A count of 0 would make pwritf_ take the position as user coordinates; the negative count
  // marks it as physical.
  if (n == 0) return;
  pwritf_(&x, &y, text.c_str(), &n, &sz, &o, &ce, (pp_int)text.size());
}

// The decade range of a logarithmic axis from lo to hi (user values);
// false when it spans no decade.
bool decades(float lo, float hi, pp_int &elo, pp_int &ndec, float &plo, float &phi) {
  pp_int ehi = 0;
  zzlgin_(&lo, &plo, &elo);
  zzlgin_(&hi, &phi, &ehi);
  // Rounds the top up to a whole decade unless hi is already within 0.1 percent of one: 20..500
  // gives 10..1000 and two decades, while a hi of 1000 keeps exponent 3.
  if (!(phi > 0.999f * hi)) {
    ++ehi;
    phi = std::pow(10.0f, (float)ehi);
  }
  ndec = ehi - elo;
  return ndec > 0;
}

// Label k of m between lo and hi on a linear axis.
float linear_value(float lo, float hi, pp_int k, pp_int m) {
  float v = lo + (float)k * (hi - lo) / (float)m;
  // Rounding can leave a tiny residue at the zero tick, which would print in E notation; on
  // -0.3..0.7 anything up to 3e-6 becomes a plain 0.
  if (std::fabs(v) <= 1.e-5f * std::fmin(std::fabs(lo), std::fabs(hi))) v = 0.0f;
  return v;
}

}  // namespace

// Finds the power of ten at or below a positive value. The 1.e-5 keeps exact powers from falling
// one short: 1000 gives 3.00001 and exponent 3; 0.01 gives -1.99999, truncated to -1 and lowered
// to -2.
int zzlgin_(float *value, float *power, pp_int *exponent) {
  const double v = std::log10((double)*value) + 1.e-5;
  pp_int e = (pp_int)v;
  // Clamped before the step down, so the lowest exponent is -37, whose power is still a normal
  // float.
  if (e < -36) e = -36;
  if (v < 0.0) --e;
  *exponent = e;
  *power = (float)std::pow(10.0, (double)e);
  return 0;
}

int zznumf_(float *value, char *text, pp_int *length) {
  const float v = *value;
  char buf[64];
  if (v == 0.0f) {
    std::strcpy(text, "0");
    *length = 1;
    return 0;
  }
  const float a = std::fabs(v);
  std::string s;
  if (a >= 0.01f && a <= 9999.99f) {
    // Leading blanks go, then trailing zeros up to the decimal point, which stays: 2.500 becomes
    // 2.5 and 10.000 becomes "10.".
    std::snprintf(buf, sizeof(buf), "%9.3f", v);
    s = buf;
    s.erase(0, s.find_first_not_of(' '));
    while (!s.empty() && s.back() == '0') s.pop_back();
  } else {
    std::snprintf(buf, sizeof(buf), "%9.2E", v);
    s = buf;
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  }
  if (s.size() > 15) s.resize(15);
  std::memcpy(text, s.c_str(), s.size() + 1);
  *length = (pp_int)s.size();
  return 0;
}

// Takes physical ends; the signs of the tick lengths choose the side. With 5 major and 10 minor
// divisions the line has 50 steps, with 9 minor ticks between neighbouring major ones.
int zzlinx_(float *xa, float *xb, float *yv, pp_int *maj, float *tmaj, pp_int *min, float *tmin) {
  const float from = *xa, to = *xb, pos = *yv;
  phys_line(from, pos, to, pos);
  if (*tmaj == 0.0f && *tmin == 0.0f) return 0;
  // The loop draws only the tick closing each division, so the opening one is drawn here.
  phys_line(from, pos, from, pos + *tmaj);
  if (*maj <= 0) return 0;
  const pp_int nmin = *min < 1 ? 1 : *min;  // a minor count of 0 means no minor ticks
  const float d = (to - from) / (float)(*maj * nmin);
  for (pp_int i = 0; i < *maj; ++i) {
    if (*tmin != 0.0f)
      for (pp_int j = 1; j < nmin; ++j) {
        const float x = from + (float)(i * nmin + j) * d;
        phys_line(x, pos, x, pos + *tmin);
      }
    const float x = from + (float)((i + 1) * nmin) * d;
    phys_line(x, pos, x, pos + *tmaj);
  }
  return 0;
}

// The same steps as zzlinx_ with x and y exchanged: ticks run sideways from a vertical line.
int zzliny_(float *ya, float *yb, float *xv, pp_int *maj, float *tmaj, pp_int *min, float *tmin) {
  const float from = *ya, to = *yb, pos = *xv;
  phys_line(pos, from, pos, to);
  if (*tmaj == 0.0f && *tmin == 0.0f) return 0;
  phys_line(pos, from, pos + *tmaj, from);
  if (*maj <= 0) return 0;
  const pp_int nmin = *min < 1 ? 1 : *min;
  const float d = (to - from) / (float)(*maj * nmin);
  for (pp_int i = 0; i < *maj; ++i) {
    if (*tmin != 0.0f)
      for (pp_int j = 1; j < nmin; ++j) {
        const float y = from + (float)(i * nmin + j) * d;
        phys_line(pos, y, pos + *tmin, y);
      }
    const float y = from + (float)((i + 1) * nmin) * d;
    phys_line(pos, y, pos + *tmaj, y);
  }
  return 0;
}

// Both ends must sit on whole decades, as zzaxxx_ arranges, because each decade gets the same
// length D. The minor division count plays no part.
int zzlogx_(float *xa, float *xb, float *yv, pp_int *ndec, float *tmaj, float *tmin) {
  const float from = *xa, to = *xb, pos = *yv;
  phys_line(from, pos, to, pos);
  if ((*tmaj == 0.0f && *tmin == 0.0f) || *ndec <= 0) return 0;
  const float D = (to - from) / (float)*ndec;
  phys_line(from, pos, from, pos + *tmaj);
  for (pp_int i = 0; i < *ndec; ++i) {
    const float start = from + (float)i * D;
    if (*tmin != 0.0f)
      for (int j = 2; j <= 9; ++j) {
        const float x = start + std::log10((float)j) * D;
        phys_line(x, pos, x, pos + *tmin);
      }
    phys_line(start + D, pos, start + D, pos + *tmaj);
  }
  return 0;
}

int zzlogy_(float *ya, float *yb, float *xv, pp_int *ndec, float *tmaj, float *tmin) {
  const float from = *ya, to = *yb, pos = *xv;
  phys_line(pos, from, pos, to);
  if ((*tmaj == 0.0f && *tmin == 0.0f) || *ndec <= 0) return 0;
  const float D = (to - from) / (float)*ndec;
  phys_line(pos, from, pos + *tmaj, from);
  for (pp_int i = 0; i < *ndec; ++i) {
    const float start = from + (float)i * D;
    if (*tmin != 0.0f)
      for (int j = 2; j <= 9; ++j) {
        // 2 lies at 0.301 D and 9 at 0.954 D, so the ticks crowd towards the decade's end.
        const float y = start + std::log10((float)j) * D;
        phys_line(pos, y, pos + *tmin, y);
      }
    phys_line(pos, start + D, pos + *tmaj, start + D);
  }
  return 0;
}

int zzaxxx_(float *xa, float *xb, float *yv, pp_int *ifac, pp_int *label) {
  if (*xa == *xb) return 0;
  zzzplt_record &z = zzzplt_;
  float lo = std::fmin(*xa, *xb), hi = std::fmax(*xa, *xb);
  const bool logx = z.ixcoor < 0;
  pp_int elo = 0, ndec = 0;
  if (logx) {
    float plo, phi;
    // A logarithmic axis is widened to whole decades, so its line can pass the frame; zzline_ cuts
    // it at the clip window.
    if (!decades(lo, hi, elo, ndec, plo, phi)) return 0;
    lo = plo;
    hi = phi;
  }
  float x1 = lo, y1 = *yv, x2 = hi, y2 = *yv;
  zzphys_(&x1, &y1);
  zzphys_(&x2, &y2);
  float tmaj = z.tmajx * (float)*ifac, tmin = z.tminx * (float)*ifac;
  if (logx)
    zzlogx_(&x1, &x2, &y1, &ndec, &tmaj, &tmin);
  else
    zzlinx_(&x1, &x2, &y1, &z.majrx, &tmaj, &z.minrx, &tmin);
  if (*label == 0) return 0;
  const pp_int m = logx ? ndec : z.majrx;
  if (m <= 0) return 0;
  // Labels go opposite the ticks: on a 1.3 wide page, size 12 puts them 0.0172 from the axis.
  const float ylab = y1 - (float)*ifac * 0.0011f * (float)z.isizx * page_width();
  const pp_int size = z.isizx;
  for (pp_int k = 0; k <= m; ++k) {
    const float x = x1 + (float)k * (x2 - x1) / (float)m;
    const std::string text = logx ? log_label(elo + k) : linear_label(linear_value(lo, hi, k, m));
    write_phys(x, ylab, text, size, 0);
  }
  return 0;
}

int zzaxyy_(float *xv, float *ya, float *yb, pp_int *ifac, pp_int *label) {
  if (*ya == *yb) return 0;
  zzzplt_record &z = zzzplt_;
  float lo = std::fmin(*ya, *yb), hi = std::fmax(*ya, *yb);
  const bool logy = z.iycoor < 0;
  pp_int elo = 0, ndec = 0;
  if (logy) {
    float plo, phi;
    if (!decades(lo, hi, elo, ndec, plo, phi)) return 0;
    lo = plo;
    hi = phi;
  }
  float x1 = *xv, y1 = lo, x2 = *xv, y2 = hi;
  zzphys_(&x1, &y1);
  zzphys_(&x2, &y2);
  float tmaj = z.tmajy * (float)*ifac, tmin = z.tminy * (float)*ifac;
  if (logy)
    zzlogy_(&y1, &y2, &x1, &ndec, &tmaj, &tmin);
  else
    zzliny_(&y1, &y2, &x1, &z.majry, &tmaj, &z.minry, &tmin);
  if (*label == 0) return 0;
  const pp_int m = logy ? ndec : z.majry;
  if (m <= 0) return 0;
  const pp_int nlab = m + 1;
  // All texts are built first because on a linear axis the widest one sets the common distance
  // from the axis.
  std::vector<std::string> texts((size_t)nlab);
  size_t width = 1;
  for (pp_int k = 0; k < nlab; ++k) {
    texts[k] = logy ? log_label(elo + k) : linear_label(linear_value(lo, hi, k, m));
    width = std::max(width, texts[k].size());
  }
  if (logy) width = (std::llabs(elo) > 9 || std::llabs(elo + ndec) > 9) ? 6 : 5;
  const float w = 0.0011f * (float)z.isizy * page_width();
  const float xlab = x1 - (float)*ifac * w * (float)width;
  // Moves the two end labels half a character towards the middle, whichever way the axis runs.
  const float shift = (y2 >= y1) ? 0.5f * w : -0.5f * w;
  for (pp_int k = 0; k < nlab; ++k) {
    float y = y1 + (float)k * (y2 - y1) / (float)m;
    if (k == 0) y += shift;
    if (k == nlab - 1) y -= shift;
    // With *ifac 1 the text starts at xlab, left of the axis; with -1 it ends at xlab on the
    // right.
    write_phys(xlab, y, texts[k], z.isizy, -*ifac);
  }
  return 0;
}

int zzperi_(pp_int *ilab) {
  const zzzplt_record &z = zzzplt_;
  const float x1 = z.xmin, x2 = z.xmax, y1 = z.ymin, y2 = z.ymax;
  // These signs turn the ticks inwards even on a reversed range: when ymin > ymax the lower user
  // value sits at the top of the frame and its ticks point down.
  pp_int xdir = x2 > x1 ? 1 : -1, ydir = y1 < y2 ? 1 : -1;
  pp_int nxdir = -xdir, nydir = -ydir;
  float xlo = std::fmin(x1, x2), xhi = std::fmax(x1, x2), ylo = std::fmin(y1, y2), yhi = std::fmax(y1, y2);
  // 1 labels both axes, 2 only x, 3 only y, anything else neither; the far edges get no labels.
  pp_int xlab = (*ilab == 1 || *ilab == 2) ? 1 : 0, ylab = (*ilab == 1 || *ilab == 3) ? 1 : 0, none = 0;
  zzaxxx_(&xlo, &xhi, &ylo, &ydir, &xlab);
  zzaxxx_(&xlo, &xhi, &yhi, &nydir, &none);
  zzaxyy_(&xlo, &ylo, &yhi, &xdir, &ylab);
  zzaxyy_(&xhi, &ylo, &yhi, &nxdir, &none);
  return 0;
}

int perimm_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly, pp_int *ilab) {
  zzzplt_.majrx = *mbx;
  zzzplt_.minrx = *mlx;
  zzzplt_.majry = *mby;
  zzzplt_.minry = *mly;
  return zzperi_(ilab);
}

int perim_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly) {
  pp_int lab = 0;
  return perimm_(mbx, mlx, mby, mly, &lab);
}

int periml_(pp_int *mbx, pp_int *mlx, pp_int *mby, pp_int *mly) {
  pp_int lab = 1;
  return perimm_(mbx, mlx, mby, mly, &lab);
}

// Lengths are thousandths of the page width on both axes, so equal numbers give equal ticks: 12 on
// a 1.3 wide page is 0.0156.
int tick4_(pp_int *lmajx, pp_int *lminx, pp_int *lmajy, pp_int *lminy) {
  const float w = 0.001f * page_width();
  zzzplt_.tmajx = (float)*lmajx * w;
  zzzplt_.tminx = (float)*lminx * w;
  zzzplt_.tmajy = (float)*lmajy * w;
  zzzplt_.tminy = (float)*lminy * w;
  return 0;
}

// Only the two size codes take effect; the other seven arguments are ignored.
int labmod_(pp_int *, pp_int *, pp_int *, pp_int *, pp_int *isizx, pp_int *isizy, pp_int *, pp_int *,
            pp_int *) {
  zzzplt_.isizx = size_code(*isizx);
  zzzplt_.isizy = size_code(*isizy);
  return 0;
}

void plotpak_perim(int mbx, int mlx, int mby, int mly) {
  pp_int a = mbx, b = mlx, c = mby, d = mly;
  perim_(&a, &b, &c, &d);
}
void plotpak_periml(int mbx, int mlx, int mby, int mly) {
  pp_int a = mbx, b = mlx, c = mby, d = mly;
  periml_(&a, &b, &c, &d);
}
void plotpak_perimm(int mbx, int mlx, int mby, int mly, int ilab) {
  pp_int a = mbx, b = mlx, c = mby, d = mly, e = ilab;
  perimm_(&a, &b, &c, &d, &e);
}
void plotpak_tick4(int mx, int lx, int my, int ly) {
  pp_int a = mx, b = lx, c = my, d = ly;
  tick4_(&a, &b, &c, &d);
}
void plotpak_labmod(int jsizx, int jsizy) {
  pp_int z = 0, a = jsizx, b = jsizy;
  labmod_(&z, &z, &z, &z, &a, &b, &z, &z, &z);
}
