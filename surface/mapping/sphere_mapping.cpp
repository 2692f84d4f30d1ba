/*
 * Maps each node of one surface onto a second, spherical surface and records the three nodes of
 * the triangle it lands in with their weights. Both surfaces are centred on the origin, so a node
 * is projected by scaling its position to the sphere's radius. The three closest sphere nodes,
 * found by grid or by slab search, give the starting point for a line and triangle test, with a
 * test of all triangles as the fallback. SurfaceMapping holds the working state, and
 * PLIV_MapSurface runs its steps in a fixed order, since each uses what earlier ones prepared.
 */
#include "surface/mapping/sphere_mapping.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "runtime/sorted_search.h"
#include "surface/log/report.h"
#include "surface/mapping/node_grid.h"
#include "surface/mapping/node_triangle_search.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_object.h"

MorphInfo *PLIV_Create_MorphInfo(void) {
  static const char FuncName[] = {"PLIV_Create_MorphInfo"};
  // Zeroed memory leaves the array pointers null, so PLIV_Free_MorphInfo can take a record that
  // was only partly filled.
  auto *MI = static_cast<MorphInfo *>(calloc(1, sizeof(MorphInfo)));
  if (!MI) fprintf(stderr, "Error %s: Failed to allocate for MI.\n", FuncName);
  return MI;
}

bool PLIV_Free_MorphInfo(MorphInfo *MI) {
  if (!MI) return true;
  free(MI->IdText);
  free(MI->Weight);
  free(MI->ClsNodes);
  free(MI->FaceSetList);
  free(MI);
  return true;
}

// The caller must keep b + c different from a + d, or the divisor is zero. With a = 1, b = 2, c =
// 3, d = 0 and e = 2 the result is (3 * 2 - 0) / 4 = 1.5.
float PLIV_AuxPointCoord(float a, float b, float c, float d, float e) {
  return ((c - d) * e - (a - b) * d) / (b + c - a - d);
}

void PLIV_Search_Min_Dist(const float *P, const float *nodeList, const int seg[2], float dist[3], int pos[3],
                          float restr) {
  // A zero in any slot on entry resets all three distances and positions; if none is zero, the
  // values of the previous call carry on.
  if (dist[0] == 0.0f || dist[1] == 0.0f || dist[2] == 0.0f) {
    const float big = static_cast<float>(3.0 * static_cast<double>(restr) * restr);
    for (int j = 0; j < 3; ++j) {
      dist[j] = big;
      pos[j] = -1;
    }
  }
  // Both ends of seg are included.
  for (int k = seg[0]; k <= seg[1]; ++k) {
    const float dx = P[0] - nodeList[3 * k], dy = P[1] - nodeList[3 * k + 1], dz = P[2] - nodeList[3 * k + 2];
    // A cheap box test that avoids most square roots when restr is small; it lets through points
    // up to sqrt(3) * restr away.
    if (!(std::fabs(dx) < restr && std::fabs(dy) < restr && std::fabs(dz) < restr)) continue;
    const float D = static_cast<float>(
        std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz));
    // The slots stay in ascending order by shifting: with distances 1, 3 and 5, a new distance of
    // 2 gives 1, 2 and 3. Ties keep the node found earlier.
    if (D < dist[2]) {
      if (D < dist[1]) {
        dist[2] = dist[1];
        pos[2] = pos[1];
        if (D < dist[0]) {
          dist[1] = dist[0];
          pos[1] = pos[0];
          dist[0] = D;
          pos[0] = k;
        } else {
          dist[1] = D;
          pos[1] = k;
        }
      } else {
        dist[2] = D;
        pos[2] = k;
      }
    }
  }
}

// Looks only at nodes whose x lies near P's, which the sorted x list makes one contiguous range.
// The positions refer to that sorted order, not to the surface's node numbers. A true return does
// not promise three nodes, so the caller must check pos for -1; false means the binary search
// failed.
bool PLIV_SlabSearch_3NN(const float *P, const float *sorted2, const float *sortedX, int N2, float R, float A,
                         int pos[3]) {
  static const char FuncName[] = {"PLIV_SlabSearch_3NN"};
  // W serves both as the half width of the x range and as the box limit passed to
  // PLIV_Search_Min_Dist, so the two must grow together.
  float W = 12.0f * A;
  float dist[3] = {2 * R, 2 * R, 2 * R};
  pos[0] = pos[1] = pos[2] = -1;
  if (N2 < 1) return true;
  int seg[2] = {0, N2 - 1};
  // Outside the x range there is nothing to bracket, so the search starts from the nearest end of
  // the list.
  if (P[0] < sortedX[0]) {
    seg[0] = seg[1] = 0;
  } else if (P[0] > sortedX[N2 - 1]) {
    seg[0] = seg[1] = N2 - 1;
  } else if (!PLIV_binSearch(sortedX, P[0], seg, false)) {
    fprintf(stderr, "Error %s: Failed in binary search !(%f < %f < %f).\n\n", FuncName, sortedX[seg[0]], P[0],
            sortedX[seg[1]]);
    return false;
  }
  // Lowers the start of the range until it is at least W below P or at index 0. It moves 10 at a
  // time and singly near the start, as in 25, 15, 5, 4; going too far costs time only, because the
  // box test drops the extra nodes.
  auto widen_down = [&]() {
    while (seg[0] > 0 && W > P[0] - sortedX[seg[0]]) seg[0] = seg[0] < 11 ? seg[0] - 1 : seg[0] - 10;
    if (seg[0] < 0) seg[0] = 0;
  };
  widen_down();
  while (seg[1] < N2 - 1 && W > sortedX[seg[1]] - P[0]) seg[1] = seg[1] < N2 - 11 ? seg[1] + 10 : seg[1] + 1;
  // Two points on a sphere of radius R are at most 2R apart, so widening beyond 3R would bring in
  // no further nodes of it. Slots may still be -1 when the loop ends this way.
  while (W < 3 * R) {
    PLIV_Search_Min_Dist(P, sorted2, seg, dist, pos, W);
    if (pos[0] >= 0 && pos[1] >= 0 && pos[2] >= 0) break;
    W *= 1.5f;
    widen_down();
    while (seg[1] < N2 - 1 && W > sortedX[seg[1]] - P[0]) seg[1] = N2 < 15 ? seg[1] + 1 : std::min(seg[1] + 10, N2 - 1);
  }
  return true;
}

namespace {

// Takes the stored centre when isSphere is 1 or 2 and the mean of the nodes otherwise. The sums
// are kept in double so that many nodes do not wear away the precision; without nodes the centre
// is the origin.
void surface_centre(const PLIV_SurfaceObject *SO, float c[3]) {
  if (SO->isSphere == 1 || SO->isSphere == 2) {
    for (int a = 0; a < 3; ++a) c[a] = SO->SphereCenter[a];
    return;
  }
  double s[3] = {0, 0, 0};
  for (int i = 0; i < SO->N_Node; ++i)
    for (int a = 0; a < 3; ++a) s[a] += SO->NodeList[SO->NodeDim * i + a];
  for (int a = 0; a < 3; ++a) c[a] = SO->N_Node > 0 ? static_cast<float>(s[a] / SO->N_Node) : 0.0f;
}

// min, mean and max radius of a centred node list
void radius_stats(const std::vector<float> &ctr, double *mn, double *mean, double *mx) {
  *mn = 99999.0;
  *mx = 0.0;
  double sum = 0.0;
  const size_t n = ctr.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    const double r =
        std::sqrt(static_cast<double>(ctr[3 * i]) * ctr[3 * i] + static_cast<double>(ctr[3 * i + 1]) * ctr[3 * i + 1] +
                  static_cast<double>(ctr[3 * i + 2]) * ctr[3 * i + 2]);
    if (r < *mn) *mn = r;
    if (r > *mx) *mx = r;
    sum += r;
  }
  *mean = n ? sum / static_cast<double>(n) : 0.0;
}

// Half the length of the cross product of the two sides leaving P: sides of 3 and 4 at a right
// angle give 6. The area is zero when P lies on the line through a and b.
float tri_area(const float *P, const float *a, const float *b) {
  const float u[3] = {a[0] - P[0], a[1] - P[1], a[2] - P[2]};
  const float v[3] = {b[0] - P[0], b[1] - P[1], b[2] - P[2]};
  const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return 0.5f * std::sqrt(x * x + y * y + z * z);
}

// One mapping of surface 1 onto the sphere of surface 2, step by step; a
// step that fails has given its message.
struct SurfaceMapping {
  static constexpr char FuncName[] = "PLIV_MapSurface";

  const PLIV_SurfaceObject *surf1, *surf2;
  int verbose;
  int classic;
  // Owned here until PLIV_MapSurface returns it; on failure, fail frees it.
  MorphInfo *MI = nullptr;
  int N1 = 0, N2 = 0;
  float c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
  std::vector<float> ctr1{}, ctr2{};  // the centred node lists
  float R = 0.0f;                     // the mean radius of surface 2
  double A = 0.0;                     // the area per node of that sphere
  // The length that sets the grid's cell size: the square root of A for the grid search, or A
  // itself in classic mode, where no grid is built.
  float h = 0.0f;
  std::vector<float> justX{};    // surface 2's x coordinates, sorted
  // Turns a position in sorted2 back into a node number of surface 2. It is freed by map_nodes or
  // fail, and set to null so that both may run.
  int *perm = nullptr;           // their nodes
  std::vector<float> sorted2{};  // surface 2's centred nodes in that order
  PLIV_NodeGrid *grid = nullptr;
  // Handed back to the intersection routine for every node that needs the fallback, and freed once
  // after the last one.
  PLIV_MT_INTERSECT_TRIANGLE *MTI = nullptr;
  FILE *dist_fp = nullptr;
  char *dist_text = nullptr;
  size_t dist_len = 0;
  std::string dist_name{};

  SurfaceMapping(const PLIV_SurfaceObject *s1, const PLIV_SurfaceObject *s2, int verb, int cls)
      : surf1(s1), surf2(s2), verbose(verb), classic(cls) {}
  // A copy would hold the same raw pointers, and both copies could free them.
  SurfaceMapping(const SurfaceMapping &) = delete;
  SurfaceMapping &operator=(const SurfaceMapping &) = delete;

  // Null, with the sort's order and MI freed.
  MorphInfo *fail() {
    // The grid, the intersection record and the distortion stream are not released here, because
    // map_nodes does that whether or not it succeeds.
    free(perm);
    perm = nullptr;
    PLIV_Free_MorphInfo(MI);
    MI = nullptr;
    return nullptr;
  }

  // The surfaces' sizes and the morph record's node arrays.
  bool morph_record() {
    N1 = surf1->N_Node;
    N2 = surf2->N_Node;
    if (N1 < 0 || N2 < 0) {
      PLIV_SL_Err("invalid negative numNodes (1 or 2)");
      return false;
    }
    if (N2 < 3 || !surf2->NodeList || !surf2->FaceSetList || (N1 > 0 && !surf1->NodeList)) {
      fprintf(stderr, "Error %s: surface 2 (%s) has fewer than 3 nodes or no triangles.\n", FuncName,
              surf2->Label ? surf2->Label : "<noname>");
      return false;
    }
    // The extra element keeps the request above zero bytes when surface 1 has no nodes, so a null
    // result can only mean that memory ran out.
    MI->ClsNodes = static_cast<int *>(calloc(3 * static_cast<size_t>(N1) + 1, sizeof(int)));
    MI->Weight = static_cast<float *>(calloc(3 * static_cast<size_t>(N1) + 1, sizeof(float)));
    if (!MI->ClsNodes || !MI->Weight) {
      fprintf(stderr, "Error %s: Failed to allocate for clsNodes || weight.\n", FuncName);
      return false;
    }
    return true;
  }

  // Both node lists about their centres; the sphere's radius and the node
  // spacing from surface 2's mean radius.
  void centre_surfaces() {
    // Each surface is centred on its own centre, which places both around the origin that map_node
    // uses as the start of its lines.
    surface_centre(surf1, c1);
    surface_centre(surf2, c2);
    // The surfaces may store NodeDim values per node, but the centred lists are packed to three,
    // as the grid and triangle searches expect.
    ctr1.assign(3 * static_cast<size_t>(N1), 0.0f);
    ctr2.assign(3 * static_cast<size_t>(N2), 0.0f);
    for (int i = 0; i < N1; ++i)
      for (int a = 0; a < 3; ++a) ctr1[3 * i + a] = surf1->NodeList[surf1->NodeDim * i + a] - c1[a];
    for (int i = 0; i < N2; ++i)
      for (int a = 0; a < 3; ++a) ctr2[3 * i + a] = surf2->NodeList[surf2->NodeDim * i + a] - c2[a];
    double mn, mean, mx;
    if (verbose) {
      radius_stats(ctr1, &mn, &mean, &mx);
      fprintf(stderr,
              "-- MI: surf 1 (%s) radius ...\n       from center %f, %f, %f :\n       min %f, mean %f, max %f\n",
              surf1->Label ? surf1->Label : "<noname>", c1[0], c1[1], c1[2], mn, mean, mx);
    }
    // Needed even without messages, since the mean radius becomes R.
    radius_stats(ctr2, &mn, &mean, &mx);
    if (verbose)
      fprintf(stderr,
              "-- MI: surf 2 (%s) radius ...\n       from center %f, %f, %f :\n       min %f, mean %f, max %f\n",
              surf2->Label ? surf2->Label : "<noname>", c2[0], c2[1], c2[2], mn, mean, mx);
    R = static_cast<float>(mean);
    // The sphere's area, 4 pi R squared, shared among its nodes: R = 100 and N2 = 1000 give about
    // 125.7 per node and a spacing of about 11.2. morph_record has already ruled out fewer than 3
    // nodes.
    A = static_cast<double>(R) * R * static_cast<double>(12.566371f) / N2;
    h = classic ? static_cast<float>(A) : static_cast<float>(std::sqrt(A));
  }

  // Nodes of surface 2 off the sphere by more than a tenth of its radius
  // are put back on it; more than a few make it no sphere.
  bool onto_sphere() {
    int reset = 0;
    for (int i = 0; i < N2; ++i) {
      float *p = &ctr2[3 * i];
      const float rho = static_cast<float>(std::sqrt(
          static_cast<double>(p[0]) * p[0] + static_cast<double>(p[1]) * p[1] + static_cast<double>(p[2]) * p[2]));
      if (std::fabs(rho - R) > R / 10) {
        // The limit uses integer division: with 5000 nodes it is 5, so six outliers are reset and
        // the seventh ends the mapping. A node at the centre fails at once, as it has no direction
        // to be scaled along.
        if (reset > N2 / 1000 || !(rho > 0.0f)) {
          fprintf(stderr, "\nError %s: Too many outliers. Surface considered to be non-spherical.\n\n", FuncName);
          return false;
        }
        fprintf(stderr, "Warning %s: Outlier detected! \nResetting to lie on sphere...\n", FuncName);
        // Scaling by R / rho keeps the direction and changes only the radius. R itself is not
        // recomputed after a reset.
        for (int a = 0; a < 3; ++a) p[a] *= R / rho;
        ++reset;
      }
    }
    return true;
  }

  // Runs after onto_sphere so that the sorted copies hold the corrected positions. Entry k of
  // justX, perm and sorted2 refers to the same node from here on.
  bool sort_by_x() {
    justX.assign(static_cast<size_t>(N2), 0.0f);
    for (int i = 0; i < N2; ++i) justX[i] = ctr2[3 * i];
    perm = PLIV_z_qsort(justX.data(), N2);
    if (!perm) {
      fprintf(stderr, "Error %s: Failed in PLIV_z_qsort.\n", FuncName);
      return false;
    }
    sorted2.assign(3 * static_cast<size_t>(N2), 0.0f);
    for (int k = 0; k < N2; ++k)
      for (int a = 0; a < 3; ++a) sorted2[3 * k + a] = ctr2[3 * perm[k] + a];
    return true;
  }

  // The node grid of the grid search (none for the slab search).
  bool search_grid() {
    if (classic) {
      if (verbose) fprintf(stderr, "-- MI: classic slab search, restriction scale %f\n", A);
      return true;
    }
    // Built on the sorted list so that the grid search returns sorted positions just as the slab
    // search does, and map_node can pass either result through perm. Cells are twice the node
    // spacing wide.
    grid = PLIV_Make_NodeGrid(sorted2.data(), N2, 2.0f * h);
    if (!grid) {
      fprintf(stderr, "Error %s: Failed to create node grid.\n", FuncName);
      return false;
    }
    if (verbose)
      fprintf(stderr, "-- MI: node spacing %f, grid of %d x %d x %d cells of %f\n", h, grid->Nx, grid->Ny, grid->Nz,
              grid->CellSize);
    return true;
  }

  // The distortions are gathered in memory and written beside the final
  // name when the mapping ends; an existing file is replaced only when
  // overwriting is allowed.
  void open_distortions(const char *prefix) {
    if (!prefix) return;
    // A prefix of out and a label of lh give out.lh.txt.
    dist_name = std::string(prefix) + "." + (surf2->Label ? surf2->Label : "surf2labl") + ".txt";
    fprintf(stderr, "++ %s: will write distortions to %s\n", FuncName, dist_name.c_str());
    const bool taken = PLIV_output_name_taken(dist_name.c_str()) && !THD_overwrite_allowed();
    // If the stream cannot be opened, dist_fp stays null and the mapping goes on without
    // distortions.
    if (!taken) dist_fp = open_memstream(&dist_text, &dist_len);
    if (!dist_fp) {
      fprintf(stderr, "** failed to open %s for write\n", dist_name.c_str());
      if (taken) fprintf(stderr, "   (the file exists and overwriting is not allowed)\n");
    }
  }

  // The three nodes of surface 2 closest to P (in sorted order).
  bool closest_three(const float P[3], int pos[3]) {
    if (classic) {
      if (!PLIV_SlabSearch_3NN(P, sorted2.data(), justX.data(), N2, R, static_cast<float>(A), pos)) return false;
    } else {
      float d3[3];
      PLIV_GridSearch_3NN(grid, sorted2.data(), P, pos, d3);
    }
    // Both searches mark an unfilled slot with -1, which must not reach perm as an index.
    if (pos[0] < 0 || pos[1] < 0 || pos[2] < 0) {
      fprintf(stderr, "Error %s: Unable to acquire 3 closest nodes ?!?\n\n", FuncName);
      return false;
    }
    return true;
  }

  // Node i of surface 1 projected onto the sphere: the triangle of surface
  // 2 it falls in and its weights there.
  bool map_node(int i) {
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float *q = &ctr1[3 * i];
    const float nq = static_cast<float>(std::sqrt(static_cast<double>(q[0]) * q[0] + static_cast<double>(q[1]) * q[1] +
                                                  static_cast<double>(q[2]) * q[2]));
    if (!(nq > 0.0f)) {
      fprintf(stderr, "Error %s: node %d of surface 1 lies at its centre; it has no direction.\n", FuncName, i);
      return false;
    }
    // A node at distance 50 on its way to a sphere of radius 100 gets s = 2, so its position
    // doubles and its distortion is minus that position.
    const float s = R / nq;
    float P[3] = {s * q[0], s * q[1], s * q[2]};
    // The distortion is the node's own radial offset, (1 - s) times its
    // centred position: the centre of surface 2 scaled by (1 - s) would give
    // every node one direction and no measure of its distortion.
    if (dist_fp) fprintf(dist_fp, "%8.3f  %8.3f  %8.3f\n", (1.0f - s) * q[0], (1.0f - s) * q[1], (1.0f - s) * q[2]);
    int pos[3];
    if (!closest_three(P, pos)) return false;
    // From sorted positions to node numbers, which the neighbour lists and the unsorted ctr2 need.
    int tri[3] = {perm[pos[0]], perm[pos[1]], perm[pos[2]]};
    if (!surf2->FN) {
      fprintf(stderr, "%s: Surf2->FN is NULL.\n", FuncName);
      return false;
    }
    // On success tri holds the nodes of the crossed triangle and P the crossing point. On a miss P
    // is unchanged, so the fallback tests the same line against all triangles of surface 2.
    if (!PLIV_inNodeNeighb(surf2, ctr2.data(), tri, origin, P)) {
      MTI = PLIV_MT_intersect_triangle(P, origin, ctr2.data(), N2, surf2->FaceSetList, surf2->N_FaceSet, MTI, 0);
      if (!MTI || MTI->N_hit < 1 || MTI->minFace < 0) {
        fprintf(stderr, "Error %s: !!!!!!!!!! intersected triangle not found.\n", FuncName);
        return false;
      }
      for (int a = 0; a < 3; ++a) {
        tri[a] = surf2->FaceSetList[3 * MTI->minFace + a];
        P[a] = MTI->P[a];
      }
    }
    const float *X0 = &ctr2[3 * tri[0]], *X1 = &ctr2[3 * tri[1]], *X2 = &ctr2[3 * tri[2]];
    // Each area lies opposite the node it belongs to: when P sits on X0, a1 and a2 are zero and X0
    // gets the full weight.
    const float a0 = tri_area(P, X1, X2), a1 = tri_area(P, X0, X2), a2 = tri_area(P, X0, X1);
    // Dividing by the sum of the parts rather than by the triangle's own area makes the weights
    // add up to 1: areas 1, 1 and 2 give 0.25, 0.25 and 0.5.
    const float T = a1 + a0 + a2;
    for (int a = 0; a < 3; ++a) MI->ClsNodes[3 * i + a] = tri[a];
    // A triangle shrunk to a point or a line through P has no areas to compare; equal weights
    // avoid dividing zero by zero.
    if (T == 0.0f) {
      MI->Weight[3 * i] = MI->Weight[3 * i + 1] = MI->Weight[3 * i + 2] = 1.0f / 3.0f;
    } else {
      MI->Weight[3 * i] = a0 / T;
      MI->Weight[3 * i + 1] = a1 / T;
      MI->Weight[3 * i + 2] = a2 / T;
    }
    return true;
  }

  // Every node of surface 1 mapped; the distortions written and the
  // search's records freed, also when a node fails.
  bool map_nodes() {
    bool ok = true;
    // Stops at the first node that fails, but the cleanup below runs either way.
    for (int i = 0; i < N1 && ok; ++i) ok = map_node(i);
    PLIV_Free_MT_intersect_triangle(MTI);
    // The result is ignored on purpose of the cast, so a distortion file that cannot be written
    // does not make the mapping fail.
    if (dist_fp) (void)PLIV_write_memstream_whole(dist_fp, &dist_text, &dist_len, dist_name.c_str(), FuncName);
    // Null in classic mode, which PLIV_Free_NodeGrid accepts.
    PLIV_Free_NodeGrid(grid);
    free(perm);
    perm = nullptr;
    return ok;
  }

  // Surface 1's triangles, copied into the morph record.
  bool copy_faces() {
    MI->N_Node_1 = N1;
    MI->N_Node_2 = N2;
    MI->N_FaceSet_1 = surf1->N_FaceSet;
    // One element more than needed, so that a surface without triangles still gets a non-null
    // list.
    MI->FaceSetList = static_cast<int *>(malloc((3 * static_cast<size_t>(surf1->N_FaceSet) + 1) * sizeof(int)));
    if (!MI->FaceSetList) {
      fprintf(stderr, "Error %s: Failed to allocate for MI->FaceSetList.\n", FuncName);
      return false;
    }
    if (surf1->N_FaceSet > 0 && surf1->FaceSetList)
      memcpy(MI->FaceSetList, surf1->FaceSetList, 3 * static_cast<size_t>(surf1->N_FaceSet) * sizeof(int));
    return true;
  }
};

}  // namespace

// The returned record belongs to the caller, who frees it with PLIV_Free_MorphInfo. Surface 2 must
// be close to a sphere and carry its neighbour lists; the local triangle search also wants its
// edge list. A classic value of 0 selects the grid search and any other value the slab search.
MorphInfo *PLIV_MapSurface(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                           const char *prefix, int classic) {
  static const char FuncName[] = {"PLIV_MapSurface"};
  if (!surf1 || !surf2) {
    fprintf(stderr, "Error %s: NULL surface.\n", FuncName);
    return nullptr;
  }
  SurfaceMapping map(surf1, surf2, verbose, classic);
  map.MI = PLIV_Create_MorphInfo();
  if (!map.MI) {
    fprintf(stderr, "Error %s: Failed to allocate for MorphInfo.\n", FuncName);
    return nullptr;
  }
  if (!map.morph_record()) return map.fail();
  map.centre_surfaces();
  if (!map.onto_sphere()) return map.fail();
  if (!map.sort_by_x()) return map.fail();
  if (!map.search_grid()) return map.fail();
  // Opened only when the next step is map_nodes, which closes the stream; a failing step placed
  // between them would leave it open.
  map.open_distortions(prefix);
  if (verbose) fprintf(stderr, "\nComputing intersections...\n\n");
  if (!map.map_nodes() || !map.copy_faces()) return map.fail();
  return map.MI;
}

// Finds the three closest nodes with the node grid.
MorphInfo *PLIV_MapSurfaceGrid(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                               const char *prefix) {
  return PLIV_MapSurface(surf1, surf2, verbose, prefix, 0);
}

// Finds the three closest nodes by scanning ranges of the sorted x list; the other steps are the
// same as for the grid.
MorphInfo *PLIV_MapSurfaceSlab(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                               const char *prefix) {
  return PLIV_MapSurface(surf1, surf2, verbose, prefix, 1);
}
