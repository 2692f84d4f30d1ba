/*
 * Derives a surface from a parent, either as a new object or by changing the parent in place, and
 * measures node bounds. The work runs in a fixed order: check the arguments, make the copies, take
 * over the given arrays, then recompute normals and finally refresh the drawing pointers. Since
 * checks and copies come first, a refused argument or failed copy leaves the parent and the
 * caller's arrays untouched.
 */
#include "surface/objects/child_surfaces.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"

namespace {

// These pointers alias the surface's arrays and own nothing. They have to be set again after any
// of the four arrays is replaced, or drawing would read freed memory.
void point_drawing_views(PLIV_SurfaceObject *SO) {
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
}

}  // namespace

bool PLIV_SO_MeasureBounds(PLIV_SurfaceObject *SO) {
  if (!SO || !SO->NodeList || SO->N_Node < 1) return false;
  const int step = SO->NodeDim > 0 ? SO->NodeDim : 3;
  // Summing in double keeps the mean accurate when a surface has very many nodes.
  double sum[3];
  for (int i = 0; i < 3; ++i) {
    // The first node seeds the extremes, so no artificial start value can end up in the bounds;
    // the loop below therefore begins at node 1.
    SO->MaxDims[i] = SO->MinDims[i] = SO->NodeList[i];
    sum[i] = SO->NodeList[i];
  }
  for (int n = 1; n < SO->N_Node; ++n)
    for (int i = 0; i < 3; ++i) {
      const float v = SO->NodeList[static_cast<size_t>(step) * n + i];
      if (v > SO->MaxDims[i]) SO->MaxDims[i] = v;
      if (v < SO->MinDims[i]) SO->MinDims[i] = v;
      sum[i] += v;
    }
  for (int i = 0; i < 3; ++i) SO->Center[i] = static_cast<float>(sum[i] / static_cast<float>(SO->N_Node));
  SO->aMinDims = std::fmin(SO->MinDims[0], std::fmin(SO->MinDims[1], SO->MinDims[2]));
  SO->aMaxDims = std::fmax(SO->MaxDims[0], std::fmax(SO->MaxDims[1], SO->MaxDims[2]));
  return true;
}

PLIV_SurfaceObject *PLIV_CreateChildSO(PLIV_SurfaceObject *parent, float *NodeList, int N_Node, int *FaceSetList,
                                       int N_FaceSet, int replace) {
  static const char FuncName[] = {"PLIV_CreateChildSO"};
  if (!parent) return nullptr;
  if (!NodeList && !FaceSetList && replace) {
    PLIV_SL_Err("Nothing to do");
    point_drawing_views(parent);
    return parent;
  }
  if (NodeList && N_Node != parent->N_Node) {
    PLIV_SL_Err("Not ready for partial node lists.\n");
    return nullptr;
  }
  const int FaceSetDim = parent->FaceSetDim > 0 ? parent->FaceSetDim : 3;
  const int NodeDim = parent->NodeDim > 0 ? parent->NodeDim : 3;
  if (FaceSetList) {
    // In-place replacement of triangles is limited to a parent that has none yet.
    if (replace && parent->FaceSetList) {
      PLIV_S_Err("Should not be here");
      return nullptr;
    }
    // Indices are checked against the nodes the result will have. With 100 nodes the valid ones
    // are 0 to 99, and for triples a bad entry at i = 7 is reported as triangle 2.
    const int n_nodes = NodeList ? N_Node : parent->N_Node;
    if (N_FaceSet < 0) {
      PLIV_SL_Err("Bad triangle count %d", N_FaceSet);
      return nullptr;
    }
    for (size_t i = 0; i < static_cast<size_t>(N_FaceSet) * FaceSetDim; ++i)
      if (FaceSetList[i] < 0 || FaceSetList[i] >= n_nodes) {
        PLIV_SL_Err("Triangle %zu names node %d, outside 0..%d", i / FaceSetDim, FaceSetList[i], n_nodes - 1);
        return nullptr;
      }
  }
  if (!replace && !NodeList && (!parent->NodeList || parent->N_Node < 1)) {
    PLIV_SL_Err("Parent has no nodes to copy");
    return nullptr;
  }

  // Copies the new surface needs, made before anything is taken over.
  float *node_copy = nullptr;
  int *face_copy = nullptr;
  if (!replace) {
    if (!NodeList) {
      node_copy = static_cast<float *>(malloc(sizeof(float) * 3 * static_cast<size_t>(parent->N_Node)));
      if (node_copy) memcpy(node_copy, parent->NodeList, sizeof(float) * 3 * static_cast<size_t>(parent->N_Node));
    }
    if (!FaceSetList && parent->N_FaceSet > 0 && parent->FaceSetList) {
      const size_t n = static_cast<size_t>(parent->N_FaceSet) * FaceSetDim;
      face_copy = static_cast<int *>(malloc(sizeof(int) * n));
      if (face_copy) memcpy(face_copy, parent->FaceSetList, sizeof(int) * n);
    }
    // A missing face copy is a failure only when the parent had triangles to copy; a parent made
    // of nodes alone is fine.
    if ((!NodeList && !node_copy) || (!FaceSetList && parent->N_FaceSet > 0 && parent->FaceSetList && !face_copy)) {
      PLIV_SL_Crit("Failed to allocate.");
      free(node_copy);
      free(face_copy);
      return nullptr;
    }
  }

  PLIV_SurfaceObject *SO = replace ? parent : PLIV_Alloc_SurfObject_Struct(1);
  if (NodeList) {
    // The old nodes are released before the new ones are stored, so a given NodeList must not be
    // the parent's own array.
    if (replace) free(parent->NodeList);
    SO->NodeDim = NodeDim;
    SO->NodeList = NodeList;
    SO->N_Node = N_Node;
    PLIV_SO_MeasureBounds(SO);
  } else if (!replace) {
    SO->NodeDim = NodeDim;
    SO->N_Node = parent->N_Node;
    SO->NodeList = node_copy;
  }
  if (FaceSetList) {
    SO->FaceSetList = FaceSetList;
    SO->N_FaceSet = N_FaceSet;
    SO->FaceSetDim = FaceSetDim;
    // A failure here is only a warning: the arrays already belong to the surface, which is still
    // returned.
    if (!PLIV_Mensoral(SO, "EdgeList, MemberFace", nullptr))
      PLIV_SL_Warn("Failed to compute metrics\nReturning with whatever is salvageable");
  } else if (!replace) {
    // The count follows the copy, so a child without a triangle list never claims triangles that
    // the normal computation would then look for.
    SO->N_FaceSet = face_copy ? parent->N_FaceSet : 0;
    SO->FaceSetDim = FaceSetDim;
    SO->FaceSetList = face_copy;
  }

  // When replacing, these are the parent's old normals, and its drawing views still point at them
  // until point_drawing_views runs at the end. Nothing may draw the surface in between.
  free(SO->NodeNormList);
  free(SO->FaceNormList);
  SO->NodeNormList = SO->FaceNormList = nullptr;
  PLIV_SurfNorm_set_warned(1);
  PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  SO->NodeNormList = r.NodeNormList;
  SO->FaceNormList = r.FaceNormList;

  // Only a new surface gets an identity here; a parent changed in place keeps its identifier and
  // label, so existing references to it still match.
  if (!replace) {
    SO->idcode_str = static_cast<char *>(calloc(50, 1));
    if (SO->idcode_str) UNIQ_idcode_fill(SO->idcode_str);
    SO->LocalDomainParentID = PLIV_copy_string(parent->LocalDomainParentID);
    SO->Label = PLIV_append_string("cp.", parent->Label);
  }
  point_drawing_views(SO);
  return SO;
}
