// Grid coordinate conversions, user coordinate order, oriented bricks,
// orientation matrices and the obliquity report.
#include "dataset/coordinates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "dataset/disk_internal.h"
#include "dataset/orientation.h"
#include "nifti2_io.h"
#include "runtime/environ.h"
#include "runtime/internal_error.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Converts between voxel indices, millimetres in dataset axis order and DICOM-order millimetres,
// and builds the matrices and reports that rest on the same grid record. Point conversions share
// ind_to_mm and mm_to_ind; the plain forms take their grid from wod_axes, which prefers the
// warp-on-demand axes while these are active, and the no_wod forms go straight to dset->daxes.
// Orientation codes 0 to 5 follow the letters RLPAIS, so code / 2 is the DICOM axis throughout.
// Matrices count as set when m[3][3] is nonzero. The obliquity report keeps its counters in
// file-level variables that persist between calls.
const THD_DATAXES *wod_axes(const THD_3DIM_DATASET *ds) {
  return (ds->ondemand_active && ds->ondemand_axes != nullptr) ? ds->ondemand_axes : ds->daxes;
}

// Voxel centres sit at org + index * del, so index 0 is the origin itself. The step is signed:
// with org 90 and del -2, index 10 gives 70.
THD_fvec3 ind_to_mm(const THD_DATAXES *ax, float i, float j, float k) {
  THD_fvec3 r;
  r.xyz[0] = ax->xxorg + i * ax->xxdel;
  r.xyz[1] = ax->yyorg + j * ax->yydel;
  r.xyz[2] = ax->zzorg + k * ax->zzdel;
  return r;
}

// Adding 0.49 before truncation picks the nearest voxel, with exact halves going down: org 0, del
// 2 and position 3 give 1.99, hence index 1, while position 3.1 gives 2.04, hence index 2. The
// result stays within 0 to nn - 1 for a nonempty axis, and *flag tells whether an axis had to be
// clipped.
THD_ivec3 mm_to_ind(const THD_DATAXES *ax, THD_fvec3 fv, int *flag) {
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const int nn[3] = {ax->nxx, ax->nyy, ax->nzz};
  THD_ivec3 iv;
  if (flag != nullptr) *flag = 0;
  for (int a = 0; a < 3; a++) {
    // Clipped in float, so that a point far off the grid (or a NaN) never
    // reaches an int conversion it does not fit; within the grid i = (int)f.
    const float f = (fv.xyz[a] - org[a]) / del[a] + 0.49f;
    int i;
    // Values between -1 and 0 are let through because the cast truncates toward zero, giving index
    // 0 without raising the flag.
    if (f > -1.0f && f < static_cast<float>(nn[a])) {
      i = static_cast<int>(f);
    } else {
      // A NaN fails both comparisons and so lands on index 0 with the flag raised.
      i = f >= static_cast<float>(nn[a]) ? nn[a] - 1 : 0;
      // The flag is shared by the three axes: one clipped axis sets it, and later axes do not
      // clear it.
      if (flag != nullptr) *flag = 1;
    }
    iv.ijk[a] = i;
  }
  return iv;
}

// Callers divide the code by 2 and use it as an array index, so a value outside 0 to 5 has to be
// stopped here.
int orient_of(const THD_DATAXES *ax, int a) {
  int c = a == 0 ? ax->xxorient : a == 1 ? ax->yyorient : ax->zzorient;
  if (c < 0 || c > 5) {
    // the dataset checks at open refuse such codes: this is a broken record
    ORNU_fatal_stop_internal("illegal %c%corient code", "xyz"[a], "xyz"[a]);
  }
  return c;
}

// obliquity report state
bool report_on = true;
// A report cycle is report_n1 printed messages followed by report_n2 silent ones; report_index is
// the position within that cycle.
int report_n1 = 20, report_n2 = 100, report_index = 0;
bool report_warned = false;
int no_dicom_real = 0;

}  // namespace

THD_fvec3 THD_3dind_to_3dmm(THD_3DIM_DATASET *dset, THD_ivec3 iv) {
  return ind_to_mm(wod_axes(dset), static_cast<float>(iv.ijk[0]), static_cast<float>(iv.ijk[1]),
                   static_cast<float>(iv.ijk[2]));
}
THD_fvec3 THD_3dfind_to_3dmm(THD_3DIM_DATASET *dset, THD_fvec3 iv) {
  return ind_to_mm(wod_axes(dset), iv.xyz[0], iv.xyz[1], iv.xyz[2]);
}
THD_fvec3 THD_3dind_to_3dmm_no_wod(THD_3DIM_DATASET *dset, THD_ivec3 iv) {
  return ind_to_mm(dset->daxes, static_cast<float>(iv.ijk[0]), static_cast<float>(iv.ijk[1]),
                   static_cast<float>(iv.ijk[2]));
}
// Both steps use dset->daxes, so the millimetres and the orientation codes that reorder them come
// from the same grid.
THD_fvec3 THD_3dind_to_dicomm_no_wod(THD_3DIM_DATASET *dset, THD_ivec3 iv) {
  return THD_3dmm_to_dicomm(dset, THD_3dind_to_3dmm_no_wod(dset, iv));
}
// Unlike the integer form, this keeps the fraction and clamps to 0 through nn - 1 silently, so a
// caller cannot tell a clamped point from one on the edge.
THD_fvec3 THD_3dmm_to_3dfind(THD_3DIM_DATASET *dset, THD_fvec3 fv) {
  const THD_DATAXES *ax = wod_axes(dset);
  const float org[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  const float del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const int nn[3] = {ax->nxx, ax->nyy, ax->nzz};
  THD_fvec3 r;
  for (int a = 0; a < 3; a++) {
    float f = (fv.xyz[a] - org[a]) / del[a];
    if (f < 0.0f) f = 0.0f;
    else if (f > nn[a] - 1) f = static_cast<float>(nn[a] - 1);
    r.xyz[a] = f;
  }
  return r;
}
THD_ivec3 THD_3dmm_to_3dind(THD_3DIM_DATASET *dset, THD_fvec3 fv) { return mm_to_ind(wod_axes(dset), fv, nullptr); }
THD_ivec3 THD_3dmm_to_3dind_warn(THD_3DIM_DATASET *dset, THD_fvec3 fv, int *out) {
  return mm_to_ind(wod_axes(dset), fv, out);
}
THD_ivec3 THD_3dmm_to_3dind_no_wod(THD_3DIM_DATASET *dset, THD_fvec3 fv) { return mm_to_ind(dset->daxes, fv, nullptr); }

// A pure reordering with no sign change, since direction is already carried by the sign of the
// axis steps. With codes 3, 4, 0 the point (10, 20, 30) becomes (30, 10, 20). The three codes must
// name three different axes for each component of r to be filled.
THD_fvec3 THD_3dmm_to_dicomm(THD_3DIM_DATASET *dset, THD_fvec3 imv) {
  THD_fvec3 r;
  for (int a = 0; a < 3; a++) r.xyz[orient_of(dset->daxes, a) / 2] = imv.xyz[a];
  return r;
}
// Inverse of THD_3dmm_to_dicomm: the same code / 2 index is used to read rather than to write.
THD_fvec3 THD_dicomm_to_3dmm(THD_3DIM_DATASET *dset, THD_fvec3 dicv) {
  THD_fvec3 r;
  for (int a = 0; a < 3; a++) r.xyz[a] = dicv.xyz[orient_of(dset->daxes, a) / 2];
  return r;
}

// On an invalid dataset the outputs are left as they were, so the caller should preset them if it
// needs to notice that case. The two routines that follow behave alike.
void THD_3dind_to_3dmm_out(THD_3DIM_DATASET *dset, int i, int j, int k, float *x, float *y, float *z) {
  if (!ISVALID_DSET(dset)) return;
  THD_ivec3 iv{{i, j, k}};
  THD_fvec3 f = THD_3dind_to_3dmm(dset, iv);
  *x = f.xyz[0];
  *y = f.xyz[1];
  *z = f.xyz[2];
}
void THD_3dmm_to_3dind_out(THD_3DIM_DATASET *dset, float x, float y, float z, int *i, int *j, int *k) {
  if (!ISVALID_DSET(dset)) return;
  THD_fvec3 f{{x, y, z}};
  THD_ivec3 iv = THD_3dmm_to_3dind(dset, f);
  *i = iv.ijk[0];
  *j = iv.ijk[1];
  *k = iv.ijk[2];
}
void THD_3dmm_to_dicomm_out(THD_3DIM_DATASET *dset, float x, float y, float z, float *xd, float *yd, float *zd) {
  if (!ISVALID_DSET(dset)) return;
  THD_fvec3 f{{x, y, z}};
  THD_fvec3 d = THD_3dmm_to_dicomm(dset, f);
  *xd = d.xyz[0];
  *yd = d.xyz[1];
  *zd = d.xyz[2];
}

// ---- oriented bricks (a[] is 1-based and signed)
THD_ivec3 THD_3dind_to_brick(const THD_ORIENTED_BRICK *br, THD_ivec3 d) {
  // Brick axis k runs along dataset axis m = |a[k]| - 1. The numbers are 1-based so that the first
  // axis can carry a minus sign too.
  THD_ivec3 b;
  for (int k = 0; k < 3; k++) {
    int m = std::abs(br->a[k]) - 1;
    // The flip offset is indexed by the dataset axis m, not by the brick axis k. For a reversed
    // axis of 64 voxels s[m] is 63, so dataset index 0 becomes brick index 63 and 63 becomes 0.
    b.ijk[k] = br->a[k] > 0 ? d.ijk[m] : br->s[m] - d.ijk[m];
  }
  return b;
}
THD_ivec3 THD_brick_to_3dind(const THD_ORIENTED_BRICK *br, THD_ivec3 b) {
  THD_ivec3 d;
  for (int k = 0; k < 3; k++) {
    int m = std::abs(br->a[k]) - 1;
    // Since b = s - d gives d = s - b, the flip formula undoes itself; just the roles of k and m
    // swap. The a[] entries must cover axes 1, 2 and 3 once each, or part of d is left unset.
    d.ijk[m] = br->a[k] > 0 ? b.ijk[k] : br->s[m] - b.ijk[k];
  }
  return d;
}
THD_fvec3 THD_3dfind_to_brick(const THD_ORIENTED_BRICK *br, THD_fvec3 d) {
  THD_fvec3 b;
  for (int k = 0; k < 3; k++) {
    int m = std::abs(br->a[k]) - 1;
    // Same mapping as the integer form, with fractions kept: index 0.25 on a reversed axis of 64
    // voxels becomes 62.75.
    b.xyz[k] = br->a[k] > 0 ? d.xyz[m] : static_cast<float>(br->s[m]) - d.xyz[m];
  }
  return b;
}
THD_fvec3 THD_brick_to_3dfind(const THD_ORIENTED_BRICK *br, THD_fvec3 b) {
  THD_fvec3 d;
  for (int k = 0; k < 3; k++) {
    int m = std::abs(br->a[k]) - 1;
    d.xyz[m] = br->a[k] > 0 ? b.xyz[k] : static_cast<float>(br->s[m]) - b.xyz[k];
  }
  return d;
}

// ---- user coordinate order
static int letter_code(char c) {
  const char *p = strchr("RLPAIS", c);
  // strchr also matches the terminating NUL of its string, so a NUL argument needs its own test to
  // be refused.
  return (p != nullptr && c != '\0') ? static_cast<int>(p - "RLPAIS") : -1;
}

// The RAI defaults are written first, so a null, short, unknown or contradictory code simply
// returns and leaves a complete, usable order. Case is ignored and characters after the third are
// not looked at.
void THD_coorder_fill(const char *in_orcode, THD_COORDER *cord) {
  if (cord == nullptr) return;
  cord->xxsign = cord->yysign = cord->zzsign = 1;
  cord->first = 0;
  cord->second = 1;
  cord->third = 2;
  cord->xxor = 0;
  cord->yyor = 3;
  cord->zzor = 4;
  strcpy(cord->orcode, "RAI");
  if (in_orcode == nullptr || strlen(in_orcode) < 3) return;
  char acod[3];
  for (int i = 0; i < 3; i++) acod[i] = static_cast<char>(toupper(static_cast<unsigned char>(in_orcode[i])));
  // FLI is accepted as another spelling of LPI; F is not an orientation letter and would otherwise
  // be refused below.
  if (acod[0] == 'F' && acod[1] == 'L' && acod[2] == 'I') {
    acod[0] = 'L';
    acod[1] = 'P';
    acod[2] = 'I';
  }
  int c[3];
  for (int i = 0; i < 3; i++) {
    c[i] = letter_code(acod[i]);
    if (c[i] < 0) return;
  }
  // Two letters of one pair, such as R and L, share code / 2 and would leave a DICOM axis out of
  // the order, so the defaults stay.
  if (c[0] / 2 == c[1] / 2 || c[0] / 2 == c[2] / 2 || c[1] / 2 == c[2] / 2) return;
  cord->first = c[0] / 2;
  cord->second = c[1] / 2;
  cord->third = c[2] / 2;
  for (int i = 0; i < 3; i++) {
    // R, A and I (codes 0, 3, 4) keep the DICOM sign; L, P and S (1, 2, 5) flip it. The sign is
    // stored by DICOM axis, not by position in the code, and the two conversions below depend on
    // that.
    int sign = (c[i] == 1 || c[i] == 2 || c[i] == 5) ? -1 : 1;
    if (c[i] / 2 == 0) cord->xxsign = sign;
    else if (c[i] / 2 == 1) cord->yysign = sign;
    else cord->zzsign = sign;
  }
  // Despite their names, these three follow the output position: xxor is the code of the first
  // letter, whichever axis it names.
  cord->xxor = c[0];
  cord->yyor = c[1];
  cord->zzor = c[2];
  cord->orcode[0] = acod[0];
  cord->orcode[1] = acod[1];
  cord->orcode[2] = acod[2];
  cord->orcode[3] = '\0';
}

// Signs are applied while values are still in DICOM order, then the values are permuted. For the
// order SLA, (10, 20, 30) becomes (-10, 20, -30) and then (-30, -10, 20). The temporary array is
// needed because the arguments are overwritten in place.
void THD_dicom_to_coorder(const THD_COORDER *cord, float *xx, float *yy, float *zz) {
  if (cord == nullptr) return;
  float v[3] = {cord->xxsign * *xx, cord->yysign * *yy, cord->zzsign * *zz};
  *xx = v[cord->first];
  *yy = v[cord->second];
  *zz = v[cord->third];
}

// Undoes THD_dicom_to_coorder in reverse order: values go back to their DICOM axes first, and then
// the signs, which are indexed by DICOM axis, can be applied.
void THD_coorder_to_dicom(const THD_COORDER *cord, float *xx, float *yy, float *zz) {
  if (cord == nullptr) return;
  float u[3] = {*xx, *yy, *zz}, d[3] = {0, 0, 0};
  d[cord->first] = u[0];
  d[cord->second] = u[1];
  d[cord->third] = u[2];
  *xx = cord->xxsign * d[0];
  *yy = cord->yysign * d[1];
  *zz = cord->zzsign * d[2];
}

// ---- orientation codes
void THD_orient_to_int_rlpais(const char *ostr, int *xx, int *yy, int *zz) {
  // An unknown letter or a short string leaves the matching outputs alone, so callers preset them
  // to -1 and let is_valid_orient_int detect the gap.
  if (ostr == nullptr) return;
  int *out[3] = {xx, yy, zz};
  for (int i = 0; i < 3 && ostr[i] != '\0'; i++) {
    int c = letter_code(ostr[i]);
    if (c >= 0 && out[i] != nullptr) *out[i] = c;
  }
}
// The buffer needs room for four characters. A code out of range prints as '?', which lets error
// messages show a bad orientation.
void THD_int_to_orient_rlpais(int xx, int yy, int zz, char *ostr) {
  const char *L = "RLPAIS";
  auto ch = [&](int c) { return (c >= 0 && c <= 5) ? L[c] : '?'; };
  ostr[0] = ch(xx);
  ostr[1] = ch(yy);
  ostr[2] = ch(zz);
  ostr[3] = '\0';
}
int is_valid_orient_int(int xx, int yy, int zz) {
  if (xx < 0 || xx > 5 || yy < 0 || yy > 5 || zz < 0 || zz > 5) return 0;
  // Codes 0 and 1, 2 and 3, 4 and 5 are opposite ends of one axis, so a valid triple has three
  // different halves.
  if (xx / 2 == yy / 2 || xx / 2 == zz / 2 || yy / 2 == zz / 2) return 0;
  return 1;
}
int is_valid_orient_char(const char *ostr) {
  // Only the first three characters count, and lower case is refused, because unlike
  // THD_coorder_fill nothing here converts case.
  if (ostr == nullptr || strlen(ostr) < 3) return 0;
  int c[3];
  for (int i = 0; i < 3; i++) {
    c[i] = letter_code(ostr[i]);
    if (c[i] < 0) return 0;
  }
  return is_valid_orient_int(c[0], c[1], c[2]);
}

// Column c belongs to voxel axis c and gets a single nonzero entry, its signed step, in the row of
// the DICOM axis it runs along. With codes 4, 0, 3, the first step lands in row 2, column 0, and
// the first origin in org[2].
void THD_daxes_to_ijk_matrix(THD_3DIM_DATASET *dset, double mat[3][3], double org[3]) {
  const THD_DATAXES *ax = dset->daxes;
  const double del[3] = {ax->xxdel, ax->yydel, ax->zzdel};
  const double o[3] = {ax->xxorg, ax->yyorg, ax->zzorg};
  for (int r = 0; r < 3; r++) {
    org[r] = 0.0;
    for (int c = 0; c < 3; c++) mat[r][c] = 0.0;
  }
  for (int c = 0; c < 3; c++) {
    int r = orient_of(ax, c) / 2;
    mat[r][c] = del[c];
    org[r] = o[c];
  }
}

// Overwrites whatever matrix was stored, including an oblique one, with the axis-aligned one
// derived from the grid. Use THD_ensure_ijk_to_dicom_real to keep an existing matrix.
void THD_reset_ijk_to_dicom_real(THD_3DIM_DATASET *dset) {
  if (dset == nullptr || dset->daxes == nullptr) return;
  double m[3][3], o[3];
  THD_daxes_to_ijk_matrix(dset, m, o);
  mat44 &R = dset->daxes->ijk_to_dicom_real;
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) R.m[r][c] = static_cast<float>(m[r][c]);
    R.m[r][3] = static_cast<float>(o[r]);
  }
  R.m[3][0] = R.m[3][1] = R.m[3][2] = 0.0f;
  // This element doubles as the mark that the matrix is set, which the other routines here test.
  R.m[3][3] = 1.0f;
}

void THD_ensure_ijk_to_dicom_real(THD_3DIM_DATASET *dset) {
  if (dset == nullptr || dset->daxes == nullptr) return;
  if (dset->daxes->ijk_to_dicom_real.m[3][3] != 0.0f) return;
  THD_reset_ijk_to_dicom_real(dset);
}

// Does not build a missing matrix, so call THD_ensure_ijk_to_dicom_real beforehand when it may be
// unset.
void THD_ijk_to_dicom_real_mat33(THD_3DIM_DATASET *dset, double mat[3][3], double org[3]) {
  if (dset == nullptr || dset->daxes == nullptr || dset->daxes->ijk_to_dicom_real.m[3][3] == 0.0f)
    ORNU_fatal_stop_internal("null input or no valid ijk_to_dicom_real");
  const mat44 &R = dset->daxes->ijk_to_dicom_real;
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) mat[r][c] = R.m[r][c];
    org[r] = R.m[r][3];
  }
}

// Goes from real coordinates to a voxel index through the inverse of the oblique matrix, then from
// that index to coordinates on the axis-aligned grid. Returns 1 with x, y and z untouched when a
// matrix is unset, and 0 on success. The index is not clipped to the grid.
int THD_dicom_real_to_card(THD_3DIM_DATASET *dset, float *x, float *y, float *z, int rounding) {
  if (dset == nullptr || dset->daxes == nullptr) {
    WARNING_message("THD_dicom_real_to_card: null input");
    return 1;
  }
  THD_DATAXES *ax = dset->daxes;
  if (ax->ijk_to_dicom.m[3][3] == 0.0f) {
    WARNING_message("THD_dicom_real_to_card: invalid ijk_to_dicom");
    return 1;
  }
  if (ax->ijk_to_dicom_real.m[3][3] == 0.0f) {
    WARNING_message("THD_dicom_real_to_card: invalid ijk_to_dicom_real");
    return 1;
  }
  mat44 inv = nifti_mat44_inverse(ax->ijk_to_dicom_real);
  float p[3] = {*x, *y, *z}, f[3];
  for (int r = 0; r < 3; r++) f[r] = inv.m[r][0] * p[0] + inv.m[r][1] * p[1] + inv.m[r][2] * p[2] + inv.m[r][3];
  // Rounding the fractional index makes the result a voxel centre; without it the offset inside
  // the voxel is carried over.
  if (rounding)
    for (float &v : f) v = std::round(v);
  const mat44 &C = ax->ijk_to_dicom;
  float q[3];
  for (int r = 0; r < 3; r++) q[r] = C.m[r][0] * f[0] + C.m[r][1] * f[1] + C.m[r][2] * f[2] + C.m[r][3];
  *x = q[0];
  *y = q[1];
  *z = q[2];
  return 0;
}

// For each column, the largest component over the length is the cosine of the angle to the nearest
// axis; the smallest cosine gives the worst angle. A column (3, 4, 0) gives 4 / 5 = 0.8, about
// 36.87 degrees.
float THD_mat44_plumb_angle(int prnt, mat44 m) {
  float cmin = 2.0f;
  for (int j = 0; j < 3; j++) {
    float a0 = std::fabs(m.m[0][j]), a1 = std::fabs(m.m[1][j]), a2 = std::fabs(m.m[2][j]);
    float mx = a0 > a1 ? a0 : a1;
    if (a2 > mx) mx = a2;
    float nrm = std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
    // A zero column has no direction and is counted as aligned, which also avoids dividing by
    // zero.
    float c = nrm > 0.0f ? mx / nrm : 1.0f;
    if (c < cmin) cmin = c;
  }
  // Rounding can push the ratio just above 1, where acos would return NaN.
  if (cmin > 1.0f) cmin = 1.0f;
  float ang = static_cast<float>(std::acos(static_cast<double>(cmin)) * 180.0 / 3.141592653);
  // Tiny angles become exactly 0, so callers such as THD_report_obliquity can compare with 0.
  if (std::fabs(ang) <= 0.01f) return 0.0f;
  if (prnt) INFO_message("%f degrees from plumb.\n", static_cast<double>(ang));
  return ang;
}

// The round trip through a quaternion keeps just rotation, spacing, handedness and offset, so
// shear in the input is lost.
mat44 THD_mat44_requatern(mat44 m) {
  float qb, qc, qd, qx, qy, qz, dx, dy, dz, qfac;
  nifti_mat44_to_quatern(m, &qb, &qc, &qd, &qx, &qy, &qz, &dx, &dy, &dz, &qfac);
  return nifti_quatern_to_mat44(qb, qc, qd, qx, qy, qz, dx, dy, dz, qfac);
}

int THD_mat44_quatern_ok(mat44 m) {
  mat44 q = THD_mat44_requatern(m);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (!(std::fabs(q.m[r][c] - m.m[r][c]) < 1.0e-4f)) return 0;
  return 1;
}

mat33 THD_int_reorient_perm_mat33(mat33 *out, const int *from, const int *to) {
  mat33 res;
  memset(&res, 0, sizeof res);
  if (!is_valid_orient_int(from[0], from[1], from[2])) {
    char s[4];
    THD_int_to_orient_rlpais(from[0], from[1], from[2], s);
    ERROR_message("Dset has invalid orientation for permuting: %s", s);
    if (out != nullptr) *out = res;
    return res;
  }
  if (!is_valid_orient_int(to[0], to[1], to[2])) {
    char s[4];
    THD_int_to_orient_rlpais(to[0], to[1], to[2], s);
    ERROR_message("Specified orientation is invalid for permuting: %s", s);
    if (out != nullptr) *out = res;
    return res;
  }
  // The reference is RAI. Flipping the lowest bit of a code gives the opposite letter (0 and 1, 3
  // and 2, 4 and 5), so build puts +1 for the reference direction and -1 for its opposite.
  const int ref[3] = {0, 3, 4};
  auto build = [&](const int *codes) {
    mat33 a;
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        a.m[r][c] = codes[c] == ref[r] ? 1.0f : (codes[c] == (ref[r] ^ 1) ? -1.0f : 0.0f);
    return a;
  };
  mat33 A = build(from), B = build(to);
  // A is a signed permutation: its inverse is its transpose
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      float s = 0.0f;
      // Computes B times the transpose of A, hence A.m[c][k] with the indices swapped. From RAI to
      // LAI, A is the identity and the result is diag(-1, 1, 1).
      for (int k = 0; k < 3; k++) s += B.m[r][k] * A.m[c][k];
      res.m[r][c] = s;
    }
  if (out != nullptr) *out = res;
  return res;
}

mat33 THD_char_reorient_perm_mat33(mat33 *out, const char *from, const char *to) {
  INFO_message("CHECKING %s -> %s", from ? from : "(null)", to ? to : "(null)");
  if (!is_valid_orient_char(from) || !is_valid_orient_char(to)) {
    ERROR_message("Invalid orientation for permuting: %s -> %s",
                  from ? from : "(null)", to ? to : "(null)");
    mat33 zero;
    memset(&zero, 0, sizeof zero);
    if (out != nullptr) *out = zero;
    return zero;
  }
  int f[3] = {-1, -1, -1}, t[3] = {-1, -1, -1};
  THD_orient_to_int_rlpais(from, &f[0], &f[1], &f[2]);
  THD_orient_to_int_rlpais(to, &t[0], &t[1], &t[2]);
  return THD_int_reorient_perm_mat33(out, f, t);
}

mat33 THD_dset_reorient_perm_mat33(mat33 *out, THD_3DIM_DATASET *dset, const char *to) {
  mat33 res;
  memset(&res, 0, sizeof res);
  if (!ISVALID_DSET(dset) || dset->daxes == nullptr) {
    if (out != nullptr) *out = res;
    return res;
  }
  int f[3] = {-1, -1, -1};
  THD_fill_orient_int_3_rlpais(dset->daxes, f);
  int t[3] = {-1, -1, -1};
  // A null, short or misspelt target leaves -1 in t, so the integer form below reports it and
  // returns the zero matrix.
  THD_orient_to_int_rlpais(to, &t[0], &t[1], &t[2]);
  return THD_int_reorient_perm_mat33(out, f, t);
}

// Multiplies the dataset's matrix from the left, so voxel indices keep their meaning while their
// DICOM directions and offset change. The dataset's matrix is not replaced, though it is built if
// unset. Since m[3][3] is 1 even in the empty result, test the upper 3x3 part to detect failure.
mat44 THD_refit_orient_ijk_to_dicom_real(mat44 *out, THD_3DIM_DATASET *dset, const char *to) {
  mat44 res;
  memset(&res, 0, sizeof res);
  res.m[3][3] = 1.0f;
  if (ISVALID_DSET(dset) && report_n1 != 0) {
    THD_ensure_ijk_to_dicom_real(dset);
    mat33 P;
    THD_dset_reorient_perm_mat33(&P, dset, to);
    // A signed permutation has one nonzero entry in each row, so an all-zero first row can only be
    // the refusal.
    if (P.m[0][0] == 0.0f && P.m[0][1] == 0.0f && P.m[0][2] == 0.0f) {  // refused orientation
      if (out != nullptr) *out = res;
      return res;
    }
    const mat44 &R = dset->daxes->ijk_to_dicom_real;
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 3; c++) {
        float s = 0.0f;
        for (int k = 0; k < 3; k++) s += P.m[r][k] * R.m[k][c];
        res.m[r][c] = s;
      }
      float t = 0.0f;
      for (int k = 0; k < 3; k++) t += P.m[r][k] * R.m[k][3];
      res.m[r][3] = t;
    }
  }
  if (out != nullptr) *out = res;
  return res;
}

void THD_report_obliquity(THD_3DIM_DATASET *dset) {
  if (ORNU_yesenv("ORNU_NO_OBLIQUE_WARNING") || !report_on || !ISVALID_DSET(dset) || report_n1 == 0) return;
  if (dset->daxes == nullptr) return;
  THD_ensure_ijk_to_dicom_real(dset);
  float ang = THD_mat44_plumb_angle(0, dset->daxes->ijk_to_dicom_real);
  // Axis-aligned datasets leave before the counter moves, so just oblique ones use up the report
  // cycle.
  if (ang == 0.0f) return;
  const char *bn = ISVALID_DISKPTR(dset->dblk->diskptr) ? dset->dblk->diskptr->brick_name : "";
  if (report_index < report_n1) {
    if (!report_warned) {
      WARNING_message("If you are performing spatial transformations on an oblique dset,\n"
                      "  such as %s,\n"
                      "  or viewing/combining it with volumes of differing obliquity,\n"
                      "  you should consider removing the obliquity of this and the other\n"
                      "  oblique datasets of the same group with the warping program\n"
                      "  (see its -help for details).",
                      bn);
      report_warned = true;
    }
    INFO_message("Oblique dataset:%s is %f degrees from plumb.\n", bn, static_cast<double>(ang));
  }
  // With counts 20 and 100, the first 20 oblique datasets are printed, the next 100 are silent,
  // and at 120 the index returns to 0 so that printing resumes. A second count of -1 instead holds
  // the index at the first count, keeping the report silent until it is rewound.
  report_index++;
  if (report_n2 == -1) {
    if (report_index >= report_n1) report_index = report_n1;
  } else if (report_index >= report_n1 + report_n2) {
    report_index = 0;
  }
}

void THD_obliquity_report_enable(int flag) { report_on = flag != 0; }
void THD_obliquity_report_counts(int n1, int n2) {
  report_n1 = n1;
  report_n2 = n2;
}
int THD_obliquity_report_first_count(void) { return report_n1; }
// Restarts the per-dataset messages; the long warning stays given, since report_warned is not
// cleared.
void THD_obliquity_report_rewind(void) { report_index = 0; }
void THD_set_no_dicom_real(int flag) { no_dicom_real = flag; }
int THD_get_no_dicom_real(void) { return no_dicom_real; }
