/*
 * Turns a typed index into a move of the selection and cross hair to that datum of a surface,
 * tract object, graph dataset or volume. The entry points parse the text, check the index, work
 * out its position and hand both to jump, which queues and runs the engine commands and then
 * redraws. A refused index rings the bell and queues nothing for itself; a triple outside a tract
 * object or volume also returns to the current selection through back_to_selection.
 */
#include "viewer/input/index_jumps.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/link/link_streams.h"
#include "surface/log/report.h"
#include "surface/tracts/tract_records.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/input/command_list.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/input/printed_errors.h"
#include "viewer/link/group_correlation_services.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/datum_coordinates.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/volume_voxels.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/setup/viewer_setup.h"

namespace {

// A typed index as a whole number; a value that is not finite or lies
// beyond any index (as "1e30" or "nan") gives -1, which every bound test
// refuses.
int typed_index(float v) {
  int i = -1;
  return PLIV_typed_int(v, &i) ? i : -1;
}

// Side codes as PLIV_StringToNumSide reports them and SO->Side holds them.
constexpr int kSideLeft = 2, kSideRight = 3;

void bell(PLIV_SurfaceViewer *sv) { PLIV_pointer_input_hooks().bell(sv); }

// The cross-hair commands of a jump to datum index of the object (entry
// iDO): select it, move the cross hair there, bind and, after a first
// engine run, lock it; the viewer is redrawn.  iv15 (or null) goes with
// the selection (and fv15); gicor asks the group correlation for the node.
void jump(const char *FuncName, PLIV_SurfaceViewer *sv, void *ado, int iDO, int index, const float xyz[3],
          const int *iv15, bool gicor, const float *fv15 = nullptr) {
  const int triple[3] = {iDO, index, -1};
  PLIV_CommandList cl;
  DListElmt *sel = cl.add(sv, SE_SetSelectedNode, SEF_i, &index, SEI_AtHead);
  DListElmt *ch = nullptr;
  // These three commands go to the head in turn, so the list ends up as bind, set cross hair,
  // select. A failure returns before any run, and cl's destructor releases what was queued.
  if (sel == nullptr || !cl.into(sv, sel, SEF_ngr, nullptr) || (iv15 && !cl.into(sv, sel, SEF_iv15, iv15)) ||
      (fv15 && !cl.into(sv, sel, SEF_fv15, fv15)) ||
      !(ch = cl.add(sv, SE_SetCrossHair, SEF_fv3, xyz, SEI_AtHead)) || !cl.into(sv, ch, SEF_vp, ado) ||
      !cl.add(sv, SE_BindCrossHair, SEF_iv3, triple, SEI_AtHead)) {
    std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
    return;
  }
  if (PLIV_link_fields()->Connected[0] && sv->LinkVolumeViewerCrossHair) {
    const int zero = 0;
    if (!cl.add(sv, SE_SetOrnuCrossHair, SEF_i, &zero, SEI_AtTail)) {
      std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
      return;
    }
  }
  // A failure here is reported but does not stop the jump.
  if (gicor && PLIV_GAVCOR_TakesNodes() && !cl.add(sv, SE_SetGICORnode, SEF_Empty, nullptr, SEI_AtTail))
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  // The first run leaves a fresh list, so the lock goes through the engine on its own, after the
  // bind has run. If either run fails, the redraw is skipped.
  if (!cl.run() || !cl.add(sv, SE_LockCrossHair, SEF_iv3, triple, SEI_AtTail) || !cl.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return;
  }
  sv->ResetGLStateVariables = 1;
  PLIV_pointer_input_hooks().redisplay_now(sv);
}

// Rings the bell and jumps again to the object's selected datum, if any.
template <typename Object>
void back_to_selection(PLIV_SurfaceViewer *sv, Object *ado, void (*jump_to)(char *, PLIV_SurfaceViewer *, Object *)) {
  bell(sv);
  // The selection goes back as a single number, so the entry point takes its one-number branch,
  // which does not come back here; the recursion ends after one step. With a negative datum only
  // the bell sounds.
  const int cur = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  if (cur < 0) return;
  char again[32];
  std::snprintf(again, sizeof again, "%d", cur);
  jump_to(again, sv, ado);
}

}  // namespace

void PLIV_JumpIndex_SO(char *s, PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_JumpIndex_SO";
  if (s == nullptr || sv == nullptr || SO == nullptr) return;
  float v[2] = {0, 0};
  int side = 0;
  if (PLIV_StringToNumSide(s, v, 2, 1, &side) != 1) {
    bell(sv);
    return;
  }
  const int node = typed_index(v[0]);
  int iDO = PLIV_findSO_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  // The surface changes only when both sides are known and differ. If no contralateral surface is
  // found, the marker is ignored and the jump goes on with the surface given.
  if ((side == kSideLeft || side == kSideRight) && (SO->Side == kSideLeft || SO->Side == kSideRight) &&
      side != SO->Side) {
    PLIV_SurfaceObject *other = PLIV_Contralateral_SO(SO, PLIVg_DOv, PLIVg_N_DOv);
    if (other == nullptr) {
      PLIV_SL_Err("Failed to find contralateral surface to %s\nIgnoring jump to node's side marker\n",
                  SO->Label ? SO->Label : "");
    } else {
      // SO, iDO and the focus must change together, as jump binds the object and its entry as a
      // pair.
      SO = other;
      iDO = PLIV_findSO_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
      sv->Focus_DO_ID = iDO;
    }
  }
  // A typed index must name a node of the surface.
  if (node < 0 || node >= SO->N_Node || SO->NodeList == nullptr || SO->NodeDim < 3) {
    // Tested after the side switch because the two surfaces may differ in N_Node: an index can
    // exist on one and not on the other.
    bell(sv);
    return;
  }
  float xyz[3];
  std::memcpy(xyz, SO->NodeList + static_cast<long>(SO->NodeDim) * node, sizeof xyz);
  jump(FuncName, sv, SO, iDO, node, xyz, nullptr, true);
}

void PLIV_JumpIndex_TDO(char *s, PLIV_SurfaceViewer *sv, PLIV_TractDO *TDO) {
  static const char FuncName[] = "PLIV_JumpIndex_TDO";
  if (s == nullptr || sv == nullptr || TDO == nullptr || TDO->net == nullptr) return;
  float v[4] = {0, 0, 0, 0};
  const int got = PLIV_StringToNum(s, v, 4, 1);
  int b = -1, t = -1, p = -1, T = -1, P = -1;
  // The numbers are typed in the order b, t, p, while the Network_ calls take them reversed.
  if (got == 3) {
    b = typed_index(v[0]);
    t = typed_index(v[1]);
    p = typed_index(v[2]);
    T = Network_TB_to_1T(TDO->net, t, b);
    P = Network_PTB_to_1P(TDO->net, p, t, b);
    if (P < 0) {
      // Outside the network: back to the current selection.
      back_to_selection(sv, TDO, PLIV_JumpIndex_TDO);
      return;
    }
  } else if (got == 1) {
    P = typed_index(v[0]);
    // A single number is already P; the call fills p, t, b and T, so both branches leave the same
    // five values set.
    if (P < 0 || Network_1P_to_PTB(TDO->net, P, &p, &t, &b, &T) != 1) {
      bell(sv);
      return;
    }
  } else {
    bell(sv);
    return;
  }
  float xyz[3];
  if (PLIV_TDO_PointXYZ(TDO, P, nullptr, xyz) == nullptr) {
    bell(sv);
    return;
  }
  // The selection carries b, t, p and T in the first four places; P travels as the datum index.
  int iv15[15] = {0};
  iv15[0] = b;
  iv15[1] = t;
  iv15[2] = p;
  iv15[3] = T;
  jump(FuncName, sv, TDO, PLIV_whichDO(TDO->idcode_str, PLIVg_DOv, PLIVg_N_DOv), P, xyz, iv15, false);
}

void PLIV_JumpIndex_GDSET(char *s, PLIV_SurfaceViewer *sv, PLIV_DSET *dset, const char *variant) {
  static const char FuncName[] = "PLIV_JumpIndex_GDSET";
  if (s == nullptr || sv == nullptr || dset == nullptr) return;
  float v[2] = {0, 0};
  if (PLIV_StringToNum(s, v, 2, 1) != 1) {
    bell(sv);
    return;
  }
  const int point = typed_index(v[0]);
  // A typed point must be one the drawing places: in space, or on the
  // matrix the band of its row or column.
  float xyz[27];
  // No variant, an empty one and GMATRIX all mean the matrix drawing.
  const bool matrix = variant == nullptr || *variant == '\0' || std::strcmp(variant, "GMATRIX") == 0;
  bool placed = false;
  if (point >= 0 && matrix) {
    PLIV_GMatrixIndex ix;
    if (dset->Aux != nullptr && PLIV_GDSET_MatrixIndex(dset, &ix, FuncName)) {
      // A row or a column is enough: on a 4 by 3 matrix, a point at row 5 and column 2 passes by
      // its column.
      const int r = ix.row_of(point), c = ix.col_of(point);
      placed = ((r >= 0 && r < dset->Aux->matrix_size[0]) || (c >= 0 && c < dset->Aux->matrix_size[1])) &&
               PLIV_GDSET_edgeij_to_GMATRIX_XYZ(dset, point, -1, xyz, 0) == 1;
    }
  } else if (point >= 0) {
    placed = PLIV_GDSET_NodeXYZ_eng(dset, point, variant, xyz);
  }
  if (!placed) {
    bell(sv);
    return;
  }
  int iDO = -1;
  // iDO is looked up for the link with this variant, while jump binds the dataset itself.
  PLIV_find_Dset_GLDO(dset, matrix ? "GMATRIX" : variant, &iDO);
  jump(FuncName, sv, dset, iDO, point, xyz, nullptr, false);
}

void PLIV_JumpIndex_VO(char *s, PLIV_SurfaceViewer *sv, PLIV_VolumeObject *VO) {
  static const char FuncName[] = "PLIV_JumpIndex_VO";
  PLIV_DSET *dset = VO ? PLIV_VO_dset(VO) : nullptr;
  const int *dims = dset ? PLIV_GetDatasetDimensions(dset) : nullptr;
  if (s == nullptr || sv == nullptr || dims == nullptr) return;
  const long nx = dims[0], ny = dims[1], nz = dims[2];
  // Without dnel, N is -1 and the one-number branch refuses every index.
  const long N = dset->dnel ? dset->dnel->vec_len : -1;
  float v[4] = {0, 0, 0, 0};
  const int got = PLIV_StringToNum(s, v, 4, 1);
  long ijk[3] = {-1, -1, -1}, n = -1;
  if (got == 3) {
    for (int k = 0; k < 3; ++k) ijk[k] = typed_index(v[k]);
    if (ijk[0] < 0 || ijk[0] >= nx || ijk[1] < 0 || ijk[1] >= ny || ijk[2] < 0 || ijk[2] >= nz) {
      // Outside the grid: back to the current selection.
      back_to_selection(sv, VO, PLIV_JumpIndex_VO);
      return;
    }
    // The first index runs fastest: with nx 10 and ny 20, (3, 4, 5) gives 3 + 10 * (4 + 20 * 5) =
    // 1043.
    n = ijk[0] + nx * (ijk[1] + ny * ijk[2]);
  } else if (got == 1) {
    n = typed_index(v[0]);
    if (n < 0 || n >= N || nx * ny <= 0) {
      bell(sv);
      return;
    }
    // The inverse: 1043 / 200 = 5 leaves 43, then 43 / 10 = 4 and 43 % 10 = 3. The nx * ny test
    // above rules out a zero divisor.
    ijk[2] = n / (nx * ny);
    ijk[1] = (n % (nx * ny)) / nx;
    ijk[0] = (n % (nx * ny)) % nx;
  } else {
    bell(sv);
    return;
  }
  const int IJK[3] = {static_cast<int>(ijk[0]), static_cast<int>(ijk[1]), static_cast<int>(ijk[2])};
  float xyz[3];
  if (!PLIV_VO_PointXYZ_eng(VO, static_cast<int>(n), IJK, xyz)) {
    bell(sv);
    return;
  }
  int iv15[15] = {0};
  for (int k = 0; k < 3; ++k) iv15[k] = IJK[k];
  iv15[3] = static_cast<int>(n);
  // Only the volume jump sends fv15, here all zeros; the other callers leave it null and jump
  // skips the field.
  const float fv15[15] = {0};
  jump(FuncName, sv, VO, PLIV_whichDO(VO->idcode_str, PLIVg_DOv, PLIVg_N_DOv), static_cast<int>(n), xyz, iv15, false, fv15);
}

void PLIV_JumpIndex_MDO(char *s, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_JumpIndex_MDO";
  if (s && sv) PLIV_SL_Err("Not ready for action");
}

void PLIV_JumpIndex_CO(void) {
  static const char FuncName[] = "PLIV_JumpIndex_CO";
  PLIV_SL_Err("Not implemented, see PLIV_JumpIndex_VO and PLIV_JumpIndex_SO for inspiration. You will need to "
              "determine the domain of the index before jumping anyway");
}
