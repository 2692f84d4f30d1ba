/*
 * Builds new surface objects out of existing node and triangle lists, either shrinking a patch to
 * the nodes it uses or joining several surfaces into one. Both routines make two passes: the first
 * checks the input and counts, the second copies into arrays sized from those counts. The result
 * holds its own copies of the coordinates and indices, not pointers into the input.
 */
#include "surface/geometry/compact_merged_surfaces.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"

PLIV_SurfaceObject *PLIV_Patch2Surf(const float *NodeList, int N_NodeList, const int *FaceList, int N_Faces,
                                    int FaceDim) {
  static const char FuncName[] = {"PLIV_Patch2Surf"};
  if (!NodeList || !FaceList || N_NodeList < 0 || N_Faces < 0 || FaceDim < 1) {
    PLIV_SL_Err("Null input");
    return nullptr;
  }
  const size_t n_ent = static_cast<size_t>(FaceDim) * N_Faces;
  // Maps an old node index to its new one, -1 while unseen; the index is range-checked before it
  // subscripts the map. Triangles {7,2,9} and {2,9,4} number the nodes 7, 2, 9, 4 as 0, 1, 2, 3,
  // so used ends at 4 and the new triangles are {0,1,2} and {1,2,3}.
  std::vector<int> newIndex(static_cast<size_t>(N_NodeList), -1);
  int used = 0;
  for (size_t i = 0; i < n_ent; ++i) {
    const int n = FaceList[i];
    if (n < 0 || n >= N_NodeList) {
      PLIV_SL_Err("Triangle %zu names the node %d, outside 0..%d", i / FaceDim, n, N_NodeList - 1);
      return nullptr;
    }
    if (newIndex[static_cast<size_t>(n)] < 0) newIndex[static_cast<size_t>(n)] = used++;
  }
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = used;
  SO->N_FaceSet = N_Faces;
  SO->NodeDim = 3;
  SO->FaceSetDim = FaceDim;
  // At least one element is requested, so a null pointer below means lack of memory and not an
  // empty patch.
  SO->NodeList = static_cast<float *>(calloc(3 * static_cast<size_t>(used > 0 ? used : 1), sizeof(float)));
  SO->FaceSetList = static_cast<int *>(calloc(n_ent > 0 ? n_ent : 1, sizeof(int)));
  if (!SO->NodeList || !SO->FaceSetList) {
    PLIV_SL_Err("Failed to allocate");
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  for (size_t i = 0; i < n_ent; ++i) {
    const int n = FaceList[i], k = newIndex[static_cast<size_t>(n)];
    // A node shared by several triangles is copied once per use, each time with the same values to
    // the same place.
    memcpy(SO->NodeList + 3 * static_cast<size_t>(k), NodeList + 3 * static_cast<size_t>(n), 3 * sizeof(float));
    SO->FaceSetList[i] = k;
  }
  return SO;
}

PLIV_SurfaceObject *PLIV_MergeSurfs(PLIV_SurfaceObject **SurfList, int N_Surf) {
  static const char FuncName[] = {"PLIV_MergeSurfs"};
  if (!SurfList || N_Surf <= 0) {
    PLIV_SL_Err("Null input");
    return nullptr;
  }
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 0;
  SO->N_FaceSet = 0;
  SO->NodeDim = 0;
  SO->FaceSetDim = 0;
  for (int i = 0; i < N_Surf; ++i) {
    PLIV_SurfaceObject *s = SurfList[i];
    if (!s) continue;
    if (SO->N_Node == 0) {
      SO->NodeDim = s->NodeDim;
      SO->FaceSetDim = s->FaceSetDim;
    } else if (s->NodeDim != SO->NodeDim || s->FaceSetDim != SO->FaceSetDim) {
      PLR_Err("Bad dimensions for %s, skipping it\n", s->Label ? s->Label : "(no label)");
      // Clearing the entry keeps the two passes in step: the copying loop tests only for null, so
      // a rejected surface left in the list would be copied without having been counted.
      SurfList[i] = nullptr;
      continue;
    }
    if ((s->N_Node > 0 && !s->NodeList) || (s->N_FaceSet > 0 && !s->FaceSetList)) {
      PLR_Err("Surface %s has counts but no lists, skipping it\n", s->Label ? s->Label : "(no label)");
      SurfList[i] = nullptr;
      continue;
    }
    SO->N_Node += s->N_Node;
    SO->N_FaceSet += s->N_FaceSet;
  }
  const size_t nn = static_cast<size_t>(SO->N_Node) * (SO->NodeDim > 0 ? SO->NodeDim : 0);
  const size_t nf = static_cast<size_t>(SO->N_FaceSet) * (SO->FaceSetDim > 0 ? SO->FaceSetDim : 0);
  SO->NodeList = static_cast<float *>(calloc(nn > 0 ? nn : 1, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(calloc(nf > 0 ? nf : 1, sizeof(int)));
  if (!SO->NodeList || !SO->FaceSetList) {
    PLR_Err("Could not allocate for %d nodes, %d triangles\n", SO->N_Node, SO->N_FaceSet);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  size_t off_n = 0, off_f = 0;
  int shift = 0;
  for (int i = 0; i < N_Surf; ++i) {
    const PLIV_SurfaceObject *s = SurfList[i];
    if (!s) continue;
    const size_t sn = static_cast<size_t>(s->N_Node) * s->NodeDim;
    const size_t sf = static_cast<size_t>(s->N_FaceSet) * s->FaceSetDim;
    if (sn) memcpy(SO->NodeList + off_n, s->NodeList, sn * sizeof(float));
    // shift counts nodes, while off_n counts floats and off_f counts indices. After a first
    // surface of 100 nodes with 3 coordinates, shift is 100 and off_n is 300, so triangle {0,1,2}
    // of the next surface becomes {100,101,102}.
    for (size_t k = 0; k < sf; ++k) SO->FaceSetList[off_f + k] = s->FaceSetList[k] + shift;
    off_n += sn;
    off_f += sf;
    shift += s->N_Node;
  }
  return SO;
}
