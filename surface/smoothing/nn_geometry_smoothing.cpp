/*
 * Runs three variants of iterative neighbour averaging through one engine, nn_engine, which the
 * float-returning functions enter with different Engine values and with null or zero for the
 * arguments their variant lacks. Passes alternate between a private buffer and the output array,
 * so a pass reads the previous result and leaves the input alone. For the projecting variants,
 * project_pass then edits that result in place before the next pass reads it. The bool-returning
 * wrappers feed a surface's own NodeList in and hand the finished array to install. The debug node
 * is the only mutable state at file scope.
 */
#include "surface/smoothing/nn_geometry_smoothing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/load.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/surface_normals.h"
#include "surface/smoothing/smoothed_coordinates.h"
#include "surface/smoothing/smoothing_link.h"
#include "surface/smoothing/smoothing_inputs.h"

namespace {

// Node indices start at 0, so -1 matches no node and keeps the trace off.
int geom_debug_node = -1;

// Selects the weighting, the projection direction and the extra steps inside nn_engine. Plain
// ignores RefSO and k; the other two refuse a null RefSO even when k is too small for a projection
// to happen.
enum class Engine { Plain, Anchored, Pushed };

// Owns the two lists of the latest normal computation and frees them on every exit path of
// nn_engine. It is handed on by reference, since a copy would free the same lists a second time.
struct Normals {
  PLIV_SurfNormResult r{};
  ~Normals() { release(); }
  // Resetting the struct leaves null pointers behind, so a second release, or the destructor after
  // it, frees nothing twice.
  void release() {
    std::free(r.NodeNormList);
    std::free(r.FaceNormList);
    r = PLIV_SurfNormResult{};
  }
  // The returned node normals, three floats per node, stay valid only until the next call of this
  // method or the end of the object, because the old lists are freed first.
  const float *of(const PLIV_SurfaceObject *SO, const float *coords) {
    release();
    r = PLIV_SurfNorm(coords, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
    return r.NodeNormList;
  }
};

// The projection step after pass i; out holds the pass result.
void project_pass(const char *FuncName, Engine eng, PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, int i,
                  int N_iter, float *out, const float *fin_initial, const unsigned char *nmask, const float *anchor_loc,
                  const float *anchor_wght, Normals &normals, PLIV_MT_INTERSECT_TRIANGLE *&MTI) {
  // Normals come from the complete pass result before a node is moved, so the directions do not
  // depend on the order in which the loop below shifts the nodes.
  const float *N = normals.of(SO, out);
  // The pull grows with the pass index. With N_iter = 100 and k = 10 the first projection (i = 9)
  // uses K = 0.1, and the last (i = 99) uses K = 1, which puts a node exactly on its hit.
  const float K = static_cast<float>(i + 1) / static_cast<float>(N_iter);
  for (int n = 0; n < SO->N_Node; ++n) {
    float *P = out + 3 * static_cast<size_t>(n);
    // Averaging in the projecting engines ignores the mask, so nodes outside it have drifted by
    // now; this copy brings them back to the input position.
    if (nmask != nullptr && !nmask[n]) {
      std::memcpy(P, fin_initial + 3 * static_cast<size_t>(n), 3 * sizeof(float));
      continue;
    }
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = N[3 * n + c];
    if (eng == Engine::Anchored && anchor_loc != nullptr) {
      const float w = anchor_wght[n];
      // The offset to the anchor is not normalised before the blend, so a distant anchor dominates
      // the unit-scale normal. With w = 0.5, N = (0, 0, 1) and an offset of (4, 0, 0), d becomes
      // (2, 0, 0.5).
      for (int c = 0; c < 3; ++c) d[c] = (1.0f - w) * d[c] + w * (anchor_loc[3 * n + c] - P[c]);
    }
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0.0f) continue;  // no direction of its own: the node stays
    if (len != 1.0f)
      for (float &c : d) c /= len;
    // With d at unit length, both end points lie 90000 units from P, on opposite sides, however
    // long the blended direction was.
    const float Ep[3] = {P[0] + 90000.0f * d[0], P[1] + 90000.0f * d[1], P[2] + 90000.0f * d[2]};
    const float Em[3] = {P[0] - 90000.0f * d[0], P[1] - 90000.0f * d[1], P[2] - 90000.0f * d[2]};
    const bool dbg = eng == Engine::Pushed && n == geom_debug_node;
    if (dbg)
      PLIV_SL_Note(
          "Node %d, iter %d at: %f %f %f, normal %f %f %f\nexpanding potential along: [%f %f %f] --> "
          "[%f %f %f] or \n                           [%f %f %f] --> [%f %f %f]",
          n, i, P[0], P[1], P[2], N[3 * n], N[3 * n + 1], N[3 * n + 2], P[0], P[1], P[2], Ep[0], Ep[1], Ep[2], P[0],
          P[1], P[2], Em[0], Em[1], Em[2]);
    // The previous result goes in and the returned pointer replaces it. MTI is a reference to the
    // engine's own pointer, so the result carries over between nodes and passes until nn_engine
    // frees it.
    MTI =
        PLIV_MT_intersect_triangle(P, Ep, RefSO->NodeList, RefSO->N_Node, RefSO->FaceSetList, RefSO->N_FaceSet, MTI, 1);
    if (dbg && MTI != nullptr) PLIV_Show_MT_intersect_triangle(MTI, stderr, "Forward intersection result\n");
    // The backward search runs only when the forward one returned a result without hits, so a
    // forward crossing wins even if a nearer one lies behind the node.
    if (MTI != nullptr && MTI->N_posHit == 0) {
      if (dbg) PLR_Note("No hit for node %d, going backwards!\n", n);
      MTI = PLIV_MT_intersect_triangle(P, Em, RefSO->NodeList, RefSO->N_Node, RefSO->FaceSetList, RefSO->N_FaceSet, MTI,
                                       1);
      if (dbg && MTI != nullptr) {
        PLIV_SL_Note("Reverse intersection result");
        PLIV_Show_MT_intersect_triangle(MTI, stderr, "Reverse intersection result\n");
      }
    }
    if (MTI != nullptr && MTI->N_posHit > 0) {
      // The blend is computed in double and narrowed once. With K = 0.25, a coordinate of 8 and a
      // hit at 12 give 0.75 * 8 + 0.25 * 12 = 9.
      const double a = 1.0 - static_cast<double>(K);
      for (int c = 0; c < 3; ++c) P[c] = static_cast<float>(a * P[c] + K * MTI->P[c]);
      if (dbg)
        PLIV_SL_Note("Node %d, hit at %f %f %f, expansion fraction: %f\n", n, MTI->P[0], MTI->P[1], MTI->P[2], K);
    } else {
      // Reached for a null result as well as for zero hits in both directions; the node keeps its
      // smoothed position.
      PLR_Warn("No hits for node %d\n", n);
    }
  }
}

// Checks the arguments, then runs the passes and returns the array holding the last one. The
// result is fout_final_user when the caller gave one, otherwise a calloc'ed array the caller must
// free.
float *nn_engine(const char *FuncName, Engine eng, PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn,
                 int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                 unsigned char strict, int k, PLIV_SurfaceObject *RefSO, const float *anchor_loc,
                 const float *anchor_wght, const float *wgt, THD_3DIM_DATASET *voxelize) {
  if (eng != Engine::Plain && RefSO == nullptr) {
    PLIV_SL_Err("NULL SO");
    return nullptr;
  }
  if (!PLIV_smoothing_inputs_ok(FuncName, SO, N_iter, vpn, fin_orig, fout_final_user)) return nullptr;
  // project_pass reads anchor_wght for each masked node as soon as anchor_loc is set, so locations
  // without weights are refused here. Weights without locations are accepted and affect only the
  // averaging.
  if (eng == Engine::Anchored && anchor_loc != nullptr && anchor_wght == nullptr) {
    PLR_Err("If anchor_loc, then need anchor_wght");
    return nullptr;
  }
  // Refused before the first send: the viewer copies what it gets as row-major node coordinates into its surface.
  if (d_order == PLIV_COLUMN_MAJOR) {
    PLIV_SL_Err("Column Major not implemented");
    return nullptr;
  }
  if (d_order != PLIV_ROW_MAJOR) {
    PLIV_SL_Err("Bad Major, very bad.\n");
    return nullptr;
  }
  // Refused before the first send, which reads three values per node: past the input when vpn < 3.
  if (eng != Engine::Plain && vpn != 3) {
    PLR_Err("No no no");
    return nullptr;
  }
  // The passes take their array sizes from SO and their neighbours from FN, so the two node counts
  // have to agree before a buffer is sized.
  if (SO->FN->N_Node != SO->N_Node) {
    PLIV_SL_Err("Neighbour lists cover %d nodes, the surface has %d", SO->FN->N_Node, SO->N_Node);
    return nullptr;
  }
  const size_t nv = static_cast<size_t>(SO->N_Node) * vpn;
  float *fout = fout_final_user;
  // Allocates only when the caller gave no array. The failure exits below compare fout with
  // fout_final_user so that they free just an array made here.
  if (fout == nullptr && (fout = static_cast<float *>(std::calloc(nv + 1, sizeof(float)))) == nullptr) {
    PLIV_SL_Crit("Failed to allocate for fout_final\n");
    return nullptr;
  }
  // Blend weights need the initial positions even without projection.
  const bool keep_initial = eng != Engine::Plain && (k >= 2 || (eng == Engine::Pushed && wgt != nullptr));
  std::vector<float> fin_initial;
  std::vector<float> fbuf;
  try {
    if (keep_initial) fin_initial.assign(fin_orig, fin_orig + nv);
    fbuf.assign(nv + 1, 0.0f);
  } catch (const std::bad_alloc &) {
    // If the initial copy was wanted but is still empty, that assignment threw; otherwise it was
    // fbuf.
    PLIV_SL_Crit(keep_initial && fin_initial.empty() ? "Failed to allocate for fin_initial\n"
                                                     : "Failed to allocate for fbuf\n");
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  Normals normals;
  PLIV_MT_INTERSECT_TRIANGLE *MTI = nullptr;
  PLIV_smooth_send(SO, cs, fin_orig, PLIV_NODE_XYZ, false, FuncName);
  // The starting positions have already gone to PLIV_smooth_send at this point; a count of zero or
  // less then ends without a message.
  if (N_iter <= 0) {
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  const float *in = fin_orig;
  for (int i = 0; i < N_iter; ++i) {
    // Even passes fill fbuf and odd passes fill fout, so the last pass of an even N_iter lands in
    // fout. With N_iter = 4 the targets are fbuf, fout, fbuf, fout.
    float *out = i % 2 == 0 ? fbuf.data() : fout;
    // A node in no triangle is skipped by the smoother; it keeps its values.
    std::memcpy(out, in, nv * sizeof(float));
    // The anchored engine weights by the anchor weights; the others take the plain mean.
    const float *smoothed =
        eng == Engine::Plain
            ? PLIV_SmoothAttr_Neighb(in, static_cast<int>(nv), out, SO->FN, vpn, nmask, strict)
            : PLIV_SmoothAttr_Neighb_wght(in, static_cast<int>(nv), eng == Engine::Anchored ? anchor_wght : nullptr,
                                          out, SO->FN, vpn, nullptr, 0);
    if (smoothed == nullptr) {
      PLIV_SL_Err("Failed to smooth pass %d", i);
      if (fout != fout_final_user) std::free(fout);
      return nullptr;
    }
    if (eng == Engine::Pushed) {
      const float *N = normals.of(SO, out);
      // Pass indices run to N_iter - 1, so the push needs at least 402 passes; the wrappers'
      // default of 100 does not reach it.
      if (i >= 401) {
        for (int n = 0; n < SO->N_Node; ++n) {
          // The mask works the other way round here than in project_pass: masked nodes are
          // skipped, and with a null mask every node is pushed.
          if (nmask != nullptr && nmask[n]) continue;
          float *P = out + 3 * static_cast<size_t>(n);
          float s = 0.01f;
          // The negated comparison also stops the push where the volume's value is not a number.
          if (voxelize != nullptr && !(THD_voxel_value_at_dicom(voxelize, 0, P[0], P[1], P[2]) > 0.0f)) s = 0.0f;
          for (int c = 0; c < 3; ++c) P[c] += s * N[3 * n + c];
        }
      }
      if (wgt != nullptr)
        for (int n = 0; n < SO->N_Node; ++n) {
          if (nmask != nullptr && nmask[n]) continue;
          for (int c = 0; c < 3; ++c) {
            const size_t at = 3 * static_cast<size_t>(n) + c;
            // The blend follows the push, so it also draws back part of that move. With wgt =
            // 0.25, a value of 10 and an initial value of 14 give 7.5 + 3.5 = 11.
            out[at] = (1.0f - wgt[n]) * out[at] + wgt[n] * fin_initial[at];
          }
        }
    }
    // With k = 4 the projection follows passes 3, 7, 11 and so on. It comes after the push and the
    // blend, and for nodes outside the mask its reset overrides both.
    if (eng != Engine::Plain && k >= 2 && (i + 1) % k == 0) {
      if (eng == Engine::Pushed) PLIV_smooth_send(SO, cs, out, PLIV_NODE_XYZ, false, FuncName);
      project_pass(FuncName, eng, SO, RefSO, i, N_iter, out, fin_initial.data(), nmask, anchor_loc, anchor_wght,
                   normals, MTI);
    }
    PLIV_smooth_send(SO, cs, out, PLIV_NODE_XYZ, false, FuncName);
    in = out;
  }
  PLIV_Free_MT_intersect_triangle(MTI);
  return fout;
}

// The engine writes to a separate array, so when out is null the coordinates of SO have not been
// touched.
bool install(const char *FuncName, PLIV_SurfaceObject *SO, float *out) {
  if (out == nullptr) {
    PLR_Err("Failed to NN smooth");
    return false;
  }
  PLIV_SO_install_smoothed_coords(SO, out, FuncName);
  return true;
}

}  // namespace

// The value is read only while PLIV_NN_GeomSmooth3 projects; it has no effect on the other two
// engines or when k < 2.
void PLIV_NN_GeomSmooth3_set_debug_node(int node) { geom_debug_node = node; }
int PLIV_NN_GeomSmooth3_get_debug_node(void) { return geom_debug_node; }

// The public setter of the one debug node this module keeps.
void PLIV_Set_GeomSmoothDebugNode(int node) { PLIV_NN_GeomSmooth3_set_debug_node(node); }

int PLIV_Get_GeomSmoothDebugNode(void) { return PLIV_NN_GeomSmooth3_get_debug_node(); }

// Passing k = 0 and no reference surface leaves the averaging alone, with nmask and strict applied
// in each pass.
float *PLIV_NN_GeomSmooth(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                          float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                          unsigned char strict) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth"};
  return nn_engine(FuncName, Engine::Plain, SO, N_iter, fin_orig, vpn, d_order, fout_final_user, cs, nmask, strict, 0,
                   nullptr, nullptr, nullptr, nullptr, nullptr);
}

// nmask acts only in the projection; the averaging covers the unmasked nodes too.
float *PLIV_NN_GeomSmooth2(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                           float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask, int k,
                           PLIV_SurfaceObject *RefSO, const float *anchor_loc, const float *anchor_wght) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth2"};
  return nn_engine(FuncName, Engine::Anchored, SO, N_iter, fin_orig, vpn, d_order, fout_final_user, cs, nmask, 0, k, RefSO,
                   anchor_loc, anchor_wght, nullptr, nullptr);
}

float *PLIV_NN_GeomSmooth3(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                           float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask, int k,
                           PLIV_SurfaceObject *RefSO, const float *wgt, THD_3DIM_DATASET *voxelize) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth3"};
  return nn_engine(FuncName, Engine::Pushed, SO, N_iter, fin_orig, vpn, d_order, fout_final_user, cs, nmask, 0, k, RefSO,
                   nullptr, nullptr, wgt, voxelize);
}

bool PLIV_NN_GeomSmooth_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, unsigned char strict, int N_iter) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth_SO"};
  if (SO == nullptr || SO->NodeList == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  // A zero count becomes 100, which is even as the engine needs, while a negative one passes
  // through and ends as a failure. The null output argument makes the engine allocate, so the
  // result cannot overlap NodeList.
  return install(FuncName, SO,
                 PLIV_NN_GeomSmooth(SO, N_iter ? N_iter : 100, SO->NodeList, SO->NodeDim, PLIV_ROW_MAJOR, nullptr,
                                    nullptr, nmask, strict));
}

bool PLIV_NN_GeomSmooth2_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, int N_iter, int k,
                            PLIV_SurfaceObject *RefSO, const float *anchor_loc, const float *anchor_wght) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth2_SO"};
  if (SO == nullptr || SO->NodeList == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  // NodeDim is passed as vpn, so a surface whose NodeDim is not 3 is refused by the engine.
  return install(FuncName, SO,
                 PLIV_NN_GeomSmooth2(SO, N_iter ? N_iter : 100, SO->NodeList, SO->NodeDim, PLIV_ROW_MAJOR, nullptr,
                                     nullptr, nmask, k, RefSO, anchor_loc, anchor_wght));
}

bool PLIV_NN_GeomSmooth3_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, int N_iter, int k,
                            PLIV_SurfaceObject *RefSO, const float *wgt, THD_3DIM_DATASET *voxelize,
                            PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_NN_GeomSmooth3_SO"};
  if (SO == nullptr || SO->NodeList == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  return install(FuncName, SO,
                 PLIV_NN_GeomSmooth3(SO, N_iter ? N_iter : 100, SO->NodeList, SO->NodeDim, PLIV_ROW_MAJOR, nullptr, cs,
                                     nmask, k, RefSO, wgt, voxelize));
}
