/*
 * Turns angles and shifts given with anatomical letters into rotations and offsets along a
 * dataset's own axes. THD_axcode is the base: it gives a signed axis number for a letter, from
 * which mangle_angle takes the axis and sign of an angle and the command parser those of a shift.
 * THD_rotcom_to_matvec runs the whole path: parse, convert the angles, flip them for a left-handed
 * dataset, build the matrix, then place the shift. Orientation codes 0 to 5 index both tables
 * below, so the two must keep the same order.
 */
#include "dataset/series/rotation_angles.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/series/mask.h"
#include "runtime/internal_error.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

const char *const ori_text[7] = {"RL", "LR", "PA", "AP", "IS", "SI", "??"};
const int ori_vec[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};

void orient_codes(THD_3DIM_DATASET *dset, int c[3]) {
  if (THD_mask_dset_ok(dset) && dset->daxes != nullptr) {
    c[0] = dset->daxes->xxorient;
    c[1] = dset->daxes->yyorient;
    c[2] = dset->daxes->zzorient;
  } else {
    c[0] = 0, c[1] = 3, c[2] = 4;
  }
}

}  // namespace

int THD_axcode(THD_3DIM_DATASET *dset, char ori) {
  ENTRY("THD_axcode");
  int c[3];
  orient_codes(dset, c);
  const char u = (char)toupper((unsigned char)ori);
  for (int a = 0; a < 3; a++) {
    const char *t = ori_text[(c[a] >= 0 && c[a] <= 5) ? c[a] : 6];
    if (u == t[0]) RETURN(a + 1);
    if (u == t[1]) RETURN(-(a + 1));
  }
  RETURN(-99);
}

int THD_handedness(THD_3DIM_DATASET *dset) {
  ENTRY("THD_handedness");
  if (!THD_mask_dset_ok(dset) || dset->daxes == nullptr) RETURN(1);
  int c[3];
  orient_codes(dset, c);
  // A code out of range leaves its row zero, so the determinant is 0 and the result -1. Codes 0,
  // 3, 4 give determinant 1; changing the 3 to 2 mirrors one axis and gives -1.
  double m[3][3] = {};
  for (int a = 0; a < 3; a++)
    if (c[a] >= 0 && c[a] <= 5)
      for (int k = 0; k < 3; k++) m[a][k] = ori_vec[c[a]][k];
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  RETURN((det > 0.0) ? 1 : -1);
}

int mangle_angle(THD_3DIM_DATASET *dset, float thin, char ax, float *thout, int *axout) {
  if (thout == nullptr || axout == nullptr) return -1;
  // The letters x, y, z name dataset axes directly and need no valid dataset. Anatomical letters
  // are matched in upper case here, although THD_axcode itself ignores case.
  switch (ax) {
    case '\0':
    case 'x':
    case 'X': *axout = 0, *thout = thin; return 0;
    case 'y':
    case 'Y': *axout = 1, *thout = thin; return 0;
    case 'z':
    case 'Z': *axout = 2, *thout = thin; return 0;
    case 'R':
    case 'L':
    case 'A':
    case 'P':
    case 'I':
    case 'S': {
      const int c = THD_axcode(dset, ax);
      if (c == -99) {
        // A direction the dataset's axes do not span: refuse rather than
        // build an axis index outside 0..2.
        if (thin == 0.0f) {
          *axout = 0, *thout = 0.0f;
          return 0;
        }
        fprintf(stderr, "*** Illegal ax in mangle_angle\n");
        return -1;
      }
      *axout = std::abs(c) - 1;
      *thout = (c > 0) ? thin : -thin;
      return 0;
    }
    default:
      if (thin == 0.0f) {
        *axout = 0, *thout = 0.0f;
        return 0;
      }
      fprintf(stderr, "*** Illegal ax in mangle_angle\n");
      return -1;
  }
}

int THD_rotangle_user_to_dset(THD_3DIM_DATASET *dset, float th1, char ax1, float th2, char ax2, float th3, char ax3,
                              float *xth1, int *xax1, float *xth2, int *xax2, float *xth3, int *xax3) {
  ENTRY("THD_rotangle_user_to_dset");
  int bad = 0;
  bad |= mangle_angle(dset, th1, ax1, xth1, xax1);
  bad |= mangle_angle(dset, th2, ax2, xth2, xax2);
  bad |= mangle_angle(dset, th3, ax3, xth3, xax3);
  // A mirrored axis system reverses the sense of a rotation, so all three angles change sign
  // together, after the letters have been resolved.
  if (THD_handedness(dset) < 0) {
    *xth1 = -*xth1;
    *xth2 = -*xth2;
    *xth3 = -*xth3;
  }
  RETURN(bad ? -1 : 0);
}

dmat3x3 mat33_from_rotations(int ax1, double th1, int ax2, double th2, int ax3, double th3) {
  auto elem = [](int k, double t) {
    // An axis index outside 0..2 yields the zero matrix, which makes the whole product zero.
    dmat3x3 r{};
    if (k < 0 || k > 2) return r;
    r = mat33_identity();
    // The two axes that turn, in cyclic order: for k = 1 they are i = 2 and j = 0.
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    r.m[i][i] = r.m[j][j] = std::cos(t);
    r.m[i][j] = std::sin(t);
    r.m[j][i] = -std::sin(t);
    return r;
  };
  return mat33_mult(elem(ax3, th3), mat33_mult(elem(ax2, th2), elem(ax1, th1)));
}

daffine3 THD_rotcom_to_matvec(THD_3DIM_DATASET *dset, const char *rotcom) {
  ENTRY("THD_rotcom_to_matvec");
  daffine3 tv{};
  tv.mm = mat33_identity();
  if (rotcom == nullptr || rotcom[0] == '\0') RETURN(tv);
  const size_t len = strlen(rotcom);
  const char *rp = strstr(rotcom, "-rotate");
  if (rp != nullptr && (size_t)(rp - rotcom) + 8 < len) {
    float th[3] = {0, 0, 0};
    char cc[3] = {'x', 'y', 'z'};
    // %c takes the character right after each number. In "10 5A 3" the first is a blank, replaced
    // below by 'x', the second is 'A', and the third is absent and keeps its preset 'z'.
    const int nn = sscanf(rp + 7, "%f%c %f%c %f%c", &th[0], &cc[0], &th[1], &cc[1], &th[2], &cc[2]);
    if (nn <= 0) RETURN(tv);
    for (int k = 0; k < 3; k++)
      if (isspace((unsigned char)cc[k])) cc[k] = (char)('x' + k);
    float xth[3] = {0, 0, 0};
    int xax[3] = {0, 1, 2};
    if (THD_rotangle_user_to_dset(dset, th[0], cc[0], th[1], cc[1], th[2], cc[2], &xth[0], &xax[0], &xth[1], &xax[1],
                                  &xth[2], &xax[2]) != 0) {
      ERROR_message("rotation command '%s' names an axis this dataset does not have -- no rotation", rotcom);
      RETURN(tv);
    }
    // Degrees to radians with the sign reversed: 10 degrees become about -0.1745, which puts -sin
    // at [i][j] of the elementary matrix, the usual counterclockwise form.
    const double d2r = -0.017453292519943295;
    tv.mm = mat33_from_rotations(xax[0], xth[0] * d2r, xax[1], xth[1] * d2r, xax[2], xth[2] * d2r);
  }
  const char *sp = strstr(rotcom, "-ashift");
  // -ashift takes precedence; -bshift is looked for when no -ashift is present.
  if (sp == nullptr) sp = strstr(rotcom, "-bshift");
  if (sp != nullptr && (size_t)(sp - rotcom) + 10 < len) {
    const bool before = sp[1] == 'b';
    float d[3];
    char c[3];
    const int nn = sscanf(sp + 7, "%f%c %f%c %f%c", &d[0], &c[0], &d[1], &c[1], &d[2], &c[2]);
    // All three number and letter pairs are needed; otherwise the rotation is kept and the shift
    // stays zero.
    if (nn < 6) RETURN(tv);
    dvec3 q{{0, 0, 0}};
    for (int k = 0; k < 3; k++) {
      const int a = THD_axcode(dset, c[k]);
      if (a == -99 && d[k] == 0.0f) continue;
      // On an "RL" axis 'R' gives +1 and 'L' gives -1, so 5R stores -5 and 5L stores +5: the axis
      // runs from its first letter towards its second.
      if (a >= 1 && a <= 3)
        q.xyz[a - 1] = -d[k];
      else if (a <= -1 && a >= -3)
        q.xyz[-a - 1] = d[k];
      else
        q.xyz[k] = d[k];
    }
    // A shift made before the rotation has to be rotated too, since R(x + q) = Rx + Rq.
    tv.vv = before ? mat33_vec(tv.mm, q) : q;
  }
  RETURN(tv);
}

dmat3x3 THD_axes_to_dicom_dmat(THD_3DIM_DATASET *dset) {
  dmat3x3 m{};
  // The dataset and its axes must be non-null here. Column k of the result is the direction of
  // dataset axis k, so the matrix takes dataset axis order to DICOM order.
  const int c[3] = {dset->daxes->xxorient, dset->daxes->yyorient, dset->daxes->zzorient};
  for (int k = 0; k < 3; k++) {
    static const char *const illegal[3] = {"illegal xxorient code", "illegal yyorient code", "illegal zxorient code"};
    if (c[k] < 0 || c[k] > 5) ORNU_fatal_stop_internal("%s", illegal[k]);
    for (int r = 0; r < 3; r++) m.m[r][k] = ori_vec[c[k]][r];
  }
  return m;
}

fmat3x3 THD_axes_to_dicom_fmat(THD_3DIM_DATASET *dset) {
  const dmat3x3 d = THD_axes_to_dicom_dmat(dset);
  fmat3x3 f;
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) f.m[r][k] = (float)d.m[r][k];
  return f;
}
