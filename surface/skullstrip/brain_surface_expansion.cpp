/*
 * Fits a closed triangle mesh to the brain in small repeated steps. PLIV_StretchToFitLeCerveau
 * checks the settings, sets up a FitState and runs batches of iterate; between batches it weighs
 * the last step size, the mesh area and the number of troubled nodes to choose more growth, a
 * touch-up or the end. iterate lets move_node read one coordinate array and write the other, swaps
 * the two, may smooth the result, and then rebuilds the normals that the next iteration reads. The
 * iteration count, the work buffers and the debug file live in FitState and carry over from batch
 * to batch.
 */
#include "surface/skullstrip/brain_surface_expansion.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/format_upcalls.h"
#include "surface/geometry/mesh_area_volume.h"
#include "surface/link/link_send.h"
#include "surface/log/debug_lines.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/matrix_print.h"
#include "surface/mesh/stdin_answers.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_normals.h"
#include "surface/skullstrip/brain_touchups.h"
#include "surface/skullstrip/normal_intensity_extremes.h"
#include "surface/skullstrip/push_to_edge.h"
#include "surface/skullstrip/skull_strip_edges.h"
#include "surface/smoothing/nn_geometry_smoothing.h"
#include "surface/smoothing/surface_matching.h"

namespace {

const char kFunc[] = "PLIV_StretchToFitLeCerveau";

// Pause for the user: a dialog over the viewer's window when a viewer runs.
// Otherwise the text goes to standard output and one character is read from
// standard input.
void pause_for_user(const char *text) {
  if (PLIV_format_upcalls().pause_for_user(text)) return;
  std::printf("Pausing: %s  ...", text);
  // The prompt has no newline, so it is flushed by hand to be visible before getchar blocks.
  std::fflush(stdout);
  (void)std::getchar();
  std::printf("\n");
  std::fflush(stdout);
}

// Edges whose third ELps entry is negative count in neither the sum nor the divisor. With no edge
// left the result is 0, and move_node then has no expansion step and skips its curvature term.
float mean_edge_length(const PLIV_SurfaceObject *SO) {
  const PLIV_EDGE_LIST *EL = SO->EL;
  float sum = 0.0f;
  int n = 0;
  for (int i = 0; i < EL->N_EL; ++i) {
    if (EL->ELps[i][2] < 0) continue;
    const float *a = SO->NodeList + 3 * EL->EL[i][0], *b = SO->NodeList + 3 * EL->EL[i][1];
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    sum += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    ++n;
  }
  return n ? sum / static_cast<float>(n) : 0.0f;
}

// Measures from SO->Center as it stands, without recomputing it from the nodes. The division
// relies on settings_ok having refused a surface without nodes.
float mean_radius(const PLIV_SurfaceObject *SO) {
  float sum = 0.0f;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * n;
    const double d[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
    sum += static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
  return sum / static_cast<float>(SO->N_Node);
}

// Settings the iteration divides by or indexes with.
bool settings_ok(const PLIV_SurfaceObject *SO, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  // The tests form one chain, so the first failure gives the message and later tests may rely on
  // earlier ones: the voxel count of anat_vol is read only after its null test. The form !(x > 0)
  // also refuses NaN, which x <= 0 would let through.
  const char *why = nullptr;
  if (SO->N_Node < 1 || SO->NodeList == nullptr || SO->FaceSetList == nullptr)
    why = "Surface has no nodes or triangles";
  else if (SO->FN == nullptr || SO->EL == nullptr)
    why = "Surface has no neighbour or edge lists";
  else if (SO->NodeNormList == nullptr)
    why = "Surface has no node normals";
  else if (Opt->anat_vol == nullptr || Opt->fvec == nullptr)
    why = "Volume not prepared (no anat_vol or fvec)";
  else if (Opt->n_vox != DSET_NVOX(Opt->anat_vol))
    why = "fvec does not match anat_vol";
  else if (!(Opt->trav_step > 0))
    why = "trav_step must be positive";
  else if (Opt->n_iter < 1)
    why = "n_iter must be positive";
  else if (Opt->shrink_fac == nullptr || Opt->Stop == nullptr)
    why = "shrink_fac and Stop must hold one value per node";
  else if (Opt->nn_smooth != 0 && (Opt->nn_smooth % 2 != 0 || Opt->nn_smooth < 0))
    why = "nn_smooth must be an even positive number of passes";
  else if (Opt->nn_smooth != 0 && Opt->smooth_every < 1)
    why = "smooth_every must be positive when smoothing";
  else if (!(Opt->t98 > Opt->t2))
    why = "Intensity levels not prepared (t98 must exceed t2)";
  if (why) PLIV_SL_Err("%s", why);
  return why == nullptr;
}

// State of one fit, shared by the helpers. It frees the buffers it holds, and copying is disabled
// because two copies would free them twice. The arrays in other and SO->NodeList trade places in
// each iteration, so both must come from malloc: the destructor frees whichever one is in other at
// the end.
struct FitState {
  FitState(PLIV_SurfaceObject *so, PLIV_GENERIC_PROG_OPTIONS_STRUCT *opt, PLIV_COMM_STRUCT *c)
      : SO(so), Opt(opt), cs(c) {}
  FitState(const FitState &) = delete;
  FitState &operator=(const FitState &) = delete;
  PLIV_SurfaceObject *SO;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt;
  PLIV_COMM_STRUCT *cs;
  float *other = nullptr;  // the coordinate array not held by SO
  float *refNodeList = nullptr;
  float *smooth_buf = nullptr;
  PLIV_TemporaryOutput dbg_out;  // the debug file, written beside its name
  std::string dbg_name;
  FILE *dbg = nullptr;
  int ShishMax = 0;
  // Samples along the normal of the node being moved, handed to PLIV_Find_IminImax by move_node.
  // In eye_limit a negative entry of over or ovox ends the samples.
  std::vector<float> under, over;
  std::vector<int> ovox;
  float E = 0.0f;
  // Counts over the whole fit and is not reset between batches, so the tests against n_iter that
  // favour early iterations stay false later on.
  int it = 0;
  double MaxExp = 0.0;
  // Every return of the fit, failures included, moves the debug file into place.
  ~FitState() {
    static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
    std::free(other);
    std::free(refNodeList);
    std::free(smooth_buf);
    if (dbg && !dbg_out.commit(true)) PLIV_S_Err("Failed to write %s", dbg_name.c_str());
  }
};

void write_debug_header(FILE *f, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt) {
  static const char *const lines[] = {"#0 Node id (in)",
                                      "#1 Iteration (it)",
                                      "#2 Seg length (l)",
                                      "#3-5 Imin, Imax, tb",
                                      "     MinMaxdist, 2 col",
                                      "     MinMaxover, 2 col",
                                      "     MinMaxover_dist, 2 col",
                                      "     Means (at, under, over), 3 col",
                                      "#6-8 Node coord (n)",
                                      "#9 Norm . Disp (dp)",
                                      "#10-12 Mean Neighb Coord (mnc)",
                                      "#13-15 Normal direction (  )",
                                      "#16-18 Disp (s)",
                                      "#19-21 DispT (st)",
                                      "#22-24 DispN (sn)",
                                      "#25-27 constants (su1 su2 su3)",
                                      "#28-30 update vector (u)",
                                      "#31 t2",
                                      "#32 t",
                                      "#33 tm",
                                      "#34 t98",
                                      "#"};
  for (const char *l : lines) std::fprintf(f, "%s\n", l);
  std::fprintf(f, "#t2 = %f, t = %f, tm = %f, t98 = %f\n", Opt->t2, Opt->t, Opt->tm, Opt->t98);
}

// What one node's move is made of, written to the node's debug line. The
// extremes along the normal are kept from node to node.
struct NodeMove {
  float MinMax[2], MinMax_dist[2], MinMax_over[2], MinMax_over_dist[2], Means[3];
  float mnc[3], s[3], dp, sn[3], st[3], su2, su3, tb, u[3];
};

// How far node n at p may expand near the eyes: the distance to the
// first sharp rise of the intensities beyond it, or to the eye mask;
// negative for no limit.
float eye_limit(const FitState &S, int n, const float *p, const float Means[3]) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  const PLIV_SurfaceObject *SO = S.SO;
  const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = S.Opt;
  // A node is looked at after the first tenth of n_iter, when it lies more than 10 mm in front of
  // the centre and also below it (DICOM y grows toward the back, z toward the head) and its Stop
  // entry is exactly 0.
  float c = -1.0f;
  if (Opt->avoid_eyes && S.it > 0.1 * Opt->n_iter && p[1] - SO->Center[1] < -10 && p[2] < SO->Center[2] &&
      Opt->Stop[n] == 0.0f) {
    if (Opt->eye_debug_file) {
      std::fprintf(Opt->eye_debug_file, "%d\t %f %.3f ", n, Means[2], Means[2] / Means[1]);
      for (int k = 0; k < S.ShishMax; ++k)
        if (S.over[k] >= 0) std::fprintf(Opt->eye_debug_file, "%.3f ", S.over[k]);
      std::fprintf(Opt->eye_debug_file, "\n");
    }
    // Means holds the averages at, under and over the node. When the outside is at most 1.2 times
    // as bright as the inside, the node is held in place only if it already sits on intensities of
    // t98 or more.
    if (Means[2] <= 1.2 * Means[1]) {
      if (Means[0] >= Opt->t98) {
        c = 0.0f;
        if (Opt->debug >= 3)
          std::fprintf(stderr, "%s: %sDunno what to do here :Stopping node %d, from expandingbeyond %fmm\n", FuncName,
                       Opt->emask != nullptr ? "Edge-" : "", n, c);
      }
    } else if (Opt->emask == nullptr) {
      // Samples 50, 52, 80 with E = 20 and trav_step = 1: the rise of 2 is the best so far, then
      // the rise of 28 exceeds E, so pos = 1 and the limit is 1 mm, the last sample before the
      // jump. Without a sharp rise the largest one decides; with no rise at all pos stays 0, which
      // forbids outward movement.
      int pos = 0;
      float best = 0.0f;
      for (int k = 1; k < S.ShishMax && S.over[k] >= 0; ++k) {
        const float r = S.over[k] - S.over[k - 1];
        if (r > best) {
          best = r;
          pos = k - 1;
        }
        if (r > S.E) {
          pos = k - 1;
          break;
        }
      }
      c = pos * Opt->trav_step;
      if (Opt->debug >= 3) std::fprintf(stderr, "%s: Stopping node %d, fromexpanding beyond %fmm \n", FuncName, n, c);
    } else {
      // Searches the first 2 mm only; with trav_step = 0.5 that is k = 0 to 3. Without a hit c
      // stays negative and the node is not limited.
      for (int k = 0; k < S.ShishMax && S.ovox[k] >= 0 && k * Opt->trav_step < 2.0f; ++k)
        if (Opt->emask[S.ovox[k]] != 0.0f) {
          c = k * Opt->trav_step;
          if (Opt->debug >= 3)
            std::fprintf(stderr, "%s: Stopping node %d, fromexpanding beyond %fmm \n", FuncName, n, c);
          if (n == Opt->node_debug)
            std::fprintf(stderr, "%s: Eye Node %d will not be allowed to grow, too close to an edge!\n", FuncName, n);
          break;
        }
    }
  }
  return c;
}

// The debug line of node n at p, with normal N, to the node's debug file.
void write_node_debug(const FitState &S, int n, float l, const float *p, const float *N, const NodeMove &m) {
  const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = S.Opt;
  // The order must follow the lines of write_debug_header. Node and iteration, the first two
  // columns there, are integers and are printed ahead of this array.
  const float cols[42] = {l,
                          m.MinMax[0],
                          m.MinMax[1],
                          m.tb,
                          m.MinMax_dist[0],
                          m.MinMax_dist[1],
                          m.MinMax_over[0],
                          m.MinMax_over[1],
                          m.MinMax_over_dist[0],
                          m.MinMax_over_dist[1],
                          m.Means[0],
                          m.Means[1],
                          m.Means[2],
                          p[0],
                          p[1],
                          p[2],
                          m.dp,
                          m.mnc[0],
                          m.mnc[1],
                          m.mnc[2],
                          N[0],
                          N[1],
                          N[2],
                          m.s[0],
                          m.s[1],
                          m.s[2],
                          m.st[0],
                          m.st[1],
                          m.st[2],
                          m.sn[0],
                          m.sn[1],
                          m.sn[2],
                          Opt->su1,
                          m.su2,
                          m.su3,
                          m.u[0],
                          m.u[1],
                          m.u[2],
                          Opt->t2,
                          Opt->t,
                          Opt->tm,
                          Opt->t98};
  std::fprintf(S.dbg, " %d %d  ", n, S.it);
  for (int k = 0; k < 42; ++k) std::fprintf(S.dbg, k ? " %.6f" : "%.6f", cols[k]);
  std::fprintf(S.dbg, "\n");
}

// The new place of node n in next, from its place in cur: smoothing along
// the surface, and expansion along the normal by the intensities there.
// l is the mean edge length, f the shrink factor's scale.
void move_node(FitState &S, int n, float l, float f, const float *cur, float *next, NodeMove &m) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  PLIV_SurfaceObject *SO = S.SO;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = S.Opt;
  // Nodes are read from cur and written to next, so the result does not depend on the order in
  // which they are visited. N belongs to the positions in cur.
  const float *p = cur + 3 * n, *N = SO->NodeNormList + 3 * n;
  const int nn = SO->FN->N_Neighb[n];
  float *mnc = m.mnc;
  mnc[0] = p[0], mnc[1] = p[1], mnc[2] = p[2];
  if (nn > 0) {
    float sx = 0, sy = 0, sz = 0;
    for (int q = 0; q < nn; ++q) {
      const float *r = cur + 3 * SO->FN->FirstNeighb[n][q];
      sx += r[0], sy += r[1], sz += r[2];
    }
    mnc[0] = sx / nn, mnc[1] = sy / nn, mnc[2] = sz / nn;
  }
  float *s = m.s, *sn = m.sn, *st = m.st;
  for (int a = 0; a < 3; ++a) s[a] = mnc[a] - p[a];
  // Splits s into sn, the part along the normal, and st, the part within the surface, because the
  // two get different weights: st evens out the spacing of the nodes, sn flattens the surface. The
  // split needs N to have unit length.
  const float dp = m.dp = s[0] * N[0] + s[1] * N[1] + s[2] * N[2];
  for (int a = 0; a < 3; ++a) sn[a] = dp * N[a];
  for (int a = 0; a < 3; ++a) st[a] = s[a] - sn[a];
  const float nsn = std::sqrt(sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2]);
  float su2 = 0.0f;
  if (nsn > 0 && l > 0) {
    // q is a radius of curvature, and su2 rises from 0 to 1 as it shrinks, so sharp bends are
    // flattened and gentle ones kept. With l = 2, a normal part of 0.2 gives q = 10 and su2 of
    // about 0.002; 0.4 gives q = 5 and about 0.5; 0.6 gives q = 3.33 and about 0.998.
    const float q = static_cast<float>(static_cast<double>(l * l) / (2.0 * nsn));
    const float arg = 29.95502f * (1.0f / q - 0.20015015f);
    su2 = static_cast<float>((std::tanh(static_cast<double>(arg)) + 1.0) * 0.5);
  }
  m.su2 = su2;
  PLIV_Find_IminImax(p, N, Opt, m.MinMax, m.MinMax_dist, m.MinMax_over, m.MinMax_over_dist, m.Means, S.under.data(),
                     S.over.data(), nullptr, S.ovox.data(), S.ShishMax, Opt->depth_in);
  const float *MinMax = m.MinMax, *MinMax_over = m.MinMax_over;
  // Nodes more than 25 mm below the centre keep at least shrink_fac_bot_lim. The cap comes after
  // this floor, so a factor above 1 cannot reach the thresholds from either source.
  float sf = Opt->shrink_fac[n] * f;
  if (p[2] - SO->Center[2] < -25) sf = std::max(Opt->shrink_fac_bot_lim, sf);
  if (sf > 1) sf = 0.999f;
  const float base = Opt->exp_frac * l;
  float o = 0.0f;
  if (Opt->use_over_extremes) {
    // The same formula as for tb and su3 below, applied to the intensities over the node, but it
    // may only push outward: a negative or NaN result becomes 0.
    const float tbo = Opt->t2 + sf * (MinMax_over[1] - Opt->t2);
    const float den = MinMax_over[1] - Opt->t2;
    o = den != 0 ? static_cast<float>(2.0 * (MinMax_over[0] - tbo) / den) * base : 0.0f;
    if (!(o > 0)) o = 0.0f;
  }
  const float c = eye_limit(S, n, p, m.Means);
  // tb is the intensity at which the node neither grows nor shrinks. With t2 = 20, a maximum of
  // 120 and sf = 0.6, tb is 80. A minimum of 100 under the node then gives su3 = 0.4 * base,
  // outward, and a minimum of 50 gives -0.6 * base, inward.
  const float tb = m.tb = Opt->t2 + sf * (MinMax[1] - Opt->t2);
  float su3 = 0.0f;
  // A negative Stop removes the expansion but not the smoothing terms, so a frozen node can still
  // drift with its neighbours.
  if (Opt->Stop[n] < 0) {
    o = 0.0f;
    if (Opt->debug >= 3 && n == Opt->node_debug) std::fprintf(stderr, "%s:\nNode %d has been frozen\n", FuncName, n);
  } else {
    const float den = MinMax[1] - Opt->t2;
    su3 = den != 0 ? base * static_cast<float>(2.0 * (MinMax[0] - tb) / den) : 0.0f;
  }
  // Only outward steps are cut: c is at least 0 here, so an inward step, whose sum is negative,
  // passes unchanged. The whole allowance goes into su3, and o is cleared so that it is not added
  // on top.
  if (c >= 0 && su3 + o > c) {
    if (Opt->debug >= 3) std::fprintf(stderr, "%s: Expansion reduced from %fmm to %fmm\n", FuncName, su3 + o, c);
    su3 = c;
    o = 0.0f;
  }
  m.su3 = su3;
  float *u = m.u;
  for (int a = 0; a < 3; ++a) u[a] = Opt->su1 * st[a] + su2 * sn[a] + (su3 + o) * N[a];
  float *q = next + 3 * n;
  for (int a = 0; a < 3; ++a) q[a] = p[a] + u[a];
  int clamped = 0;
  // This changes q but not u, so a node pulled back into the volume still enters MaxExp with the
  // full step it asked for.
  PLIV_LimitCoordToVolume(q, Opt->anat_vol, 3, &clamped);
  S.MaxExp = std::max(S.MaxExp, std::sqrt(static_cast<double>(u[0] * u[0] + u[1] * u[1] + u[2] * u[2])));
  if (Opt->debug >= 3 && n == Opt->node_debug) {
    std::fprintf(stderr, "%s: Node %d, it %d, l %f\n MinMax %f %f, tb %f\n", FuncName, n, S.it, l, MinMax[0], MinMax[1],
                 tb);
    std::fprintf(stderr, " MinMax_dist %f %f\n MinMax_over %f %f\n MinMax_over_dist %f %f\n", m.MinMax_dist[0],
                 m.MinMax_dist[1], MinMax_over[0], MinMax_over[1], m.MinMax_over_dist[0], m.MinMax_over_dist[1]);
    std::fprintf(stderr, " Means %f %f %f\n n %f %f %f, dp %f\n mnc %f %f %f\n N %f %f %f\n", m.Means[0], m.Means[1],
                 m.Means[2], p[0], p[1], p[2], dp, mnc[0], mnc[1], mnc[2], N[0], N[1], N[2]);
    std::fprintf(stderr, " s %f %f %f\n st %f %f %f\n sn %f %f %f\n su1 %f, su2 %f, su3 %f\n", s[0], s[1], s[2], st[0],
                 st[1], st[2], sn[0], sn[1], sn[2], Opt->su1, su2, su3);
    std::fprintf(stderr, " u %f %f %f\n", u[0], u[1], u[2]);
    if (S.dbg) write_node_debug(S, n, l, p, N, m);
  }
}

// Smoothing of the moved surface, with its size kept: by the mean radius,
// or by equal areas with the surface before smoothing. False after a
// message.
bool smooth_keeping_size(FitState &S) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  PLIV_SurfaceObject *SO = S.SO;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = S.Opt;
  const size_t nbytes = sizeof(float) * 3 * static_cast<size_t>(SO->N_Node);
  if (S.refNodeList == nullptr) {
    S.refNodeList = static_cast<float *>(std::malloc(nbytes));
    if (S.refNodeList == nullptr) {
      PLIV_SL_Crit("Failed to allocate for refNodeList!");
      return false;
    }
  }
  // The positions and their mean radius must be taken before NodeList is overwritten, as they set
  // the size to be restored.
  std::memcpy(S.refNodeList, SO->NodeList, nbytes);
  const float R1 = Opt->equate_areas == 0 ? mean_radius(SO) : 0.0f;
  // The first call passes a null buffer; the returned one is kept, offered again at the next
  // smoothing and freed with S.
  float *sm = PLIV_NN_GeomSmooth(SO, Opt->nn_smooth, SO->NodeList, 3, PLIV_ROW_MAJOR, S.smooth_buf, S.cs, nullptr, 1);
  if (sm == nullptr) {
    PLIV_SL_Err("Failed to smooth the surface");
    return false;
  }
  S.smooth_buf = sm;
  std::memcpy(SO->NodeList, sm, nbytes);
  if (Opt->equate_areas == 0) {
    const float R2 = mean_radius(SO);
    // Smoothing shrinks a closed surface, so the nodes are moved out along their radii. With R1 =
    // 50 and R2 = 48, k is 0.04 and each distance grows by 4 percent, which brings the mean radius
    // to 49.92.
    const float k = R1 != 0 ? (R1 - R2) / R1 : 0.0f;
    for (int n = 0; n < SO->N_Node; ++n) {
      float *p = SO->NodeList + 3 * n;
      const float d[3] = {p[0] - SO->Center[0], p[1] - SO->Center[1], p[2] - SO->Center[2]};
      const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      if (dist == 0) continue;
      for (int a = 0; a < 3; ++a) p[a] = SO->Center[a] + d[a] * (1.0f + k);
    }
  } else {
    // ref only borrows its arrays from S and SO, so it must not release them. Clearing it first
    // leaves the fields not set here at zero.
    PLIV_SurfaceObject ref;
    std::memset(&ref, 0, sizeof ref);
    ref.NodeList = S.refNodeList;
    ref.N_Node = SO->N_Node;
    ref.NodeDim = 3;
    ref.FaceSetList = SO->FaceSetList;
    ref.N_FaceSet = SO->N_FaceSet;
    ref.FaceSetDim = 3;
    std::memcpy(ref.Center, SO->Center, sizeof ref.Center);
    (void)PLIV_EquateSurfaceAreas(SO, &ref, 0.1f, S.cs);  // replaces SO->NodeList; S.other stays ours
  }
  return true;
}

// One iteration; false after a message (the fit then ends with 0).
bool iterate(FitState &S) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  PLIV_SurfaceObject *SO = S.SO;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = S.Opt;
  const float l = mean_edge_length(SO);
  if (Opt->debug >= 3 && S.it % 50 == 0) {
    std::fprintf(stderr, "%s: Iteration %d, l = %f . SO->Center = %f, %f, %f...\n", FuncName, S.it, l, SO->Center[0],
                 SO->Center[1], SO->Center[2]);
    if (Opt->demo_pause == 1) pause_for_user("About to start iterating, stage 0");
  }
  float f = 1.0f;
  // The scale climbs with the iterations, so thresholds start low and the surface expands easily
  // at first. With n_iter = 250 it is 0.2 up to iteration 41, 0.6 at 125 and 1.2 from 250 on,
  // which covers the later batches.
  if (Opt->var_shrink_fac != 0.0f)
    f = S.it > Opt->n_iter ? 1.2f : static_cast<float>(std::max(0.2, S.it * 1.2 / Opt->n_iter));
  S.MaxExp = 0.0;
  NodeMove m;
  const float *cur = SO->NodeList;
  float *next = S.other;
  for (int n = 0; n < SO->N_Node; ++n) move_node(S, n, l, f, cur, next, m);
  // The swap leaves one owner for each array. It comes before the smoothing, so a failure there
  // still leaves SO with the moved nodes and S with the old array to free.
  S.other = SO->NodeList;
  SO->NodeList = next;
  // nn_smooth is tested first because smooth_every may be 0 when smoothing is off, and the modulo
  // would then divide by zero. With n_iter = 250 and smooth_every = 50, smoothing runs at
  // iterations 50, 100 and 150; 200 is already past the bound of 187.5.
  if (Opt->nn_smooth != 0 && S.it > 0 && S.it % Opt->smooth_every == 0 && S.it < 0.75 * Opt->n_iter &&
      !smooth_keeping_size(S))
    return false;
  // Must follow both the move and the smoothing, since the next round of move_node expands along
  // these normals.
  PLIV_SkullStripRebuildNormals(SO);
  // The viewer follows the fit; a failed send is told and the fit goes on.
  if (S.cs != nullptr && S.cs->Send && !PLIV_SendToPliv(SO, S.cs, SO->NodeList, PLIV_NODE_XYZ, 1))
    PLIV_SL_Warn("Failed in PLIV_SendToPliv\nCommunication halted.");
  ++S.it;
  return true;
}

}  // namespace

void PLIV_SkullStripRebuildNormals(PLIV_SurfaceObject *SO) {
  // The drawing view of the nodes follows the node array, which the skull
  // routines replace.
  if (SO->glar_NodeList != nullptr) SO->glar_NodeList = SO->NodeList;
  std::free(SO->NodeNormList);
  std::free(SO->FaceNormList);
  PLIV_SurfNorm_set_warned(1);
  const PLIV_SurfNormResult nr = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  // The drawing copies point at the same arrays, so they must not be freed on their own.
  SO->NodeNormList = SO->glar_NodeNormList = nr.NodeNormList;
  SO->FaceNormList = SO->glar_FaceNormList = nr.FaceNormList;
}

int PLIV_StretchToFitLeCerveau(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = "PLIV_StretchToFitLeCerveau";
  // Cleared ahead of the checks, so a caller does not read the answer of an earlier fit after a
  // failed call.
  PLIV_SetStretchStopRequested(false);
  if (SO == nullptr || Opt == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0;
  }
  if (!settings_ok(SO, Opt)) return 0;
  if (Opt->debug > 2)
    std::fprintf(stderr, "%s: t2 = %f, t = %f, tm = %f, t98 = %f\n", FuncName, Opt->t2, Opt->t, Opt->tm, Opt->t98);
  FitState S(SO, Opt, cs);
  S.other = static_cast<float *>(std::malloc(sizeof(float) * 3 * static_cast<size_t>(SO->N_Node)));
  if (S.other == nullptr) {
    PLIV_SL_Crit("Could not allocate for temp vector.");
    return 0;
  }
  if (Opt->node_debug >= 0) {
    char name[64];
    std::snprintf(name, sizeof name, "dbg_%d.1D", Opt->node_debug);
    const bool kept = PLIV_output_name_taken(name) && !THD_overwrite_allowed();
    if (kept || !S.dbg_out.open(name)) {
      PLIV_S_Err("Failed to open debug file");
      if (kept) std::fprintf(stderr, "   %s exists and is not overwritten.\n", name);
      return 0;
    }
    S.dbg_name = name;
    S.dbg = S.dbg_out.fp();
    write_debug_header(S.dbg, Opt);
  }
  S.ShishMax = PLIV_ShishMax(Opt);
  try {
    S.under.assign(static_cast<size_t>(S.ShishMax) + 1, -1.0f);
    S.over.assign(static_cast<size_t>(S.ShishMax) + 1, -1.0f);
    S.ovox.assign(static_cast<size_t>(S.ShishMax) + 1, -1);
  } catch (...) {
    PLIV_SL_Crit("Failed to allocate");
    return 0;
  }
  // With t2 = 20 and t98 = 120, a rise of more than 20 between neighbouring samples counts as
  // sharp in eye_limit.
  S.E = (Opt->t98 - Opt->t2) / 5.0f;
  // Passes and stages.
  int it_limit = Opt->n_iter, Stage2Type = 1, pastN_troub = 0;
  // Zero means that no area has been measured yet; pastN_troub uses zero in the same way for the
  // troubled nodes.
  double pastarea = 0.0;
  // Each turn runs iterations up to it_limit and then decides: still growing, touch up, switch to
  // the second type, or end. Unless it ends, the limit is raised and the next batch acts on the
  // decision.
  for (;;) {
    S.MaxExp = 0.0;
    while (S.it < it_limit)
      if (!iterate(S)) return 0;
    if (Opt->demo_pause == 2) {
      std::fprintf(stderr,
                   "Tormelin Interactive: \nIncreasing number of iterations to reach minimal expansion.\nDo you want "
                   "to (C)ontinue, (P)ass or (S)ave this? ");
      const int cans = PLIV_ReadCharStdin('c', 0, "csp");
      std::fprintf(stderr, "%c\n", cans);
      if (cans == 'p') {
        std::fprintf(stderr, "Passing this stage \n");
        return 1;
      }
      if (cans == 's') {
        std::fprintf(stderr, "Will check surface, save mask and exit.\n");
        PLIV_SetStretchStopRequested(true);
        return 1;
      }
      std::fprintf(stderr, "Continuing with stage.\n");
    }
    if (Opt->demo_pause == 1) pause_for_user("About to be in stage 1");
    if (Opt->debug) std::fprintf(stderr, "%s: \n In stage 1\n", FuncName);
    double area = pastarea;
    bool growing = false;
    // MaxExp comes from the last iteration of the batch. If that still moved some node by more
    // than 0.5 mm, the area decides: the first measurement always asks for another batch, and
    // later ones need a change above 5 percent. From 100000 to 106000 is growth, to 104000 is
    // settled.
    if (S.MaxExp > 0.5) {
      area = PLIV_Mesh_Area(SO, nullptr, -1);
      if (pastarea == 0.0) {
        if (Opt->debug) std::fprintf(stderr, "%s: \n Stage1: pastarea = %f\n", FuncName, pastarea);
        growing = true;
      } else {
        const double darea = (area - pastarea) / pastarea;
        growing = std::fabs(darea) > 0.05;
        if (!growing && Opt->debug)
          std::fprintf(stderr, "%s: \n Stage1: satiated, small area differential.\n", FuncName);
      }
    } else if (Opt->debug) {
      std::fprintf(stderr, "%s: \n Stage1: satiated, low MaxExp\n", FuncName);
    }
    bool done = false;
    if (growing) {
      if (Opt->debug)
        std::fprintf(stderr, "%s: \n Stage1: MaxExp = %f, darea = %f, going for more...\n", FuncName, S.MaxExp,
                     pastarea != 0 ? (area - pastarea) / pastarea : 0.0);
      pastarea = area;
    } else {
      // Stage 2 means that nodes were adjusted and more iterations should follow, stage 3 that
      // there was nothing to adjust.
      int N_troub = 0, stage = 3;
      if (Stage2Type == 1) {
        if (Opt->demo_pause == 1) pause_for_user("About to be in stage 2, type 1");
        float *touchup = PLIV_Suggest_Touchup(SO, Opt, &N_troub);
        if (touchup == nullptr) {
          PLIV_SL_Warn("Failed in PLIV_Suggest_Touchup");
          N_troub = 0;
        }
        if (N_troub > 0) {
          if (Opt->debug)
            std::fprintf(stderr, "%s:\n reducing tightness, applying touchup with Stage2Type = %d\n", FuncName, 1);
          for (int n = 0; n < SO->N_Node; ++n) {
            const float tu = touchup[n];
            if (tu == 0.0f) continue;
            if (n == Opt->node_debug)
              std::fprintf(stderr, "%s: Acting on node %d, touchup[in] %f, past shrink_fac = %f\n", FuncName, n, tu,
                           Opt->shrink_fac[n]);
            // A smaller factor lowers tb in move_node, so the node can move further out. The
            // larger the suggested touch-up, the stronger the cut: at 2.5 a factor of 0.8 becomes
            // 0.48. The change stays in the caller's array, and repeated rounds multiply.
            Opt->shrink_fac[n] *= tu < 1 ? 0.8f : tu < 2 ? 0.7f : tu < 3 ? 0.6f : tu < 4 ? 0.5f : 0.4f;
          }
          stage = 2;
        }
        std::free(touchup);
      } else {
        if (Opt->demo_pause == 1) pause_for_user("About to be in stage 2, type 2");
        if (Opt->push_to_edge) {
          N_troub = PLIV_PushToEdge(SO, Opt, 4.0f, cs, 1);
          // The push happens outside iterate, so the normals have to be renewed here before the
          // next batch uses them.
          PLIV_SkullStripRebuildNormals(SO);
          stage = N_troub > 0 ? 2 : 3;
        }
      }
      bool converged = false;
      if (pastN_troub == 0) {
        if (Opt->debug)
          std::fprintf(stderr, "%s: \n Stage %d, type %d: %d troubled nodes, going for more...\n", FuncName, stage,
                       Stage2Type, N_troub);
      } else {
        // Progress means more than 1 percent fewer troubled nodes than last time. From 200 to 150
        // gives 0.25 and the stage goes on; 199 gives 0.005 and it has converged, as it has when
        // the count grows and the change is negative.
        const float change = static_cast<float>(pastN_troub - N_troub) / static_cast<float>(pastN_troub);
        if (Opt->debug)
          std::fprintf(stderr, "%s: \n Stage %d, type %d: %f change in troubled nodes.\n", FuncName, stage, Stage2Type,
                       change);
        converged = !(change > 0.01f);
        if (Opt->debug)
          std::fprintf(stderr, converged ? "%s: \n Stage converged. Moving to new Stage or Type.\n"
                                         : "%s: \n Continuing with Stage.\n",
                       FuncName);
      }
      // Repeats the same type while it adjusts nodes and makes progress. Otherwise type 1 hands
      // over to type 2, with its last count as the first one to compare against, and type 2 ends
      // the fit.
      if (!converged && stage < 3) {
        pastN_troub = N_troub;
        pastarea = area;
      } else if (Stage2Type == 1) {
        Stage2Type = 2;
        if (Opt->debug >= 3) PLIV_debug_line(kFunc, __FILE__, __LINE__, "Going for push-edge mode stage");
        pastN_troub = N_troub;
        pastarea = area;
      } else {
        if (Opt->debug >= 3) PLIV_debug_line(kFunc, __FILE__, __LINE__, "Mutli stage process Done");
        done = true;
      }
    }
    if (done) break;
    // With n_iter = 250 each further batch adds 100 iterations. In type 1 the limit may reach
    // 1950, since 2050 would pass 8 * 250; type 2 doubles the budget to 4000. Running out during
    // type 1 ends the fit without trying type 2, and the result still counts as a success.
    const int next_limit = it_limit + static_cast<int>(Opt->n_iter / 2.5);
    if (next_limit > 8 * Opt->n_iter * Stage2Type) {
      if (Opt->debug >= 3) PLIV_debug_line(kFunc, __FILE__, __LINE__, "Funding limit reached. Abandoning improvements");
      break;
    }
    it_limit = next_limit;
  }
  return 1;
}
