#include "dataset/series/box_ball_masks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/coordinates.h"
#include "dataset/series/mask.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

constexpr int kRecord = 7;

bool append_record(int *count, float **list, const float rec[kRecord]) {
  float *grown = static_cast<float *>(realloc(*list, sizeof(float) * kRecord * size_t(*count + 1)));
  if (grown == nullptr) return false;
  memcpy(grown + size_t(*count) * kRecord, rec, sizeof(float) * kRecord);
  *list = grown;
  (*count)++;
  return true;
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void set_box(uint8_t *mask, const THD_DATAXES *ax, const float rec[kRecord], THD_3DIM_DATASET *dset) {
  const int code = int(rec[0]);
  float e[6];
  memcpy(e, rec + 1, sizeof e);
  if (code != 4) {
    THD_fvec3 c1{{e[0], e[2], e[4]}}, c2{{e[1], e[3], e[5]}};
    if (code == 3) {
      for (int a = 0; a < 2; a++) c1.xyz[a] = -c1.xyz[a], c2.xyz[a] = -c2.xyz[a];
    }
    if (code == 2 || code == 3) {
      c1 = THD_dicomm_to_3dmm(dset, c1);
      c2 = THD_dicomm_to_3dmm(dset, c2);
    }
    const float lo[3] = {ax->xxmin, ax->yymin, ax->zzmin}, hi[3] = {ax->xxmax, ax->yymax, ax->zzmax};
    for (int a = 0; a < 3; a++) {
      if (c1.xyz[a] < lo[a] && c2.xyz[a] < lo[a]) return;
      if (c1.xyz[a] > hi[a] && c2.xyz[a] > hi[a]) return;
    }
    c1 = THD_3dmm_to_3dfind(dset, c1);
    c2 = THD_3dmm_to_3dfind(dset, c2);
    for (int a = 0; a < 3; a++) e[2 * a] = c1.xyz[a], e[2 * a + 1] = c2.xyz[a];
  }
  const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
  int lo[3], hi[3];
  for (int a = 0; a < 3; a++) {
    const int p = int(std::nearbyint(e[2 * a])), q = int(std::nearbyint(e[2 * a + 1]));
    lo[a] = p < q ? p : q;
    hi[a] = p < q ? q : p;
    if (hi[a] < 0 || lo[a] >= n[a]) return;
    lo[a] = clampi(lo[a], 0, n[a] - 1);
    hi[a] = clampi(hi[a], 0, n[a] - 1);
  }
  for (int k = lo[2]; k <= hi[2]; k++)
    for (int j = lo[1]; j <= hi[1]; j++)
      for (int i = lo[0]; i <= hi[0]; i++) mask[i + size_t(n[0]) * (j + size_t(n[1]) * k)] = 1;
}

void set_ball(uint8_t *mask, const THD_DATAXES *ax, const float rec[kRecord], THD_3DIM_DATASET *dset) {
  const int code = int(rec[0]);
  THD_fvec3 c{{rec[1], rec[2], rec[3]}};
  const float r = rec[4];
  if (code == 13) c.xyz[0] = -c.xyz[0], c.xyz[1] = -c.xyz[1];
  if (code == 12 || code == 13) c = THD_dicomm_to_3dmm(dset, c);
  const float lo[3] = {ax->xxmin, ax->yymin, ax->zzmin}, hi[3] = {ax->xxmax, ax->yymax, ax->zzmax};
  for (int a = 0; a < 3; a++)
    if (c.xyz[a] < lo[a] || c.xyz[a] > hi[a]) return;
  const THD_fvec3 f = THD_3dmm_to_3dfind(dset, c);
  const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
  // The radius spans r/|spacing| voxels along each axis: on grids finer than
  // 1 mm the radius taken as a voxel count would cut the ball short.
  const float del[3] = {std::fabs(ax->xxdel), std::fabs(ax->yydel), std::fabs(ax->zzdel)};
  int b[3], t[3];
  for (int a = 0; a < 3; a++) {
    const float ext = (del[a] > 0.0f && r / del[a] > r) ? r / del[a] : r;
    b[a] = clampi(int(std::nearbyint(f.xyz[a] - ext)), 0, n[a] - 1);
    t[a] = clampi(int(std::nearbyint(f.xyz[a] + ext)), 0, n[a] - 1);
  }
  const double r2 = double(r) * double(r);
  for (int k = b[2]; k <= t[2]; k++)
    for (int j = b[1]; j <= t[1]; j++)
      for (int i = b[0]; i <= t[0]; i++) {
        const THD_fvec3 v = THD_3dfind_to_3dmm(dset, THD_fvec3{{float(i), float(j), float(k)}});
        double d2 = 0.0;
        for (int a = 0; a < 3; a++) d2 += double(v.xyz[a] - c.xyz[a]) * double(v.xyz[a] - c.xyz[a]);
        if (d2 <= r2) mask[i + size_t(n[0]) * (j + size_t(n[1]) * k)] = 1;
      }
}

}  // namespace

int THD_add_boxball_from_argv(int *count, float **list, char **argv) {
  if (count == nullptr || list == nullptr || argv == nullptr || argv[0] == nullptr) return 0;
  if (*count < 0) *count = 0;
  const char *opt = argv[0];
  if (strlen(opt) < 3) return 0;
  const char letter = opt[1];
  const char *rest = opt + 2;
  float rec[kRecord] = {0, 0, 0, 0, 0, 0, 0};
  if (strcmp(rest, "box") == 0) {
    switch (letter) {
      case 'x': rec[0] = 1; break;
      case 'd': rec[0] = 2; break;
      case 'n': rec[0] = 3; break;
      case 'i': rec[0] = 4; break;
      default: WARNING_message("Unknown 'box' option %s\n", opt); return 0;
    }
    for (int a = 0; a < 3; a++) {
      const char *arg = argv[1 + a];
      float p = 0.0f, q = 0.0f;
      const int got = (arg != nullptr) ? sscanf(arg, "%f:%f", &p, &q) : 0;
      if (got < 1) {
        WARNING_message("Can't decode %s after %s\n", arg != nullptr ? arg : "(nothing)", opt);
        return 0;
      }
      if (got == 1) q = p;
      rec[1 + 2 * a] = p;
      rec[2 + 2 * a] = q;
    }
    return append_record(count, list, rec) ? 4 : 0;
  }
  if (strcmp(rest, "ball") == 0) {
    switch (letter) {
      case 'x': rec[0] = 11; break;
      case 'd': rec[0] = 12; break;
      case 'n': rec[0] = 13; break;
      default: WARNING_message("Unknown 'ball' option %s", opt); return 0;
    }
    for (int a = 0; a < 4; a++) {
      const char *arg = argv[1 + a];
      if (arg == nullptr) {
        WARNING_message("Can't decode %s after %s\n", "(nothing)", opt);
        return 0;
      }
      rec[1 + a] = float(strtod(arg, nullptr));
    }
    if (rec[4] <= 0.0f) {
      WARNING_message("%s radius=%s !?", opt, argv[4]);
      rec[4] = 0.0f;
    }
    return append_record(count, list, rec) ? 5 : 0;
  }
  return 0;
}

uint8_t *THD_boxballmask(THD_3DIM_DATASET *dset, int count, const float *list) {
  ENTRY("THD_boxballmask");
  if (!THD_mask_dset_ok(dset) || list == nullptr || count <= 0 || dset->daxes == nullptr) RETURN(nullptr);
  const THD_DATAXES *ax = dset->daxes;
  const size_t nvox = size_t(ax->nxx) * size_t(ax->nyy) * size_t(ax->nzz);
  uint8_t *mask = static_cast<uint8_t *>(calloc(nvox, 1));
  if (mask == nullptr) RETURN(nullptr);
  for (int r = 0; r < count; r++) {
    const float *rec = list + size_t(r) * kRecord;
    if (int(rec[0]) <= 10)
      set_box(mask, ax, rec, dset);
    else
      set_ball(mask, ax, rec, dset);
  }
  RETURN(mask);
}
