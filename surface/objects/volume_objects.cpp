/*
 * Builds, fills and frees volume objects and answers questions about the grids of their elements.
 * An element holds only the identifier code of its dataset, so each query that needs the dataset
 * looks it up again in the common list and falls back to a fixed answer when it is gone. Datasets
 * enter through PLIV_AddDsetVolumeObject, which leaves the conversion to an installed hook.
 * PLIV_VE_Set_Xforms must have filled an element before its sizes, matrices and corners mean
 * anything, since the centre and range queries read them. The last function registers those two
 * queries for the volume kind.
 */
#include "surface/objects/volume_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/volume_dataset_headers.h"
#include "surface/log/plain_report.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"

namespace {

// Walks from slot 0 instead of indexing directly, so an index past the end stops at the null that
// closes the list. With two elements, i = 7 meets the null in slot 2 and gives null. This relies
// on the list being null-ended, as PLIV_VO_AppendVE keeps it.
PLIV_VolumeElement *element(PLIV_VolumeElement **VE, int i) {
  if (!VE) return nullptr;
  if (i < 1) return VE[0];
  for (int k = 0; k < i; ++k)
    if (!VE[k]) return nullptr;  // a slot after the first null is never read
  return i <= PLIV_VO_MAX_VE ? VE[i] : nullptr;
}

// The result belongs to the common dataset list and must not be freed here. Null covers a missing
// element, an element without a code and a code that is no longer listed.
PLIV_DSET *element_dset(const PLIV_VolumeElement *ve) {
  if (!ve || !ve->dset_idcode_str) return nullptr;
  return PLIV_FindDset_s(ve->dset_idcode_str, PLIV_CommonDsetList());
}

// I2X applied to index point (i, j, k).
void apply(const float m[4][4], float i, float j, float k, float *xyz) {
  for (int r = 0; r < 3; ++r) xyz[r] = m[r][0] * i + m[r][1] * j + m[r][2] * k + m[r][3];
}

}  // namespace

void PLIV_affine_inverse(const float in[4][4], float out[4][4]) {
  // All inputs are copied to double before out is written, which is what lets in and out be the
  // same matrix. The inverse is the adjugate divided by the determinant, with the shift folded
  // into column 3. For a scale of 2 on each axis and a shift of 10 in x, the determinant is 8,
  // q[0][0] is 4/8 = 0.5 and q[0][3] is -40/8 = -5, so x = 16 goes back to index 3.
  double r11 = in[0][0], r12 = in[0][1], r13 = in[0][2], v1 = in[0][3];
  double r21 = in[1][0], r22 = in[1][1], r23 = in[1][2], v2 = in[1][3];
  double r31 = in[2][0], r32 = in[2][1], r33 = in[2][2], v3 = in[2][3];
  double deti =
      r11 * r22 * r33 - r11 * r32 * r23 - r21 * r12 * r33 + r21 * r32 * r13 + r31 * r12 * r23 - r31 * r22 * r13;
  double q[3][4] = {};
  if (deti != 0.0) {
    deti = 1.0 / deti;
    q[0][0] = deti * (r22 * r33 - r32 * r23);
    q[0][1] = deti * (-r12 * r33 + r32 * r13);
    q[0][2] = deti * (r12 * r23 - r22 * r13);
    q[0][3] =
        deti * (-r12 * r23 * v3 + r12 * v2 * r33 + r22 * r13 * v3 - r22 * v1 * r33 - r32 * r13 * v2 + r32 * v1 * r23);
    q[1][0] = deti * (-r21 * r33 + r31 * r23);
    q[1][1] = deti * (r11 * r33 - r31 * r13);
    q[1][2] = deti * (-r11 * r23 + r21 * r13);
    q[1][3] =
        deti * (r11 * r23 * v3 - r11 * v2 * r33 - r21 * r13 * v3 + r21 * v1 * r33 + r31 * r13 * v2 - r31 * v1 * r23);
    q[2][0] = deti * (r21 * r32 - r31 * r22);
    q[2][1] = deti * (-r11 * r32 + r31 * r12);
    q[2][2] = deti * (r11 * r22 - r21 * r12);
    q[2][3] =
        deti * (-r11 * r22 * v3 + r11 * r32 * v2 + r21 * r12 * v3 - r21 * r32 * v1 - r31 * r12 * v2 + r31 * r22 * v1);
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = (float)q[r][c];
  out[3][0] = out[3][1] = out[3][2] = 0.0f;
  // A corner element of 0 marks a singular input, so a caller can tell failure from out[3][3].
  out[3][3] = (deti != 0.0) ? 1.0f : 0.0f;
}

PLIV_VolumeObject *PLIV_CreateVolumeObject(const char *Label) {
  static const char FuncName[] = {"PLIV_CreateVolumeObject"};
  auto *VO = static_cast<PLIV_VolumeObject *>(calloc(1, sizeof(PLIV_VolumeObject)));
  if (VO) {
    VO->Label = PLIV_copy_string(Label ? Label : "NoLabel");
    // The zeroed extra slot is the null end of the list, present even when all the elements are in
    // use.
    VO->VE = static_cast<PLIV_VolumeElement **>(calloc(PLIV_VO_MAX_VE + 1, sizeof(PLIV_VolumeElement *)));
  }
  // One exit handles all three allocation failures. The zeroed record leaves pointers that were
  // not obtained null, and free ignores those.
  if (!VO || !VO->Label || !VO->VE) {
    PLR_Crit("Failed to allocate");
    if (VO) {
      free(VO->Label);
      free(VO->VE);
      free(VO);
    }
    return nullptr;
  }
  VO->do_type = 15;
  VO->idcode_str = UNIQ_hashcode(VO->Label);
  // Each row is a, b, c, d with the kept side positive. The first row gives -x + 50, which is
  // positive for x below 50, and the second gives x + 50, positive for x above -50.
  const double planes[6][4] = {{-1, 0, 0, 50}, {1, 0, 0, 50},  {0, -1, 0, 50},
                               {0, 1, 0, 50},  {0, 0, -1, 50}, {0, 0, 1, 50}};
  memcpy(VO->CutPlane, planes, sizeof planes);
  for (int i = 0; i < 6; ++i) VO->UseCutPlane[i] = 1;
  VO->SelectedCutPlane = 0;
  VO->Show = 1;
  // The hook runs last so that it sees an object whose other fields are already set.
  if (!PLIV_object_upcalls().volume.add_saux(VO)) PLR_Err("Failed to add Vol Saux");
  return VO;
}

PLIV_VolumeElement *PLIV_NewVolumeElement(const char *dset_idcode) {
  auto *ve = static_cast<PLIV_VolumeElement *>(calloc(1, sizeof(PLIV_VolumeElement)));
  // A null code is accepted and gives an element without a dataset, which the dataset queries then
  // treat as missing.
  if (ve && dset_idcode) {
    ve->dset_idcode_str = PLIV_copy_string(dset_idcode);
    if (!ve->dset_idcode_str) {
      free(ve);
      return nullptr;
    }
  }
  return ve;
}

void PLIV_FreeVolumeElement(PLIV_VolumeElement *ve) {
  if (!ve) return;
  free(ve->dset_idcode_str);
  free(ve->texName);
  free(ve->texvec);
  free(ve);
}

bool PLIV_VO_AppendVE(PLIV_VolumeObject *VO, PLIV_VolumeElement *ve) {
  static const char FuncName[] = {"PLIV_VO_AppendVE"};
  if (!VO || !VO->VE || !ve) {
    PLR_Err("NULL input");
    return false;
  }
  int n = PLIV_VO_NumVE(VO);
  if (n >= PLIV_VO_MAX_VE) {
    PLR_Err("Volume object %s is full (%d elements)", VO->Label ? VO->Label : "", PLIV_VO_MAX_VE);
    return false;
  }
  // With n at most 3 after the check above, slot n + 1 is at most 4, the last one allocated.
  // Writing the null again keeps the list closed whatever that slot held.
  VO->VE[n] = ve;
  VO->VE[n + 1] = nullptr;
  return true;
}

PLIV_VolumeObject *PLIV_FreeVolumeObject(PLIV_VolumeObject *VO) {
  static const char FuncName[] = {"PLIV_FreeVolumeObject"};
  if (!VO) return nullptr;
  if (VO->VE) {
    // The index bound ends the loop even when no null is found within the allocated slots.
    for (int i = 0; i <= PLIV_VO_MAX_VE && VO->VE[i]; ++i) {
      if (VO->VE[i]->dset_idcode_str)
        PLR_Warn(
            "Should one consider freeing DSET structure from dset list here?"
            "Is it not better to use pointer copies and"
            "free when there are no more copies?");
      PLIV_FreeVolumeElement(VO->VE[i]);
      VO->VE[i] = nullptr;
    }
    free(VO->VE);
  }
  if (VO->Saux) {
    // Only the code that made the auxiliary record knows how to release it, so without FreeSaux it
    // can only be reported.
    if (VO->FreeSaux)
      VO->FreeSaux(VO->Saux);
    else
      PLR_Err("You're leaky, you're leaky");
  }
  free(VO->idcode_str);
  free(VO->Label);
  for (PLIV_SurfaceObject *so : VO->CutPlaneSO)
    if (so) PLIV_Free_Surface_Object(so);
  free(VO);
  return nullptr;
}

bool PLIV_AddDsetVolumeObject(PLIV_VolumeObject *VO, THD_3DIM_DATASET **dsetp) {
  static const char FuncName[] = {"PLIV_AddDsetVolumeObject"};
  if (!VO || !dsetp || !*dsetp) {
    PLR_Err("Got nothing to work with!");
    return false;
  }
  int n = PLIV_VO_NumVE(VO);
  // Checked before the conversion starts, so that a full object never costs the caller its
  // dataset.
  if (n >= PLIV_VO_MAX_VE) {
    PLR_Err("Volume object is full (%d elements)", PLIV_VO_MAX_VE);
    return false;
  }
  // A second or later dataset only draws a warning; the conversion still goes ahead.
  if (n > 0)
    PLR_Warn(
        "You need to decide what to do here"
        "One thought is that each newly loaded volume"
        "under the same VO should be on the grid of the"
        "1st dset. This way all data will be defined"
        "as multiple color planes on a surface. Can't beat"
        "that idea. New grids should simply go under a different grid, a different VO.");
  return PLIV_object_upcalls().volume.adset_to_VE(VO, dsetp);
}

bool PLIV_AddDsetVolumeObjectWithoutConversion(PLIV_VolumeObject *, THD_3DIM_DATASET **) {
  static const char FuncName[] = {"PLIV_AddDsetVolumeObject"};
  PLR_Err("No volume conversion available");
  return false;
}

// An element fresh from PLIV_NewVolumeElement has sizes of 0, so 0 means not yet filled while -1
// means no such element. The products further down behave the same way.
int PLIV_VE_Ni(PLIV_VolumeElement **VE, int i) {
  const PLIV_VolumeElement *ve = element(VE, i);
  return ve ? ve->Ni : -1;
}
int PLIV_VE_Nj(PLIV_VolumeElement **VE, int i) {
  const PLIV_VolumeElement *ve = element(VE, i);
  return ve ? ve->Nj : -1;
}
int PLIV_VE_Nk(PLIV_VolumeElement **VE, int i) {
  const PLIV_VolumeElement *ve = element(VE, i);
  return ve ? ve->Nk : -1;
}
int PLIV_VE_Nij(PLIV_VolumeElement **VE, int i) {
  const PLIV_VolumeElement *ve = element(VE, i);
  return ve ? ve->Ni * ve->Nj : -1;
}
int PLIV_VE_Nvox(PLIV_VolumeElement **VE, int i) {
  const PLIV_VolumeElement *ve = element(VE, i);
  return ve ? ve->Ni * ve->Nj * ve->Nk : -1;
}

PLIV_DSET *PLIV_VE_dset(PLIV_VolumeElement **VE, int i) { return element_dset(element(VE, i)); }

const char *PLIV_VE_orcode(PLIV_VolumeElement **VE, int i) {
  PLIV_DSET *d = PLIV_VE_dset(VE, i);
  // The placeholder has three letters like a real code, and X matches no direction in
  // PLIV_VE_N_Slices, which therefore gives -1 for a missing dataset.
  if (!d) {
    static const char none[] = "XXX";
    return none;
  }
  return PLIV_Dset_orcode(d);
}

const char *PLIV_VE_Headname(PLIV_VolumeElement **VE, int i) {
  PLIV_DSET *d = PLIV_VE_dset(VE, i);
  // The text found belongs to the dataset's attributes, so it must not outlive the dataset.
  const char *h = (d && d->ngr) ? NI_get_attribute(d->ngr, "DSET_HEADNAME") : nullptr;
  return h ? h : "";
}

int PLIV_VE_N_Slices(PLIV_VolumeElement **VE, int i, const char *variant) {
  const PLIV_VolumeElement *ve = element(VE, i);
  if (!ve || !variant) return -1;
  const int N[3] = {ve->Ni, ve->Nj, ve->Nk};
  char a, b;
  switch (variant[0]) {
    case 'A':
      a = 'S';
      b = 'I';
      break;
    case 'C':
      a = 'P';
      b = 'A';
      break;
    case 'S':
      a = 'R';
      b = 'L';
      break;
    // The largest size needs no orientation, so this case works even when the element's dataset is
    // missing.
    case 'M': {
      int m = N[0];
      if (N[1] > m) m = N[1];
      if (N[2] > m) m = N[2];
      return m;
    }
    default: return -1;
  }
  const char *o = PLIV_VE_orcode(VE, i);
  for (int k = 0; k < 3; ++k)
    if (o[k] == a || o[k] == b) return N[k];
  return -1;
}

bool PLIV_VE_Set_Xforms(PLIV_VolumeElement **VE, int i) {
  PLIV_VolumeElement *ve = element(VE, i);
  PLIV_DSET *d = element_dset(ve);
  if (!d) return false;
  const int *dims = PLIV_GetDatasetDimensions(d);
  // All checks come before the first write to the element, so a false result leaves it unchanged.
  // The sizes must be positive because they are divided by below.
  if (!dims || dims[0] < 1 || dims[1] < 1 || dims[2] < 1) return false;
  float I2X[4][4];
  if (!PLIV_GetDatasetI2X(d, I2X)) return false;
  ve->Ni = dims[0];
  ve->Nj = dims[1];
  ve->Nk = dims[2];
  memcpy(ve->I2X, I2X, sizeof I2X);
  PLIV_affine_inverse(ve->I2X, ve->X2I);
  const float inv[3] = {1.0f / (float)ve->Ni, 1.0f / (float)ve->Nj, 1.0f / (float)ve->Nk};
  // Scaling row r of X2I by 1/N turns a voxel index into a fraction of the grid. With Ni = 64, 2
  // mm voxels and no shift, x = 64 mm is index 32 and texture coordinate 0.5.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) ve->X2T[r][c] = ve->X2I[r][c] * inv[r];
  ve->X2T[3][0] = ve->X2T[3][1] = ve->X2T[3][2] = 0.0f;
  ve->X2T[3][3] = 1.0f;
  PLIV_affine_inverse(ve->X2T, ve->T2X);
  // The grid-box corners (outer voxel faces, flag 0; voxel centres, flag 1)
  // are computed here: the volume-rendering corner routines are not built.
  for (int flag = 0; flag < 2; ++flag) {
    // Whole indices are voxel centres, so the outer faces lie half a voxel further out. For Ni =
    // 10 the centres run from 0 to 9 and the faces from -0.5 to 9.5.
    const float lo = flag ? 0.0f : -0.5f;
    const float hi[3] = {flag ? ve->Ni - 1.0f : ve->Ni - 0.5f, flag ? ve->Nj - 1.0f : ve->Nj - 0.5f,
                         flag ? ve->Nk - 1.0f : ve->Nk - 0.5f};
    float(*corners)[3] = flag ? ve->CenterCorners : ve->EdgeCorners;
    // The bits of c choose the low or high end on each axis: bit 0 for i, bit 1 for j, bit 2 for
    // k. Corner 5 is high i, low j, high k; corner 0 equals the First point and corner 7 the Last
    // point.
    for (int c = 0; c < 8; ++c)
      apply(ve->I2X, (c & 1) ? hi[0] : lo, (c & 2) ? hi[1] : lo, (c & 4) ? hi[2] : lo, corners[c]);
    apply(ve->I2X, lo, lo, lo, flag ? ve->CenterFirst : ve->EdgeFirst);
    apply(ve->I2X, hi[0], hi[1], hi[2], flag ? ve->CenterLast : ve->EdgeLast);
  }
  return true;
}

int PLIV_VO_NumVE(const PLIV_VolumeObject *VO) {
  if (!VO) return -1;
  if (!VO->VE) return 0;
  // The count stops at the last usable slot, so the slot kept for the null end is never counted.
  int n = 0;
  while (n < PLIV_VO_MAX_VE && VO->VE[n]) ++n;
  return n;
}

PLIV_DSET *PLIV_VO_dset(const PLIV_VolumeObject *VO) { return VO ? PLIV_VE_dset(VO->VE, 0) : nullptr; }

const char *PLIV_VO_orcode(const PLIV_VolumeObject *VO) {
  if (!VO || !VO->VE) return "XXX";
  return PLIV_VE_orcode(VO->VE, 0);
}

int PLIV_VO_N_Slices(const PLIV_VolumeObject *VO, const char *variant) {
  if (!VO || !VO->VE) return -1;
  return PLIV_VE_N_Slices(VO->VE, 0, variant);
}

float *PLIV_VO_Grid_Center(const PLIV_VolumeObject *VO, float *cen) {
  // The buffers are shared by all callers that pass null. A returned pointer keeps its values
  // through the next nine such calls, and the tenth overwrites it.
  static float ring[10][3];
  static int which = 0;
  if (!cen) {
    which = (which + 1) % 10;
    cen = ring[which];
  }
  cen[0] = cen[1] = cen[2] = 0.0f;
  const PLIV_VolumeElement *ve = VO ? element(VO->VE, 0) : nullptr;
  PLIV_DSET *d = element_dset(ve);
  if (!d) return cen;
  const int *dims = PLIV_GetDatasetDimensions(d);
  if (!dims || dims[0] < 1 || dims[1] < 1 || dims[2] < 1) return cen;
  // The sizes come from the dataset but the matrix from the element, so PLIV_VE_Set_Xforms must
  // have run first. An element with a zero matrix gives (0, 0, 0).
  apply(ve->I2X, dims[0] / 2.0f, dims[1] / 2.0f, dims[2] / 2.0f, cen);
  return cen;
}

float *PLIV_VO_XYZ_Range(const PLIV_VolumeObject *VO, float *mM) {
  static float ring[10][6];
  static int which = 0;
  if (!mM) {
    which = (which + 1) % 10;
    mM = ring[which];
  }
  // The default range is written first, so the early return below already has a complete answer.
  for (int k = 0; k < 3; ++k) {
    mM[2 * k] = -20.0f;
    mM[2 * k + 1] = 20.0f;
  }
  const PLIV_VolumeElement *ve = VO ? element(VO->VE, 0) : nullptr;
  if (!element_dset(ve)) return mM;
  for (int k = 0; k < 3; ++k) {
    // A grid axis may run against its coordinate, which makes the first corner the larger one.
    // With a step of -2, a shift of 9 and Ni = 10, the first edge is 10 and the last is -10, so
    // the pair is swapped to -10, 10.
    float a = ve->EdgeFirst[k], b = ve->EdgeLast[k];
    mM[2 * k] = a < b ? a : b;
    mM[2 * k + 1] = a < b ? b : a;
  }
  return mM;
}

namespace {

// Adapts the typed function to the const void * signature of the query table; ado must really be a
// volume object.
float *volume_centre(const void *ado, float *cen) {
  return PLIV_VO_Grid_Center(static_cast<const PLIV_VolumeObject *>(ado), cen);
}
float *volume_range(const void *ado, float *mM) {
  return PLIV_VO_XYZ_Range(static_cast<const PLIV_VolumeObject *>(ado), mM);
}

}  // namespace

// The report of a volume object is the viewer's (it adds it at start-up).
void PLIV_install_volume_object_queries(void) {
  // Works on a copy of the current table and installs it whole, so the entries of other kinds and
  // the other queries of this kind survive.
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  PLIV_ADO_KindQueries &q = t.kind[VO_type];
  q.center = volume_centre;
  q.range = volume_range;
  PLIV_install_kind_query_table(t);
}
