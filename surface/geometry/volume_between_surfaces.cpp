/*
 * Joins a patch of one surface to the same patch of another and measures the closed shape between
 * them. PLIV_Corvel_Volume takes the triangles from the first surface, renumbers the patch nodes,
 * lays down both copies and links their rims with a band built from the contour edges. The edge
 * list of the result decides whether it is closed; only then are windings aligned, normals and
 * areas computed and the volume taken. The file-level node mask is marked at the start and cleared
 * at the end of a run, so two runs must not overlap.
 */
#include "surface/geometry/volume_between_surfaces.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/geometry/mesh_area_volume.h"
#include "surface/geometry/patch_contours.h"
#include "surface/geometry/surface_patches.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/matrix_print.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/mesh/winding.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"

namespace {

// The node mask shared by the calls (all zero between calls) and the count
// of shrinkage notices printed in the run.
std::vector<unsigned char> g_isNode;
int g_shrink_notices = 0;

// Writes a diagnostic file of the working directory: fill() puts its text
// on a stream, which is written beside the final name and renamed into
// place.  A name taken in any form is kept (with a warning) unless
// overwriting is allowed.
void write_diagnostic(const char *FuncName, const char *name, const std::function<void(FILE *)> &fill) {
  if (PLIV_output_name_taken(name) && !THD_overwrite_allowed()) {
    PLR_Warn("Not writing over the existing file %s (use -overwrite).", name);
    return;
  }
  // The stream keeps text and len up to date only when it is flushed or closed, so the writer gets
  // their addresses, not their present values.
  char *text = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&text, &len);
  if (!f) {
    PLR_Warn("Cannot write %s.", name);
    return;
  }
  fill(f);
  (void)PLIV_write_memstream_whole(f, &text, &len, name, FuncName);
}

// Entries of one edge lie next to each other in the list, with the host count in ELps[i][2]. An
// edge at entry 10 with 3 hosts is reported once and the walk goes on at 13. A count of 0 or less
// still advances by one, so the loop ends. Edges with a single triangle are passed over.
void list_trouble_edges(const char *FuncName, const PLIV_EDGE_LIST *EL) {
  for (int i = 0; i < EL->N_EL;) {
    const int hosts = EL->ELps[i][2];
    if (hosts > 2) {
      int inc[PLIV_MAX_EDGE_HOSTS], n_inc = 0;
      if (!PLIV_Get_Incident(EL->EL[i][0], EL->EL[i][1], EL, inc, &n_inc, PLIV_MAX_EDGE_HOSTS, 0, true)) {
        PLR_Err("Failed to get incident triangle!");
        return;
      }
      fprintf(stderr, "Trouble triangles on edge [%d %d]\n", EL->EL[i][0], EL->EL[i][1]);
      for (int k = 0; k < n_inc; ++k) fprintf(stderr, "   %d", inc[k]);
      fprintf(stderr, "\n");
    }
    i += hosts > 0 ? hosts : 1;
  }
  (void)FuncName;
}

}  // namespace

// Two numberings are in play: m is a node of the input surfaces, and k = NewIndex[m] is its place
// in the stitched surface. The copy from SurfA sits at k and the copy from SurfB at Pn + k.
double PLIV_Corvel_Volume(PLIV_SurfaceObject *SurfA, PLIV_SurfaceObject *SurfB, const int *Nodes, int N_Nodes,
                          PLIV_SurfaceObject *Stitched, int MinHits, int BowTieMode, int AdjustContour,
                          unsigned char *Adjusted, int verb) {
  static const char FuncName[] = {"PLIV_Corvel_Volume"};
  if (!SurfA || !SurfB || !Nodes || N_Nodes <= 0 || !SurfA->NodeList || !SurfB->NodeList || !SurfA->FaceSetList) {
    PLIV_SL_Err("Bad input.");
    return 0.0;
  }
  // Only the counts are compared. The triangles of SurfA are used for both copies, so the caller
  // must bring surfaces whose nodes correspond one to one.
  if (SurfA->N_Node != SurfB->N_Node || SurfA->N_FaceSet != SurfB->N_FaceSet) {
    PLIV_SL_Err("Surfaces Not Isotopic");
    return 0.0;
  }
  if (AdjustContour && !SurfA->FN) {
    PLIV_SL_Err("Contour adjustment needs the first-neighbour lists of the first surface.");
    return 0.0;
  }
  // Both arrays are replaced by new allocations further down, so an object that already held some
  // would lose them.
  if (Stitched && (Stitched->NodeList || Stitched->FaceSetList)) {
    PLIV_SL_Err("You want me to use a filled SurfaceObject structure!\nHow rude!");
    return 0.0;
  }
  const int N = SurfA->N_Node;
  if (verb >= 3) PLR_Note("Forming patch...");
  PLIV_PATCH *P =
      PLIV_getPatch(Nodes, N_Nodes, N, SurfA->FaceSetList, SurfA->N_FaceSet, SurfA->MF, MinHits, BowTieMode, verb);
  if (!P) {
    PLIV_SL_Err("Failed to create patches.\n");
    return 0.0;
  }
  if (P->N_FaceSet <= 0) {
    PLIV_SL_Err("No patch could be formed");
    PLIV_freePatch(P);
    return 0.0;
  }
  // getPatch has checked every node against the surface.
  if (g_isNode.size() < static_cast<size_t>(N)) g_isNode.assign(static_cast<size_t>(N), 0);
  // Marks are set from the node list and cleared from the same list at the end, which avoids
  // wiping the whole mask in each call. A node listed twice does no harm.
  for (int i = 0; i < N_Nodes; ++i) g_isNode[static_cast<size_t>(Nodes[i])] = 1;
  PLIV_CONTOUR_EDGES *CE = nullptr;
  std::vector<int> NewIndex;
  PLIV_SurfaceObject *S = nullptr;
  double volume = 0.0;
  bool ok = false;
  // Runs once; each failure inside leaves by break to reach the shared cleanup. A plain return
  // here would leave marks in g_isNode that the next call would take for selected nodes.
  do {
    if (verb >= 3) PLR_Note("Forming contour...");
    unsigned char *mask = g_isNode.data();
    // Starting at -1 lets a null result with a count of 0, meaning no boundary, be told from other
    // failures.
    int N_CE = -1;
    CE = PLIV_GetContour(SurfA, Nodes, N_Nodes, &N_CE, 1, P, &mask, verb);
    if (!CE) {
      if (N_CE == 0) PLIV_SL_Err("No contour edges found.\nIt looks like patches form\nclosed surfaces.\n");
      break;
    }
    if (verb >= 3) {
      fprintf(stderr, "%s:\n Found %d contour segments.\nEdges written to ./contout.1D.DO\n", FuncName, N_CE);
      write_diagnostic(FuncName, "contout.1D.DO", [&](FILE *f) {
        fprintf(f, "#node-based_segments\n");
        for (int i = 0; i < N_CE; ++i) fprintf(f, "%d %d\n", CE[i].n1, CE[i].n2);
      });
      PLR_Note("Creating Mapping Index...");
    }
    NewIndex.assign(static_cast<size_t>(N), -1);
    int Pn = 0;
    // Numbers are given in order of first use by a triangle. Triangles (7,2,9) and (2,9,4) give
    // 7→0, 2→1, 9→2, 4→3 and Pn = 4. Patch triangles may reach nodes outside the selection, so Pn
    // can differ from N_Nodes.
    for (int i = 0; i < 3 * P->N_FaceSet; ++i) {
      int &ni = NewIndex[static_cast<size_t>(P->FaceSetList[i])];
      if (ni < 0) ni = Pn++;
    }
    const int T = P->N_FaceSet;
    if (verb >= 3) {
      fprintf(stderr, "%s:\nNumber of nodes in patch (%d), in N_Node (%d)\n", FuncName, Pn, N_Nodes);
      PLR_Note("Building composite surface...");
    }
    S = Stitched ? Stitched : PLIV_Alloc_SurfObject_Struct(1);
    // A patch of one triangle has Pn = 3, T = 1 and 3 contour edges, which gives 6 nodes and 2 *
    // (1 + 3) = 8 triangles: two lids and three sides of two triangles each.
    S->N_Node = 2 * Pn;
    S->N_FaceSet = 2 * (T + N_CE);
    S->NodeDim = 3;
    S->FaceSetDim = 3;
    S->NodeList = static_cast<float *>(calloc(3 * static_cast<size_t>(S->N_Node), sizeof(float)));
    S->FaceSetList = static_cast<int *>(calloc(3 * static_cast<size_t>(S->N_FaceSet), sizeof(int)));
    if (!S->NodeList || !S->FaceSetList) {
      PLIV_SL_Crit("Failed to allocate for the stitched surface");
      break;
    }
    if (verb >= 3) PLR_Note("Stitched surface is set to have %d nodes, %d facets\n", S->N_Node, S->N_FaceSet);
    const float *A = SurfA->NodeList, *B = SurfB->NodeList;
    for (int m = 0; m < N; ++m) {
      // Cleared before the patch test, so nodes outside the patch get their 0 too.
      if (Adjusted) Adjusted[m] = 0;
      const int k = NewIndex[static_cast<size_t>(m)];
      if (k < 0) continue;
      float *a = S->NodeList + 3 * static_cast<size_t>(k);
      float *b = S->NodeList + 3 * static_cast<size_t>(Pn + k);
      if (!AdjustContour || g_isNode[static_cast<size_t>(m)]) {
        for (int j = 0; j < 3; ++j) a[j] = A[3 * static_cast<size_t>(m) + j], b[j] = B[3 * static_cast<size_t>(m) + j];
        continue;
      }
      double sa[3], sb[3];
      for (int j = 0; j < 3; ++j) sa[j] = A[3 * static_cast<size_t>(m) + j], sb[j] = B[3 * static_cast<size_t>(m) + j];
      // The count includes the node itself, whose coordinates start the sums. With x = 4 and two
      // selected neighbours at x = 1, the result is (4 + 1 + 1) / 3 = 2. Neighbours are read from
      // the input surfaces, not from the stitched one, so the order in which nodes are visited
      // does not matter.
      int c = 1;
      if (m < SurfA->FN->N_Node)
        for (int q = 0; q < SurfA->FN->N_Neighb[m]; ++q) {
          const int nb = SurfA->FN->FirstNeighb[m][q];
          if (nb < 0 || nb >= N || !g_isNode[static_cast<size_t>(nb)]) continue;
          ++c;
          for (int j = 0; j < 3; ++j)
            sa[j] += A[3 * static_cast<size_t>(nb) + j], sb[j] += B[3 * static_cast<size_t>(nb) + j];
        }
      for (int j = 0; j < 3; ++j) a[j] = static_cast<float>(sa[j] / c), b[j] = static_cast<float>(sb[j] / c);
      if (Adjusted) Adjusted[m] = static_cast<unsigned char>(c - 1 > 255 ? 255 : c - 1);
      // c >= 4 means three or more selected neighbours. At verb 1 only the first notice of the run
      // appears, since the counter is not reset between calls.
      if (c >= 4 && (verb >= 2 || (verb && g_shrink_notices == 0))) {
        PLR_Note(
            "Contour correction will cause someshrinkage at node %d (becomes %d, and %d) \nwith %d selected "
            "neighbors\n%s",
            m, k, Pn + k, c - 1, verb < 2 ? "Use -verb 2 to see all similar notices.\n" : "");
        ++g_shrink_notices;
      }
      if (verb >= 3)
        PLR_Note("node %d moved towards %d neighbors from \n%f %f %f to %f %f %f, and \n%f %f %f to %f %f %f\n", m,
                 c - 1, A[3 * m], A[3 * m + 1], A[3 * m + 2], a[0], a[1], a[2], B[3 * m], B[3 * m + 1], B[3 * m + 2],
                 b[0], b[1], b[2]);
    }
    int *F = S->FaceSetList;
    // Slots 0 to T-1 hold the lid from SurfA and T to 2T-1 the lid from SurfB. Both keep the same
    // vertex order here; PLIV_MakeConsistent sorts out the windings later.
    for (int t = 0; t < T; ++t)
      for (int j = 0; j < 3; ++j) {
        const int ni = NewIndex[static_cast<size_t>(P->FaceSetList[3 * t + j])];
        F[3 * t + j] = ni;
        F[3 * (T + t) + j] = ni + Pn;
      }
    for (int e = 0; e < N_CE; ++e) {
      const int i = NewIndex[static_cast<size_t>(CE[e].n1)], j = NewIndex[static_cast<size_t>(CE[e].n2)];
      // Each contour edge spans a four-sided gap, cut along the diagonal from i to Pn + j. With Pn
      // = 4, edge (0,1) gives triangles (0,1,5) and (0,5,4).
      int *t1 = F + 3 * static_cast<size_t>(2 * T + 2 * e);
      t1[0] = i, t1[1] = j, t1[2] = Pn + j;
      t1[3] = i, t1[4] = Pn + j, t1[5] = Pn + i;
    }
    if (!PLIV_Mensoral_eng(S, "EdgeList", nullptr, 0, PLIV_Mensoral_dset_list()) || !S->EL) {
      PLIV_SL_Err("Failed to create EdgeList");
      break;
    }
    // In a closed surface each edge has exactly two triangles. A rim edge gets one from its lid
    // and one from the band. Where two loops of the contour touch at a node, four band triangles
    // share the edge between its two copies, and the test fails.
    if (S->EL->min_N_Hosts != 2 || S->EL->max_N_Hosts != 2) {
      PLIV_SL_Err(
          "Created surface is not a closed one.\nOr patches have tessellation problems.\nSmall holes in the "
          "ROI could cause such a problem.");
      if (verb >= 3) {
        if (PLIV_output_name_taken("BadPatch.ply") && !THD_overwrite_allowed()) {
          PLR_Warn("Not writing over the existing file BadPatch.ply (use -overwrite).");
        } else {
          // Saved with PLIV_Save_Surface_Object_Wrap, installed by the surface saving.
          if (!PLIV_geometry_upcalls().save_surface("BadPatch.ply", S, PLIV_PLY, PLIV_ASCII))
            fprintf(stderr, "Error %s: Failed to write surface object.\n", FuncName);
        }
        list_trouble_edges(FuncName, S->EL);
      }
      break;
    }
    int trouble = 0;
    if (!PLIV_MakeConsistent(S->FaceSetList, S->N_FaceSet, S->EL, 0, &trouble)) {
      PLIV_SL_Err("Failed to make surface consistent");
      break;
    }
    // Normals follow the winding, so they are computed after it is made consistent.
    std::free(S->NodeNormList);
    std::free(S->FaceNormList);
    const PLIV_SurfNormResult nr = PLIV_SurfNorm(S->NodeList, S->N_Node, S->FaceSetList, S->N_FaceSet);
    // The glar_ fields point to the same arrays as the plain ones, so each array must be freed
    // through one name only.
    S->NodeNormList = S->glar_NodeNormList = nr.NodeNormList;
    S->FaceNormList = S->glar_FaceNormList = nr.FaceNormList;
    if (!PLIV_Mensoral_eng(S, "PolyArea", nullptr, 0, PLIV_Mensoral_dset_list()) || !S->PolyArea) {
      PLIV_SL_Err("Failed to create EdgeList");
      break;
    }
    if (verb >= 3) {
      const char *nl = AdjustContour ? "adjusted_NodeList.1D" : "not_adjusted_NodeList.1D";
      const char *fl = AdjustContour ? "adjusted_FaceSetList.1D" : "not_adjusted_FaceSetList.1D";
      write_diagnostic(FuncName, nl, [&](FILE *f) { PLIV_disp_vecmat(S->NodeList, S->N_Node, 3, 1, 1, f, 0); });
      write_diagnostic(FuncName, fl, [&](FILE *f) { PLIV_disp_vecdmat(S->FaceSetList, S->N_FaceSet, 3, 1, 1, f, 0); });
      PLR_Note("Calculating volume");
    }
    int precision = 0;
    volume = PLIV_Mesh_Volume(S, nullptr, -1, 1, &precision);
    // The flag only causes a warning; the computed volume is still returned.
    if (precision)
      PLR_Warn(
          "Precision problem in Mesh_Volume.\nTry recalculating volume with a rotated\nversion of this "
          "surface.\n");
    if (verb >= 3) {
      fprintf(stderr, "%s:\nVolume = %f\n", FuncName, volume);
      PLR_Note("Cleanup");
    }
    ok = true;
  } while (false);
  for (int i = 0; i < N_Nodes; ++i) g_isNode[static_cast<size_t>(Nodes[i])] = 0;
  PLIV_freePatch(P);
  free(CE);
  // A caller's Stitched stays with the caller even after a failure, and may by then hold a partly
  // built surface.
  if (S && S != Stitched) PLIV_Free_Surface_Object(S);
  return ok ? volume : 0.0;
}
