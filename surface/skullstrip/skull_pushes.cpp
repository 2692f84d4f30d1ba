/*
 * Moves the nodes of a surface outward in repeated passes, to reach the outer skull or the inner
 * one. Each push asks a touch-up routine for a shift per node, caps it and applies it along the
 * radius, or along the line to the matching outer skull node. Two file-level counters remember the
 * number of finished passes and change step size, smoothing and limits accordingly, so they must
 * be reset before a new surface. The first inner pass also draws the surface onto its convex hull.
 * companion_smooth serves both the outer push and the hull push, and undoes the shrinkage that
 * smoothing causes.
 */
#include "surface/skullstrip/skull_pushes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/compact_merged_surfaces.h"
#include "surface/geometry/hull_triangulation.h"
#include "surface/link/link_send.h"
#include "surface/log/debug_lines.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mapping/mesh_to_mesh_mapping.h"
#include "surface/mesh/matrix_print.h"
#include "surface/objects/surface_metrics.h"
#include "surface/skullstrip/brain_surface_expansion.h"
#include "surface/skullstrip/skull_touchups.h"
#include "surface/smoothing/nn_geometry_smoothing.h"
#include "surface/smoothing/surface_matching.h"
#include "surface/smoothing/taubin_smoothing.h"

namespace {

// Passes finished since the last reset, shared by all surfaces in the process. A push that finds
// no nodes to move returns without counting.
int outer_pass = 0;
int inner_pass = 0;

// The mean distance of the nodes from SO->Center, or 0 for a surface without nodes.
float mean_radius(const PLIV_SurfaceObject *SO) {
  float sum = 0.0f;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * n;
    const double d[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
    sum += static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
  return SO->N_Node ? sum / static_cast<float>(SO->N_Node) : 0.0f;
}

// Neighbour smoothing with k passes, then restoration of the area or the
// mean radius, then new normals.  ref: the reference copy, taken anew on
// every call, or only on the first when keep_ref is set; buf: the smoothing
// buffer kept between calls.  False after a message.
bool companion_smooth(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs, int k,
                      const unsigned char *mask, std::vector<float> &ref, float **buf, const char *FuncName,
                      bool keep_ref = false) {
  const size_t n3 = 3 * static_cast<size_t>(SO->N_Node);
  // With keep_ref the first call's positions stay the area target, so small losses do not add up
  // over repeated calls. A changed node count forces a new copy.
  if (!keep_ref || ref.size() != n3) ref.assign(SO->NodeList, SO->NodeList + n3);
  const float R0 = mean_radius(SO);
  // The buffer from the previous call is handed back for reuse. The caller owns it and frees it
  // after the last call.
  float *sm = PLIV_NN_GeomSmooth(SO, k, SO->NodeList, 3, PLIV_ROW_MAJOR, *buf, cs, mask, 1);
  if (sm == nullptr) {
    PLIV_SL_Err("Failed to smooth the surface");
    return false;
  }
  *buf = sm;
  std::memcpy(SO->NodeList, sm, sizeof(float) * n3);
  if (Opt->equate_areas) {
    // A temporary shell that borrows the node copy and SO's own triangles. It owns nothing, so it
    // must not go to PLIV_Free_Surface_Object.
    PLIV_SurfaceObject refSO;
    std::memset(&refSO, 0, sizeof refSO);
    refSO.NodeList = ref.data();
    refSO.N_Node = SO->N_Node;
    refSO.NodeDim = 3;
    refSO.FaceSetList = SO->FaceSetList;
    refSO.N_FaceSet = SO->N_FaceSet;
    refSO.FaceSetDim = 3;
    std::memcpy(refSO.Center, SO->Center, sizeof refSO.Center);
    (void)PLIV_EquateSurfaceAreas(SO, &refSO, 0.1f, cs);
  } else {
    const float R1 = mean_radius(SO);
    // The relative loss of mean radius: 80 mm before and 78 mm after give f = 0.025, so a node at
    // 78 mm moves out to 79.95 mm.
    const float f = R0 != 0 ? (R0 - R1) / R0 : 0.0f;
    for (int n = 0; n < SO->N_Node; ++n) {
      // Nodes outside the mask are left out of the rescaling.
      if (mask && !mask[n]) continue;
      float *p = SO->NodeList + 3 * n;
      const float d[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
      const float D = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // A node exactly at the centre has no direction to move in, and dividing by D would give
      // NaN.
      if (D == 0) continue;
      for (int a = 0; a < 3; ++a) p[a] = SO->Center[a] + d[a] / D * (D + f * D);
    }
  }
  // Both smoothing and rescaling moved the nodes, and the callers read the normals next.
  PLIV_SkullStripRebuildNormals(SO);
  return true;
}

// Unit radial direction of node n (zero at the centre).
void radial(const PLIV_SurfaceObject *SO, int n, float *r) {
  const float *p = SO->NodeList + 3 * n;
  float d[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
  const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int a = 0; a < 3; ++a) r[a] = L > 0 ? d[a] / L : 0.0f;
}

}  // namespace

// Call this before working on another surface; otherwise the pushes continue with the step sizes
// and limits of a late pass.
void PLIV_ResetSkullPushCounters(void) { outer_pass = inner_pass = 0; }

// One outward pass: turn back folded nodes, smooth, then apply the suggested shifts. Returns the
// number of nodes that needed a shift, so 0 can mean that nothing is left to do, but also that
// input was missing or smoothing failed.
int PLIV_PushToOuterSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                          int N_passes, float max_shift) {
  static const char FuncName[] = "PLIV_PushToOuterSkull";
  if (SO == nullptr || Opt == nullptr || Opt->Stop == nullptr || SO->NodeNormList == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0;
  }
  const int c = outer_pass;
  // Early passes take small steps and late ones full steps. With N_passes = 20 the factor is 0.3
  // for passes 0 to 9, 0.8 for 10 to 14 and 1 from 15 on; with N_passes = 4 it goes from 0.3
  // straight to 1 at pass 2.
  const float factor = c < N_passes / 2 ? 0.3f : c < N_passes - 5 ? 0.8f : 1.0f;
  for (int i = 0; i < SO->N_Node; ++i) {
    float r[3];
    radial(SO, i, r);
    const float *p = SO->NodeList + 3 * i, *N = SO->NodeNormList + 3 * i;
    const float dd[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
    // Stop holds the node's distance from the centre as it was before this pass moved anything.
    Opt->Stop[i] = std::sqrt(dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2]);
    // A normal that points against the radius marks a folded spot. The node is pulled inward by
    // factor * max_shift, for example 0.3 * 5 = 1.5 mm.
    if (N[0] * r[0] + N[1] * r[1] + N[2] * r[2] < 0) {
      if (Opt->debug > 2 || i == Opt->node_debug) std::fprintf(stderr, "%s: negative U for node %d\n", FuncName, i);
      for (int a = 0; a < 3; ++a) SO->NodeList[3 * i + a] -= factor * max_shift * r[a];
    }
  }
  std::vector<float> ref;
  float *buf = nullptr;
  // The last five passes skip smoothing, so it no longer softens the shifts they apply.
  if (c < N_passes - 5 && !companion_smooth(SO, Opt, cs, 4, Opt->smooth_mask, ref, &buf, FuncName)) {
    std::free(buf);
    return 0;
  }
  int N_touch = 0;
  float *tu = PLIV_Suggest_Touchup_PushOuterSkull(SO, Opt, max_shift, &N_touch, 1);
  // The inward pulls and the smoothing above remain in effect on this path, although the pass is
  // not counted.
  if (tu == nullptr || N_touch == 0) {
    if (Opt->debug > 2) PLIV_debug_line(FuncName, "PLIV_BrainWrap", __LINE__, "%s", "Nothing to do, no trouble nodes.");
    std::free(tu);
    std::free(buf);
    return 0;
  }
  if (Opt->debug > 2) std::fprintf(stderr, "%s: ********************* %d candidate nodes found\n", FuncName, N_touch);
  for (int i = 0; i < SO->N_Node; ++i) {
    if (Opt->debug > 2 || i == Opt->node_debug)
      std::fprintf(stderr, "%s:  Touchup for node %d is %f\n", FuncName, i, tu[i]);
    if (tu[i] != 0.0f) {
      float r[3];
      // The direction is computed again because smoothing has moved the node since the first loop.
      radial(SO, i, r);
      const float *N = SO->NodeNormList + 3 * i;
      const float sgn = N[0] * r[0] + N[1] * r[1] + N[2] * r[2] < 0 ? -1.0f : 1.0f;
      // The cap comes before the factor: a request of 12 mm with max_shift 5 and factor 0.8 moves
      // the node 4 mm.
      const float d = std::min(tu[i], max_shift);
      for (int a = 0; a < 3; ++a) SO->NodeList[3 * i + a] += d * factor * sgn * r[a];
      if (Opt->debug > 2)
        std::fprintf(stderr, "%s: Acting on node %d, boosting by %f, original request of %fmm\n", FuncName, i, d,
                     tu[i]);
    } else if (c >= 2 && Opt->smooth_mask) {
      // From the third counted pass on, a node that needs no shift leaves the smoothing mask.
      // Smoothing has already run in this pass, so the change takes effect in the next one.
      Opt->smooth_mask[i] = 0;
    }
  }
  ++outer_pass;
  std::free(tu);
  std::free(buf);
  return N_touch;
}

// One pass from the brain hull towards the outer skull. brain_hull_xyz and skull_outer_xyz must
// list the same nodes in the same order as SO. Returns -1 for missing input and 0 otherwise,
// whether or not nodes moved.
int PLIV_PushToInnerSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                          float max_shift) {
  static const char FuncName[] = "PLIV_PushToInnerSkull";
  if (SO == nullptr || Opt == nullptr || Opt->brain_hull_xyz == nullptr || Opt->skull_outer_xyz == nullptr ||
      Opt->Stop == nullptr) {
    PLIV_S_Err("Need Brain Hull and Skull_Outer");
    return -1;
  }
  const int c = inner_pass;
  // The first pass may cover the distance the caller allows; later ones are held to 5 mm per node.
  const float limit = c == 0 ? max_shift : 5.0f;
  if (c == 0) {
    if (Opt->debug >= 3) PLIV_debug_line(FuncName, "PLIV_BrainWrap", __LINE__, "%s", "Starting from Brain Hull");
    // The first pass discards the incoming node positions and starts from the brain hull, with
    // Stop reset to -1 before the touch-up search.
    std::memcpy(SO->NodeList, Opt->brain_hull_xyz, sizeof(float) * 3 * static_cast<size_t>(SO->N_Node));
    for (int i = 0; i < SO->N_Node; ++i) Opt->Stop[i] = -1.0f;
  }
  int N_touch = 0;
  float *tu = PLIV_Suggest_Touchup_PushInnerSkull(SO, Opt, limit, &N_touch);
  if (tu == nullptr || N_touch == 0) {
    if (Opt->debug >= 3) PLIV_debug_line(FuncName, "PLIV_BrainWrap", __LINE__, "%s", "Nothing to do, no trouble nodes.");
    std::free(tu);
    return 0;
  }
  if (Opt->debug >= 3) std::fprintf(stderr, "%s: ********************* %d candidate nodes found\n", FuncName, N_touch);
  for (int i = 0; i < SO->N_Node; ++i) {
    float *p = SO->NodeList + 3 * i;
    const float *S = Opt->skull_outer_xyz + 3 * i;
    // Node i of the outer skull is the target for node i here, so the shift follows the line
    // between the two and not the normal.
    float v[3] = {S[0] - p[0], S[1] - p[1], S[2] - p[2]};
    const float L = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (Opt->debug >= 3 || i == Opt->node_debug)
      std::fprintf(stderr, "%s: min_shft = %f, Touchup for node %d is %f\n", FuncName, L, i, tu[i]);
    if (tu[i] != 0.0f) {
      const float d = std::min(tu[i], limit);
      if (L > 0)  // a node already on the outer skull (v = 0) stays
        for (int a = 0; a < 3; ++a) p[a] += d * v[a] / L;
      if (Opt->debug >= 3)
        std::fprintf(stderr, "%s: Acting on node %d, boosting by %f, original request of %fmm\n", FuncName, i, d,
                     tu[i]);
    } else if (c >= 2 && Opt->smooth_mask) {
      Opt->smooth_mask[i] = 0;
    }
  }
  // The hull step belongs to the first pass alone, after its shifts have been applied. It smooths
  // without a mask, so all nodes take part.
  if (c == 0) {
    if (Opt->debug) {
      static const char *const msg = "Pushing inner skull surface to its hull";
      PLIV_S_Note("%s", msg);
    }
    PLIV_Push_Nodes_To_Hull(SO, Opt, cs, 8);
  }
  ++inner_pass;
  std::free(tu);
  return 0;
}

// Repeats smoothing, mapping and moving until the nodes lie within 0.1 mm of the hull along their
// normals or the iterations run out. Problems end in a message, with no return value to test.
void PLIV_Push_Nodes_To_Hull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                             int N_iter) {
  static const char FuncName[] = "PLIV_Push_Nodes_To_Hull";
  // Four points are the fewest that can span a solid hull.
  if (SO == nullptr || Opt == nullptr || SO->N_Node < 4) {
    PLIV_SL_Err("NULL input");
    return;
  }
  int *tri = nullptr;
  // The hull is built once from the starting positions and stays fixed, so it remains a steady
  // target while smoothing pulls the nodes inward.
  const int ntri = PLIV_qhull_wrap(SO->N_Node, SO->NodeList, &tri, 1, nullptr);
  if (ntri <= 0) {
    std::fprintf(stderr, "Error %s:\nFailed in PLIV_qhull_wrap\n", FuncName);
    return;
  }
  PLIV_SurfaceObject *hull = PLIV_Patch2Surf(SO->NodeList, SO->N_Node, tri, ntri, 3);
  std::free(tri);
  if (hull == nullptr) {
    PLIV_SL_Err("Failed to create hull");
    return;
  }
  PLIV_SkullStripRebuildNormals(hull);
  if (!PLIV_Mensoral_eng(hull, "EdgeList,MemberFace,PolyArea", nullptr, std::max(Opt->debug - 1, 0),
                         PLIV_Mensoral_dset_list())) {
    std::fprintf(stderr, "Error %s: Error in PLIV_Mensoral\n", FuncName);
    PLIV_Free_Surface_Object(hull);
    return;
  }
  // the mesh-to-mesh mapping names both meshes by their identifier codes
  if (SO->idcode_str == nullptr) SO->idcode_str = UNIQ_hashcode("Bonjour");
  if (hull->idcode_str == nullptr) hull->idcode_str = UNIQ_hashcode("Convex hull of the inner skull");
  // The mapping below runs along the node normals, so they must exist even when no smoothing step
  // rebuilds them.
  if (SO->NodeNormList == nullptr) PLIV_SkullStripRebuildNormals(SO);
  std::vector<float> ref;
  float *buf = nullptr;
  // An N_iter of 0 or less still gives one move, without smoothing. With N_iter = 8, iterations 0
  // to 3 use neighbour smoothing and 4 to 7 use Taubin smoothing, the latter if hull_smooth_iter
  // is positive.
  const int M = std::max(N_iter, 1);
  for (int it = 0; it < M; ++it) {
    if (N_iter > 0) {
      if (it < N_iter / 2) {
        // Breaking out rather than returning lets the hull and the buffer be freed below.
        if (!companion_smooth(SO, Opt, cs, 6, nullptr, ref, &buf, FuncName, true)) break;
      } else if (Opt->hull_smooth_iter > 0) {
        float *t = PLIV_Taubin_Smooth(SO, nullptr, 0.6307f, -0.6732f, SO->NodeList, Opt->hull_smooth_iter, 3,
                                      PLIV_ROW_MAJOR, nullptr, cs, nullptr, 0);
        if (t != nullptr) {
          std::memcpy(SO->NodeList, t, sizeof(float) * 3 * static_cast<size_t>(SO->N_Node));
          std::free(t);
          PLIV_SkullStripRebuildNormals(SO);
        }
      }
    }
    // Signed distance along each node's normal (normalised in place) to the
    // nearest crossing of the hull, 0 when the line misses it.
    PLIV_M2M_STRUCT *M2M = PLIV_GetM2M_NN(SO, hull, nullptr, SO->N_Node, SO->NodeNormList, 100.0f, Opt->node_debug, 0);
    if (M2M == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to map the surface onto its hull\n", FuncName);
      break;
    }
    int moved = 0;
    for (int e = 0; e < M2M->M1Nn; ++e) {
      const int j = M2M->M1n[e];
      const float d = static_cast<float>(M2M->PD[e]);
      // Distances up to 0.1 mm count as arrived. The negated test also skips a NaN distance, and
      // the 0 that stands for a missed hull.
      if (!(std::fabs(d) > 0.1f)) continue;
      ++moved;
      const float *n = SO->NodeNormList + 3 * j;
      const float H = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (H != 0.0f) {
        // A node 6.5 mm inside the hull moves 4 mm now and leaves the rest to later iterations,
        // after the surface has been smoothed again.
        const float step = std::min(d, 4.0f);
        for (int a = 0; a < 3; ++a) SO->NodeList[3 * j + a] += step * (H == 1.0f ? n[a] : n[a] / H);
      }
      if (j == Opt->node_debug)
        std::fprintf(stderr, "%s: Acting on node %d, boosting by %f, original request of %fmm\n", FuncName, j, d, d);
    }
    PLIV_FreeM2M(M2M);
    if (cs != nullptr && cs->Send && !PLIV_SendToPliv(SO, cs, SO->NodeList, PLIV_NODE_XYZ, 1))
      PLIV_SL_Warn("Failed in PLIV_SendToPliv\nCommunication halted.");
    // With no node farther than 0.1 mm from the hull, the remaining iterations are skipped.
    if (moved == 0) break;
  }
  PLIV_Free_Surface_Object(hull);
  std::free(buf);
}
