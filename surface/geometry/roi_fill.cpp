/*
 * Grows node sets over a surface's neighbour lists and packs node lists into drawn ROIs.
 * PLIV_FillToMask checks its input, gives PLIV_FillToMask_Engine a zeroed mark array and count,
 * and turns the marks into a datum. PLIV_1DROI_to_DrawnROI builds its datum from a given list
 * instead and, for display, asks the object upcalls for the ROI's nodes and passes them to
 * PLIV_DrawnROI_Contour. Both engines add to the caller's count and never clear marks, so the
 * caller must prepare both.
 */
#include "surface/geometry/roi_fill.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "surface/geometry/patch_contours.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/int_vectors.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/object_upcalls.h"

// Verbosity 1 stays below the level 2 at which notes and edges are printed; the null mask pointer
// makes the node mask temporary.
void *PLIV_DrawnROI_Contour(const PLIV_SurfaceObject *SO, const int *Nodes, int N_Nodes, int *N_CE) {
  return PLIV_GetContour(SO, Nodes, N_Nodes, N_CE, 0, nullptr, nullptr, 1);
}

// The seed's own Mask entry is not looked at here; PLIV_FillToMask refuses a masked seed before
// the call.
void PLIV_FillToMask_Engine(const PLIV_NODE_FIRST_NEIGHB *FN, int *Visited, const int *Mask, int nseed, int *N_Visited,
                            int N_Node) {
  static const char FuncName[] = {"PLIV_FillToMask_Engine"};
  if (!FN || !Visited || !Mask || !N_Visited || nseed < 0 || nseed >= N_Node) return;
  int *stack = static_cast<int *>(malloc(sizeof(int) * (size_t)(N_Node > 0 ? N_Node : 1)));
  if (!stack) {
    PLIV_SL_Crit("Failed to Allocate");
    return;
  }
  int top = 0, n = nseed;
  for (;;) {
    // A seed marked beforehand is not counted again, but its neighbours are still looked at.
    if (!Visited[n]) {
      Visited[n] = 1;
      ++*N_Visited;
    }
    for (int j = 0; j < FN->N_Neighb[n]; ++j) {
      int m = FN->FirstNeighb[n][j];
      if (m < 0 || m >= N_Node) continue;
      if (!Visited[m] && !Mask[m]) {
        stack[top++] = m;
        // Marking at the push, not at the pop, lets a node enter the stack at most once, so N_Node
        // entries suffice even when many nodes share a neighbour.
        Visited[m] = 1;
        ++*N_Visited;
      }
    }
    if (top == 0) break;
    n = stack[--top];
  }
  free(stack);
}

void PLIV_FillToMask_Engine_recursive(const PLIV_NODE_FIRST_NEIGHB *FN, int *Visited, const int *Mask, int nseed,
                                      int *N_Visited) {
  if (!FN || !Visited || !Mask || !N_Visited || nseed < 0 || nseed >= FN->N_Node) return;
  // Each frame: a node and the next of its neighbours to look at.
  std::vector<std::pair<int, int>> frames;
  Visited[nseed] = 1;
  ++*N_Visited;
  frames.emplace_back(nseed, 0);
  while (!frames.empty()) {
    // n and j refer into the last frame. The emplace_back below may move the vector's storage, so
    // neither may be used after it; j is advanced before that, so the frame later resumes at its
    // next neighbour.
    auto &[n, j] = frames.back();
    if (j >= FN->N_Neighb[n]) {
      frames.pop_back();
      continue;
    }
    const int m = FN->FirstNeighb[n][j++];
    if (m < 0 || m >= FN->N_Node || Visited[m] || Mask[m]) continue;
    Visited[m] = 1;
    ++*N_Visited;
    frames.emplace_back(m, 0);
  }
}

PLIV_ROI_DATUM *PLIV_FillToMask(const PLIV_SurfaceObject *SO, const int *Mask, int nseed) {
  static const char FuncName[] = {"PLIV_FillToMask"};
  if (!Mask) {
    PLR_Err("NULL Mask.");
    return nullptr;
  }
  if (!SO || !SO->FN || !SO->FN->N_Neighb || !SO->FN->FirstNeighb || SO->N_Node < 1) {
    PLR_Err("Surface without nodes or neighbour lists.");
    return nullptr;
  }
  if (nseed < 0 || nseed >= SO->N_Node) {
    PLR_Err("seed %d is outside the surface's %d nodes.", nseed, SO->N_Node);
    return nullptr;
  }
  if (Mask[nseed]) {
    PLR_Err("seed is on the edge.");
    return nullptr;
  }
  int *Visited = static_cast<int *>(calloc((size_t)SO->N_Node, sizeof(int)));
  if (!Visited) {
    PLR_Err("Could not allocate for Visited.");
    return nullptr;
  }
  int N_Visited = 0;
  PLIV_FillToMask_Engine(SO->FN, Visited, Mask, nseed, &N_Visited, SO->N_Node);
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  if (d) d->nPath = static_cast<int *>(malloc(sizeof(int) * (size_t)(N_Visited > 0 ? N_Visited : 1)));
  if (!d || !d->nPath) {
    PLR_Err("Could not allocate for nPath.\n");
    PLIV_FreeROIDatum(d);
    free(Visited);
    return nullptr;
  }
  d->Type = 1;
  d->N_n = N_Visited;
  int k = 0;
  // Scanning by index, not in the order of the fill, gives the ascending list. The seed alone
  // makes the count at least 1.
  for (int i = 0; i < SO->N_Node && k < N_Visited; ++i)
    if (Visited[i]) d->nPath[k++] = i;
  free(Visited);
  return d;
}

PLIV_DrawnROI *PLIV_1DROI_to_DrawnROI(const int *Node, int N_Node, int Value, const char *Parent_idcode_str,
                                      const char *Label, const float *FillColor, const float *EdgeColor,
                                      int EdgeThickness, PLIV_DO *dov, int N_dov, bool ForDisplay) {
  static const char FuncName[] = {"PLIV_1DROI_to_DrawnROI"};
  if (!Node) return nullptr;
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(Parent_idcode_str, 1, 3, Label, Value);
  if (!roi) return nullptr;
  for (int i = 0; i < 4; ++i) {
    // A null colour leaves what PLIV_AllocateDrawnROI set.
    if (FillColor) roi->FillColor[i] = FillColor[i];
    if (EdgeColor) roi->EdgeColor[i] = EdgeColor[i];
  }
  roi->EdgeThickness = EdgeThickness;
  PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
  int count = 0;
  // A list length of zero or less leaves the count at 0 and takes the failure exit below.
  if (d && N_Node > 0) d->nPath = PLIV_UniqueInt(Node, N_Node, &count, 0);
  if (!d || !d->nPath || count < 1) {
    PLIV_SLP_Crit("Failed to allocate");
    PLIV_FreeROIDatum(d);
    PLIV_freeDrawnROI(roi);
    return nullptr;
  }
  d->N_n = count;
  d->action = 0;
  d->Type = 1;
  // From here the ROI's stroke list holds d, so the later exits free the ROI and not d separately.
  dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  if (ForDisplay) {
    int N_in = 0;
    int *in_roi = PLIV_object_upcalls().nodes_in_roi(roi, &N_in, false);
    if (in_roi && N_in > 0) {
      const PLIV_SurfaceObject *SO = dov ? PLIV_object_registry().find_surface(dov, N_dov, Parent_idcode_str) : nullptr;
      if (!SO) {
        PLIV_SLP_Err("No surface found");
        free(in_roi);
        PLIV_freeDrawnROI(roi);
        return nullptr;
      }
      // One bad index drops the whole ROI, before the contour code uses these values as indices
      // into the surface.
      for (int i = 0; i < N_in; ++i) {
        if (in_roi[i] < 0 || in_roi[i] >= SO->N_Node) {
          PLIV_SLP_Err("Nodes in ROI negative, or >= SO->N_Node");
          free(in_roi);
          PLIV_freeDrawnROI(roi);
          return nullptr;
        }
      }
      // A null contour does not fail the conversion: the ROI is returned with the count
      // PLIV_GetContour left, 0 or -1.
      roi->CE = PLIV_DrawnROI_Contour(SO, in_roi, N_in, &roi->N_CE);
    }
    free(in_roi);
  }
  return roi;
}
