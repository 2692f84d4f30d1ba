/*
 * Accumulates weighted pairs of floats into a joint table and its two marginals, and can also turn
 * such pairs into rows of byte bin numbers. Everything lives in variables shared by the whole
 * process, so the settings (bin count or power, explicit boundaries, tail clips) must be made
 * before the build that is to use them. A build picks range, bin count and placement rule, then
 * spreads each selected pair over neighbouring knots; later additions keep the recorded range and
 * bin count. Fetched pointers point into the live tables, and normalising comes after the last
 * addition.
 */
#include "dataset/series/histogram_2d.h"

#include <cmath>
#include <vector>

#include "dataset/volume/clip_level.h"
#include "numeric/image_quantile.h"
#include "numeric/sort.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// For a histogram built here, nbp is nbin + 1, the knots per axis, and nbm is nbin - 1, the
// highest lower knot a value may take so that its upper neighbour still exists.
int nbin = 0, nbp = 0, nbm = 0;
float nww = 0.0f;
std::vector<float> xhist, yhist, xyhist;
int nhbin = 0;
double hpow = 0.33333333333;
int nbin_xy = 0;
std::vector<float> xbin, ybin;
int use_xyclip = 0;
float xclip_bot, xclip_top, yclip_bot, yclip_top;
// The range of the current histogram, reused by additions; bottom above top means none has been
// recorded yet.
float xxbot = 1, xxtop = 0, yybot = 1, yytop = 0;

inline bool usable(float v) { return v < 1.e10f; }  // false for NaN too

// Equalised boundaries of one vector; false on failure.
bool eqhighate(int nb, int n, const float *v, std::vector<float> &e) {
  std::vector<float> s;
  for (int i = 0; i < n; i++)
    if (usable(v[i])) s.push_back(v[i]);
  const int m = (int)s.size();
  // Needs at least seven usable values per bin; callers treat false as no boundaries at all.
  if (m < 7 * nb || m < 2) return false;
  qsort_float(m, s.data());
  e.assign((size_t)nb + 1, 0.0f);
  e[0] = s[0];
  e[nb] = s[m - 1];
  if (s[0] >= s[m - 1]) return false;
  const int q = m / nb;
  // One hundredth of the mean bin width: values closer than this to an extreme count as tied with
  // it.
  const float eps = (s[m - 1] - s[0]) / (100.0f * nb);
  int ib = -1;
  for (int i = 1; i < m; i++)
    if (s[i] >= s[0] + eps) {
      ib = i;
      break;
    }
  if (ib < 0) return false;
  int it = 0;
  for (int i = m - 2; i >= 1; i--)
    if (s[i] <= s[m - 1] - eps) {
      it = i;
      break;
    }
  // A tie at the bottom that outnumbers one bin's share q gets a bin of its own, and the
  // equal-count division then starts at ib instead of 0. The top is handled the same way through
  // it and t.
  const int f = (ib > q) ? ib : 0;
  if (it <= f) return false;
  int k0 = 1;
  if (ib > q) {
    // The edge lies a millionth of the way from s[ib] towards s[0], because walk_bin keeps a value
    // equal to an edge in the lower bin and s[ib] belongs in the next one.
    e[1] = s[ib] * 0.999999f + s[0] * 1.e-6f;
    k0 = 2;
  }
  const int t = ((m - 1 - it) > q) ? it : m - 1;
  int h;
  if (t < m - 1) {
    e[nb - 1] = s[t] * 0.999999f + s[m - 1] * 1.e-6f;
    h = nb - 2;
  } else {
    h = nb - 1;
  }
  if (h >= k0) {
    // Spaces the remaining interior edges evenly in rank and interpolates between sorted values.
    // With nb = 4, m = 40 and no heavy ties, f = 0, t = 39 and step = 9.75, so e[1] is 0.25 s[9] +
    // 0.75 s[10].
    const float step = (float)(t - f) / (float)(h - k0 + 2);
    for (int d = 0; d <= h - k0; d++) {
      const float p = f + (d + 1) * step;
      const int k = (int)p;
      const float fr = p - k;
      e[k0 + d] = (1.0f - fr) * s[k] + fr * s[(k + 1 < m) ? k + 1 : k];
    }
  }
  return true;
}

// Bin j of v among explicit boundaries b[0..nb] walking from j (ascending v).
inline int walk_bin(const std::vector<float> &b, int nb, float v, int &j) {
  while (j < nb - 1 && v > b[(size_t)j + 1]) j++;
  // j stays in the caller between calls and never passes nb - 1, so b[j + 1] is always a valid
  // edge.
  return j;
}

// Places sorted chunks by explicit boundaries: k and f per value.
void place_explicit(const std::vector<float> &vals, const std::vector<float> &b, int nb, int chunk, std::vector<int> &k,
                    std::vector<float> &f) {
  const int m = (int)vals.size();
  k.assign((size_t)m, 0);
  f.assign((size_t)m, 0.0f);
  std::vector<float> cv;
  std::vector<int> ci;
  // Each chunk is sorted so that a single forward walk over the edges places all its values; ci
  // carries the original positions, so the results return in input order.
  for (int c0 = 0; c0 < m; c0 += chunk) {
    const int cn = std::min(chunk, m - c0);
    cv.assign(vals.begin() + c0, vals.begin() + c0 + cn);
    ci.resize((size_t)cn);
    for (int q = 0; q < cn; q++) ci[q] = c0 + q;
    qsort_floatint(cn, cv.data(), ci.data());
    int j = 0;
    for (int q = 0; q < cn; q++) {
      walk_bin(b, nb, cv[q], j);
      k[ci[q]] = j;
      // A value in a bin of zero width (repeated y boundaries) goes wholly to
      // its lower knot instead of taking the NaN fraction 0 x (1/0).
      const float width = b[(size_t)j + 1] - b[j];
      // The fraction is the position within the bin, 0 at the lower edge and 1 at the upper, and
      // becomes the upper knot's share of the weight.
      f[ci[q]] = (width > 0.0f) ? (cv[q] - b[j]) * (1.0f / width) : 0.0f;
    }
  }
}

}  // namespace

// Leaves the settings and the recorded range alone; the zero nww is what makes the next addition
// start afresh.
void reset_2Dhist(void) {
  xhist.clear();
  yhist.clear();
  xyhist.clear();
  nbin = nbp = nbm = 0;
  nww = 0.0f;
}

void set_2Dhist_bin_power(double pw) {
  hpow = (pw > 0.0 && pw < 1.0) ? pw : 0.33333333333;
  reset_2Dhist();
}

// A count of 2 or less selects the automatic count, n to the power hpow.
void set_2Dhist_bin_count(int nb) {
  nhbin = nb;
  reset_2Dhist();
}

int get_2Dhist_bin_count(void) { return nhbin; }

// The table is nbp by nbp with x running fastest: knot (a, b) is at a + nbp * b. The pointer stays
// owned here and is good only until the next reset or build.
int fetch_2Dhist_joint(float **xyh) {
  if (xyh == nullptr) return 0;
  *xyh = xyhist.empty() ? nullptr : xyhist.data();
  return nbp;
}

int fetch_2Dhist_marginals(float **xh, float **yh) {
  if (xh == nullptr || yh == nullptr) return 0;
  *xh = xhist.empty() ? nullptr : xhist.data();
  *yh = yhist.empty() ? nullptr : yhist.data();
  return nbp;
}

// Both arrays hold nb + 1 edges. The x edges must rise strictly while y edges may repeat; refused
// input leaves explicit boundaries switched off.
void set_2Dhist_xybin(int nb, const float *xb, const float *yb) {
  xbin.clear();
  ybin.clear();
  nbin_xy = 0;
  if (nb < 3 || xb == nullptr || yb == nullptr) return;
  for (int i = 1; i <= nb; i++)
    if (xb[i - 1] >= xb[i] || yb[i - 1] > yb[i]) {
      WARNING_message("set_2Dhist_xybin: illegal inputs!");
      return;
    }
  xbin.assign(xb, xb + nb + 1);
  ybin.assign(yb, yb + nb + 1);
  nbin_xy = nb;
}

void set_2Dhist_xybin_equal_width(int nb, float xbot, float xtop, float ybot, float ytop) {
  xbin.clear();
  ybin.clear();
  nbin_xy = 0;
  if (nb < 3 || !(xbot < xtop) || !(ybot < ytop)) return;
  nbin_xy = nb;
  xbin.resize((size_t)nb + 1);
  ybin.resize((size_t)nb + 1);
  const float dx = (xtop - xbot) / nb, dy = (ytop - ybot) / nb;
  for (int i = 0; i < nb; i++) xbin[i] = i * dx + xbot, ybin[i] = i * dy + ybot;
  // Set directly so that rounding in i * dx cannot move the last edge off the requested top.
  xbin[nb] = xtop;
  ybin[nb] = ytop;
}

void set_2Dhist_xybin_equalized(int nb, int n, const float *x, const float *y) {
  xbin.clear();
  ybin.clear();
  nbin_xy = 0;
  if (nb < 3 || x == nullptr || y == nullptr || n < 9 * nb) return;
  // Built in locals, so if either axis fails, both boundary sets stay empty.
  std::vector<float> ex, ey;
  if (!eqhighate(nb, n, x, ex) || !eqhighate(nb, n, y, ey)) return;
  xbin = ex;
  ybin = ey;
  nbin_xy = nb;
}

int get_2Dhist_xybin(float **xb, float **yb) {
  if (xb) *xb = xbin.empty() ? nullptr : xbin.data();
  if (yb) *yb = ybin.empty() ? nullptr : ybin.data();
  return nbin_xy;
}

// Finds a clip range for non-negative data. The result (1, 0), bottom above top, means no clip:
// 665 or fewer usable values, or a negative one among them.
float_pair clipate(int n, const float *x) {
  ENTRY("clipate");
  float_pair r{1.0f, 0.0f};
  if (n <= 0 || x == nullptr) RETURN(r);
  std::vector<float> v;
  for (int i = 0; i < n; i++)
    if (usable(x[i])) v.push_back(x[i]);
  const int m = (int)v.size();
  if (m <= 665) RETURN(r);
  float mn = v[0];
  for (float t : v) mn = std::fmin(mn, t);
  if (mn < 0.0f) RETURN(r);
  MRI_IMAGE *im = mri_new(m, 1, MRI_float);
  std::copy(v.begin(), v.end(), mri_float_ptr(im));
  const float bot = THD_cliplevel(im, 0.345f);
  float top = mri_quantile(im, 0.966f);
  // The top is held to 4.321 times the bottom: a bottom of 100 with a quantile of 600 gives 432.1.
  if (top > 4.321f * bot) top = 4.321f * bot;
  mri_free(im);
  RETURN((float_pair{bot, top}));
}

void set_2Dhist_xyclip(int n, const float *x, const float *y) {
  ENTRY("set_2Dhist_xyclip");
  use_xyclip = 0;
  if (x == nullptr || y == nullptr || n <= 665) EXRETURN;
  const float_pair xc = clipate(n, x), yc = clipate(n, y);
  // Clipping needs a proper range on both axes. Success sets nbin_xy to 0, since explicit
  // boundaries would otherwise take precedence; failure leaves them in force.
  if (xc.a < xc.b && yc.a < yc.b) {
    xclip_bot = xc.a, xclip_top = xc.b, yclip_bot = yc.a, yclip_top = yc.b;
    use_xyclip = 1;
    nbin_xy = 0;
  }
  EXRETURN;
}

int get_2Dhist_xyclip(float *xbc, float *xtc, float *ybc, float *ytc) {
  if (xbc && xtc && ybc && ytc) {
    *xbc = xclip_bot, *xtc = xclip_top, *ybc = yclip_bot, *ytc = yclip_top;
  }
  return use_xyclip;
}

void stuff_2Dhist(int n, const float *xar, const float *yar, const float *war, int addon, float xbot, float xtop,
                  float ybot, float ytop) {
  ENTRY("stuff_2Dhist");
  if (xar == nullptr || yar == nullptr) EXRETURN;
  if (n < 0) n = 0;  // a pair count below 0 is no pairs
  std::vector<uint8_t> good((size_t)n);
  for (int i = 0; i < n; i++) good[i] = usable(xar[i]) && usable(yar[i]);
  // An addition continues only when a range and some positive weight already exist; otherwise it
  // behaves as a new build.
  const bool do_addon = addon && xxbot < xxtop && yybot < yytop && nww > 0.0f;
  if (do_addon) {
    xbot = xxbot, xtop = xxtop, ybot = yybot, ytop = yytop;
  } else {
    reset_2Dhist();
    // Explicit boundaries override the caller's range. Without them, a bottom not below its top
    // asks for the range to be taken from the data, each axis separately.
    if (nbin_xy >= 3) {
      xbot = xbin[0], xtop = xbin[nbin_xy], ybot = ybin[0], ytop = ybin[nbin_xy];
    } else {
      if (xbot >= xtop) {
        xbot = 1.e10f, xtop = -1.e10f;
        for (int i = 0; i < n; i++)
          if (good[i]) xbot = std::fmin(xbot, xar[i]), xtop = std::fmax(xtop, xar[i]);
      }
      if (ybot >= ytop) {
        ybot = 1.e10f, ytop = -1.e10f;
        for (int i = 0; i < n; i++)
          if (good[i]) ybot = std::fmin(ybot, yar[i]), ytop = std::fmax(ytop, yar[i]);
      }
    }
    // Also catches the case of no usable pairs, where the starting values 1.e10 and -1.e10 remain;
    // the histogram is then left empty.
    if (!(xbot < xtop) || !(ybot < ytop)) EXRETURN;
    xxbot = xbot, xxtop = xtop, yybot = ybot, yytop = ytop;
  }
  std::vector<int> sel;
  // The range is inclusive at both ends. NaN fails these comparisons, so such values and weights
  // drop out here.
  for (int i = 0; i < n; i++)
    if (xar[i] >= xbot && xar[i] <= xtop && yar[i] >= ybot && yar[i] <= ytop && (war == nullptr || war[i] > 0.0f))
      sel.push_back(i);
  if (sel.empty()) EXRETURN;
  if (!do_addon) {
    if (nbin_xy >= 3) {
      nbin = nbin_xy;
    } else {
      // Uses the full pair count n, not the selected one. With the default power, 1000 pairs give
      // just under 10, truncated to 9 bins and so 10 knots.
      nbin = (nhbin > 2) ? nhbin : (int)std::pow((double)n, hpow);
      if (nbin > 255) nbin = 255;
      if (nbin <= 2) nbin = 3;
    }
    nbp = nbin + 1;
    nbm = nbin - 1;
    xhist.assign((size_t)nbp, 0.0f);
    yhist.assign((size_t)nbp, 0.0f);
    xyhist.assign((size_t)nbp * nbp, 0.0f);
    nww = 0.0f;
  }
  const int m = (int)sel.size();
  std::vector<int> kx((size_t)m), ky((size_t)m);
  std::vector<float> fx((size_t)m), fy((size_t)m);
  if (nbin_xy > 2) {
    std::vector<float> vx((size_t)m), vy((size_t)m);
    for (int q = 0; q < m; q++) vx[q] = xar[sel[q]], vy[q] = yar[sel[q]];
    const int chunk = (32 * nbin_xy < 2048) ? 32 * nbin_xy : 2048;
    place_explicit(vx, xbin, nbin_xy, chunk, kx, fx);
    place_explicit(vy, ybin, nbin_xy, chunk, ky, fy);
  } else if (use_xyclip && xbot < xclip_bot && xclip_bot < xclip_top && xclip_top < xtop && ybot < yclip_bot &&
             yclip_bot < yclip_top && yclip_top < ytop) {
    // Values below the clip put their whole weight on knot 0, those above it on knot nbin, and the
    // rest spread over the knots between. With nbin = 10 and clips 100 and 500, v = 225 gives F of
    // about 3.5, hence k = 3 and f about 0.5.
    auto place = [&](float v, float bot, float top, int &k, float &f) {
      if (v < bot) {
        k = 0, f = 0.0f;
      } else if (v > top) {
        k = nbm, f = 1.0f;
      } else {
        const float F = (v - bot) * ((nbin - 2.000001f) / (top - bot)) + 1.0f;
        k = (int)F;
        f = F - k;
      }
    };
    for (int q = 0; q < m; q++) {
      place(xar[sel[q]], xclip_bot, xclip_top, kx[q], fx[q]);
      place(yar[sel[q]], yclip_bot, yclip_top, ky[q], fy[q]);
    }
  } else {
    // Scales the range to 0..nbm: with nbin = 10 and a range of 0 to 18, the value 5 gives F =
    // 2.5, half to knot 2 and half to knot 3.
    const float sx = nbm / (xtop - xbot), sy = nbm / (ytop - ybot);
    for (int q = 0; q < m; q++) {
      float F = (xar[sel[q]] - xbot) * sx;
      kx[q] = (int)F;
      fx[q] = F - kx[q];
      F = (yar[sel[q]] - ybot) * sy;
      ky[q] = (int)F;
      fy[q] = F - ky[q];
    }
  }
  for (int q = 0; q < m; q++) {
    // Rounding can put a top value one knot too far; keep both knots inside.
    if (kx[q] > nbm) kx[q] = nbm, fx[q] = 1.0f;
    if (ky[q] > nbm) ky[q] = nbm, fy[q] = 1.0f;
    const float wt = war ? war[sel[q]] : 1.0f;
    const int a = kx[q], b = ky[q];
    const float f = fx[q], g = fy[q];
    // The four joint shares add up to wt, so the marginals equal the joint table's sums apart from
    // rounding. For f = 0.25, g = 0.5 and wt = 1 they are 0.375, 0.125, 0.375 and 0.125.
    xhist[a] += (1.0f - f) * wt;
    xhist[a + 1] += f * wt;
    yhist[b] += (1.0f - g) * wt;
    yhist[b + 1] += g * wt;
    xyhist[a + (size_t)nbp * b] += (1.0f - f) * (1.0f - g) * wt;
    xyhist[a + 1 + (size_t)nbp * b] += f * (1.0f - g) * wt;
    xyhist[a + (size_t)nbp * (b + 1)] += (1.0f - f) * g * wt;
    xyhist[a + 1 + (size_t)nbp * (b + 1)] += f * g * wt;
    nww += wt;
  }
  EXRETURN;
}

// With fewer than ten pairs nothing is called, and the previous histogram stays as it was.
void build_2Dhist(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                  float ytop) {
  if (x != nullptr && y != nullptr && n > 9) stuff_2Dhist(n, x, y, w, 0, xbot, xtop, ybot, ytop);
}

// The range arguments matter only when there is no histogram to continue.
void add_to_2Dhist(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                   float ytop) {
  if (x != nullptr && y != nullptr && n > 0) stuff_2Dhist(n, x, y, w, 1, xbot, xtop, ybot, ytop);
}

float get_2Dhist_total_weight(void) { return nww; }

// Meant to run once per accumulation: nww keeps the total weight, so a second call would divide
// again.
void normalize_2Dhist(void) {
  if (xhist.empty() || yhist.empty() || xyhist.empty() || !(nww > 0.0f)) return;
  for (float &v : xhist) v /= nww;
  for (float &v : yhist) v /= nww;
  for (float &v : xyhist) v /= nww;
}

// Follows the range and placement choices of stuff_2Dhist but stores only bin numbers, without
// weights or fractions. The caller owns the returned image.
MRI_IMAGE *build_byteized_vectors(int n, const float *x, const float *y, float xbot, float xtop, float ybot,
                                  float ytop) {
  ENTRY("build_byteized_vectors");
  if (x == nullptr || y == nullptr || n < 2) RETURN(nullptr);
  // Bin numbers beyond 255 would alias in the stored bytes: refused.
  if (nbin_xy > 256) RETURN(nullptr);
  std::vector<uint8_t> good((size_t)n);
  for (int i = 0; i < n; i++) good[i] = usable(x[i]) && usable(y[i]);
  if (nbin_xy >= 3) {
    xbot = xbin[0], xtop = xbin[nbin_xy], ybot = ybin[0], ytop = ybin[nbin_xy];
  } else {
    if (xbot >= xtop) {
      xbot = 1.e10f, xtop = -1.e10f;
      for (int i = 0; i < n; i++)
        if (good[i]) xbot = std::fmin(xbot, x[i]), xtop = std::fmax(xtop, x[i]);
    }
    if (ybot >= ytop) {
      ybot = 1.e10f, ytop = -1.e10f;
      for (int i = 0; i < n; i++)
        if (good[i]) ybot = std::fmin(ybot, y[i]), ytop = std::fmax(ytop, y[i]);
    }
  }
  if (!(xbot < xtop) || !(ybot < ytop)) RETURN(nullptr);
  int nb = (nbin_xy >= 3) ? nbin_xy : (nhbin > 2) ? nhbin : (int)std::pow((double)n, hpow);
  if (nb > 255) nb = 255;
  // Raises small counts to 16, so 1000 pairs under the default power use 16 bins here.
  if (nb <= 15) nb = 16;
  nbin = nb;
  std::vector<int> sel;
  for (int i = 0; i < n; i++)
    if (x[i] >= xbot && x[i] <= xtop && y[i] >= ybot && y[i] <= ytop) sel.push_back(i);
  const int m = (int)sel.size();
  // Demands three selected pairs per bin on average, before anything is allocated.
  if (m < 3 * nb) RETURN(nullptr);
  MRI_IMAGE *bim = mri_new(m, 2, MRI_byte);
  uint8_t *xb = mri_byte_ptr(bim), *yb = xb + m;
  if (nbin_xy >= 3) {
    std::vector<float> vx((size_t)m), vy((size_t)m), fdummy;
    for (int q = 0; q < m; q++) vx[q] = x[sel[q]], vy[q] = y[sel[q]];
    std::vector<int> kx, ky;
    const int chunk = (16 * nbin_xy < 512) ? 16 * nbin_xy : 512;
    place_explicit(vx, xbin, nbin_xy, chunk, kx, fdummy);
    place_explicit(vy, ybin, nbin_xy, chunk, ky, fdummy);
    for (int q = 0; q < m; q++) xb[q] = (uint8_t)(kx[q] & 0xff), yb[q] = (uint8_t)(ky[q] & 0xff);
  } else if (use_xyclip && xbot < xclip_bot && xclip_bot < xclip_top && xclip_top < xtop && ybot < yclip_bot &&
             yclip_bot < yclip_top && yclip_top < ytop) {
    auto q8 = [&](float v, float bot, float top) -> uint8_t {
      if (v < bot) return 0;
      if (v > top) return (uint8_t)(nb - 1);
      // Keeps bins 0 and nb - 1 for the tails: with nb = 16 a value at the clip top gives 14.99,
      // bin 14.
      return (uint8_t)(int)((nb - 2.01f) / (top - bot) * (v - bot) + 1.0f);
    };
    for (int q = 0; q < m; q++) {
      xb[q] = q8(x[sel[q]], xclip_bot, xclip_top);
      yb[q] = q8(y[sel[q]], yclip_bot, yclip_top);
    }
  } else {
    // The 0.01 taken off keeps the top value in the last bin: with nb = 16 it scales to 15.99 and
    // truncates to 15.
    const float sx = (nb - 0.01f) / (xtop - xbot), sy = (nb - 0.01f) / (ytop - ybot);
    for (int q = 0; q < m; q++) {
      xb[q] = (uint8_t)(int)(sx * (x[sel[q]] - xbot));
      yb[q] = (uint8_t)(int)(sy * (y[sel[q]] - ybot));
    }
  }
  RETURN(bim);
}
