// Warp records and voxel maps (see warp_records.h).
#include "dataset/slicing/warp_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/coordinates.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Builds maps that pair a matrix and a subtracted shift with their inverse, and turns millimetre
// maps into voxel index maps. The small matrix helpers feed the checked inversion, which all the
// builders and composers go through before they allocate a result. ORNU_make_voxel_warp calls
// ORNU_voxel_lmap once per piece and then sets the bounds, while ORNU_compose_warps does the same
// with ORNU_compose_lmaps. Results come from calloc, so they must be released with free, and no
// state is kept between calls.
template <typename T>
T *new_zeroed() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

// The product applies b first and a second when it multiplies a column vector, so the operand
// order matters to callers.
mat33 mat_mul(const mat33 &a, const mat33 &b) {
  mat33 r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      float s = 0.0f;
      for (int k = 0; k < 3; k++) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// The result is collected in a local array before it is written, so out may be the same array as
// v. ORNU_voxel_lmap relies on this.
void mat_vec(const mat33 &a, const float *v, float *out) {
  float t[3];
  for (int i = 0; i < 3; i++) t[i] = a.m[i][0] * v[0] + a.m[i][1] * v[1] + a.m[i][2] * v[2];
  for (int i = 0; i < 3; i++) out[i] = t[i];
}

mat33 unit_mat() {
  mat33 r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r.m[i][j] = (i == j) ? 1.0f : 0.0f;
  return r;
}

float det33(const mat33 &a) {
  return a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) -
         a.m[0][1] * (a.m[1][0] * a.m[2][2] - a.m[1][2] * a.m[2][0]) +
         a.m[0][2] * (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]);
}

// Axes-to-DICOM permutation from the orientation codes; false for a code
// outside 0-5 or two axes on one DICOM axis.
bool axes_to_dicom(const THD_DATAXES *ax, mat33 *T) {
  const int codes[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
  bool used[3] = {false, false, false};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) T->m[r][c] = 0.0f;
  for (int a = 0; a < 3; a++) {
    if (codes[a] < 0 || codes[a] > 5) return false;
    // Codes come in pairs, one per DICOM axis: 0-1, 2-3 and 4-5. Code 3 therefore gives axis 1.
    const int d = codes[a] / 2;
    if (used[d]) return false;
    used[d] = true;
    // The entry is +1 for either direction of a pair; the direction itself is carried by the sign
    // of the grid spacing.
    T->m[d][a] = 1.0f;
  }
  return true;
}

// For the permutations made by axes_to_dicom the transpose is also the inverse, so it takes DICOM
// order back to grid axis order.
mat33 transpose(const mat33 &a) {
  mat33 r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r.m[i][j] = a.m[j][i];
  return r;
}

}  // namespace

// A null out is allowed and makes this a pure test. The inverse is finished in a local first, so a
// refusal leaves out unchanged.
bool THD_mat33_invert_checked(const mat33 &a, mat33 *out) {
  const float det = det33(a);
  float ss = 0.0f;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) ss += a.m[i][j] * a.m[i][j];
  const float r = std::sqrt(ss);
  // Comparing with r cubed makes the test independent of overall scale, since the determinant
  // grows by the same power. For diag(1, 1, 1e-5) the limit is about 2.8e-5 against a determinant
  // of 1e-5, so it is refused. The negated comparison also rejects a NaN.
  if (!std::isfinite(det) || det == 0.0f || !(1.0e-5f * r * r * r <= std::fabs(det))) return false;
  mat33 inv;
  inv.m[0][0] = (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) / det;
  inv.m[0][1] = (a.m[0][2] * a.m[2][1] - a.m[0][1] * a.m[2][2]) / det;
  inv.m[0][2] = (a.m[0][1] * a.m[1][2] - a.m[0][2] * a.m[1][1]) / det;
  inv.m[1][0] = (a.m[1][2] * a.m[2][0] - a.m[1][0] * a.m[2][2]) / det;
  inv.m[1][1] = (a.m[0][0] * a.m[2][2] - a.m[0][2] * a.m[2][0]) / det;
  inv.m[1][2] = (a.m[0][2] * a.m[1][0] - a.m[0][0] * a.m[1][2]) / det;
  inv.m[2][0] = (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]) / det;
  inv.m[2][1] = (a.m[0][1] * a.m[2][0] - a.m[0][0] * a.m[2][1]) / det;
  inv.m[2][2] = (a.m[0][0] * a.m[1][1] - a.m[0][1] * a.m[1][0]) / det;
  if (out != nullptr) *out = inv;
  return true;
}

void THD_fill_identity_warp(THD_WARP *w) {
  if (w == nullptr) return;
  // Clears the eleven unused pieces too, so no stale maps remain in a reused record.
  memset(w, 0, sizeof(*w));
  w->warp_kind = WARP_AFFINE_TYPE;
  w->resam_kind = 0;
  THD_lmap &m = w->piece[0];
  m.map_kind = 0;
  m.fwd_mat = unit_mat();
  m.inv_mat = unit_mat();
  for (int a = 0; a < 3; a++) {
    m.fwd_shift[a] = m.inv_shift[a] = 0.0f;
    m.lo_ijk[a] = -9999.0f;
    m.hi_ijk[a] = 9999.0f;
  }
}

THD_WARP *THD_new_identity_warp(void) {
  THD_WARP *w = new_zeroed<THD_WARP>();
  // A failed allocation needs no test here, because the fill routine ignores null and the null is
  // then returned.
  THD_fill_identity_warp(w);
  return w;
}

// Chains index to parent mm, axis order to DICOM, the warp, DICOM to child axis order, and child
// mm to index. The index-dependent part becomes F and the constant part becomes s. Bounds are left
// at zero for the caller to set.
THD_lmap *ORNU_voxel_lmap(const THD_lmap *map, const THD_DATAXES *p, const THD_DATAXES *c) {
  ENTRY("ORNU_voxel_lmap");
  // The refusals below are added, each with a message: missing axes would be read through null
  // pointers; bad orientation codes, a zero or non-finite spacing or a singular map would give NaN
  // or infinite entries.
  if (map == nullptr || !ISVALID_DATAXES(p) || !ISVALID_DATAXES(c)) {
    ERROR_message("ORNU_voxel_lmap: missing map or grid axes");
    RETURN(nullptr);
  }
  mat33 Tp, Tc;
  if (!axes_to_dicom(p, &Tp) || !axes_to_dicom(c, &Tc)) {
    ERROR_message("ORNU_voxel_lmap: illegal orientation codes in a grid");
    RETURN(nullptr);
  }
  const float dp[3] = {p->xxdel, p->yydel, p->zzdel}, dc[3] = {c->xxdel, c->yydel, c->zzdel};
  for (int a = 0; a < 3; a++)
    if (!(dp[a] != 0.0f && std::isfinite(dp[a]) && dc[a] != 0.0f && std::isfinite(dc[a]))) {
      ERROR_message("ORNU_voxel_lmap: a grid has a zero or non-finite spacing");
      RETURN(nullptr);
    }
  // F = Sc^-1 Tc' A Tp Sp
  mat33 Sp{}, Sci{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) Sp.m[i][j] = Sci.m[i][j] = 0.0f;
  for (int a = 0; a < 3; a++) {
    // Sp turns parent index steps into mm, and Sci turns child mm into index steps. The division
    // is the reason zero spacings were refused above.
    Sp.m[a][a] = dp[a];
    Sci.m[a][a] = 1.0f / dc[a];
  }
  const mat33 TcT = transpose(Tc);
  const mat33 ATp = mat_mul(map->fwd_mat, Tp);
  const mat33 F = mat_mul(Sci, mat_mul(TcT, mat_mul(ATp, Sp)));
  mat33 Finv;
  // The test is made on F, which includes both grids' spacings, and not on the warp's own matrix
  // alone.
  if (!THD_mat33_invert_checked(F, &Finv)) {
    ERROR_message("ORNU_voxel_lmap: the warp matrix is singular");
    RETURN(nullptr);
  }
  // s = Sc^-1 (oc - Tc' (A Tp op - b))
  const float op[3] = {p->xxorg, p->yyorg, p->zzorg}, oc[3] = {c->xxorg, c->yyorg, c->zzorg};
  float t[3];
  mat_vec(ATp, op, t);
  // The warp's shift is subtracted, as in the stored form of a map, so t is the child DICOM
  // position of the parent origin.
  for (int a = 0; a < 3; a++) t[a] -= map->fwd_shift[a];
  // In-place use is allowed because mat_vec buffers its result.
  mat_vec(TcT, t, t);
  float s[3];
  // The shift is the child index distance from the mapped parent origin to the child origin: with
  // origins 0 and 10 mm and spacing 2 it is 5, so parent index 5 lands on child index 0.
  for (int a = 0; a < 3; a++) s[a] = (oc[a] - t[a]) / dc[a];
  THD_lmap *r = new_zeroed<THD_lmap>();
  if (r == nullptr) {
    ERROR_message("ORNU_voxel_lmap: out of memory");
    RETURN(nullptr);
  }
  r->map_kind = 0;
  r->fwd_mat = F;
  r->inv_mat = Finv;
  float is[3];
  mat_vec(Finv, s, is);
  for (int a = 0; a < 3; a++) {
    r->fwd_shift[a] = s[a];
    // Solving y = F x - s for x gives Finv y + Finv s. The inverse shift is subtracted as well, so
    // it takes the minus sign.
    r->inv_shift[a] = -is[a];
  }
  RETURN(r);
}

// The result is all or nothing: if one piece fails, the whole new record is dropped.
THD_WARP *ORNU_make_voxel_warp(const THD_WARP *warp, THD_3DIM_DATASET *parent, THD_3DIM_DATASET *child) {
  ENTRY("ORNU_make_voxel_warp");
  // Added guards, each with a message: a missing record or grid would be read through null pointers.
  if (warp == nullptr || parent == nullptr || child == nullptr) {
    ERROR_message("ORNU_make_voxel_warp: missing warp or dataset");
    RETURN(nullptr);
  }
  // Must come before the piece count is chosen below, which treats every kind other than affine as
  // twelve pieces.
  if (warp->warp_kind != WARP_AFFINE_TYPE && warp->warp_kind != WARP_TALAIRACH_12_TYPE) {
    // reported with a traceback and returned to the caller rather than pausing and ending the program
    fprintf(stderr, "\a\n*** ILLEGAL warp code!!! %d\n", warp->warp_kind);
    DBG_traceback();
    RETURN(nullptr);
  }
  const THD_DATAXES *p = parent->daxes;
  const THD_DATAXES *c =
      (child->ondemand_active && child->ondemand_axes != nullptr) ? child->ondemand_axes : child->daxes;
  if (!ISVALID_DATAXES(p) || !ISVALID_DATAXES(c)) {
    ERROR_message("ORNU_make_voxel_warp: a dataset has no valid grid axes");
    RETURN(nullptr);
  }
  THD_WARP *vw = new_zeroed<THD_WARP>();
  if (vw == nullptr) {
    ERROR_message("ORNU_make_voxel_warp: out of memory");
    RETURN(nullptr);
  }
  vw->warp_kind = warp->warp_kind;
  const int npiece = (warp->warp_kind == WARP_AFFINE_TYPE) ? 1 : WARP_TALAIRACH_12_MAPS;
  for (int k = 0; k < npiece; k++) {
    THD_lmap *m = ORNU_voxel_lmap(&warp->piece[k], p, c);
    if (m == nullptr) {
      // Pieces are stored by value inside vw, so this one call releases those already converted.
      free(vw);
      RETURN(nullptr);
    }
    // Overwrites the whole piece, bounds included, so the bounds have to be set after this copy.
    vw->piece[k] = *m;
    free(m);
    THD_lmap &q = vw->piece[k];
    if (npiece == 1) {
      q.lo_ijk[0] = q.lo_ijk[1] = q.lo_ijk[2] = 0.0f;
      q.hi_ijk[0] = static_cast<float>(c->nxx - 1);
      q.hi_ijk[1] = static_cast<float>(c->nyy - 1);
      q.hi_ijk[2] = static_cast<float>(c->nzz - 1);
    } else {
      // The box is read from the original warp in DICOM mm, because the new map's own bounds are
      // still zero.
      THD_fvec3 lo{{warp->piece[k].lo_ijk[0], warp->piece[k].lo_ijk[1], warp->piece[k].lo_ijk[2]}};
      THD_fvec3 hi{{warp->piece[k].hi_ijk[0], warp->piece[k].hi_ijk[1], warp->piece[k].hi_ijk[2]}};
      lo = THD_3dmm_to_3dfind(child, THD_dicomm_to_3dmm(child, lo));
      hi = THD_3dmm_to_3dfind(child, THD_dicomm_to_3dmm(child, hi));
      // on an axis of negative spacing the corners swap: keep low <= high
      for (int a = 0; a < 3; a++) {
        // Each axis is ordered separately, since only some may run backwards: corners at indices 5
        // and 3 become the range 3..5.
        q.lo_ijk[a] = std::fmin(lo.xyz[a], hi.xyz[a]);
        q.hi_ijk[a] = std::fmax(lo.xyz[a], hi.xyz[a]);
      }
    }
  }
  RETURN(vw);
}

// Returns null without a message, so reporting is left to the caller. Neither input is changed.
THD_lmap *ORNU_compose_lmaps(const THD_lmap *A, const THD_lmap *B) {
  if (A == nullptr || B == nullptr) return nullptr;
  const mat33 F = mat_mul(A->fwd_mat, B->fwd_mat);
  mat33 Finv;
  if (!THD_mat33_invert_checked(F, &Finv)) return nullptr;
  THD_lmap *r = new_zeroed<THD_lmap>();
  if (r == nullptr) return nullptr;
  r->map_kind = 0;
  r->fwd_mat = F;
  r->inv_mat = Finv;
  float s[3];
  // A(B x - sb) - sa expands to AB x - (A sb + sa), so B's shift must pass through A's matrix
  // before A's own is added.
  mat_vec(A->fwd_mat, B->fwd_shift, s);
  for (int a = 0; a < 3; a++) s[a] += A->fwd_shift[a];
  float is[3];
  mat_vec(Finv, s, is);
  for (int a = 0; a < 3; a++) {
    r->fwd_shift[a] = s[a];
    r->inv_shift[a] = -is[a];
    // A produces the final output, so its box still describes the result; B's box is not used.
    r->lo_ijk[a] = A->lo_ijk[a];
    r->hi_ijk[a] = A->hi_ijk[a];
  }
  return r;
}

void ORNU_compose_warps(THD_WARP *w1, const THD_WARP *w2) {
  if (w1 == nullptr || w2 == nullptr) return;
  // Packs both kinds into one number for the branches below: 1 means w1 has twelve pieces and w2
  // is affine, 100 the reverse.
  const int code = 100 * w2->warp_kind + w1->warp_kind;
  // Work goes into a copy because lhs points into w1; writing there early would alter maps still
  // to be multiplied, and a later failure would leave w1 half changed.
  THD_WARP out = *w1;
  int n = 0;
  const THD_lmap *lhs[WARP_TALAIRACH_12_MAPS];
  const THD_lmap *rhs[WARP_TALAIRACH_12_MAPS];
  if (code == 0) {
    n = 1;
    lhs[0] = &w1->piece[0];
    rhs[0] = &w2->piece[0];
  } else if (code == 1) {
    n = WARP_TALAIRACH_12_MAPS;
    // Each piece of w1 keeps its own box, since composition takes its bounds from the left-hand
    // map.
    for (int k = 0; k < n; k++) lhs[k] = &w1->piece[k], rhs[k] = &w2->piece[0];
  } else if (code == 100) {
    n = WARP_TALAIRACH_12_MAPS;
    // Starts the record afresh, as w1 was affine and now becomes a twelve-piece warp. All the
    // pieces take the box of w1's single map.
    memset(&out, 0, sizeof(out));
    out.warp_kind = WARP_TALAIRACH_12_TYPE;
    out.resam_kind = 0;
    for (int k = 0; k < n; k++) lhs[k] = &w1->piece[0], rhs[k] = &w2->piece[k];
  } else {
    w1->warp_kind = -1;
    return;
  }
  for (int k = 0; k < n; k++) {
    THD_lmap *m = ORNU_compose_lmaps(lhs[k], rhs[k]);
    if (m == nullptr) {  // singular product: nothing usable to keep
      // Null can also mean that memory ran out. Either way w1's maps stay as they were, and only
      // its kind marks the failure.
      w1->warp_kind = -1;
      return;
    }
    out.piece[k] = *m;
    free(m);
  }
  *w1 = out;
}

THD_WARP *ORNU_affine_warp_rows(float a11, float a12, float a13, float b1, float a21, float a22, float a23, float b2,
                                float a31, float a32, float a33, float b3) {
  mat33 A;
  A.m[0][0] = a11, A.m[0][1] = a12, A.m[0][2] = a13;
  A.m[1][0] = a21, A.m[1][1] = a22, A.m[1][2] = a23;
  A.m[2][0] = a31, A.m[2][1] = a32, A.m[2][2] = a33;
  mat33 Ai;
  // Inverting before allocating means a refused matrix leaves nothing to free.
  if (!THD_mat33_invert_checked(A, &Ai)) return nullptr;
  THD_WARP *w = new_zeroed<THD_WARP>();
  if (w == nullptr) return nullptr;
  w->warp_kind = WARP_AFFINE_TYPE;
  w->resam_kind = 0;
  THD_lmap &m = w->piece[0];
  m.map_kind = 0;
  m.fwd_mat = A;
  m.inv_mat = Ai;
  const float b[3] = {b1, b2, b3};
  float ib[3];
  mat_vec(Ai, b, ib);
  for (int a = 0; a < 3; a++) {
    // The map form subtracts its shift, so b is stored negated. The inverse Ai y - Ai b already
    // has that form, so Ai b keeps its sign: b = 1 with a unit matrix gives -1 and 1.
    m.fwd_shift[a] = -b[a];
    m.inv_shift[a] = ib[a];
  }
  return w;
}

// A zero translation is passed in the fourth place of each row, so this is the purely linear case.
THD_WARP *ORNU_affine_warp_from_matrix(const float A[3][3]) {
  if (A == nullptr) return nullptr;
  return ORNU_affine_warp_rows(A[0][0], A[0][1], A[0][2], 0.0f, A[1][0], A[1][1], A[1][2], 0.0f, A[2][0], A[2][1],
                               A[2][2], 0.0f);
}

// v is interleaved with the rows as the last number of each, and is negated only inside
// ORNU_affine_warp_rows.
THD_WARP *ORNU_affine_warp_from_matvec(const float A[3][3], const float v[3]) {
  if (A == nullptr || v == nullptr) return nullptr;
  return ORNU_affine_warp_rows(A[0][0], A[0][1], A[0][2], v[0], A[1][0], A[1][1], A[1][2], v[1], A[2][0], A[2][1],
                               A[2][2], v[2]);
}
