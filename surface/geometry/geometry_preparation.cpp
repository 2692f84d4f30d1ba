/*
 * Readies a loaded surface for drawing in one pass whose steps build on each other. Triangle
 * indices are checked before the list is handed to other routines. The whole-surface box comes
 * next, then the extent of the patch, which falls back on that box. Only then are oversized
 * coordinates scaled down, so that both sets of measurements shrink with the nodes; normals,
 * drawing views and markers follow. A file-level flag shared by all surfaces stops the
 * small-surface display after its first success.
 */
#include "surface/geometry/geometry_preparation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/environ.h"
#include "surface/geometry/surface_patches.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_preparation_hooks.h"
#include "surface/objects/visual_transforms.h"

namespace {

// Set once a small surface has had the selection shown in a viewer.
bool g_small_surface_shown = false;

const float kTessconScale = 319.7f;

float scaled(float v) { return static_cast<float>(static_cast<double>(v) / kTessconScale); }

// Stops at the first bad entry and turns its flat position into a triangle number: with dim 3,
// entry 7 belongs to triangle 2. The outputs are written only on failure. FaceSetList must not be
// null when N_FaceSet is positive; both callers test that first.
bool triangles_in_range(const PLIV_SurfaceObject *SO, int *bad_tri, int *bad_node) {
  const int dim = SO->FaceSetDim > 0 ? SO->FaceSetDim : 3;
  for (size_t i = 0; i < static_cast<size_t>(dim) * SO->N_FaceSet; ++i) {
    const int k = SO->FaceSetList[i];
    if (k < 0 || k >= SO->N_Node) {
      *bad_tri = static_cast<int>(i / dim);
      *bad_node = k;
      return false;
    }
  }
  return true;
}

}  // namespace

unsigned char *PLIV_NodesUsedByTriangles(const PLIV_SurfaceObject *SO, int *N_used) {
  if (N_used) *N_used = 0;
  // A surface without triangles passes and gets an all-zero mask with a count of 0, so a null
  // result, not the count, tells failure.
  if (!SO || SO->N_Node < 1 || (SO->N_FaceSet > 0 && !SO->FaceSetList)) return nullptr;
  int bt = 0, bn = 0;
  if (SO->N_FaceSet > 0 && !triangles_in_range(SO, &bt, &bn)) return nullptr;
  unsigned char *mask = static_cast<unsigned char *>(calloc(SO->N_Node, 1));
  if (!mask) return nullptr;
  const int dim = SO->FaceSetDim > 0 ? SO->FaceSetDim : 3;
  int used = 0;
  for (size_t i = 0; i < static_cast<size_t>(dim) * SO->N_FaceSet; ++i) {
    unsigned char &m = mask[SO->FaceSetList[i]];
    // Counting a node only at its first use keeps shared corners from counting twice: triangles
    // (0,1,2) and (0,2,3) on five nodes give 4 and leave node 4 unmarked.
    if (!m) {
      m = 1;
      ++used;
    }
  }
  if (N_used) *N_used = used;
  return mask;
}

bool PLIV_PrepSO_GeomProp_GL(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_PrepSO_GeomProp_GL"};
  if (!SO || SO->N_Node < 1 || !SO->NodeList) {
    PLIV_SL_Err("No surface, or one without nodes");
    return false;
  }
  int bad_tri = 0, bad_node = 0;
  if (SO->N_FaceSet > 0 && (!SO->FaceSetList || !triangles_in_range(SO, &bad_tri, &bad_node))) {
    PLIV_SL_Err("Face set %d names node %d, outside 0..%d", bad_tri, bad_node, SO->N_Node - 1);
    return false;
  }
  if (!PLIV_SO_dims_block_set(SO) && !PLIV_SetSODims(SO)) {
    PLIV_S_Err("Failed to set dims!");
    return false;
  }
  unsigned char *mask = PLIV_MaskOfNodesInPatch(SO, &SO->N_patchNode);
  const int ndim = std::min(SO->NodeDim > 0 ? SO->NodeDim : 3, 3);
  // A count of 0 would divide by zero below, and a full count needs no separate extent, so both
  // take the else branch, as does a missing mask.
  if (mask && SO->N_patchNode != 0 && SO->N_patchNode != SO->N_Node) {
    double sum[3] = {0, 0, 0};
    bool first = true;
    for (int n = 0; n < SO->N_Node; ++n) {
      if (!mask[n]) continue;
      const float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * n;
      for (int i = 0; i < ndim; ++i) {
        if (first) {
          SO->patchMaxDims[i] = SO->patchMinDims[i] = p[i];
        } else {
          SO->patchMaxDims[i] = std::max(SO->patchMaxDims[i], p[i]);
          SO->patchMinDims[i] = std::min(SO->patchMinDims[i], p[i]);
        }
        sum[i] += p[i];
      }
      first = false;
    }
    for (int i = 0; i < ndim; ++i) SO->patchCenter[i] = static_cast<float>(sum[i] / SO->N_patchNode);
    SO->patchaMinDims = std::min(SO->patchMinDims[0], std::min(SO->patchMinDims[1], SO->patchMinDims[2]));
    SO->patchaMaxDims = std::max(SO->patchMaxDims[0], std::max(SO->patchMaxDims[1], SO->patchMaxDims[2]));
  } else {
    if (!mask) PLIV_SL_Err("Failed in PLIV_MaskOfNodesInPatch.\nUsing values from all nodes.");
    const bool sphere = SO->isSphere == 1 || SO->isSphere == 2;
    for (int i = 0; i < 3; ++i) {
      SO->patchCenter[i] = sphere ? SO->SphereCenter[i] : SO->Center[i];
      SO->patchMaxDims[i] = SO->MaxDims[i];
      SO->patchMinDims[i] = SO->MinDims[i];
    }
    SO->patchaMinDims = SO->aMinDims;
    SO->patchaMaxDims = SO->aMaxDims;
  }
  if (SO->patchNodeMask) {
    PLIV_S_Err(
        "Hmm, unexpected.This function is usually called once per surface, it is OK to call it more than once, but "
        "be sure it is necessarybefore you turn this error message off");
    free(SO->patchNodeMask);
    SO->patchNodeMask = nullptr;
  }
  // Ownership of the mask passes to SO only when some node is left out. A null patchNodeMask
  // therefore goes with a full patch or with a mask that could not be made, and readers must
  // expect it.
  if (mask && SO->N_patchNode != SO->N_Node)
    SO->patchNodeMask = mask;
  else
    free(mask);

  // The test is on the span, not on the largest coordinate: -600 to 600 spans 1200 and qualifies,
  // and scaling brings it to about -1.88 to 1.88. Without the environment setting the coordinates
  // stay as they are and only a note is printed.
  if (SO->aMaxDims - SO->aMinDims > 1000.0f) {
    if (ORNU_yesenv("PLIV_TESSCON_AutoScale")) {
      fprintf(stderr,
              "\n\nWARNING %s:\n Assuming surface to be in tesscon units,\n scaling down by %f.\n\aYou might have "
              "abnormally large or small \nfreakish vertex coordinates.\nMax/Min Dims = %f/%f\n\n",
              FuncName, kTessconScale, SO->aMaxDims, SO->aMinDims);
      for (int n = 0; n < SO->N_Node; ++n) {
        float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * n;
        for (int i = 0; i < ndim; ++i) p[i] = scaled(p[i]);
      }
      // Everything measured from the coordinates moves with them.
      for (int i = 0; i < 3; ++i) {
        SO->Center[i] = scaled(SO->Center[i]);
        SO->MaxDims[i] = scaled(SO->MaxDims[i]);
        SO->MinDims[i] = scaled(SO->MinDims[i]);
        SO->patchCenter[i] = scaled(SO->patchCenter[i]);
        SO->patchMaxDims[i] = scaled(SO->patchMaxDims[i]);
        SO->patchMinDims[i] = scaled(SO->patchMinDims[i]);
      }
      SO->aMinDims = scaled(SO->aMinDims);
      SO->aMaxDims = scaled(SO->aMaxDims);
      SO->patchaMinDims = scaled(SO->patchaMinDims);
      SO->patchaMaxDims = scaled(SO->patchaMaxDims);
      SO->MaxCentDist = scaled(SO->MaxCentDist);
      SO->MinCentDist = scaled(SO->MinCentDist);
      if (SO->SphereRadius > 0.0f) {
        SO->SphereRadius = scaled(SO->SphereRadius);
        for (float &c : SO->SphereCenter) c = scaled(c);
      }
    } else {
      PLIV_S_Note("Surface dim range a little strange.\nMake sure dimensions are OK.\nMax/Min Dims = %f/%f\n",
                  SO->aMaxDims, SO->aMinDims);
    }
  }

  // Decided after any rescaling, so the distance is in the final units; the hook itself runs
  // further down, once normals and views are set.
  const bool show_selection = SO->MaxCentDist < 10.0f && !g_small_surface_shown;

  // One call yields both lists, so if either is missing both are released and rebuilt; keeping the
  // other pointer would leak its array.
  if (!SO->NodeNormList || !SO->FaceNormList) {
    free(SO->NodeNormList);
    free(SO->FaceNormList);
    PLIV_SurfNormResult nr = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
    SO->NodeNormList = nr.NodeNormList;
    SO->FaceNormList = nr.FaceNormList;
  }
  // These are the same arrays, not copies: code that later replaces a list must update its view
  // too, and must free the array only once.
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  SO->glar_FaceNormList = SO->FaceNormList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->RotationWeight = SO->N_Node;
  SO->ViewCenterWeight = SO->N_Node;
  if (show_selection && PLIV_surface_preparation_hooks().show_selection_for_small_surface(SO))
    g_small_surface_shown = true;
  SO->SelectedFaceSet = -1;
  SO->SelectedNode = -1;

  bool failed = false;
  // A marker from an earlier call is kept. Failure is read from the flag, not from the pointer, so
  // a null marker with the flag clear is accepted.
  if (!SO->NodeMarker) {
    SO->NodeMarker = PLIV_surface_preparation_hooks().alloc_node_marker(&failed);
    if (failed) {
      fprintf(stderr, "Error%s: Could not allocate for SO->NodeMarker\n", FuncName);
      PLIV_Free_Surface_Object(SO);
      return false;
    }
  }
  if (!SO->FaceSetMarker) {
    SO->FaceSetMarker = PLIV_surface_preparation_hooks().alloc_faceset_marker(&failed);
    if (failed) {
      fprintf(stderr, "Error%s: Could not allocate for SO->FaceSetMarker\n", FuncName);
      PLIV_Free_Surface_Object(SO);
      return false;
    }
  }
  return true;
}
