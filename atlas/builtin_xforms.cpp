/*
 * Converts single points in mm in two independent ways: a linear MNI/Talairach formula that
 * switches coefficients with the sign of MNI z, and a 12-piece affine warp chosen by boxes. The
 * formula takes MNI with x and y signs opposite to its Talairach side, so the RAI wrappers flip
 * signs on the MNI side only. The warp functions work on a given warp; the builtin_ entry points
 * pass them one shared static warp, filled from a constant table on first use. Its boxes lie in
 * the warped space, which is why forward must try pieces while backward can look its piece up.
 */
#include "atlas/builtin_xforms.h"

#include <cstring>

// The leading minus signs on x and y turn LPI into RAI. For example (10, 20, 30) gives about
// (-9.9, -20.76, 26.60).
THD_fvec3 THD_mni_to_tta(THD_fvec3 mv) {
  double mx = mv.xyz[0], my = mv.xyz[1], mz = mv.xyz[2];
  double a, b;
  // At mz = 0 both coefficient pairs give the same point, since a and b only multiply mz, so the
  // two halves join without a jump.
  if (mz > 0.0) {
    a = 0.046;
    b = 0.9189;
  } else {
    a = 0.042;
    b = 0.839;
  }
  THD_fvec3 tv;
  tv.xyz[0] = (float)(-(0.99 * mx));
  tv.xyz[1] = (float)(-(0.9688 * my + a * mz));
  tv.xyz[2] = (float)(-0.0485 * my + b * mz);
  return tv;
}

THD_fvec3 THD_tta_to_mni(THD_fvec3 tv) {
  double tx = tv.xyz[0], ty = tv.xyz[1], tz = tv.xyz[2];
  THD_fvec3 mv;
  mv.xyz[0] = (float)(-1.0101 * tx);
  mv.xyz[1] = (float)(1.02962 * (-ty) - 0.05154 * tz);
  float t = (float)(0.05434 * (-ty) + 1.08554 * tz);
  // The half is known only from the MNI z just computed, not from tz. The factor is 0.9189 /
  // 0.839, the ratio of the two b values in the forward formula, so the lower half needs no second
  // set of coefficients.
  if (t < 0.0f) t = (float)(t * 1.09523);
  mv.xyz[2] = t;
  return mv;
}

void THD_3mni_to_3tta(float* x, float* y, float* z) {
  THD_fvec3 p{{*x, *y, *z}};
  p = THD_mni_to_tta(p);
  *x = p.xyz[0];
  *y = p.xyz[1];
  *z = p.xyz[2];
}

void THD_3tta_to_3mni(float* x, float* y, float* z) {
  THD_fvec3 p{{*x, *y, *z}};
  p = THD_tta_to_mni(p);
  *x = p.xyz[0];
  *y = p.xyz[1];
  *z = p.xyz[2];
}

// The formula returns LPI, so x and y are negated afterwards. Inputs are copies, so an output
// pointer may refer to the caller's own input variable.
int drummel_tt2mni_rai_point(float* xo, float* yo, float* zo, float x, float y, float z) {
  THD_3tta_to_3mni(&x, &y, &z);
  *xo = -x;
  *yo = -y;
  *zo = z;
  return 0;
}

int drummel_mni2tt_rai_point(float* xo, float* yo, float* zo, float x, float y, float z) {
  // The formula expects LPI, so the flip comes before the call; its result is already RAI and is
  // stored unchanged.
  x = -x;
  y = -y;
  THD_3mni_to_3tta(&x, &y, &z);
  *xo = x;
  *yo = y;
  *zo = z;
  return 0;
}

namespace {

// ((r1 x + r2 y) + r3 z) - offset, in single precision
THD_fvec3 apply_piece(const float* m, const float* off, THD_fvec3 p) {
  THD_fvec3 q;
  for (int r = 0; r < 3; ++r) {
    float v = m[3 * r] * p.xyz[0];
    v = v + m[3 * r + 1] * p.xyz[1];
    v = v + m[3 * r + 2] * p.xyz[2];
    q.xyz[r] = v - off[r];
  }
  return q;
}

// Both ends are inclusive, so neighbouring boxes share their faces. A NaN coordinate fails the
// comparison and lies in no box.
bool in_box(const tta12_piece& pc, THD_fvec3 q) {
  for (int k = 0; k < 3; ++k)
    if (!(pc.box_lo[k] <= q.xyz[k] && q.xyz[k] <= pc.box_hi[k])) return false;
  return true;
}

}  // namespace

// Each candidate piece is applied first and its result tested against that piece's own box; the
// first match wins, so a result on a shared face goes to the lower index. A null warp or unknown
// kind returns the point unchanged.
THD_fvec3 tta12_forward_point(const tta12_warp* w, THD_fvec3 p) {
  if (!w || (w->warp_kind != 0 && w->warp_kind != 1)) return p;
  if (w->warp_kind == 0) return apply_piece(w->piece[0].fwd_matrix, w->piece[0].fwd_offset, p);
  THD_fvec3 q{};
  for (int k = 0; k < 12; ++k) {
    q = apply_piece(w->piece[k].fwd_matrix, w->piece[k].fwd_offset, p);
    if (in_box(w->piece[k], q)) return q;
  }
  return q;  // the result of piece 11
}

THD_fvec3 tta12_backward_point(const tta12_warp* w, THD_fvec3 q) {
  if (!w || (w->warp_kind != 0 && w->warp_kind != 1)) return q;
  if (w->warp_kind == 0) return apply_piece(w->piece[0].bwd_matrix, w->piece[0].bwd_offset, q);
  // The input is already in warped space, so the box test comes first and just one matrix is
  // applied. A point outside all boxes uses piece 11, as in the forward direction.
  int k = 0;
  for (; k < 12; ++k)
    if (in_box(w->piece[k], q)) break;
  if (k == 12) k = 11;
  return apply_piece(w->piece[k].bwd_matrix, w->piece[k].bwd_offset, q);
}

namespace {

// Forward and backward values of the built-in table, per piece:
// box x, y, z (lo, hi), F11 F22 F23 F32 F33 f2 f3, B11 B22 B23 B32 B33 s2 s3.
struct PieceRow {
  float xlo, xhi, ylo, yhi, zlo, zhi;
  float F11, F22, F23, F32, F33, f2, f3;
  float B11, B22, B23, B32, B33, s2, s3;
};

constexpr float BIG = 9999.9f;

// Row order fixes the piece index: x side changes fastest, then three y bands split at 0 and 23,
// then z with the upper half first. A warped point (10, 30, -5) is in piece 6 + 4 + 1 = 11.
const PieceRow kTable[12] = {
    {-9999, 0, -9999, 0, 0, BIG, 0.944444418f, 0.997630298f, 0.0688020885f, -0.0598982908f,
     0.868525207f, -3.40570402f, -4.10303307f, 1.05882394f, 0.997630417f, -0.0790294334f,
     0.0688021034f, 1.14592695f, 3.07337308f, 4.93609524f},
    {0, BIG, -9999, 0, 0, BIG, 0.931506872f, 0.997630298f, 0.0688020885f, -0.0598982908f,
     0.868525207f, -3.40570402f, -4.10303307f, 1.07352901f, 0.997630417f, -0.0790294334f,
     0.0688021034f, 1.14592695f, 3.07337308f, 4.93609524f},
    {-9999, 0, 0, 23, 0, BIG, 0.944444418f, 0.815403283f, 0.0562347099f, -0.0598982908f,
     0.868525207f, -2.78361797f, -4.10303307f, 1.05882394f, 1.22058105f, -0.0790294334f,
     0.0841780379f, 1.14592695f, 3.07337189f, 4.93609524f},
    {0, BIG, 0, 23, 0, BIG, 0.931506872f, 0.815403283f, 0.0562347099f, -0.0598982908f,
     0.868525207f, -2.78361797f, -4.10303307f, 1.07352901f, 1.22058201f, -0.0790294334f,
     0.0841780528f, 1.14592695f, 3.07337308f, 4.93609524f},
    {-9999, 0, 23, 9999, 0, BIG, 0.944444418f, 0.951156795f, 0.0655970201f, -0.0598982908f,
     0.868525207f, 0.582130671f, -4.10303307f, 1.05882394f, 1.04637504f, -0.0790294409f,
     0.0721637681f, 1.14592695f, -0.93338722f, 4.65976715f},
    {0, BIG, 23, 9999, 0, BIG, 0.931506872f, 0.951156795f, 0.0655970201f, -0.0598982908f,
     0.868525207f, 0.582130671f, -4.10303307f, 1.07352901f, 1.04637504f, -0.0790294334f,
     0.0721637607f, 1.14592695f, -0.933387101f, 4.65976715f},
    {-9999, 0, -9999, 0, -9999, 0, 0.944444418f, 0.997630298f, 0.0688020885f, -0.0614827201f,
     0.8914994f, -3.40570402f, -4.21156597f, 1.05882394f, 0.997630417f, -0.0769928172f,
     0.0688021034f, 1.11639595f, 3.07337308f, 4.93609524f},
    {0, BIG, -9999, 0, -9999, 0, 0.931506872f, 0.997630298f, 0.0688020885f, -0.0614827201f,
     0.8914994f, -3.40570402f, -4.21156597f, 1.07352901f, 0.997630417f, -0.0769928172f,
     0.0688021034f, 1.11639595f, 3.07337308f, 4.93609524f},
    {-9999, 0, 0, 23, -9999, 0, 0.944444418f, 0.815403283f, 0.0562347099f, -0.0614827201f,
     0.8914994f, -2.78361797f, -4.21156597f, 1.05882299f, 1.22058201f, -0.0769928172f,
     0.0841780379f, 1.11639595f, 3.07337308f, 4.93609524f},
    {0, BIG, 0, 23, -9999, 0, 0.931506872f, 0.815403283f, 0.0562347099f, -0.0614827201f,
     0.8914994f, -2.78361797f, -4.21156597f, 1.07352901f, 1.22058201f, -0.0769928172f,
     0.0841780528f, 1.11639595f, 3.07337308f, 4.93609524f},
    {-9999, 0, 23, 9999, -9999, 0, 0.944444418f, 0.951156795f, 0.0655970201f, -0.0614827201f,
     0.8914994f, 0.582130671f, -4.21156597f, 1.05882394f, 1.04637504f, -0.0769928172f,
     0.072163783f, 1.11639595f, -0.93338722f, 4.65976715f},
    {0, BIG, 23, 9999, -9999, 0, 0.931506872f, 0.951156795f, 0.0655970201f, -0.0614827201f,
     0.8914994f, 0.582130671f, -4.21156597f, 1.07352901f, 1.04637504f, -0.0769928172f,
     0.0721637681f, 1.11639595f, -0.93338722f, 4.65976715f},
};

// Matrix entries and x offsets not assigned below stay zero, so x is only scaled and never mixes
// with y or z. All callers get the same object and must not alter it.
tta12_warp* builtin_warp() {
  static tta12_warp w;
  static bool made = false;
  if (made) return &w;
  std::memset(&w, 0, sizeof w);
  w.warp_kind = 1;
  w.resample_kind = 0;
  for (int k = 0; k < 12; ++k) {
    const PieceRow& r = kTable[k];
    tta12_piece& pc = w.piece[k];
    pc.piece_kind = 0;
    float* F = pc.fwd_matrix;
    F[0] = r.F11;
    F[4] = r.F22;
    F[5] = r.F23;
    F[7] = r.F32;
    F[8] = r.F33;
    float* B = pc.bwd_matrix;
    B[0] = r.B11;
    B[4] = r.B22;
    B[5] = r.B23;
    B[7] = r.B32;
    B[8] = r.B33;
    pc.fwd_offset[1] = r.f2;
    pc.fwd_offset[2] = r.f3;
    pc.bwd_offset[1] = r.s2;
    pc.bwd_offset[2] = r.s3;
    pc.box_lo[0] = r.xlo;
    pc.box_hi[0] = r.xhi;
    pc.box_lo[1] = r.ylo;
    pc.box_hi[1] = r.yhi;
    pc.box_lo[2] = r.zlo;
    pc.box_hi[2] = r.zhi;
  }
  made = true;
  return &w;
}

}  // namespace

// A dir of zero counts as backward, like a negative one.
THD_fvec3 builtin_tta12_point(int dir, THD_fvec3 p) {
  tta12_warp* w = builtin_warp();
  return dir > 0 ? tta12_forward_point(w, p) : tta12_backward_point(w, p);
}

THD_fvec3 builtin_tta12_forward(THD_fvec3 p) { return tta12_forward_point(builtin_warp(), p); }

THD_fvec3 builtin_tta12_backward(THD_fvec3 p) {
  return tta12_backward_point(builtin_warp(), p);
}

// The shift is applied before the warp, so box selection sees the shifted point: (10, -16, 35)
// enters as (10, -20, 30) and gives about (9.32, -14.48, 31.36) through piece 1.
THD_fvec3 builtin_tta12_forward_shifted(THD_fvec3 p) {
  p.xyz[1] -= 4.0f;
  p.xyz[2] -= 5.0f;
  return tta12_forward_point(builtin_warp(), p);
}

// Undoes the shifted forward call, so the same 4 and 5 are added back after the warp; change both
// functions together.
THD_fvec3 builtin_tta12_backward_shifted(THD_fvec3 p) {
  THD_fvec3 q = tta12_backward_point(builtin_warp(), p);
  q.xyz[1] += 4.0f;
  q.xyz[2] += 5.0f;
  return q;
}
