/*
 * Moves surface nodes in place between the convention of their file type and DICOM order, and lays
 * the volume's registration transform on top. A file type code picks a convention, the convention
 * indexes a table of function pairs, and the aligner or deligner runs one function of the pair.
 * Alignment converts first, then applies the matrix, then refreshes the dimensions, because the
 * matrix works on converted coordinates. APPLIED_A2Exp_XFORM on the surface carries the outcome
 * between calls and blocks a second transform. The last two public functions stand apart and work
 * on bare arrays of three floats per point.
 */
#include "surface/loading/volume_parent_alignment.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataset/coordinates.h"
#include "runtime/pliv_basics.h"
#include "surface/formats/surface_file_types.h"
#include "surface/formats/surface_metadata.h"
#include "surface/geometry/flatness_tests.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "surface/objects/volume_parent.h"
#include "surface/objects/volume_parent_coordinates.h"

namespace {

// Floats from one node to the next; a NodeDim of zero or less is read as 3. The loops that use it
// touch the first three values of a node and leave the rest alone.
int stride_of(const PLIV_SurfaceObject *SO) { return SO->NodeDim > 0 ? SO->NodeDim : 3; }

// Its own inverse, so both SureFit directions share it: (10, -20, 30) becomes (-10, 20, 30), and a
// second pass restores it.
void negate_xy(PLIV_SurfaceObject *SO) {
  const int st = stride_of(SO);
  for (int n = 0; n < SO->N_Node; ++n) {
    // Widened before the multiplication, so a large node count cannot overflow int.
    float *p = SO->NodeList + static_cast<size_t>(n) * st;
    p[0] = -p[0];
    p[1] = -p[1];
  }
}

// The cropping shift of a SureFit surface, and its caret version.
void surefit_shift(const PLIV_SureFitAC *sf, float D[3], float *version) {
  // With 90 in the whole volume and 60 in the cropped one the shift is 30. A null record gives
  // zero shift and version -1, which sends the caller down its branch for versions below 5.2.
  for (int a = 0; a < 3; ++a) D[a] = sf ? sf->AC_WholeVolume[a] - sf->AC[a] : 0.0f;
  *version = sf ? sf->caret_version : -1.0f;
}

// Call it after the last change to the nodes, as the dimensions are worked out again from them.
// The old block is reset before the new values are set.
void finish_dims(PLIV_SurfaceObject *SO) {
  (void)PLIV_SO_reset_dims_block(SO);
  (void)PLIV_SetSODims(SO);
}

// Adds sign times c to every node, so one function takes a centre away (-1) and puts one back
// (+1). The sum is done in double and rounded once, on storing.
void shift_nodes(PLIV_SurfaceObject *SO, const double *c, double sign) {
  const int st = stride_of(SO);
  for (int n = 0; n < SO->N_Node; ++n) {
    float *p = SO->NodeList + static_cast<size_t>(n) * st;
    for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(static_cast<double>(p[a]) + sign * c[a]);
  }
}

// The convention of the coordinates in the surface's files, to be undone
// (back: to be put back); unstated for types without a row.
PLIV_SurfaceCoords coords_of(const PLIV_SurfaceObject *SO, bool back) {
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  // The null test comes first because the row is read right after it. A type flagged
  // coords_unstated_back is converted on the way in but leaves through the unstated step, which
  // changes no node.
  if (t == nullptr || (back && t->coords_unstated_back)) return PLIV_COORDS_UNSTATED;
  return t->coords;
}

// The steps of each coordinate convention: to DICOM after the reading
// (alignment) and back to the files' convention (delignment).  They speak
// as the routine that runs them (FuncName); false after a message.
typedef bool (*ConventionStep)(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf, const char *FuncName);

// Warns but succeeds, so alignment still goes on to the registration transform.
bool unstated_to_dicom(PLIV_SurfaceObject *, const PLIV_SureFitAC *, const char *FuncName) {
  fprintf(stderr, "Warning %s: Unknown SO->FileType.\nAssuming coordinates are in DICOM already.\n", FuncName);
  return true;
}

bool unstated_from_dicom(PLIV_SurfaceObject *, const PLIV_SureFitAC *, const char *FuncName) {
  fprintf(stderr, "Warning %s: Unknown SO->FileType. Assuming coordinates are in DICOM already.\n", FuncName);
  return true;
}

bool dicom_as_is(PLIV_SurfaceObject *, const PLIV_SureFitAC *, const char *) { return true; }

bool lpi_to_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *, const char *) {
  const int st = stride_of(SO);
  THD_COORDER cord;
  THD_coorder_fill("LPI", &cord);
  for (int n = 0; n < SO->N_Node; ++n) {
    float *p = SO->NodeList + static_cast<size_t>(n) * st;
    THD_coorder_to_dicom(&cord, &p[0], &p[1], &p[2]);
  }
  return true;
}

bool lpi_from_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *, const char *) {
  const int st = stride_of(SO);
  THD_COORDER cord;
  THD_coorder_fill("LPI", &cord);
  for (int n = 0; n < SO->N_Node; ++n) {
    float *p = SO->NodeList + static_cast<size_t>(n) * st;
    THD_dicom_to_coorder(&cord, &p[0], &p[1], &p[2]);
  }
  return true;
}

bool surefit_to_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf, const char *FuncName) {
  const int st = stride_of(SO);
  float D[3], version;
  surefit_shift(sf, D, &version);
  // The f suffix matters: 5.2f is slightly below the double 5.2, so without it a stored version of
  // 5.2 would count as older.
  if (version < 5.2f) {
    const PLIV_VOLPAR *VP = SO->VolPar;
    if (!VP) {
      fprintf(stderr,
              "Error %s: A SureFit surface of caret version %g needs a volume parent\n"
              "to be aligned. Coordinates left untouched.\n",
              FuncName, version);
      return false;
    }
    // A trial conversion of the origin finds unusable orientation codes before any node is
    // changed. The loop uses the same codes, which is why it can ignore the result.
    THD_fvec3 probe{{0.0f, 0.0f, 0.0f}}, dic;
    if (!PLIV_THD_3dmm_to_dicomm(VP->xxorient, VP->yyorient, VP->zzorient, probe, &dic)) return false;
    for (int n = 0; n < SO->N_Node; ++n) {
      float *p = SO->NodeList + static_cast<size_t>(n) * st;
      // Here the nodes are voxel indices in the cropped volume: index 5 with a shift of 30 is 35
      // in the whole one. That goes to millimetres along the volume's axes, then to DICOM order.
      const THD_fvec3 idx{{p[0] + D[0], p[1] + D[1], p[2] + D[2]}};
      const THD_fvec3 mm = PLIV_THD_3dfind_to_3dmm(SO, idx);
      (void)PLIV_THD_3dmm_to_dicomm(VP->xxorient, VP->yyorient, VP->zzorient, mm, &dic);
      p[0] = dic.xyz[0];
      p[1] = dic.xyz[1];
      p[2] = dic.xyz[2];
    }
  } else {
    if (std::fabs(D[0]) > 1e-7f || std::fabs(D[1]) > 1e-7f || std::fabs(D[2]) > 1e-7f) {
      PLR_Note("Shift Values: [%f, %f, %f]\n", D[0], D[1], D[2]);
      PLR_Note("If surface alignment is off,\nnotify authors and send sample data.\n");
    }
    negate_xy(SO);
  }
  return true;
}

bool surefit_from_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf, const char *FuncName) {
  float D[3], version;
  surefit_shift(sf, D, &version);
  if (version < 5.2f) {
    PLIV_SL_Warn(
        "Reverse implementation not finished for SureFit surfaces\nof caret versions before 5.2.\n"
        "Coordinates left untouched.");
  } else {
    // Tested before the flip, so a refusal leaves the nodes as they were.
    if (D[0] != 0.0f || D[1] != 0.0f || D[2] != 0.0f) {
      fprintf(stderr, "Error %s: Shift Values: [%f, %f, %f]\n", FuncName, D[0], D[1], D[2]);
      fprintf(stderr, "Never encountered this case. Please notify authors and send sample data.\n");
      return false;
    }
    negate_xy(SO);
  }
  return true;
}

bool voxel_index_to_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *, const char *FuncName) {
  const int st = stride_of(SO);
  // The conversion is given no stride, so it can only take packed triples; any other stride is
  // refused below. Without a volume parent both tests are passed over and the nodes stay as read.
  if (SO->VolPar && st == 3 && !PLIV_vec_3dfind_to_dicomm(SO->NodeList, SO->N_Node, SO->VolPar)) {
    PLR_Err("Failed to xform coords.");
    return false;
  }
  if (SO->VolPar && st != 3) {
    PLR_Err("Failed to xform coords.");
    return false;
  }
  return true;
}

bool voxel_index_from_dicom(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *, const char *FuncName) {
  if (!SO->VolPar) {
    fprintf(stderr, "Error %s: Can't delign without a volpar.\n", FuncName);
    return false;
  }
  if (stride_of(SO) != 3 || !PLIV_vec_dicomm_to_3dfind(SO->NodeList, SO->N_Node, SO->VolPar)) {
    PLR_Err("Failed to xform coords.");
    return false;
  }
  return true;
}

struct ConventionSteps {
  PLIV_SurfaceCoords coords;
  ConventionStep to_dicom;
  ConventionStep from_dicom;
};

// One row per convention, in the order of PLIV_SurfaceCoords.
constexpr ConventionSteps kConventions[] = {
    {PLIV_COORDS_UNSTATED, unstated_to_dicom, unstated_from_dicom},
    {PLIV_COORDS_DICOM, dicom_as_is, dicom_as_is},
    {PLIV_COORDS_LPI, lpi_to_dicom, lpi_from_dicom},
    {PLIV_COORDS_SUREFIT, surefit_to_dicom, surefit_from_dicom},
    {PLIV_COORDS_VOXEL_INDEX, voxel_index_to_dicom, voxel_index_from_dicom},
};

// Checked at compile time because the table is indexed by the code itself; a row out of place
// would silently run another convention's step.
constexpr bool conventions_in_order() {
  for (size_t i = 0; i < sizeof kConventions / sizeof kConventions[0]; ++i)
    if (kConventions[i].coords != static_cast<PLIV_SurfaceCoords>(i)) return false;
  return true;
}
static_assert(conventions_in_order(), "the conventions stand in the order of their codes");

// No range check is made here, so a new convention code needs its own row in the table.
const ConventionSteps &steps_of(const PLIV_SurfaceObject *SO, bool back) { return kConventions[coords_of(SO, back)]; }

}  // namespace

bool PLIV_Apply_VolReg_Trans(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Apply_VolReg_Trans"};
  // Comes before the parameter checks, so with transforms turned off even a null surface returns
  // true.
  if (PLIV_get_NoVolReg()) {
    PLIV_SL_Note(
        "Ignoring any Volreg, TagAlign, Rotate, \nWarpDrive, or Allineate transforms present\nin Surface Volume.\n");
    if (SO) SO->APPLIED_A2Exp_XFORM = 0;
    return true;
  }
  if (!SO || !SO->VolPar) {
    PLR_Err("Bad params, SO=%p, SO->VolPar=%p\n", static_cast<void *>(SO),
            SO ? static_cast<void *>(SO->VolPar) : nullptr);
    return false;
  }
  if (SO->APPLIED_A2Exp_XFORM != 0) {
    fprintf(stderr,
            "Error %s: \nVolreg (or Tagalign or rotate or warpdrive or allineate)\nalready applied. Nothing done.\n",
            FuncName);
    return false;
  }
  const PLIV_VOLPAR *VP = SO->VolPar;
  const int kind = VP->MATVEC_source;
  const bool centred = (kind == PLIV_XFORM_ROTATE || kind == PLIV_XFORM_VOLREG);
  if (kind == PLIV_XFORM_NONE) {
    SO->APPLIED_A2Exp_XFORM = 0;
    return true;
  }
  if (centred) {
    // Collects the failures, so one run reports every missing piece before giving up.
    bool missing = false;
    if (!VP->MATVEC) {
      fprintf(stderr, "Error %s: SO->VolPar->VOLREG_MATVEC = NULL. \nCannot perform alignment.\n", FuncName);
      missing = true;
    }
    if (!VP->CENTER_OLD) {
      fprintf(stderr, "Error %s: SO->VolPar->CENTER_OLD = NULL.\nCannot perform alignment.\n", FuncName);
      missing = true;
    }
    if (!VP->CENTER_BASE) {
      fprintf(stderr, "Error %s: SO->VolPar->CENTER_BASE = NULL. \nCannot perform alignment.\n", FuncName);
      missing = true;
    }
    if (missing) return false;
  } else {
    if (kind != PLIV_XFORM_TAGALIGN && kind != PLIV_XFORM_WARPDRIVE && kind != PLIV_XFORM_ALLINEATE)
      fprintf(stderr, "Error %s: Warptype %d unaccounted for.\n", FuncName, kind);
    if (!VP->MATVEC) {
      fprintf(stderr, "Error %s: SO->VolPar->MATVEC = NULL. \nCannot perform alignment.\n", FuncName);
      return false;
    }
  }
  // A header matrix of the wrong length is kept as zeros; applying it would
  // put every node on one point.
  bool any_rotation = false;
  // MATVEC holds three rows of four, with the shift in the fourth column. Only indices 0-2, 4-6
  // and 8-10 are looked at, so a matrix holding nothing but shifts is refused too.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) any_rotation = any_rotation || VP->MATVEC[4 * r + c] != 0.0;
  if (!any_rotation) {
    fprintf(stderr, "Error %s: SO->VolPar->MATVEC has no rotation terms (all zero).\nCannot perform alignment.\n",
            FuncName);
    return false;
  }
  // For centred kinds the matrix acts about the old centre and the result is moved to the base
  // centre. Along one axis, with an identity matrix, old centre 10 and base centre 12, a node at
  // 15 goes to 5 and then to 17.
  if (centred) shift_nodes(SO, VP->CENTER_OLD, -1.0);
  if (!PLIV_Apply_Coord_xform(SO->NodeList, SO->N_Node, stride_of(SO), VP->MATVEC, 0, nullptr))
    PLR_Err("Failed to apply AlndExp transform");
  if (centred) shift_nodes(SO, VP->CENTER_BASE, 1.0);
  // A nonzero kind here makes the next call stop at the check above.
  SO->APPLIED_A2Exp_XFORM = kind;
  return true;
}

bool PLIV_Align_to_VolPar(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf) {
  static const char FuncName[] = {"PLIV_Align_to_VolPar"};
  if (!SO || (!SO->NodeList && SO->N_Node > 0)) {
    fprintf(stderr, "Error %s: NULL surface or node list\n", FuncName);
    return false;
  }
  const int st = stride_of(SO);
  // Flat surfaces and spheres return before the convention step, so their nodes keep the file's
  // own coordinates and the dimensions need no refresh.
  if (PLIV_is_flat_z_strided(SO->NodeList, SO->N_Node, st, 0.001f)) {
    SO->APPLIED_A2Exp_XFORM = 0;
    return true;
  }
  if (SO->isSphere == -1) (void)PLIV_SetSphereParams(SO, -0.1f);
  if (SO->isSphere == 1 || SO->isSphere == 2) {
    SO->APPLIED_A2Exp_XFORM = 0;
    return true;
  }
  // This step has no guard against running twice, unlike the transform, so align a surface once
  // after reading it.
  if (!steps_of(SO, false).to_dicom(SO, sf, FuncName)) return false;
  if (SO->VolPar && !PLIV_Apply_VolReg_Trans(SO)) {
    fprintf(stderr, "Error %s: Failed in PLIV_Apply_VolReg_Trans.\n", FuncName);
    return false;
  }
  finish_dims(SO);
  return true;
}

bool PLIV_Delign_to_VolPar(PLIV_SurfaceObject *SO, const PLIV_SureFitAC *sf) {
  static const char FuncName[] = {"PLIV_Delign_to_VolPar"};
  if (!SO || (!SO->NodeList && SO->N_Node > 0)) {
    fprintf(stderr, "Error %s: NULL surface or node list\n", FuncName);
    return false;
  }
  if (!steps_of(SO, true).from_dicom(SO, sf, FuncName)) return false;
  finish_dims(SO);
  return true;
}

bool PLIV_ORNUtlrc_toMNI(float *NodeList, int N_Node, const char *Coord) {
  static const char FuncName[] = {"PLIV_ORNUtlrc_toMNI"};
  const bool lpi = Coord && strcmp(Coord, "LPI") == 0;
  const bool rai = Coord && strcmp(Coord, "RAI") == 0;
  if (!lpi && !rai) {
    PLR_Err("Can't do. Either RAI or LPI");
    return false;
  }
  // A null list is accepted only when there are no nodes to convert.
  if (!NodeList) return N_Node <= 0;
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + 3 * static_cast<size_t>(n);
    // The matrix below expects RAI order, so LPI input has x and y flipped first.
    if (lpi) {
      p[0] = -p[0];
      p[1] = -p[1];
    }
    // Copied out because the new y and z each need both old values. LPI (10, 20, -30) is flipped
    // to (-10, -20, -30) and gives about (-10.10, -19.05, -33.65).
    const double x = p[0], y = p[1], z = p[2];
    const double xp = 1.0101 * x;
    const double yp = 1.02962 * y - 0.05154 * z;
    const double zp = 0.05434 * y + 1.08554 * z;
    p[0] = static_cast<float>(xp);
    p[1] = static_cast<float>(yp);
    p[2] = static_cast<float>(zp);
    // Tests the mapped z, not the input: -33.65 is stretched to about -36.86, while y 40 with z -1
    // maps to about 1.09 and is left alone.
    if (p[2] < 0.0f) p[2] = static_cast<float>(static_cast<double>(p[2]) * 1.09523);
  }
  return true;
}

namespace {

// The shift is subtracted after the matrix: with an identity matrix and a shift of 5, 12 becomes
// 7.
THD_fvec3 apply_lmap(const THD_lmap &m, const float *p) {
  THD_fvec3 q;
  for (int r = 0; r < 3; ++r)
    q.xyz[r] = m.fwd_mat.m[r][0] * p[0] + m.fwd_mat.m[r][1] * p[1] + m.fwd_mat.m[r][2] * p[2] - m.fwd_shift[r];
  return q;
}

// Both bounds belong to the box. Written as a negated test so that a NaN coordinate counts as
// outside.
bool inside_box(const THD_lmap &m, const THD_fvec3 &q) {
  for (int a = 0; a < 3; ++a)
    if (!(q.xyz[a] >= m.bot[a] && q.xyz[a] <= m.top[a])) return false;
  return true;
}

}  // namespace

bool PLIV_ORNU_forward_warp_xyz(const THD_WARP *warp, float *xyzv, int N) {
  static const char FuncName[] = {"PLIV_ORNU_forward_warp_xyz"};
  if (!warp) {
    fprintf(stderr, "Error %s: NULL warp.\n", FuncName);
    return false;
  }
  if (warp->type != WARP_AFFINE_TYPE && warp->type != WARP_TALAIRACH_12_TYPE) {
    fprintf(stderr, "Error %s: bad warp->type\n", FuncName);
    return false;
  }
  if (!xyzv) return N <= 0;
  for (int n = 0; n < N; ++n) {
    float *p = xyzv + 3 * static_cast<size_t>(n);
    THD_fvec3 q{};
    if (warp->type == WARP_AFFINE_TYPE) {
      q = apply_lmap(warp->piece[0], p);
    } else {
      for (int k = 0; k < WARP_TALAIRACH_12_MAPS; ++k) {
        // Each map starts from the original point, since p is not written until the search ends.
        // The box is tested against the mapped point, and where boxes overlap the lower index
        // wins.
        q = apply_lmap(warp->piece[k], p);
        if (inside_box(warp->piece[k], q)) break;
      }
    }
    p[0] = q.xyz[0];
    p[1] = q.xyz[1];
    p[2] = q.xyz[2];
  }
  return true;
}
