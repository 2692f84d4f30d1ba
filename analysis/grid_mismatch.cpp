#include "analysis/grid_mismatch.h"

#include <cmath>
#include <cstdio>

#include "dataset/records.h"

namespace {

char orient_letter(int code) {
  static const char letters[] = "RLPAIS";
  return code >= 0 && code < 6 ? letters[code] : '?';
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
  if (std::fabs(x->xxdel - y->xxdel) >= 0.001f || std::fabs(x->yydel - y->yydel) >= 0.001f ||
      std::fabs(x->zzdel - y->zzdel) >= 0.001f) {
    snprintf(t, sizeof t, "voxel size %gx%gx%g vs %gx%gx%g", std::fabs(x->xxdel), std::fabs(x->yydel),
             std::fabs(x->zzdel), std::fabs(y->xxdel), std::fabs(y->yydel), std::fabs(y->zzdel));
    add(out, t);
  }
  if (std::fabs(x->xxorg - y->xxorg) >= 0.01f || std::fabs(x->yyorg - y->yyorg) >= 0.01f ||
      std::fabs(x->zzorg - y->zzorg) >= 0.01f) {
    snprintf(t, sizeof t, "origin (%g,%g,%g) vs (%g,%g,%g)", x->xxorg, x->yyorg, x->zzorg, y->xxorg, y->yyorg,
             y->zzorg);
    add(out, t);
  }
  if (x->xxorient != y->xxorient || x->yyorient != y->yyorient || x->zzorient != y->zzorient) {
    snprintf(t, sizeof t, "orientation %c%c%c vs %c%c%c", orient_letter(x->xxorient), orient_letter(x->yyorient),
             orient_letter(x->zzorient), orient_letter(y->xxorient), orient_letter(y->yyorient),
             orient_letter(y->zzorient));
    add(out, t);
  }
  return out;
}
