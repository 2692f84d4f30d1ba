#include "analysis/grid_mismatch.h"

#include <cmath>
#include <cstdio>

#include "dataset/coordinates.h"
#include "dataset/records.h"

namespace {

char orient_letter(int code) {
  static const char letters[] = "RLPAIS";
  return code >= 0 && code < 6 ? letters[code] : '?';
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

void add(std::string &out, const char *text) {
  if (!out.empty()) out += "; ";
  out += text;
}

}  // namespace

std::string THD_grid_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b) {
  if (a == nullptr || b == nullptr || a->daxes == nullptr || b->daxes == nullptr) return "no grid";
  const THD_DATAXES *x = a->daxes, *y = b->daxes;
  std::string out;
  char t[256];
  if (x->nxx != y->nxx || x->nyy != y->nyy || x->nzz != y->nzz) {
    snprintf(t, sizeof t, "dimensions %dx%dx%d vs %dx%dx%d", x->nxx, x->nyy, x->nzz, y->nxx, y->nyy, y->nzz);
    add(out, t);
  }
  // Sizes are compared as sizes: a step's sign is the axis's direction,
  // which the orientation names (a flipped axis is not another size).
  const bool sizes = std::fabs(std::fabs(x->xxdel) - std::fabs(y->xxdel)) >= 0.001f ||
                     std::fabs(std::fabs(x->yydel) - std::fabs(y->yydel)) >= 0.001f ||
                     std::fabs(std::fabs(x->zzdel) - std::fabs(y->zzdel)) >= 0.001f;
  const bool same_orient = x->xxorient == y->xxorient && x->yyorient == y->yyorient && x->zzorient == y->zzorient;
  const bool steps = std::fabs(x->xxdel - y->xxdel) >= 0.001f || std::fabs(x->yydel - y->yydel) >= 0.001f ||
                     std::fabs(x->zzdel - y->zzdel) >= 0.001f;
  if (sizes) {
    snprintf(t, sizeof t, "voxel size %gx%gx%g vs %gx%gx%g", std::fabs(x->xxdel), std::fabs(x->yydel),
             std::fabs(x->zzdel), std::fabs(y->xxdel), std::fabs(y->yydel), std::fabs(y->zzdel));
    add(out, t);
  } else if (steps && same_orient) {
    // Equal sizes and orientation codes, steps of opposite sign: only the
    // signed steps show the difference.
    snprintf(t, sizeof t, "voxel steps %gx%gx%g vs %gx%gx%g mm (signed)", x->xxdel, x->yydel, x->zzdel, y->xxdel,
             y->yydel, y->zzdel);
    add(out, t);
  }
  if (std::fabs(x->xxorg - y->xxorg) >= 0.01f || std::fabs(x->yyorg - y->yyorg) >= 0.01f ||
      std::fabs(x->zzorg - y->zzorg) >= 0.01f) {
    // Said as nibabel and the NIfTI header say it (RAS+), not in the
    // dataset's internal RAI order, where x and y have the other sign.
    const THD_fvec3 fa = first_voxel_ras(a), fb = first_voxel_ras(b);
    snprintf(t, sizeof t, "origin: first voxel at (%g,%g,%g) vs (%g,%g,%g) mm, NIfTI RAS+", fa.xyz[0], fa.xyz[1],
             fa.xyz[2], fb.xyz[0], fb.xyz[1], fb.xyz[2]);
    add(out, t);
  }
  if (!same_orient) {
    snprintf(t, sizeof t, "orientation %c%c%c vs %c%c%c", orient_letter(x->xxorient), orient_letter(x->yyorient),
             orient_letter(x->zzorient), orient_letter(y->xxorient), orient_letter(y->yyorient),
             orient_letter(y->zzorient));
    add(out, t);
  }
  return out;
}
