#include "dataset/grid_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dataset/coordinates.h"
#include "dataset/orientation.h"
#include "dataset/records.h"

namespace {

constexpr float kOriginTol = 0.01f;  // mm, each origin coordinate
constexpr float kStepTol = 0.001f;   // mm, each spacing and each coordinate of a voxel step
constexpr double kTimeStepTol = 1e-4;  // of the longer time step (a header's rounding)

char orient_letter(int code) {
  static const char letters[] = "RLPAIS";
  return code >= 0 && code < 6 ? letters[code] : '?';
}

bool has_grid(const THD_3DIM_DATASET *d) { return d != nullptr && ISVALID_DSET(d) && ISVALID_DATAXES(d->daxes); }

// One voxel's step along each index axis in DICOM millimetres (steps[c] is
// index axis c): the real matrix's columns when the dataset has one, else
// the columns that its codes and spacings give.
void axis_steps(const THD_3DIM_DATASET *d, double steps[3][3]) {
  const THD_DATAXES *ax = d->daxes;
  mat44 M = ax->ijk_to_dicom_real;
  if (M.m[3][3] == 0.0f) {
    THD_DATAXES own = *ax;
    THD_daxes_set_ijk_to_dicom(&own);
    M = own.ijk_to_dicom;
  }
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) steps[c][r] = M.m[r][c];
}

// Index axes whose steps differ by kStepTol or more in some coordinate (bit
// c for axis c), and the largest angle between corresponding axes (degrees).
int turned_axes(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b, double sa[3][3], double sb[3][3],
                double *degrees) {
  axis_steps(a, sa);
  axis_steps(b, sb);
  int bits = 0;
  double worst = 0.0;
  for (int c = 0; c < 3; c++) {
    bool off = false;
    double dot = 0.0, na = 0.0, nb = 0.0;
    for (int r = 0; r < 3; r++) {
      off = off || !(std::fabs(sa[c][r] - sb[c][r]) < kStepTol);
      dot += sa[c][r] * sb[c][r];
      na += sa[c][r] * sa[c][r];
      nb += sb[c][r] * sb[c][r];
    }
    if (!off) continue;
    bits |= 1 << c;
    const double cosang = na > 0.0 && nb > 0.0 ? std::clamp(dot / std::sqrt(na * nb), -1.0, 1.0) : 1.0;
    worst = std::max(worst, std::acos(cosang) * 180.0 / M_PI);
  }
  if (degrees != nullptr) *degrees = worst;
  return bits;
}

bool same_sizes(const THD_DATAXES *x, const THD_DATAXES *y) {
  return x->nxx == y->nxx && x->nyy == y->nyy && x->nzz == y->nzz;
}

bool same_origin(const THD_DATAXES *x, const THD_DATAXES *y) {
  return std::fabs(x->xxorg - y->xxorg) < kOriginTol && std::fabs(x->yyorg - y->yyorg) < kOriginTol &&
         std::fabs(x->zzorg - y->zzorg) < kOriginTol;
}

bool same_steps(const THD_DATAXES *x, const THD_DATAXES *y) {
  return std::fabs(x->xxdel - y->xxdel) < kStepTol && std::fabs(x->yydel - y->yydel) < kStepTol &&
         std::fabs(x->zzdel - y->zzdel) < kStepTol;
}

bool same_orient(const THD_DATAXES *x, const THD_DATAXES *y) {
  return x->xxorient == y->xxorient && x->yyorient == y->yyorient && x->zzorient == y->zzorient;
}

// The centre of voxel (0,0,0) in NIfTI world coordinates (x right, y
// anterior, z superior).
THD_fvec3 first_voxel_ras(const THD_3DIM_DATASET *d) {
  THD_ivec3 zero;
  zero.ijk[0] = zero.ijk[1] = zero.ijk[2] = 0;
  THD_fvec3 v = THD_3dind_to_dicomm_no_wod(const_cast<THD_3DIM_DATASET *>(d), zero);
  v.xyz[0] = -v.xyz[0];
  v.xyz[1] = -v.xyz[1];
  return v;
}

// A value to print: -0 (a negated 0) as 0.
double shown(double v) { return v == 0.0 ? 0.0 : v; }

void add(std::string &out, const char *text) {
  if (!out.empty()) out += "; ";
  out += text;
}

}  // namespace

bool THD_same_grid(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b) {
  if (!has_grid(a) || !has_grid(b)) return false;
  const THD_DATAXES *x = a->daxes, *y = b->daxes;
  if (!same_sizes(x, y) || !same_origin(x, y) || !same_steps(x, y) || !same_orient(x, y)) return false;
  // Beyond the codes, the axes' real directions: a copy turned about its
  // first voxel has the same codes, and would be read voxel by voxel.
  double sa[3][3], sb[3][3];
  return turned_axes(a, b, sa, sb, nullptr) == 0;
}

std::string THD_grid_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b) {
  if (!has_grid(a) || !has_grid(b)) return "no grid";
  const THD_DATAXES *x = a->daxes, *y = b->daxes;
  std::string out;
  char t[512];
  if (!same_sizes(x, y)) {
    snprintf(t, sizeof t, "dimensions %dx%dx%d vs %dx%dx%d", x->nxx, x->nyy, x->nzz, y->nxx, y->nyy, y->nzz);
    add(out, t);
  }
  // Sizes are compared as sizes: a step's sign is the axis's direction,
  // which the orientation names (a flipped axis is not another size).
  const bool sizes = std::fabs(std::fabs(x->xxdel) - std::fabs(y->xxdel)) >= kStepTol ||
                     std::fabs(std::fabs(x->yydel) - std::fabs(y->yydel)) >= kStepTol ||
                     std::fabs(std::fabs(x->zzdel) - std::fabs(y->zzdel)) >= kStepTol;
  const bool orient = same_orient(x, y);
  if (sizes) {
    snprintf(t, sizeof t, "voxel size %gx%gx%g vs %gx%gx%g", std::fabs(x->xxdel), std::fabs(x->yydel),
             std::fabs(x->zzdel), std::fabs(y->xxdel), std::fabs(y->yydel), std::fabs(y->zzdel));
    add(out, t);
  } else if (!same_steps(x, y) && orient) {
    // Equal sizes and orientation codes, steps of opposite sign: only the
    // signed steps show the difference.
    snprintf(t, sizeof t, "voxel steps %gx%gx%g vs %gx%gx%g mm (signed)", x->xxdel, x->yydel, x->zzdel, y->xxdel,
             y->yydel, y->zzdel);
    add(out, t);
  }
  if (!same_origin(x, y)) {
    // Said as nibabel and the NIfTI header say it (RAS+), not in the
    // dataset's internal RAI order, where x and y have the other sign.
    const THD_fvec3 fa = first_voxel_ras(a), fb = first_voxel_ras(b);
    snprintf(t, sizeof t, "origin: first voxel at (%g,%g,%g) vs (%g,%g,%g) mm, NIfTI RAS+", shown(fa.xyz[0]),
             shown(fa.xyz[1]), shown(fa.xyz[2]), shown(fb.xyz[0]), shown(fb.xyz[1]), shown(fb.xyz[2]));
    add(out, t);
  }
  if (!orient) {
    snprintf(t, sizeof t, "orientation %c%c%c vs %c%c%c", orient_letter(x->xxorient), orient_letter(x->yyorient),
             orient_letter(x->zzorient), orient_letter(y->xxorient), orient_letter(y->yyorient),
             orient_letter(y->zzorient));
    add(out, t);
  } else if (!sizes) {
    // Codes alike, axes turned: each turned axis's step in both grids, the
    // columns of nibabel's affine.
    double sa[3][3], sb[3][3], degrees = 0.0;
    const int bits = turned_axes(a, b, sa, sb, &degrees);
    if (bits != 0) {
      std::string axes;
      for (int c = 0; c < 3; c++) {
        if (!(bits & (1 << c))) continue;
        snprintf(t, sizeof t, "%s%c (%g,%g,%g) vs (%g,%g,%g)", axes.empty() ? "" : ", ", "ijk"[c], shown(-sa[c][0]),
                 shown(-sa[c][1]), shown(sa[c][2]), shown(-sb[c][0]), shown(-sb[c][1]), shown(sb[c][2]));
        axes += t;
      }
      snprintf(t, sizeof t, "axes turned %.3g degrees: %s mm per voxel, NIfTI RAS+", degrees, axes.c_str());
      add(out, t);
    }
  }
  return out;
}

namespace {

// A dataset's time step in seconds; 0 where it has no time axis or none
// that is known (a step of 0, or frequencies).
double time_step_seconds(const THD_3DIM_DATASET *d) {
  if (d == nullptr || !ISVALID_DSET(d) || !HAS_TIMEAXIS(d) || !(d->taxis->ttdel > 0.0f)) return 0.0;
  switch (d->taxis->units) {
    case UNITS_MSEC_TYPE: return double(d->taxis->ttdel) / 1000.0;
    case UNITS_SEC_TYPE: return double(d->taxis->ttdel);
    default: return 0.0;
  }
}

}  // namespace

std::string THD_time_step_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b) {
  const double ta = time_step_seconds(a), tb = time_step_seconds(b);
  if (ta <= 0.0 || tb <= 0.0 || std::fabs(ta - tb) <= kTimeStepTol * std::max(ta, tb)) return "";
  char t[96];
  snprintf(t, sizeof t, "%g s vs %g s", ta, tb);
  return t;
}
