// Built-in coordinate transforms: the two-part linear MNI <-> Talairach
// approximation and the 12-piece Talairach-style piecewise-affine warp.
// Coordinates are in mm; RAI and LPI differ by the signs of x and y.
#pragma once

#include "dataset/records.h"  // THD_fvec3

// One affine piece of a 12-piece warp.
struct tta12_piece {
  int piece_kind;       // 0 everywhere; not used
  float fwd_matrix[9];  // F, row by row
  float bwd_matrix[9];  // B, row by row
  float fwd_offset[3];  // f: forward result is F p - f
  float bwd_offset[3];  // s: backward result is B q - s
  float box_lo[3];      // the piece's box in the warped space
  float box_hi[3];
};

struct tta12_warp {
  int warp_kind;      // 0 one piece, 1 twelve pieces by box; else no-op
  int resample_kind;  // not used
  tta12_piece piece[12];
};

// MNI (LPI) -> Talairach (RAI), and back.
THD_fvec3 THD_mni_to_tta(THD_fvec3 mv);
THD_fvec3 THD_tta_to_mni(THD_fvec3 tv);
void THD_3mni_to_3tta(float* x, float* y, float* z);
void THD_3tta_to_3mni(float* x, float* y, float* z);

// Talairach RAI <-> MNI RAI through the formulas above; return 0.
int drummel_tt2mni_rai_point(float* xo, float* yo, float* zo, float x, float y, float z);
int drummel_mni2tt_rai_point(float* xo, float* yo, float* zo, float x, float y, float z);

THD_fvec3 tta12_forward_point(const tta12_warp* w, THD_fvec3 p);
THD_fvec3 tta12_backward_point(const tta12_warp* w, THD_fvec3 q);

// The built-in warp (made on first use and kept).
THD_fvec3 builtin_tta12_point(int dir, THD_fvec3 p);
THD_fvec3 builtin_tta12_forward(THD_fvec3 p);
THD_fvec3 builtin_tta12_backward(THD_fvec3 p);
THD_fvec3 builtin_tta12_forward_shifted(THD_fvec3 p);
THD_fvec3 builtin_tta12_backward_shifted(THD_fvec3 p);
