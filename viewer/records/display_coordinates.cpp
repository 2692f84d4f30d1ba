/*
 * Moves a surface between its stored and its displayed coordinates. VisX0 rewrites the contents of
 * NodeList, while VisX fills XformedCoords, which a pointer swap lends to NodeList for a while.
 * PLIV_ApplyVisXform uses that swap around the normal computation, so the normals match what is
 * shown although NodeList is back in place on return. Applied, XformedCoords and NodeList_swp
 * together hold this state, and a swap in must be undone before the next one. The axis transform
 * and the text report do not touch it.
 */
#include "viewer/records/display_coordinates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text_buffer.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_normals.h"
#include "viewer/view/visual_transform_chain.h"

namespace {
// An empty chain is the identity: nothing to walk.
bool has_chain(const PLIV_VisXform *VisX) { return VisX->Xchain != nullptr && VisX->Xchain->size > 0; }
}  // namespace

// Swaps pointers only; no coordinates are copied. With VisX not applied, the call for display
// succeeds without a swap, and the matching call with 0 then finds NodeList_swp null and only
// refreshes the drawing pointers, so callers can pair the calls unconditionally.
bool PLIV_VisX_Pointers4Display(PLIV_SurfaceObject *SO, int fordisp) {
  static const char FuncName[] = "PLIV_VisX_Pointers4Display";
  if (SO == nullptr) return false;
  if (fordisp) {
    // A second swap would overwrite NodeList_swp with the transformed list and lose the pointer to
    // the original.
    if (SO->NodeList_swp != nullptr) {
      PLIV_S_Err("You should never have this. Coordinate swapping\nshould always be undone before returning here\n");
      return false;
    }
    if (SO->VisX.Applied == 1 && SO->VisX.XformedCoords != nullptr) {
      SO->NodeList_swp = SO->NodeList;
      SO->NodeList = SO->VisX.XformedCoords;
    }
  } else if (SO->NodeList_swp != nullptr) {
    SO->NodeList = SO->NodeList_swp;
    SO->NodeList_swp = nullptr;
  }
  SO->glar_NodeList = SO->NodeList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
  return true;
}

// Frees both old arrays first, so pointers to them held elsewhere die here. The normals follow
// whatever NodeList points at now, which is how the caller chooses between stored and displayed
// coordinates.
void PLIV_RecomputeDisplayNormals(PLIV_SurfaceObject *SO) {
  std::free(SO->NodeNormList);
  std::free(SO->FaceNormList);
  SO->NodeNormList = SO->FaceNormList = nullptr;
  const int was = PLIV_SurfNorm_set_warned(1);
  PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  PLIV_SurfNorm_set_warned(was);
  SO->NodeNormList = r.NodeNormList;
  SO->FaceNormList = r.FaceNormList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
}

bool PLIV_ApplyVisXform(PLIV_SurfaceObject *SO, const char *which, int direction, int recompute_norm) {
  static const char FuncName[] = "PLIV_ApplyVisXform";
  if (SO == nullptr || which == nullptr) {
    PLIV_S_Err("NULL input %p, %s\n", static_cast<void *>(SO), which ? which : "(nil)");
    return false;
  }
  PLIV_VisXform *VisX = nullptr;
  bool display_only = false;
  if (std::strcmp(which, "VisX0") == 0) {
    VisX = &SO->VisX0;
  } else if (std::strcmp(which, "VisX") == 0) {
    VisX = &SO->VisX;
    display_only = true;
  } else {
    PLIV_S_Err("Bad string form which %s\n", which);
    return false;
  }
  const size_t n = static_cast<size_t>(SO->N_Node) * static_cast<size_t>(SO->NodeDim);
  if (direction == 1) {
    if (VisX->Applied == 1) return true;
    if (display_only) {
      bool made = false;
      if (VisX->XformedCoords == nullptr) {
        VisX->XformedCoords = static_cast<float *>(std::calloc(n ? n : 1, sizeof(float)));
        if (VisX->XformedCoords == nullptr) {
          PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, "Failed to allocate");
          return false;
        }
        // Remembers that this call made the buffer, so a failed chain frees only its own
        // allocation.
        made = true;
      }
      std::memcpy(VisX->XformedCoords, SO->NodeList, n * sizeof(float));
      if (has_chain(VisX) && !PLIV_Apply_VisX_Chain(VisX->XformedCoords, SO->N_Node, VisX->Xchain, 0)) {
        PLIV_S_Err("Mille millions de mille sabords!");
        if (made) {
          std::free(VisX->XformedCoords);
          VisX->XformedCoords = nullptr;
        }
        return false;
      }
    } else {
      // Work on a copy so that a failed chain leaves NodeList untouched.
      float *copy = static_cast<float *>(std::malloc((n ? n : 1) * sizeof(float)));
      if (copy == nullptr) {
        PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, "Failed to allocate");
        return false;
      }
      std::memcpy(copy, SO->NodeList, n * sizeof(float));
      if (has_chain(VisX) && !PLIV_Apply_VisX_Chain(copy, SO->N_Node, VisX->Xchain, 0)) {
        PLIV_S_Err("Mille millions de mille sabords!");
        std::free(copy);
        return false;
      }
      // Copies the values back instead of exchanging pointers, so other pointers to NodeList stay
      // valid.
      std::memcpy(SO->NodeList, copy, n * sizeof(float));
      std::free(copy);
    }
    // Must be set before the swap below, which tests Applied.
    VisX->Applied = 1;
  } else if (direction == 0) {
    if (VisX->Applied == 0) return true;
    // VisX has its copy here and just drops it; without a copy the chain is run inversely on
    // NodeList itself. NodeList must not be swapped to the copy at this point, or it would point
    // at freed memory.
    if (VisX->XformedCoords != nullptr) {
      std::free(VisX->XformedCoords);
      VisX->XformedCoords = nullptr;
    } else if (has_chain(VisX) && !PLIV_Apply_VisX_Chain(SO->NodeList, SO->N_Node, VisX->Xchain, 1)) {
      PLIV_S_Err("Tonnerre de Brest!");
      return false;
    }
  } else {
    return true;
  }
  if (!display_only) {
    PLIV_SetSODims(SO);
    if (SO->MeshAxis != nullptr) PLIV_MeshAxisStandard(SO->MeshAxis, SO);
  } else {
    // After an undo XformedCoords is null, so this swaps nothing and the normals come from the
    // stored coordinates.
    PLIV_VisX_Pointers4Display(SO, 1);
  }
  if (recompute_norm) PLIV_RecomputeDisplayNormals(SO);
  if (display_only) PLIV_VisX_Pointers4Display(SO, 0);
  if (direction == 0) VisX->Applied = 0;
  return true;
}

// All eight corners are transformed because a rotation can make any of them extreme: a box x 0..1,
// y 0..2 turned by +90 degrees about z becomes x -2..0, y 0..1. Center is carried along as a ninth
// point, not recomputed from the new box.
bool PLIV_XformAxis(PLIV_Axis *Ax, const double M[4][4], int inverse, PLIV_Axis *out) {
  if (Ax == nullptr) return false;
  if (out == nullptr) out = Ax;
  float p[9][3];
  // The bits of c pick the first or second BR entry per axis: c = 5 (binary 101) takes the second
  // for x, the first for y and the second for z.
  for (int c = 0; c < 8; ++c) {
    p[c][0] = Ax->BR[0][c & 1];
    p[c][1] = Ax->BR[1][(c >> 1) & 1];
    p[c][2] = Ax->BR[2][(c >> 2) & 1];
  }
  std::memcpy(p[8], Ax->Center, sizeof p[8]);
  PLIV_Apply_Coord_xform(&p[0][0], 9, 3, &M[0][0], inverse, nullptr);
  std::memcpy(out->Center, p[8], sizeof p[8]);
  for (int k = 0; k < 3; ++k) out->BR[k][0] = out->BR[k][1] = p[0][k];
  for (int c = 1; c < 8; ++c)
    for (int k = 0; k < 3; ++k) {
      if (p[c][k] < out->BR[k][0]) out->BR[k][0] = p[c][k];
      if (p[c][k] > out->BR[k][1]) out->BR[k][1] = p[c][k];
    }
  return true;
}

char *PLIV_VisX_Info(const PLIV_VisXform *VisX, int N_Node, const char *title) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (title == nullptr) title = "";
  const DList *chain = VisX ? VisX->Xchain : nullptr;
  SS = PLIV_StringAppend_va(SS, "%s%d xforms (%p), Applied %d, XformedCoords %p\n", title, chain ? chain->size : 0,
          static_cast<const void *>(chain), VisX ? VisX->Applied : 0,
          static_cast<const void *>(VisX ? VisX->XformedCoords : nullptr));
  int k = 0;
  for (DListElmt *el = chain ? chain->head : nullptr; el != nullptr; el = el->next, ++k) {
    const auto *xd = static_cast<const PLIV_VisXdatum *>(el->data);
    if (xd == nullptr) continue;
    SS = PLIV_StringAppend_va(SS, "   Xform #%d, %s, Type %s\n", k, xd->label, PLIV_VisX_TypeName(xd->XformType));
    switch (xd->XformType) {
      case SHIFT:
      case AFFINE: {
        const double(*m)[4] = xd->Xform;
        SS = PLIV_StringAppend_va(SS,
                "       Xform: %.3f %.3f %.3f %.3f \n              %.3f %.3f %.3f %.3f \n"
                "              %.3f %.3f %.3f %.3f \n              %.3f %.3f %.3f %.3f \n",
                m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2],
                m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
        break;
      }
      case ID: SS = PLIV_StringAppend(SS, "   Identity\n"); break;
      case DISP: {
        float f[3] = {0, 0, 0}, l[3] = {0, 0, 0};
        // Shows the displacement of the first and last node, the last starting at float 3 *
        // (N_Node - 1), so 27 for 10 nodes. With fewer than 4 nodes or no data, zeros are printed.
        if (N_Node >= 4 && xd->dxyz != nullptr) {
          std::memcpy(f, xd->dxyz, sizeof f);
          std::memcpy(l, xd->dxyz + 3 * static_cast<size_t>(N_Node - 1), sizeof l);
        }
        SS = PLIV_StringAppend_va(SS, "       Disp: %.3f %.3f %.3f \n             ... \n             %.3f %.3f %.3f \n", f[0], f[1], f[2],
                l[0], l[1], l[2]);
        break;
      }
      default: SS = PLIV_StringAppend(SS, "   Bad news\n"); break;
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  char *out = SS->s;
  std::free(SS);
  return out;
}
