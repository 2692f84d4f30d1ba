// Brick views of a dataset (see brick_views.h).
#include "dataset/slicing/brick_views.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// A view stores numbers taken from these axes rather than a pointer to them, so a view made before
// warp on demand is switched on or off keeps describing the old grid.
const THD_DATAXES *current_axes(const THD_3DIM_DATASET *ds) {
  return (ds->ondemand_active && ds->ondemand_axes != nullptr) ? ds->ondemand_axes : ds->daxes;
}

// The two sides of one body direction get neighbouring codes, so code / 2 names the direction (0
// for R/L, 1 for P/A, 2 for I/S); THD_oriented_brick relies on this.
int letter_code(char ch) {
  switch (std::toupper(static_cast<unsigned char>(ch))) {
    case 'R': return 0;
    case 'L': return 1;
    case 'P': return 2;
    case 'A': return 3;
    case 'I': return 4;
    case 'S': return 5;
    default: return -1;
  }
}

}  // namespace

// Each grid axis k writes its signed number into the one direction its orientation code belongs
// to. Codes 1, 2, 4 give rl=-1, ap=-2, is=3. If two axes share a direction, the later one
// overwrites the earlier and some other direction stays 0, which makes the result false. The
// outputs are written even then, and a null output pointer is skipped.
bool THD_anatomical_axis_codes(const THD_DATAXES *ax, int *rl_code, int *ap_code, int *is_code) {
  int rl = 0, ap = 0, is = 0;
  if (ax != nullptr) {
    const int codes[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
    for (int k = 1; k <= 3; k++) {
      switch (codes[k - 1]) {
        case 0: rl = k; break;
        case 1: rl = -k; break;
        case 2: ap = -k; break;
        case 3: ap = k; break;
        case 4: is = k; break;
        case 5: is = -k; break;
        default: break;
      }
    }
  }
  if (rl_code) *rl_code = rl;
  if (ap_code) *ap_code = ap;
  if (is_code) *is_code = is;
  return rl != 0 && ap != 0 && is != 0;
}

FD_brick *THD_3dim_dataset_to_brick(THD_3DIM_DATASET *dset, int code1, int code2, int code3) {
  if (!ISVALID_DSET(dset)) return nullptr;
  const THD_DATAXES *ax = current_axes(dset);
  if (!ISVALID_DATAXES(ax)) return nullptr;
  const int codes[3] = {code1, code2, code3};
  bool named[3] = {false, false, false};
  for (int c : codes) {
    if (c == 0 || std::abs(c) > 3) return nullptr;
    named[std::abs(c) - 1] = true;
  }
  // Three codes that between them name all three axes must be a permutation, so no axis is
  // repeated and the index arithmetic below stays inside its arrays.
  if (!named[0] || !named[1] || !named[2]) return nullptr;

  // Zero filling gives the fields not set below their defaults: an empty view_name, both
  // resampling codes 0 and null unused_ptr.
  FD_brick *br = static_cast<FD_brick *>(calloc(1, sizeof(FD_brick)));
  if (br == nullptr) return nullptr;
  br->dset = dset;
  br->unused_kind = -666;
  const int n[3] = {ax->nxx, ax->nyy, ax->nzz};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const int stride[3] = {1, ax->nxx, ax->nxx * ax->nyy};
  for (int a = 0; a < 3; a++) br->dset_n[a] = n[a];
  for (int c : codes) br->start_ijk[std::abs(c) - 1] = (c > 0) ? 0 : n[std::abs(c) - 1] - 1;
  // An axis run backwards starts at its last voxel and steps by a negative stride. For a 4x3x2
  // grid and codes (2, -3, -1), start_ijk is (3, 0, 1), first_offset is 3 + 4*(0 + 3*1) = 15, and
  // the steps are 4, -12 and -1.
  br->first_offset = br->start_ijk[0] + n[0] * (br->start_ijk[1] + n[1] * br->start_ijk[2]);
  int len[3], step[3];
  float vs[3];
  for (int j = 0; j < 3; j++) {
    const int c = codes[j], a = std::abs(c) - 1;
    br->axis_code[j] = c;
    len[j] = n[a];
    step[j] = (c > 0) ? stride[a] : -stride[a];
    vs[j] = std::fabs(del[a]);
  }
  br->len1 = len[0], br->step1 = step[0], br->span1 = len[0] * step[0];
  br->len2 = len[1], br->step2 = step[1], br->span2 = len[1] * step[1];
  br->len3 = len[2], br->step3 = step[2];
  br->vsize1 = vs[0], br->vsize2 = vs[1], br->vsize3 = vs[2];
  return br;
}

FD_brick *THD_oriented_brick(THD_3DIM_DATASET *dset, const char *orient) {
  if (!ISVALID_DSET(dset) || orient == nullptr || strnlen(orient, 3) < 3) return nullptr;
  const THD_DATAXES *ax = current_axes(dset);
  if (!ISVALID_DATAXES(ax)) return nullptr;
  int lc[3];
  bool pair[3] = {false, false, false};
  for (int j = 0; j < 3; j++) {
    lc[j] = letter_code(orient[j]);
    // Dividing by 2 gives the body direction, so "RLA" is refused at its second letter because R
    // and L share direction 0.
    if (lc[j] < 0 || pair[lc[j] / 2]) return nullptr;
    pair[lc[j] / 2] = true;
  }
  int rl, ap, is;
  (void)THD_anatomical_axis_codes(ax, &rl, &ap, &is);
  int code[3];
  for (int j = 0; j < 3; j++) {
    // A letter names the side an axis starts from, while rl, ap and is start from R, A and I, so
    // L, P and S take the negated code. With rl=-1, ap=-2, is=3, "RAI" becomes (-1, -2, 3) and
    // "LPI" becomes (1, 2, 3).
    switch (lc[j]) {
      case 0: code[j] = rl; break;
      case 1: code[j] = -rl; break;
      case 2: code[j] = -ap; break;
      case 3: code[j] = ap; break;
      case 4: code[j] = is; break;
      default: code[j] = -is; break;
    }
    // This catches a direction the grid does not have, which is why the result of
    // THD_anatomical_axis_codes can be ignored above.
    if (code[j] == 0) return nullptr;
  }
  return THD_3dim_dataset_to_brick(dset, code[0], code[1], code[2]);
}

FD_brick **THD_setup_bricks(THD_3DIM_DATASET *dset) {
  ENTRY("THD_setup_bricks");
  if (!ISVALID_DSET(dset)) RETURN(nullptr);
  const THD_DATAXES *ax = current_axes(dset);
  if (!ISVALID_DATAXES(ax)) RETURN(nullptr);
  int rl, ap, is;
  if (!THD_anatomical_axis_codes(ax, &rl, &ap, &is)) {
    // the codes come from a file's header: reported with a traceback and refused rather than pausing and
    // ending the program
    char msg[128];
    snprintf(msg, sizeof msg, "Illegal orientation codes: %d %d %d", ax->xxorient, ax->yyorient, ax->zzorient);
    fprintf(stderr, "\a\n*** FATAL INTERNAL ERROR: %s\n", msg);
    DBG_traceback();
    RETURN(nullptr);
  }
  FD_brick **br = static_cast<FD_brick **>(calloc(3, sizeof(FD_brick *)));
  if (br == nullptr) RETURN(nullptr);
  br[0] = THD_3dim_dataset_to_brick(dset, rl, ap, is);
  br[1] = THD_3dim_dataset_to_brick(dset, ap, -is, -rl);
  br[2] = THD_3dim_dataset_to_brick(dset, rl, -is, ap);
  if (br[0] == nullptr || br[1] == nullptr || br[2] == nullptr) {
    // The views are built all or none; free accepts the null entries left by a failed build.
    for (int k = 0; k < 3; k++) free(br[k]);
    free(br);
    RETURN(nullptr);
  }
  THD_STRCPY(br[0]->view_name, "Axial");
  THD_STRCPY(br[1]->view_name, "Sagittal");
  THD_STRCPY(br[2]->view_name, "Coronal");
  RETURN(br);
}
