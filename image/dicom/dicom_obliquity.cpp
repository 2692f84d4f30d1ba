/*
 * Turns the position, spacing and orientation texts of DICOM headers into a 4x4 matrix that takes
 * voxel indices to spatial coordinates. Fill_obl_info gathers the facts in the shared obl_info,
 * one header per call: the first call supplies the geometry and later ones a second position,
 * while a mosaic is complete after one. ComputeObliquity then derives the matrix, stores it in
 * obl_info and copies it out. obl_info_reset must run before a new set of images, or its first
 * header would be taken for a later one.
 */
#include "image/dicom/dicom_obliquity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "image/dicom/dicom_reader_settings.h"
#include "runtime/messages.h"

oblique_info obl_info = {};
// 0: nothing recorded; 1: first header recorded; 2: a further position, or a whole mosaic,
// recorded.
int obl_info_state = 0;

namespace {

// Clears rounding noise around 0, 1 and -1: 0.99995 becomes 1, while 0.9998 stays.
float snap(float v) {
  if (std::fabs(v) < 0.0001f) v = 0.0f;
  if (std::fabs(v - 1.0f) < 0.0001f) v = 1.0f;
  if (std::fabs(v + 1.0f) < 0.0001f) v = -1.0f;
  return v;
}

void print3(const char *label, const float *v) {
  fprintf(stderr, "%s: %13.6g %13.6g %13.6g\n", label, v[0], v[1], v[2]);
}

// v made unit length in place; false when it has no length.
bool unit(float *v) {
  const double len =
      std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2]);
  // A vector without length becomes zero, so callers that ignore the result get a dot product of
  // 0.
  if (len <= 0.0) {
    v[0] = v[1] = v[2] = 0.0f;
    return false;
  }
  for (int i = 0; i < 3; i++) v[i] = static_cast<float>(v[i] / len);
  return true;
}

}  // namespace

void Fill_obl_info(char **posns, Siemens_extra_info *record) {
  if (posns == nullptr) return;
  const char *val = dicom_value_text(posns[5]);
  if (val != nullptr) {
    float *dst = obl_info_state == 0 ? obl_info.dfpos1 : obl_info.dfpos2;
    float p[3] = {0, 0, 0};
    const int n = sscanf(val, "%f\\%f\\%f", &p[0], &p[1], &p[2]);
    // Components that did not parse keep their old value; on empty text sscanf returns a negative
    // count and nothing is stored.
    for (int i = 0; i < n && i < 3; i++) dst[i] = p[i];
  }
  // Later headers give a position and nothing else, each replacing the one before, so dfpos2 ends
  // as the last position seen.
  if (obl_info_state != 0) {
    obl_info_state = 2;
    return;
  }
  float a = 0.0f, b = 0.0f;
  if ((val = dicom_value_text(posns[12])) != nullptr) (void)sscanf(val, "%f\\%f", &a, &b);
  // A single spacing value is taken for square pixels: "0.9" gives 0.9 in both directions.
  if (b == 0.0f && a > 0.0f) b = a;
  obl_info.del[0] = a;
  obl_info.del[1] = b;
  obl_info.del[2] = dicom_slice_spacing(posns);
  float c[6];
  if ((val = dicom_value_text(posns[6])) != nullptr &&
      sscanf(val, "%f\\%f\\%f\\%f\\%f\\%f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6) {
    float x[3] = {c[0], c[1], c[2]}, y[3] = {c[3], c[4], c[5]};
    float xc[3] = {x[0], x[1], x[2]}, yc[3] = {y[0], y[1], y[2]};
    // Both directions must have length, or the stored pair is left unchanged.
    if (unit(xc) && unit(yc)) {
      for (int i = 0; i < 3; i++) {
        obl_info.xvec[i] = snap(xc[i]);
        obl_info.yvec[i] = snap(yc[i]);
      }
    }
  }
  obl_info_state = 1;
  if (record != nullptr && record->mos_nslice >= 2) {
    int cols = 0, rows = 0;
    if ((val = dicom_value_text(posns[11])) != nullptr) cols = static_cast<int>(strtol(val, nullptr, 10));
    if ((val = dicom_value_text(posns[10])) != nullptr) rows = static_cast<int>(strtol(val, nullptr, 10));
    // Finds the smallest square grid that holds the slices: 30 slices need 6 by 6, so a mosaic 384
    // pixels wide has tiles of 64.
    int ix = 1;
    while (ix * ix < record->mos_nslice) ix++;
    obl_info.mosaic = 1;
    obl_info.mos_pos_ok = 0;
    obl_info.nx = cols;
    obl_info.ny = rows;
    obl_info.mos_ix = ix;
    obl_info.mos_nx = cols / ix;
    obl_info.mos_ny = rows / ix;
    obl_info.mos_nslice = record->mos_nslice;
    obl_info_state = 2;
    // Keeps the index into slice_xyz at 255 or below.
    const int last = record->mos_nslice - 1 < 255 ? record->mos_nslice - 1 : 255;
    for (int i = 0; i < 3; i++) {
      obl_info.mos_first_pos[i] = record->slice_xyz[0][i];
      obl_info.mos_last_pos[i] = record->slice_xyz[last][i];
    }
    obl_info.mos_pos_ok = 1;
  }
}

void obl_info_reset(void) {
  memset(&obl_info, 0, sizeof(obl_info));
  obl_info.mos_ix = obl_info.mos_nx = obl_info.mos_ny = obl_info.mos_nslice = 1;
  obl_info.nx = obl_info.ny = 1;
  obl_info_state = 0;
  g_is_oblique = 0;
  g_image_attrs.is_oblique = 0;
}

namespace {

// dot of the unit slice vector V with the unit of d2*N; 0 when either has
// no length.
float slice_dot(const float *V0, const float *N, float d2) {
  float V[3] = {V0[0], V0[1], V0[2]};
  (void)unit(V);
  // Both vectors are scaled to unit length, so d2 matters through its sign, or by being 0, which
  // makes the result 0.
  float D[3] = {d2 * N[0], d2 * N[1], d2 * N[2]};
  (void)unit(D);
  return V[0] * D[0] + V[1] * D[1] + V[2] * D[2];
}

float snap_dot(float dot) {
  if (std::fabs(dot - 1.0f) < 0.0001f) return 1.0f;
  if (std::fabs(dot + 1.0f) < 0.0001f) return -1.0f;
  return dot;
}

}  // namespace

void ComputeObliquity(float Tr[16]) {
  oblique_info &o = obl_info;
  // Nothing has been recorded, so the stored matrix is handed back as it stands.
  if (obl_info_state == 0) {
    memcpy(Tr, o.Tr, sizeof(o.Tr));
    return;
  }
  const int verb = dicom_globals.verb;
  const float *X = o.xvec, *Y = o.yvec, *P1 = o.dfpos1;
  const float d0 = o.del[0], d1 = o.del[1], d2 = o.del[2];
  // Cross product of the row and column directions, the slice normal: (1,0,0) and (0,1,0) give
  // (0,0,1).
  const float N[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2], X[0] * Y[1] - X[1] * Y[0]};
  float s = 1.0f;
  const float vec4[3] = {o.dfpos2[0] - o.dfpos1[0], o.dfpos2[1] - o.dfpos1[1], o.dfpos2[2] - o.dfpos1[2]};
  if (!o.mosaic) {
    float dot = slice_dot(vec4, N, d2);
    // Equal positions or a zero spacing end here, and s stays 1.
    if (dot == 0.0f) {
      WARNING_message("Bad DICOM header - assuming oblique scaling direction!");
    } else {
      dot = snap_dot(dot);
      if (dot != 1.0f && dot != -1.0f)
        WARNING_message("Image Positions do not lie in same direction as cross product vector: %f", dot);
      // s tells whether the slices advance along the normal or against it. With normal (0,0,1),
      // spacing 3 and z going from 10 to 7, dot is -1 and the third matrix column becomes
      // (0,0,-3).
      s = dot > 0.0f ? 1.0f : -1.0f;
    }
  }
  const float dc1[3] = {d0 * X[0], d0 * X[1], d0 * X[2]}, dc2[3] = {d1 * Y[0], d1 * Y[1], d1 * Y[2]};
  const float dc3[3] = {d2 * N[0], d2 * N[1], d2 * N[2]}, dc4[3] = {s * dc3[0], s * dc3[1], s * dc3[2]};
  if (verb >= 4) {
    print3("-- COMP_OBL  xvec", X);
    print3("   COMP_OBL  yvec", Y);
    print3("   COMP_OBL  vec3", N);
    print3("   COMP_OBL  dfpos1", o.dfpos1);
    print3("   COMP_OBL  dfpos2", o.dfpos2);
    print3("   COMP_OBL  vec4", vec4);
    print3("   COMP_OBL  del", o.del);
    print3("   COMP_OBL  dc1", dc1);
    print3("   COMP_OBL  dc2", dc2);
    print3("   COMP_OBL  dc3", dc3);
    print3("   COMP_OBL  dc4", dc4);
  }
  // Columns 0 to 2 are the steps for one voxel along x, y and slice; column 3 is the position of
  // the first image.
  for (int r = 0; r < 3; r++) {
    o.Tr[4 * r + 0] = X[r] * d0;
    o.Tr[4 * r + 1] = Y[r] * d1;
    o.Tr[4 * r + 2] = s * d2 * N[r];
    o.Tr[4 * r + 3] = P1[r];
  }
  o.Tr[12] = o.Tr[13] = o.Tr[14] = 0.0f;
  o.Tr[15] = 1.0f;
  if (!o.mosaic) {
    memcpy(Tr, o.Tr, sizeof(o.Tr));
    return;
  }
  if (verb >= 3)
    fprintf(stderr, "-- mos_ix %d mos_nx %d, mos_ny %d, mos_nslice %d\n   nx %d ny %d (g_is_oblique=%d)\n", o.mos_ix,
            o.mos_nx, o.mos_ny, o.mos_nslice, o.nx, o.ny, g_is_oblique);
  // Mc is the centre of the whole mosaic picture, H half the slice stack, M the centre of the
  // volume, T half a tile and O the resulting origin. With 384 columns, 64-pixel tiles and 3 mm
  // spacing, the x part moves 574.5 - 94.5 = 480 mm from the image position. Without flip_slices H
  // cancels out of O; with it, O lies two H further back.
  float Mc[3], H[3], M[3], T[3], O[3];
  for (int i = 0; i < 3; i++) {
    Mc[i] = P1[i] + static_cast<float>((o.nx - 1) / 2.0 * d0 * X[i]) + static_cast<float>((o.ny - 1) / 2.0 * d1 * Y[i]);
    H[i] = static_cast<float>((o.mos_nslice - 1) / 2.0 * d2 * N[i]);
    const float Hp = o.flip_slices ? -H[i] : H[i];
    M[i] = Mc[i] + Hp;
    T[i] = static_cast<float>((o.mos_nx - 1) / 2.0 * d0 * X[i]) + static_cast<float>((o.mos_ny - 1) / 2.0 * d1 * Y[i]);
    O[i] = M[i] - T[i] - H[i];
  }
  if (o.mos_pos_ok) {
    // dfpos1 now becomes the step from first to last slice. P1 points at the same array, so the
    // centre and origin must be computed before this.
    for (int i = 0; i < 3; i++) o.dfpos1[i] = o.mos_last_pos[i] - o.mos_first_pos[i];
    float dot = slice_dot(o.dfpos1, N, d2);
    if (dot == 0.0f) {
      WARNING_message("Bad DICOM header - assuming oblique scaling direction!");
      o.mos_pos_ok = 0;
    } else {
      dot = snap_dot(dot);
      if (dot != 1.0f && dot != -1.0f)
        WARNING_message("Image Positions do not lie in same direction as cross product vector: %f", dot);
      o.mos_pos_ok = 1;
      if (dot <= 0.0f) INFO_message("Assuming anti-parallel (left-handed coordinate system)");
    }
    float Sc[3];
    bool same = true;
    // Cross-checks M against the midpoint of the first and last slice positions. A mismatch is
    // reported but does not change the matrix.
    for (int i = 0; i < 3; i++) {
      Sc[i] = (o.mos_first_pos[i] + o.mos_last_pos[i]) / 2.0f;
      if (std::fabs(M[i] - Sc[i]) >= 0.0001f) same = false;
    }
    if (same) {
      INFO_message("Slice based center matches mosaic center - good!\n");
    } else {
      WARNING_message("Slice-based center is different from mosaic center");
      WARNING_message("Origin computation of obliquity may be incorrect");
      print3("Mosaic Center     ", M);
      print3("Slice-based Center", Sc);
    }
  }
  if (verb >= 3) {
    print3("Mosaic Center", M);
    print3("Origin Coordinates", O);
  }
  // The image position belongs to the whole mosaic picture, so the origin computed for a single
  // tile replaces it.
  for (int r = 0; r < 3; r++) o.Tr[4 * r + 3] = O[r];
  for (float &t : o.Tr) t = snap(t);
  if (verb >= 3) {
    print3("Image Position", o.dfpos1);
    print3("dc1", dc1);
    print3("dc2", dc2);
    print3("dc3", dc3);
    print3("Center of Mosaic", M);
    print3("Origin", O);
  }
  memcpy(Tr, o.Tr, sizeof(o.Tr));
}
