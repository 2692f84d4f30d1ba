/*
 * Converts points between voxel indices, dataset-order millimetres and DICOM-order millimetres,
 * and translates orientation codes to letters and back. Two steps do the work: a scale and shift
 * per storage axis, and a permutation chosen by the orientation codes. The surface forms look up
 * the volume parent first; the list forms take it as an argument and overwrite the nodes, and the
 * composite ones chain two simpler forms. The dataset forms leave the arithmetic to the THD_
 * routines.
 */
#include "surface/objects/volume_parent_coordinates.h"

#include <cmath>
#include <cstdio>

#include "dataset/coordinates.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

namespace {

const char *const kAxisCodeName[3] = {"xxorient", "yyorient", "zzorient"};

// True when all three codes are 0-5; otherwise the message names the first
// bad axis.  A bad code is reported and the conversion refused rather than
// ending the program: a library routine reports and returns.
bool codes_ok(const char *FuncName, const int codes[3]) {
  for (int a = 0; a < 3; ++a) {
    if (codes[a] < 0 || codes[a] > 5) {
      fprintf(stderr, "%s: illegal %s code.\n", FuncName, kAxisCodeName[a]);
      return false;
    }
  }
  return true;
}

const PLIV_VOLPAR *volpar_of(const char *FuncName, const PLIV_SurfaceObject *SO) {
  if (SO && SO->VolPar) return SO->VolPar;
  fprintf(stderr, "Error %s: NULL SO or SO->VolPar\n", FuncName);
  return nullptr;
}

struct Grid {
  int n[3];
  float d[3];
  float o[3];
};
Grid grid_of(const PLIV_VOLPAR *VP) {
  return {{VP->nx, VP->ny, VP->nz}, {VP->dx, VP->dy, VP->dz}, {VP->xorg, VP->yorg, VP->zorg}};
}

float clamp_find(float f, int n) {
  if (f < 0.0f) return 0.0f;
  if (f > static_cast<float>(n - 1)) return static_cast<float>(n - 1);
  return f;
}

// The nearest-voxel rule of PLIV_THD_3dmm_to_3dind; *clamped set when the
// value had to be brought into 0 .. n - 1.
int nearest_index(float m, float o, float d, int n, int *clamped) {
  // With o = 0 and d = 3, m = 7.6 gives f = 2.533 and r = 3.032, so voxel 3. Adding 0.499 rather
  // than 0.5 sends an exact half down: f = 2.5 gives 2.999, so voxel 2.
  const float f = (m - o) / d;
  const double r = static_cast<double>(f) + 0.499;
  // Casting a double outside the int range is undefined, so such values are settled first. A huge
  // finite positive value goes to the last voxel; a huge negative one, an infinity or a NaN goes
  // to 0.
  if (!std::isfinite(r) || r < static_cast<double>(INT32_MIN) || r > static_cast<double>(INT32_MAX)) {
    *clamped = 1;
    return (std::isfinite(r) && r > 0.0) ? n - 1 : 0;
  }
  int i = static_cast<int>(r);
  // Truncation already takes r between -1 and 0 to voxel 0, so a point slightly before the first
  // centre, such as f = -0.7, is not flagged.
  if (i < 0) {
    i = 0;
    *clamped = 1;
  } else if (i >= n) {
    i = n - 1;
    *clamped = 1;
  }
  return i;
}

// Sets the flag but does not clear it, so the caller must start it at 0. Without a volume parent
// the flag stays as it was.
THD_ivec3 mm_to_ind(const char *FuncName, const PLIV_SurfaceObject *SO, THD_fvec3 fv, int *clamped) {
  THD_ivec3 out{{0, 0, 0}};
  const PLIV_VOLPAR *VP = volpar_of(FuncName, SO);
  if (!VP) return out;
  const Grid g = grid_of(VP);
  for (int a = 0; a < 3; ++a) out.ijk[a] = nearest_index(fv.xyz[a], g.o[a], g.d[a], g.n[a], clamped);
  return out;
}

bool null_inputs(const char *FuncName, const float *NodeList, const PLIV_VOLPAR *VP) {
  if (NodeList && VP) return false;
  PLIV_SL_Err("Null NodeList || Null VolPar");
  return true;
}

// out[code / 2] = in[a] for every storage axis a (to DICOM) or the inverse.
void reorder(const int codes[3], const float in[3], float out[3], bool to_dicom) {
  // With codes 3, 5, 0 the values (10, 20, 30) become (30, 10, 20) in DICOM order, and the inverse
  // restores them. The codes must come from three different pairs for each component to receive
  // one value, and in and out must not overlap.
  for (int a = 0; a < 3; ++a) {
    // Codes 2k and 2k + 1 name the same axis in opposite directions, so halving gives the
    // component. No sign changes here because the signed spacing already carries the direction.
    const int c = codes[a] / 2;
    if (to_dicom)
      out[c] = in[a];
    else
      out[a] = in[c];
  }
}

bool vec_reorder(const char *FuncName, float *NodeList, int N_Node, const PLIV_VOLPAR *VP, bool to_dicom) {
  if (null_inputs(FuncName, NodeList, VP)) return false;
  const int codes[3] = {VP->xxorient, VP->yyorient, VP->zzorient};
  // Checked before the loop, so a bad code leaves every node as it was.
  if (!codes_ok(FuncName, codes)) return false;
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + 3 * static_cast<size_t>(n);
    // reorder writes into p, so it must read from a copy.
    const float in[3] = {p[0], p[1], p[2]};
    reorder(codes, in, p, to_dicom);
  }
  return true;
}

// Letters of each code: first, last.
constexpr char kFirst[6] = {'R', 'L', 'P', 'A', 'I', 'S'};
constexpr char kLast[6] = {'L', 'R', 'A', 'P', 'S', 'I'};

int letter_code(char c) {
  switch (c) {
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

THD_fvec3 PLIV_THD_3dfind_to_3dmm_vp(const PLIV_VOLPAR *VP, THD_fvec3 iv) {
  static const char FuncName[] = {"PLIV_THD_3dfind_to_3dmm_vp"};
  if (!VP) {
    fprintf(stderr, "Error %s: NULL VolPar\n", FuncName);
    return iv;
  }
  const Grid g = grid_of(VP);
  THD_fvec3 out;
  // Indices are not clamped: origin -90 and spacing 1.5 put index 10 at -75 and index -2 at -93.
  for (int a = 0; a < 3; ++a) out.xyz[a] = g.o[a] + iv.xyz[a] * g.d[a];
  return out;
}

THD_fvec3 PLIV_THD_3dfind_to_3dmm(const PLIV_SurfaceObject *SO, THD_fvec3 iv) {
  static const char FuncName[] = {"PLIV_THD_3dfind_to_3dmm"};
  const PLIV_VOLPAR *VP = volpar_of(FuncName, SO);
  return VP ? PLIV_THD_3dfind_to_3dmm_vp(VP, iv) : iv;
}

THD_fvec3 PLIV_THD_3dind_to_3dmm(const PLIV_SurfaceObject *SO, THD_ivec3 iv) {
  static const char FuncName[] = {"PLIV_THD_3dind_to_3dmm"};
  THD_fvec3 f;
  for (int a = 0; a < 3; ++a) f.xyz[a] = static_cast<float>(iv.ijk[a]);
  const PLIV_VOLPAR *VP = volpar_of(FuncName, SO);
  return VP ? PLIV_THD_3dfind_to_3dmm_vp(VP, f) : f;
}

THD_fvec3 PLIV_THD_3dmm_to_3dfind(const PLIV_SurfaceObject *SO, THD_fvec3 fv) {
  static const char FuncName[] = {"PLIV_THD_3dmm_to_3dfind"};
  const PLIV_VOLPAR *VP = volpar_of(FuncName, SO);
  if (!VP) return fv;
  const Grid g = grid_of(VP);
  THD_fvec3 out;
  // The spacing must be nonzero. Because of the clamp this inverts PLIV_THD_3dfind_to_3dmm only
  // for points within the grid.
  for (int a = 0; a < 3; ++a) out.xyz[a] = clamp_find((fv.xyz[a] - g.o[a]) / g.d[a], g.n[a]);
  return out;
}

THD_ivec3 PLIV_THD_3dmm_to_3dind(const PLIV_SurfaceObject *SO, THD_fvec3 fv) {
  static const char FuncName[] = {"PLIV_THD_3dmm_to_3dind"};
  int clamped = 0;
  return mm_to_ind(FuncName, SO, fv, &clamped);
}

THD_ivec3 PLIV_THD_3dmm_to_3dind_warn(const PLIV_SurfaceObject *SO, THD_fvec3 fv, int *out) {
  static const char FuncName[] = {"PLIV_THD_3dmm_to_3dind_warn"};
  int clamped = 0;
  THD_ivec3 r = mm_to_ind(FuncName, SO, fv, &clamped);
  if (out) *out = clamped;
  return r;
}

bool PLIV_THD_3dmm_to_dicomm(int xxorient, int yyorient, int zzorient, THD_fvec3 imv, THD_fvec3 *out) {
  static const char FuncName[] = {"PLIV_THD_3dmm_to_dicomm"};
  const int codes[3] = {xxorient, yyorient, zzorient};
  if (!codes_ok(FuncName, codes) || !out) return false;
  reorder(codes, imv.xyz, out->xyz, true);
  return true;
}

bool PLIV_THD_dicomm_to_3dmm(int xxorient, int yyorient, int zzorient, THD_fvec3 dicv, THD_fvec3 *out) {
  static const char FuncName[] = {"PLIV_THD_dicomm_to_3dmm"};
  const int codes[3] = {xxorient, yyorient, zzorient};
  if (!codes_ok(FuncName, codes) || !out) return false;
  reorder(codes, dicv.xyz, out->xyz, false);
  return true;
}

bool PLIV_vec_3dfind_to_3dmm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_3dfind_to_3dmm"};
  if (null_inputs(FuncName, NodeList, VP)) return false;
  const Grid g = grid_of(VP);
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + 3 * static_cast<size_t>(n);
    for (int a = 0; a < 3; ++a) p[a] = g.o[a] + p[a] * g.d[a];
  }
  return true;
}

bool PLIV_vec_3dmm_to_3dfind(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_3dmm_to_3dfind"};
  if (null_inputs(FuncName, NodeList, VP)) return false;
  const Grid g = grid_of(VP);
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + 3 * static_cast<size_t>(n);
    for (int a = 0; a < 3; ++a) p[a] = clamp_find((p[a] - g.o[a]) / g.d[a], g.n[a]);
  }
  return true;
}

bool PLIV_vec_3dmm_to_dicomm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_3dmm_to_dicomm"};
  return vec_reorder(FuncName, NodeList, N_Node, VP, true);
}

bool PLIV_vec_dicomm_to_3dmm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_dicomm_to_3dmm"};
  return vec_reorder(FuncName, NodeList, N_Node, VP, false);
}

bool PLIV_vec_3dfind_to_dicomm(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_3dfind_to_dicomm"};
  if (null_inputs(FuncName, NodeList, VP)) return false;
  // Check the codes before any node moves, so a failure leaves the list whole.
  const int codes[3] = {VP->xxorient, VP->yyorient, VP->zzorient};
  if (!codes_ok(FuncName, codes)) return false;
  // Scaling must come first: origin and spacing belong to storage axes and no longer match the
  // components once the nodes are in DICOM order.
  return PLIV_vec_3dfind_to_3dmm(NodeList, N_Node, VP) && PLIV_vec_3dmm_to_dicomm(NodeList, N_Node, VP);
}

bool PLIV_vec_dicomm_to_3dfind(float *NodeList, int N_Node, const PLIV_VOLPAR *VP) {
  static const char FuncName[] = {"PLIV_vec_dicomm_to_3dfind"};
  if (null_inputs(FuncName, NodeList, VP)) return false;
  // Undoes the two steps in reverse order. The reordering runs first and tests the codes itself,
  // so a bad code still stops the work before a node moves.
  return PLIV_vec_dicomm_to_3dmm(NodeList, N_Node, VP) && PLIV_vec_3dmm_to_3dfind(NodeList, N_Node, VP);
}

bool PLIV_THD_3dfind_to_dicomm(THD_3DIM_DATASET *dset, float i, float j, float k, float *out) {
  THD_fvec3 f{{i, j, k}};
  const THD_fvec3 d = THD_3dmm_to_dicomm(dset, THD_3dfind_to_3dmm(dset, f));
  for (int a = 0; a < 3; ++a) out[a] = d.xyz[a];
  return true;
}

bool PLIV_THD_dicomm_to_3dfind(THD_3DIM_DATASET *dset, float x, float y, float z, float *out) {
  THD_fvec3 d{{x, y, z}};
  const THD_fvec3 f = THD_3dmm_to_3dfind(dset, THD_dicomm_to_3dmm(dset, d));
  for (int a = 0; a < 3; ++a) out[a] = f.xyz[a];
  return true;
}

int64_t PLIV_THD_dicomm_to_1dind(THD_3DIM_DATASET *dset, float x, float y, float z, int *ijk) {
  float f[3];
  (void)PLIV_THD_dicomm_to_3dfind(dset, x, y, z, f);
  // Truncates where PLIV_THD_3dmm_to_3dind rounds: 4.9 gives 4 here and 5 there.
  const int i = static_cast<int>(f[0]), j = static_cast<int>(f[1]), k = static_cast<int>(f[2]);
  if (ijk) {
    ijk[0] = i;
    ijk[1] = j;
    ijk[2] = k;
  }
  // 64-bit sizes keep the offset from overflowing an int on large grids. With nx = ny = 256, voxel
  // (1, 2, 3) is at 1 + 256 * (2 + 256 * 3) = 197121.
  const int64_t nx = DSET_NX(dset), ny = DSET_NY(dset);
  return i + nx * (j + ny * static_cast<int64_t>(k));
}

void PLIV_orcode_to_orstring(int xxorient, int yyorient, int zzorient, char *orstr) {
  static const char FuncName[] = {"PLIV_orcode_to_orstring"};
  if (!orstr) {
    PLIV_SL_Err("NULL string");
    return;
  }
  orstr[0] = '\0';
  const int codes[3] = {xxorient, yyorient, zzorient};
  for (int p = 0; p < 3; ++p) {
    if (codes[p] < 0 || codes[p] > 5) {
      fprintf(stderr, "Error %s: illegal %s code (%d).\n", FuncName, kAxisCodeName[p], codes[p]);
      return;
    }
    // Codes 0, 3, 4 give "RAI" followed by "LPS".
    orstr[p] = kFirst[codes[p]];
    orstr[p + 3] = kLast[codes[p]];
  }
}

bool PLIV_ok_orstring(const char *orstr) {
  if (!orstr) return false;
  int seen[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    const int c = letter_code(orstr[p]);
    if (c < 0) return false;  // also the string's end
    // Counts letters per axis pair, so "RLI" fails with two on the first pair. Characters after
    // the third are not looked at.
    ++seen[c / 2];
  }
  return seen[0] == 1 && seen[1] == 1 && seen[2] == 1;
}

bool PLIV_orstring_to_orcode(const char *orstr, int orient[3]) {
  static const char FuncName[] = {"PLIV_orstring_to_orcode"};
  if (!orstr) {
    PLIV_SL_Err("NULL string");
    return false;
  }
  if (!PLIV_ok_orstring(orstr)) {
    PLIV_SL_Err("Bad orientation string");
    return false;
  }
  for (int p = 0; p < 3; ++p) orient[p] = letter_code(orstr[p]);
  return true;
}

int PLIV_flip_orient(int orient) {
  static const char FuncName[] = {"PLIV_flip_orient"};
  if (orient < 0 || orient > 5) {
    fprintf(stderr, "Error %s: illegal orientation code (%d).\n", FuncName, orient);
    return -1;
  }
  // Opposite codes differ only in the lowest bit: 2 becomes 3 and 5 becomes 4.
  return orient ^ 1;
}

bool PLIV_CoordChange(const char *orc_in, const char *orc_out, float *XYZ, int N) {
  static const char FuncName[] = {"PLIV_CoordChange"};
  int in[3], out[3];
  if (!PLIV_orstring_to_orcode(orc_in, in)) {
    PLIV_SL_Err("Bad in code");
    return false;
  }
  if (!PLIV_orstring_to_orcode(orc_out, out)) {
    PLIV_SL_Err("Bad out code");
    return false;
  }
  int from[3];
  float sign[3];
  // Finds, for each output axis, the input axis of the same pair and its sign. Both strings hold
  // each pair once, so there is a match. RAI to ASR gives from = 1, 2, 0 and sign = 1, -1, 1,
  // which turns (1, 2, 3) into (2, -3, 1).
  for (int o = 0; o < 3; ++o) {
    from[o] = 0;
    sign[o] = 1.0f;
    for (int i = 0; i < 3; ++i) {
      if (in[i] == out[o] || in[i] == (out[o] ^ 1)) {
        from[o] = i;
        sign[o] = (in[i] == out[o]) ? 1.0f : -1.0f;
        break;
      }
    }
  }
  // Null nodes with two valid strings count as success.
  if (!XYZ) return true;
  for (int n = 0; n < N; ++n) {
    float *p = XYZ + 3 * static_cast<size_t>(n);
    const float v[3] = {p[0], p[1], p[2]};
    for (int o = 0; o < 3; ++o) p[o] = sign[o] * v[from[o]];
  }
  return true;
}

void PLIV_originmekra_2_originHEAD(const int orient[3], float origin[3]) {
  // Codes 0, 3 and 4 are the axes that run in the positive DICOM direction. With codes 0, 3, 5 an
  // origin of (90, 126, 72) becomes (-90, -126, 72).
  for (int a = 0; a < 3; ++a)
    if (orient[a] == 0 || orient[a] == 3 || orient[a] == 4) origin[a] = -origin[a];
}

void PLIV_sizemekra_2_deltaHEAD(const int orient[3], float delta[3]) {
  // The complement of the origin's test, so an axis has either its origin or its size negated.
  // Codes 0, 3, 5 turn sizes (1, 1, 1.5) into (1, 1, -1.5).
  for (int a = 0; a < 3; ++a)
    if (!(orient[a] == 0 || orient[a] == 3 || orient[a] == 4)) delta[a] = -delta[a];
}
