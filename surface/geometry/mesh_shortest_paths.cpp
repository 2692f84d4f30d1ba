/*
 * Finds shortest node paths over a surface's first-neighbour lists and converts node paths into
 * edge rows. Both public searches go through surface_search, which checks the input, presets the
 * outputs and hands over to PLIV_Dijkstra_named. The plane routine restricts such a search to the
 * nodes beside a plane cut and wraps the path in a ROI datum. Nothing here builds the neighbour
 * lists or the edge list, so they must exist before the calls.
 */
#include "surface/geometry/mesh_shortest_paths.h"

#include <cstdio>
#include <cstdlib>

#include "numeric/dijkstra.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/geometry/surface_plane_intersection.h"
#include "surface/mesh/first_neighbours.h"

namespace {

// The two wrappers differ only in the routine name used for messages and in single_differences,
// which is passed on unchanged.
int *surface_search(const char *routine, const PLIV_SurfaceObject *SO, int Nx, int Ny, unsigned char *mask, int *N_mask,
                    int method, float *Lfinal, int *N_Path, bool single_differences) {
  float dummy_len = 0.0f;
  int dummy_n = 0;
  // Null outputs are redirected to locals, so the code below can write without testing. The
  // failure values are stored before the first check, which lets every early return leave a length
  // of -1 and a count of 0.
  if (Lfinal == nullptr) Lfinal = &dummy_len;
  if (N_Path == nullptr) N_Path = &dummy_n;
  *Lfinal = -1.0f;
  *N_Path = 0;
  if (SO == nullptr || SO->NodeList == nullptr) {
    std::fprintf(stderr, "Error %s: NULL surface or node list.\n", routine);
    return nullptr;
  }
  if (Nx < 0 || Nx >= SO->N_Node || Ny < 0 || Ny >= SO->N_Node) {
    std::fprintf(stderr, "\aError %s: Node %d (Nx) or %d (Ny) is outside range [0..%d[ \n", routine, Nx, Ny,
                 SO->N_Node);
    return nullptr;
  }
  // The range test has to come first, because Nx and Ny index the mask here.
  if (mask != nullptr && !mask[Nx]) {
    std::fprintf(stderr, "\aError %s: Node %d (Nx) is not in mesh.\n", routine, Nx);
    return nullptr;
  }
  if (mask != nullptr && !mask[Ny]) {
    std::fprintf(stderr, "\aError %s: Node %d (Ny) is not in mesh.\n", routine, Ny);
    return nullptr;
  }
  // The neighbour tables are read by node index, so a table covering fewer nodes than the surface
  // is refused.
  if (SO->FN == nullptr || SO->FN->N_Neighb == nullptr || SO->FN->FirstNeighb == nullptr ||
      SO->FN->N_Node < SO->N_Node) {
    std::fprintf(stderr, "Error %s: SO does not have FN structure.\n", routine);
    return nullptr;
  }
  return PLIV_Dijkstra_named(routine, SO->N_Node, SO->NodeList, SO->NodeDim, 0, SO->FN->N_Neighb, SO->FN->FirstNeighb,
                             nullptr, Nx, Ny, mask, N_mask, method, Lfinal, N_Path, 1, single_differences);
}

}  // namespace

int *PLIV_Dijkstra(const PLIV_SurfaceObject *SO, int Nx, int Ny, unsigned char *isNodeInMesh, int *N_isNodeInMesh,
                   int Method_Number, float *Lfinal, int *N_Path) {
  return surface_search("PLIV_Dijkstra", SO, Nx, Ny, isNodeInMesh, N_isNodeInMesh, Method_Number, Lfinal, N_Path,
                        true);
}

int *PLIV_Dijkstra_surf_generic(const PLIV_SurfaceObject *SO, int Nx, int Ny, unsigned char *isNodeInMesh,
                                int *N_isNodeInMesh, int Method_Number, float *Lfinal, int *N_Path) {
  return surface_search("PLIV_Dijkstra_generic", SO, Nx, Ny, isNodeInMesh, N_isNodeInMesh, Method_Number, Lfinal,
                        N_Path, false);
}

// Cuts the surface with the plane through both nodes and P, then searches only among the nodes
// next to the cut. The caller owns the returned datum.
PLIV_ROI_DATUM *PLIV_Surf_Plane_Intersect_ROI(const PLIV_SurfaceObject *SO, int Nx, int Ny, const float *P) {
  static const char FuncName[] = "PLIV_Surf_Plane_Intersect_ROI";
  if (SO == nullptr || P == nullptr || SO->NodeList == nullptr || Nx < 0 || Ny < 0 || Nx >= SO->N_Node ||
      Ny >= SO->N_Node) {
    std::fprintf(stderr, "Error %s: NULL input or node outside the surface.\n", FuncName);
    return nullptr;
  }
  // The plane through node Nx, P and node Ny (normal (P - X) x (Y - X)).
  const float *X = SO->NodeList + static_cast<size_t>(SO->NodeDim) * Nx;
  const float *Y = SO->NodeList + static_cast<size_t>(SO->NodeDim) * Ny;
  float plane[4];
  PLIV_Plane_Equation(X, P, Y, plane);
  // The test is exact: nearly collinear points with a tiny but nonzero normal still go on to the
  // intersection.
  if (plane[0] == 0.0f && plane[1] == 0.0f && plane[2] == 0.0f) {
    // Three points on a line give no plane: every node would be "on" it.
    std::fprintf(stderr, "Error %s: Failed in PLIV_Plane_Equation.\n", FuncName);
    return nullptr;
  }
  PLIV_SURF_PLANE_INTERSECT *SPI = PLIV_Surf_Plane_Intersect(SO, plane);
  if (SPI == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Surf_Plane_Intersect.\n", FuncName);
    return nullptr;
  }
  PLIV_ROI_DATUM *ROId = PLIV_AllocROIDatum();
  if (ROId == nullptr) {
    PLIV_free_SPI(SPI);
    return nullptr;
  }
  ROId->Type = 4;
  // The search consumes its mask and counts this number down. A local copy protects N_CutNodes,
  // while CutNode itself is given up because SPI is released straight after.
  int count = SPI->N_CutNodes;
  float len = -1.0f;
  ROId->nPath = PLIV_Dijkstra(SO, Nx, Ny, SPI->CutNode, &count, 1, &len, &ROId->N_n);
  PLIV_free_SPI(SPI);
  // Nx and Ny can both lie beside the cut and still be unconnected, for instance when the plane
  // meets the surface in separate pieces.
  if (ROId->nPath == nullptr || len < 0.0f) {
    std::fprintf(stderr,
                 "\aError %s: Failed in fast PLIV_Dijkstra.\n*** Two points are not connected by intersection. "
                 "Repeat last selection.\n",
                 FuncName);
    PLIV_FreeROIDatum(ROId);
    return nullptr;
  }
  ROId->PathLength = len;
  return ROId;
}

// A path of nodes 5, 9, 12 gives two rows, for the edges 5-9 and 9-12. A path of one node gives a
// non-null array with *N_Edge 0, so success is told by the pointer and not by the count.
int *PLIV_NodePath_to_EdgePath(const PLIV_EDGE_LIST *EL, const int *Path, int N_Path, int *N_Edge) {
  static const char FuncName[] = "PLIV_NodePath_to_EdgePath";
  int dummy = 0;
  if (N_Edge == nullptr) N_Edge = &dummy;
  *N_Edge = 0;
  if (EL == nullptr || Path == nullptr || N_Path < 1) {
    std::fprintf(stderr, "Error %s: NULL input or empty path.\n", FuncName);
    return nullptr;
  }
  int *ePath = static_cast<int *>(std::calloc(static_cast<size_t>(N_Path), sizeof(int)));
  if (ePath == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return nullptr;
  }
  for (int i = 0; i + 1 < N_Path; ++i) {
    // Both nodes are checked against N_ELloc before the lookup; a node outside it is treated like
    // a missing edge.
    const bool in_range = Path[i] >= 0 && Path[i + 1] >= 0 && Path[i] < EL->N_ELloc && Path[i + 1] < EL->N_ELloc;
    ePath[i] = in_range ? PLIV_FindEdge(EL, Path[i], Path[i + 1]) : -1;
    if (ePath[i] < 0) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_FindEdge.\n", FuncName);
      // One bad pair discards the whole result, and *N_Edge still holds the 0 set at the start.
      std::free(ePath);
      return nullptr;
    }
  }
  *N_Edge = N_Path - 1;
  return ePath;
}
