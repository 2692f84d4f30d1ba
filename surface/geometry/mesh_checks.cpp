/*
 * Finds border triangles, refines oversized triangles and counts edges that pierce the surface.
 * The border and piercing tests both walk the edge list SO->EL, where the rows of one edge are
 * adjacent and ELps[row][2] on the first of them is the length of that run. The border test
 * requests a missing list through PLIV_Mensoral; the piercing test refuses to run without one. The
 * refinement uses no surface object: it works on bare malloc'd arrays that realloc may move, so
 * node and triangle indices survive a split while pointers into the arrays may not.
 */
#include "surface/geometry/mesh_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/surface_metrics.h"

int PLIV_BoundaryTriangles(PLIV_SurfaceObject *SO, int *boundt, int boundt_asmask) {
  static const char FuncName[] = "PLIV_BoundaryTriangles";
  if (SO == nullptr) {
    PLIV_S_Err("NULL input");
    return 0;
  }
  if (SO->EL == nullptr && (!PLIV_Mensoral(SO, "EdgeList", nullptr) || SO->EL == nullptr)) {
    PLIV_S_Err("Failed to create edge list");
    return 0;
  }
  // A triangle with two border edges turns up in two rows; these flags keep it from being counted
  // or listed twice.
  std::vector<unsigned char> visited;
  try {
    visited.assign(static_cast<size_t>(SO->N_FaceSet), 0);
  } catch (...) {
    PLIV_S_Err("Failed to allocate");
    return 0;
  }
  if (boundt != nullptr && boundt_asmask) std::memset(boundt, 0, sizeof(int) * static_cast<size_t>(SO->N_FaceSet));
  const PLIV_EDGE_LIST *EL = SO->EL;
  int count = 0;
  for (int e = 0; e < EL->N_EL; ++e) {
    // Only an edge with a single host triangle has 1 here, so the edges shared by two triangles
    // drop out.
    if (EL->ELps[e][2] != 1) continue;
    const int t = EL->ELps[e][1];
    if (t < 0 || t >= SO->N_FaceSet || visited[t]) continue;
    if (boundt != nullptr) {
      if (boundt_asmask)
        boundt[t] = 1;
      else
        boundt[count] = t;
    }
    visited[t] = 1;
    ++count;
  }
  return count;
}

int PLIV_Subdivide_Mesh(float **NodeListp, int *N_Node, int **FaceSetListp, int *N_FaceSet, float maxarea) {
  static const char FuncName[] = "PLIV_Subdivide_Mesh";
  PLIV_S_Warn(
      "Function is very basic\nDivisions are done by adding a node at the centroid of the\ntriangle to be "
      "subdivided. Bad idea, for very large triangles,\nsuch as those produced by convex hull. You could end up "
      "with\nnodes that have hundreds of neighbors\n");
  if (NodeListp == nullptr || *NodeListp == nullptr || FaceSetListp == nullptr || *FaceSetListp == nullptr ||
      N_Node == nullptr || N_FaceSet == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0;
  }
  // A maximum of 0 or less would split forever.
  if (!(maxarea > 0.0f)) {
    // The negated comparison above also turns away a NaN maximum, which a plain "<= 0" test would
    // let through.
    PLIV_SL_Err("Maximum triangle area must be above 0, have %f", maxarea);
    return 0;
  }
  float *nodes = *NodeListp;
  int *faces = *FaceSetListp;
  int nnode = *N_Node, nface = *N_FaceSet;
  long node_room = nnode, face_room = nface;
  int ok = 1;
  // The index advances only when a triangle is small enough. After a split the shrunken triangle
  // is measured again in place, and the appended ones are reached later because nface grows. A
  // split divides the area by three: with maxarea 1, an area of 4 becomes 1.33 and then 0.44,
  // which takes 4 new nodes and leaves 9 triangles.
  for (int f = 0; f < nface;) {
    int *t = faces + 3 * static_cast<long>(f);
    const float *A = nodes + 3 * static_cast<long>(t[0]);
    const float *B = nodes + 3 * static_cast<long>(t[1]);
    const float *D = nodes + 3 * static_cast<long>(t[2]);
    const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float w[3] = {D[0] - A[0], D[1] - A[1], D[2] - A[2]};
    const float c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float area = 0.5f * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (area <= maxarea) {
      ++f;
      continue;
    }
    // The room starts equal to the counts, so the first split already grows both arrays. A split
    // needs one more node and two more triangles.
    if (nnode >= node_room || nface + 2 > face_room) {
      const long nroom = node_room + 20000, froom = face_room + 40000;
      auto *gn = static_cast<float *>(std::realloc(nodes, sizeof(float) * 3 * static_cast<size_t>(nroom)));
      // Each successful realloc is stored at once, since the old block is gone by then. If the
      // second one fails, the caller still receives valid pointers, and the counts still describe
      // the mesh before this split.
      if (gn != nullptr) nodes = gn;
      auto *gf = gn != nullptr ? static_cast<int *>(std::realloc(faces, sizeof(int) * 3 * static_cast<size_t>(froom)))
                               : nullptr;
      if (gf != nullptr) faces = gf;
      if (gn == nullptr || gf == nullptr) {
        PLIV_SL_Crit("Failed to realloc");
        ok = 0;
        break;
      }
      node_room = nroom;
      face_room = froom;
      // Both blocks may have moved, so the pointers taken before the growth are derived again.
      t = faces + 3 * static_cast<long>(f);
      A = nodes + 3 * static_cast<long>(t[0]);
      B = nodes + 3 * static_cast<long>(t[1]);
      D = nodes + 3 * static_cast<long>(t[2]);
    }
    const int G = nnode++;
    float *g = nodes + 3 * static_cast<long>(G);
    for (int d = 0; d < 3; ++d) g[d] = (A[d] + B[d] + D[d]) / 3.0f;
    // The corners are copied before t[2] is overwritten, because the old third corner is needed by
    // both appended triangles. The new triples (A, B, G), (G, B, D) and (G, D, A) run along the
    // outer sides in the original direction, which keeps the winding and so the side the normals
    // point to.
    const int a = t[0], b = t[1], dd = t[2];
    t[2] = G;  // (A, B, G)
    int *n1 = faces + 3 * static_cast<long>(nface++);
    n1[0] = G;
    n1[1] = b;
    n1[2] = dd;
    int *n2 = faces + 3 * static_cast<long>(nface++);
    n2[0] = G;
    n2[1] = dd;
    n2[2] = a;
  }
  if (ok) {
    // Trim to the final counts; a failed trim keeps the larger block.
    if (auto *tn = static_cast<float *>(std::realloc(nodes, sizeof(float) * 3 * static_cast<size_t>(nnode))))
      nodes = tn;
    if (auto *tf = static_cast<int *>(std::realloc(faces, sizeof(int) * 3 * static_cast<size_t>(nface)))) faces = tf;
  }
  *NodeListp = nodes;
  *FaceSetListp = faces;
  *N_Node = nnode;
  *N_FaceSet = nface;
  return ok;
}

int PLIV_isSelfIntersect(const PLIV_SurfaceObject *SO, int stopat, unsigned char *report) {
  static const char FuncName[] = "PLIV_isSelfIntersect";
  if (SO == nullptr || SO->EL == nullptr) {
    PLIV_SL_Err("NULL SO->EL");
    return -1;
  }
  if (stopat < 2) stopat = 1;
  const PLIV_EDGE_LIST *EL = SO->EL;
  // The result of one call is handed to the next and released once after the loop.
  PLIV_MT_INTERSECT_TRIANGLE *mti = nullptr;
  int found = 0;
  int i = 0;
  while (i < EL->N_EL && found < stopat) {
    const int E1 = EL->EL[i][0], E2 = EL->EL[i][1];
    const int host1 = EL->ELps[i][1];
    // The second host of a shared edge stands in the next row; the last row has no successor and
    // repeats its own triangle.
    const int host2 = i + 1 < EL->N_EL ? EL->ELps[i + 1][1] : EL->ELps[i][1];
    const float *P1 = SO->NodeList + 3 * static_cast<long>(E1);
    const float *P2 = SO->NodeList + 3 * static_cast<long>(E2);
    mti = PLIV_MT_intersect_triangle(P1, P2, SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, mti, 0);
    if (mti == nullptr) break;
    double seg[3], L2 = 0.0;
    for (int d = 0; d < 3; ++d) {
      seg[d] = static_cast<double>(P2[d]) - P1[d];
      L2 += seg[d] * seg[d];
    }
    for (int t = 0; t < SO->N_FaceSet; ++t) {
      if (!mti->isHit[t] || t == host1 || t == host2) continue;
      // With u and v measured from C1, every corner has u or v equal to 0. Requiring both above
      // 1e-6 drops triangles that the edge merely touches at a shared node.
      if (!(mti->u[t] > 1e-6f && mti->v[t] > 1e-6f)) continue;
      const int *f = SO->FaceSetList + 3 * static_cast<long>(t);
      const float *C1 = SO->NodeList + 3 * static_cast<long>(f[0]);
      const float *C2 = SO->NodeList + 3 * static_cast<long>(f[1]);
      const float *C3 = SO->NodeList + 3 * static_cast<long>(f[2]);
      // Position of the crossing along E1 -> E2, 0 at E1 and 1 at E2.
      double s = 0.0;
      for (int d = 0; d < 3; ++d) {
        const double X =
            C1[d] + mti->u[t] * (static_cast<double>(C2[d]) - C1[d]) + mti->v[t] * (static_cast<double>(C3[d]) - C1[d]);
        s += (X - P1[d]) * seg[d];
      }
      // Projects the crossing onto the edge: for P1 = (0,0,0), P2 = (2,0,0) and X = (1,0,0) the
      // sum is 2 and L2 is 4, so s = 0.5. An edge of zero length gets -1 and is rejected below.
      s = L2 > 0.0 ? s / L2 : -1.0;
      if (!(s > 0.0 && s < 1.0)) continue;
      if (report != nullptr) {
        std::fprintf(stderr, "%s: Triangle %d (%d, %d, %d) was hit by segment formed by nodes [%d, %d]\n", FuncName, t,
                     f[0], f[1], f[2], E1, E2);
        report[E1] = report[E2] = 1;
      }
      ++found;
      // One pierced triangle is enough, so an edge adds at most 1 to the count.
      break;
    }
    // Jumps over the remaining rows of the same edge; the fallback of 1 guarantees progress.
    i += EL->ELps[i][2] > 0 ? EL->ELps[i][2] : 1;
  }
  PLIV_Free_MT_intersect_triangle(mti);
  return found;
}
