/*
 * Translates between grid descriptions in text, 4x4 index-to-DICOM matrices and datasets. The
 * common form is "MATRIX(twelve numbers):nx,ny,nz", with the matrix given row by row. Named
 * templates and orientation-code strings are first converted to it, and the constructor then
 * builds an empty dataset from the result. Comparing, padding and measuring work on the parsed
 * matrix alone and understand only the matrix form. Returned strings are heap copies that the
 * caller frees.
 */
#include "dataset/editing/geometry_strings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"

namespace {

// Checks the prefix only, ignoring case, and accepts null. Whether the numbers are complete is
// left to read_matrix.
bool is_matrix_form(const char *s) { return s != nullptr && strncasecmp(s, "MATRIX(", 7) == 0; }

// The fourth number of each row is the position of voxel 0. Here x runs from -80 to -80 + 160 =
// 80. In the next template the x step is -1, so x runs from 96 down to -96.
const char kTlrc[] = "MATRIX(1,0,0,-80 , 0,1,0,-80 , 0,0,1,-65):161,191,151";
const char kMni2009[] = "MATRIX(-1,0,0,96,0,-1,0,132,0,0,1,-78):193,229,193";

// Reads the fifteen values of a matrix form; false when any is missing.
bool read_matrix(const char *gstr, float m[12], int n[3]) {
  std::string s(gstr);
  for (char &c : s)
    if (c == ',') c = ' ';
  // Parsing starts after the seven characters of "MATRIX(". The "):" must follow the twelfth
  // number directly; a blank before it ends the scan at 12 values and the string is rejected.
  const int got = std::sscanf(s.c_str() + 7, "%f%f%f%f%f%f%f%f%f%f%f%f):%d%d%d", &m[0], &m[1], &m[2], &m[3], &m[4],
                              &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &n[0], &n[1], &n[2]);
  return got == 15;
}

mat44 matrix_from(const float m[12]) {
  mat44 M;
  std::memset(&M, 0, sizeof M);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) M.m[r][c] = m[4 * r + c];
  M.m[3][3] = 1.0f;
  return M;
}

char *dup(const char *s) { return s ? strdup(s) : nullptr; }

}  // namespace

// Names are matched by their beginning, ignoring case. The length test guarantees that the three
// code letters and the colon position can be read. Null is returned for text in none of the
// accepted forms.
char *EDIT_convert_to_geometry_string(const char *gstr) {
  ENTRY("EDIT_convert_to_geometry_string");
  if (gstr == nullptr || std::strlen(gstr) <= 3) RETURN(nullptr);
  if (is_matrix_form(gstr)) RETURN(dup(gstr));
  if (strncasecmp(gstr, "TLRC", 4) == 0) RETURN(dup(kTlrc));
  if (strncasecmp(gstr, "MNI2009", 7) == 0) RETURN(dup(kMni2009));
  if (gstr[3] != ':') RETURN(nullptr);

  THD_COORDER cord;
  char code[4] = {gstr[0], gstr[1], gstr[2], '\0'};
  THD_coorder_fill(code, &cord);
  std::string s(gstr);
  for (char &c : s)
    if (c == ',') c = ' ';
  // "D:" after the orientation code says that the origins are already DICOM coordinates. They then
  // skip the conversion below, while the voxel steps are still converted.
  const bool dicom_origin = (s.size() >= 6 && s[4] == 'D' && s[5] == ':');
  int nx = -1, ny = -1, nz = -1;
  float xo = 0, yo = 0, zo = 0, dx = -1, dy = -1, dz = -1;
  const int got = std::sscanf(s.c_str() + (dicom_origin ? 6 : 4), "%d%f%f%d%f%f%d%f%f", &nx, &xo, &dx, &ny, &yo, &dy,
                              &nz, &zo, &dz);
  // Writing the size tests as !(d > 0) also rejects NaN.
  if (got < 9 || nx < 1 || ny < 1 || nz < 1 || !(dx > 0) || !(dy > 0) || !(dz > 0)) {
    if (dicom_origin) ERROR_message("Negative or 0 voxel counts or voxel sizes");
    RETURN(nullptr);
  }
  float col[3][3] = {{dx, 0, 0}, {0, dy, 0}, {0, 0, dz}};
  for (auto &c : col) THD_coorder_to_dicom(&cord, &c[0], &c[1], &c[2]);
  if (!dicom_origin) THD_coorder_to_dicom(&cord, &xo, &yo, &zo);
  const float org[3] = {xo, yo, zo};
  char buf[666];
  float M[3][4];
  for (int r = 0; r < 3; ++r) {
    // col[c] is the DICOM step along grid axis c, so it becomes column c of the matrix, hence the
    // swapped indices.
    for (int c = 0; c < 3; ++c) M[r][c] = col[c][r];
    M[r][3] = org[r];
  }
  // Four decimals are kept, so a spacing of 0.33333 becomes 0.3333.
  std::snprintf(buf, sizeof buf, "MATRIX(%.4f,%.4f,%.4f,%.4f , %.4f,%.4f,%.4f,%.4f , %.4f,%.4f,%.4f,%.4f):%d,%d,%d",
                M[0][0], M[0][1], M[0][2], M[0][3], M[1][0], M[1][1], M[1][2], M[1][3], M[2][0], M[2][1], M[2][2],
                M[2][3], nx, ny, nz);
  RETURN(dup(buf));
}

THD_3DIM_DATASET *EDIT_geometry_constructor(const char *gstr, const char *prefix) {
  ENTRY("EDIT_geometry_constructor");
  char *geom = EDIT_convert_to_geometry_string(gstr);
  if (geom == nullptr) RETURN(nullptr);
  if (!is_matrix_form(geom)) {
    std::free(geom);
    RETURN(nullptr);
  }
  // The view is chosen from the caller's text, because the converted string no longer carries the
  // template's name.
  const int view = (strncasecmp(gstr, "TLRC", 4) == 0 || strncasecmp(gstr, "MNI", 3) == 0) ? 2 : 0;
  float m[12];
  int n[3];
  const bool ok = read_matrix(geom, m, n);
  std::free(geom);
  if (!ok) RETURN(nullptr);

  mat44 M = matrix_from(m);
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  dset->daxes->ijk_to_dicom = M;
  dset->daxes->ijk_to_dicom_real = M;

  mat33 R;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R.m[r][c] = M.m[r][c];
  THD_ivec3 orc = THD_mat44_to_orient_codes(R);
  THD_fvec3 del, org;
  for (int a = 0; a < 3; ++a) {
    const double len =
        std::sqrt(static_cast<double>(M.m[0][a]) * M.m[0][a] + static_cast<double>(M.m[1][a]) * M.m[1][a] +
                  static_cast<double>(M.m[2][a]) * M.m[2][a]);
    const int code = orc.ijk[a];
    // The spacing is the length of the matrix column, signed by the orientation code. Halving the
    // code gives the DICOM row that holds the origin: column (0,-2,0) with code 2 yields spacing
    // -2 and the origin from row 1.
    del.xyz[a] = static_cast<float>((code == 1 || code == 2 || code == 5) ? -len : len);
    org.xyz[a] = M.m[code / 2][3];
  }
  THD_ivec3 nxyz{{n[0], n[1], n[2]}};
  // A grid the editor refuses (counts, spacings or orientation) gives no dataset, never one on the default grid.
  if (EDIT_dset_items(dset, EKV_nxyz, nxyz, EKV_none) != 0 ||
      EDIT_dset_items(dset, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orc, EKV_none) != 0) {
    ERROR_message("EDIT_geometry_constructor: the grid of '%s' is refused", gstr);
    THD_free_dataset(dset);
    RETURN(nullptr);
  }
  const char *pfx = (prefix != nullptr && THD_filename_is_safe(prefix)) ? prefix : "gggeom";
  EDIT_dset_items(dset, EKV_prefix, pfx, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_view_type, view, EKV_type,
                  HEAD_FUNC_TYPE, EKV_func_type, FUNC_BUCK_TYPE, EKV_none);
  // Marked after the renaming above, which draws a fresh identifier code and would otherwise drop the mark.
  std::memcpy(dset->idcode.str, "GEO", 3);
  RETURN(dset);
}

char *EDIT_mat44_to_geomstring(int nx, int ny, int nz, mat44 m) {
  std::string s = "MATRIX(";
  char num[64];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      format_float_compact(num, m.m[r][c]);
      if (r > 0 || c > 0) s += ',';
      s += num;
    }
  s += "):" + std::to_string(nx) + "," + std::to_string(ny) + "," + std::to_string(nz);
  return dup(s.c_str());
}

char *EDIT_dset_geometry_string(THD_3DIM_DATASET *dset) {
  ENTRY("EDIT_dset_geometry_string");
  if (!ISVALID_DSET(dset)) RETURN(nullptr);
  THD_DATAXES *ax = dset->daxes;
  // A zero in this corner means the real matrix was never filled in. It is then computed and
  // stored, so the call can change the dataset's axes.
  if (ax->ijk_to_dicom_real.m[3][3] == 0.0f) {
    THD_daxes_set_ijk_to_dicom(ax);
    ax->ijk_to_dicom_real = ax->ijk_to_dicom;
  }
  RETURN(EDIT_mat44_to_geomstring(ax->nxx, ax->nyy, ax->nzz, ax->ijk_to_dicom_real));
}

// Identity and zero counts are set first, so nx stays 0 when the text cannot be read, and callers
// test that. Template names and orientation-code strings are not converted here and end up the
// same way.
EDIT_GEOMETRY *EDIT_geomstring_to_mat44(EDIT_GEOMETRY *geom, const char *gstr) {
  if (geom == nullptr) return nullptr;
  std::memset(&geom->ijk_to_dicom, 0, sizeof(mat44));
  for (int i = 0; i < 4; ++i) geom->ijk_to_dicom.m[i][i] = 1.0f;
  geom->nx = geom->ny = geom->nz = 0;
  float m[12];
  int n[3];
  if (is_matrix_form(gstr) && read_matrix(gstr, m, n)) {
    geom->ijk_to_dicom = matrix_from(m);
    geom->nx = n[0];
    geom->ny = n[1];
    geom->nz = n[2];
  }
  return geom;
}

THD_fvec3 EDIT_geomstring_voxel_sizes(const char *gstr) {
  EDIT_GEOMETRY g;
  EDIT_geomstring_to_mat44(&g, gstr);
  THD_fvec3 out{{0, 0, 0}};
  if (g.nx != 0) {
    for (int a = 0; a < 3; ++a) {
      const float *col[3] = {&g.ijk_to_dicom.m[0][a], &g.ijk_to_dicom.m[1][a], &g.ijk_to_dicom.m[2][a]};
      // The length of a matrix column is the voxel size, positive even for axes that run
      // backwards.
      out.xyz[a] = std::sqrt(*col[0] * *col[0] + *col[1] * *col[1] + *col[2] * *col[2]);
    }
  }
  return out;
}

float EDIT_geomstring_diff(const char *gs1, const char *gs2) {
  if (gs1 == nullptr || gs2 == nullptr) return 666.0f;
  if (strcasecmp(gs1, gs2) == 0) return 0.0f;
  EDIT_GEOMETRY a, b;
  EDIT_geomstring_to_mat44(&a, gs1);
  EDIT_geomstring_to_mat44(&b, gs2);
  float d = 0.0f;
  // Sums the absolute differences of the twelve matrix entries; each differing count then adds
  // 1000. An x origin shifted by 2 together with a different nx gives 1002.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) d += std::fabs(a.ijk_to_dicom.m[r][c] - b.ijk_to_dicom.m[r][c]);
  if (a.nx != b.nx) d += 1000.0f;
  if (a.ny != b.ny) d += 1000.0f;
  if (a.nz != b.nz) d += 1000.0f;
  return d;
}

char *EDIT_geomstring_pad(const char *gs, int n) {
  if (n <= 0) return nullptr;
  EDIT_GEOMETRY g;
  EDIT_geomstring_to_mat44(&g, gs);
  if (g.nx <= 0) return nullptr;
  mat44 &M = g.ijk_to_dicom;
  const float fn = static_cast<float>(-n);
  // Moves the origin back n voxels along all three axes, so old voxel (0,0,0) becomes (n,n,n).
  // With n = 2 and unit spacing, an origin of -80 becomes -82 and 161 voxels become 165.
  for (int r = 0; r < 3; ++r) M.m[r][3] = M.m[r][3] + (fn * M.m[r][0] + fn * M.m[r][1]) + fn * M.m[r][2];
  return EDIT_mat44_to_geomstring(g.nx + 2 * n, g.ny + 2 * n, g.nz + 2 * n, M);
}

// When all strings match the first within 0.01, a copy of the first is returned. Otherwise the
// result is an axis-aligned cubic grid over the joint bounding box of the grids that could be
// built.
char *EDIT_geomstring_from_collection(int nstr, char **gsar) {
  ENTRY("EDIT_geomstring_from_collection");
  if (nstr <= 0 || gsar == nullptr) RETURN(nullptr);
  if (nstr == 1) RETURN(dup(gsar[0]));
  int ndiff = 0;
  for (int i = 1; i < nstr; ++i)
    if (EDIT_geomstring_diff(gsar[0], gsar[i]) > 0.01f) ++ndiff;
  if (ndiff == 0) RETURN(dup(gsar[0]));
  float lo[3] = {1e10f, 1e10f, 1e10f}, hi[3] = {-1e10f, -1e10f, -1e10f}, d = 1e10f;
  for (int i = 0; i < nstr; ++i) {
    THD_3DIM_DATASET *ds = EDIT_geometry_constructor(gsar[i], "Junk");
    if (ds == nullptr) continue;
    THD_daxes_dicom_bbox(ds->daxes);
    const THD_DATAXES *ax = ds->daxes;
    lo[0] = std::min(lo[0], ax->dicom_xxmin);
    lo[1] = std::min(lo[1], ax->dicom_yymin);
    lo[2] = std::min(lo[2], ax->dicom_zzmin);
    hi[0] = std::max(hi[0], ax->dicom_xxmax);
    hi[1] = std::max(hi[1], ax->dicom_yymax);
    hi[2] = std::max(hi[2], ax->dicom_zzmax);
    d = std::min(d, std::fabs(ax->xxdel));
    d = std::min(d, std::fabs(ax->yydel));
    THD_free_dataset(ds);
  }
  int n[3];
  // The cast drops a partial step: an extent of 160 or 161 with d = 2 gives 81 voxels.
  for (int a = 0; a < 3; ++a) n[a] = static_cast<int>((hi[a] - lo[a]) / d) + 1;
  mat44 M;
  std::memset(&M, 0, sizeof M);
  for (int a = 0; a < 3; ++a) {
    M.m[a][a] = d;
    M.m[a][3] = lo[a];
  }
  M.m[3][3] = 1.0f;
  RETURN(EDIT_mat44_to_geomstring(n[0], n[1], n[2], M));
}

char *EDIT_geomstring_from_corners(float x1, float x2, float y1, float y2, float z1, float z2, float dx, float dy,
                                   float dz) {
  // Zero steps are refused because the counts below divide by them.
  if (dx == 0.0f || dy == 0.0f || dz == 0.0f) return nullptr;
  const float c1[3] = {x1, y1, z1}, c2[3] = {x2, y2, z2}, st[3] = {dx, dy, dz};
  int n[3];
  mat44 M;
  std::memset(&M, 0, sizeof M);
  for (int a = 0; a < 3; ++a) {
    const float lo = std::min(c1[a], c2[a]), hi = std::max(c1[a], c2[a]);
    n[a] = static_cast<int>((st[a] > 0 ? (hi - lo) / st[a] : (lo - hi) / st[a])) + 1;
    M.m[a][a] = st[a];
    M.m[a][3] = lo;
  }
  M.m[3][3] = 1.0f;
  return EDIT_mat44_to_geomstring(n[0], n[1], n[2], M);
}

THD_3DIM_DATASET *EDIT_make_random_dataset(int nx, int ny, int nz, int nsub) {
  ENTRY("EDIT_make_random_dataset");
  if (nx < 2) RETURN(nullptr);
  // The requested count is kept before clamping, so that a time axis is added only when at least
  // two sub-bricks were asked for.
  const int nreq = nsub;
  if (ny <= 0) ny = nx;
  if (nz < 2) nz = 1;
  if (nsub < 2) nsub = 1;
  char gstr[256];
  std::snprintf(gstr, sizeof gstr, "RAI:%d,0,1.0,%d,0,1.0,%d,0,1.0", nx, ny, nz);
  THD_3DIM_DATASET *dset = EDIT_geometry_constructor(gstr, "jRandomDataset");
  if (dset == nullptr) RETURN(nullptr);
  EDIT_dset_items(dset, EKV_nvals, nsub, EKV_none);
  if (nreq >= 2) EDIT_dset_items(dset, EKV_ntt, nsub, EKV_ttdel, 1.0, EKV_none);
  const int64_t nvox = static_cast<int64_t>(nx) * ny * nz;
  for (int k = 0; k < nsub; ++k) {
    // A null array makes the dataset allocate its own zero-filled floats, which are then filled in
    // place with values from -1 up to, but not including, 1.
    EDIT_substitute_brick(dset, k, MRI_float, nullptr);
    float *far = static_cast<float *>(DSET_ARRAY(dset, k));
    for (int64_t i = 0; i < nvox; ++i) far[i] = 2.0f * static_cast<float>(drand48()) - 1.0f;
    // These discarded draws advance the shared generator between sub-bricks. Removing them would
    // change the later sub-bricks obtained from a given seed.
    if (k < nsub - 1 && nvox % 32 == 0)
      for (int j = 0; j < 17; ++j) (void)drand48();
  }
  RETURN(dset);
}
