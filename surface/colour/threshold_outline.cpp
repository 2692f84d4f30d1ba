/*
 * Turns surface data into what a viewer draws or picks: line strips along contours, opacities per
 * threshold row, the nodes along a threshold boundary and the node under a segment. Drawing and
 * view state are reached through the table from PLIV_colour_upcalls(): drawThresholdOutline sends
 * the strips of PLIV_ContourLineStrips to it, and getNodeIndex takes from it the segment it hands
 * to PLIV_NodeIndexOnSegment. The arrays of opacities and boundary nodes are malloc'd and belong
 * to the caller, who must free them; a null return means there is no result.
 */
#include "surface/colour/threshold_outline.h"

#include <cmath>
#include <cstdlib>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_relations.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/contour_edges.h"

namespace {

// Coordinates of node n plus the offset o, appended to the strip.
void push_vertex(std::vector<float> &strip, const PLIV_SurfaceObject *SO, int n, const float o[3]) {
  // The product is formed in size_t, so a large node number can't overflow int.
  const float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * static_cast<size_t>(n);
  // Surfaces with fewer than three coordinates get 0 for the missing ones, so each vertex is three
  // floats.
  for (int k = 0; k < 3; ++k) strip.push_back((k < SO->NodeDim ? p[k] : 0.0f) + o[k]);
}

// Must pass before an edge's nodes are used as an index into the mask or the coordinates.
bool in_range(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES &e) {
  return e.n1 >= 0 && e.n2 >= 0 && e.n1 < SO->N_Node && e.n2 < SO->N_Node;
}

}  // namespace

// Joins consecutive edges into one strip while each starts where the last drawn one ended: 1-2,
// 2-3, 5-6 gives 1 2 3 and 5 6. Each strip returned has at least two vertices.
std::vector<std::vector<float>> PLIV_ContourLineStrips(const PLIV_SurfaceObject *SO, const PLIV_DrawnROI *contour) {
  std::vector<std::vector<float>> strips;
  if (SO == nullptr || SO->NodeList == nullptr || contour == nullptr || contour->CE == nullptr || contour->N_CE <= 0)
    return strips;
  const auto *ce = static_cast<const PLIV_CONTOUR_EDGES *>(contour->CE);
  const int n = contour->N_CE;
  const unsigned char *mask = SO->patchNodeMask;
  float o[3] = {0.0f, 0.0f, 0.0f};
  int start = 0;
  if (mask != nullptr) {
    start = -1;
    for (int i = 0; i < n; ++i)
      if (in_range(SO, ce[i]) && (mask[ce[i].n1] || mask[ce[i].n2])) {
        // One end inside the patch is enough to start here, whereas drawing an edge below takes
        // both ends.
        start = i;
        break;
      }
    if (start < 0) return strips;
    if (SO->EmbedDim == 2 && SO->NodeNormList != nullptr)
      for (int k = 0; k < 3; ++k) o[k] = 3.0f * SO->NodeNormList[3 * ce[start].n2 + k];
  } else {
    // Without a patch every edge is drawn, but never one naming a node the
    // surface does not have.
    while (start < n && !in_range(SO, ce[start])) ++start;
    if (start == n) return strips;
  }
  strips.emplace_back();
  push_vertex(strips.back(), SO, ce[start].n1, o);
  // Set to the vertex just pushed, so the start edge adds only its second node.
  int prev_end = ce[start].n1;
  for (int i = start; i < n; ++i) {
    const PLIV_CONTOUR_EDGES &e = ce[i];
    // A skipped edge leaves prev_end alone, so the next drawn edge opens a new strip unless it
    // begins at that same node.
    if (!in_range(SO, e)) continue;
    if (mask != nullptr && !(mask[e.n1] && mask[e.n2])) continue;
    if (e.n1 != prev_end) {
      // Six floats are two vertices. With 5, 7 and 8 in the patch and edges 5-6 and 7-8, the strip
      // holds only node 5 when 7-8 arrives; it is emptied and reused.
      if (strips.back().size() < 6) strips.back().clear();  // a lone start vertex draws nothing
      if (!strips.back().empty()) strips.emplace_back();
      push_vertex(strips.back(), SO, e.n1, o);
    }
    push_vertex(strips.back(), SO, e.n2, o);
    prev_end = e.n2;
  }
  // Happens when no edge was drawn after the start vertex, and leaves the result empty.
  if (strips.back().size() < 6) strips.pop_back();
  return strips;
}

// Returns false only when a related dataset has no overlay on this surface; strips sent for
// earlier datasets have gone out by then. Having nothing to draw counts as success.
bool drawThresholdOutline(PLIV_SurfaceObject *SO, const void *sv) {
  static const char FuncName[] = {"drawThresholdOutline"};
  ENTRY(FuncName);
  DList *list = PLIV_CommonDsetList();
  if (SO == nullptr || list == nullptr) RETURN(true);
  const float width = PLIV_colour_upcalls().outline.contour_thickness(sv);
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    auto *dset = static_cast<PLIV_DSET *>(el->data);
    if (dset == nullptr || !PLIV_isDsetRelated(dset, SO)) continue;
    int ind = -1;
    PLIV_OVERLAYS *Sover = PLIV_Fetch_OverlayPointerByDset(SO, dset, &ind);
    if (Sover == nullptr) {
      const char *label = NI_get_attribute(dset->ngr, "label");
      PLIV_S_Err("Failed to fetch existing %s dset's overlay pointer", label ? label : "(null)");
      RETURN(false);
    }
    if (!(Sover->ShowMode == 2 || Sover->ShowMode == 3 || Sover->BoxOutlineThresh)) continue;
    if (Sover->Contours == nullptr || Sover->N_Contours <= 0) continue;
    for (int c = 0; c < Sover->N_Contours; ++c) {
      const PLIV_DrawnROI *roi = Sover->Contours[c];
      if (roi == nullptr || roi->CE == nullptr || roi->N_CE <= 0) continue;
      // The strips live until this loop ends, so line_strip must not keep the data pointer.
      for (const auto &strip : PLIV_ContourLineStrips(SO, roi))
        PLIV_colour_upcalls().outline.line_strip(roi->FillColor, width, strip.data(),
                                                 static_cast<int>(strip.size() / 3));
    }
  }
  RETURN(true);
}

// Opacity is |T| / t, capped at 1, and squared in mode 2: with t = 2, a value of -1 gives 0.5 or
// 0.25.
float *alphaOpacitiesForOverlay(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = {"alphaOpacitiesForOverlay"};
  (void)SO;
  ENTRY(FuncName);
  if (Sover == nullptr || Sover->OptScl == nullptr) RETURN(nullptr);
  if (Sover->AlphaOpacityFalloff && Sover->ShowMode == 4) {
    PLIV_S_Err("Invalid overlay for alpha\n");
    RETURN(nullptr);
  }
  // One entry per threshold row that exists: the loop and the array agree.
  if (Sover->T == nullptr || Sover->N_T <= 0) RETURN(nullptr);
  const int n = Sover->N_T;
  auto *alpha = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(n)));
  if (alpha == nullptr) RETURN(nullptr);
  float t = static_cast<float>(Sover->OptScl->ThreshRange[0]);
  // A negative threshold acts as 0, which makes each row fully opaque and avoids the division.
  if (t < 0.0f) t = 0.0f;
  for (int i = 0; i < n; ++i) {
    double r = 1.0;
    if (t != 0.0f) {
      r = std::fabs(static_cast<double>(Sover->T[i])) / static_cast<double>(t);
      // Written as a negation so that a NaN ratio also ends up as 1.
      if (!(r < 1.0)) r = 1.0;
    }
    const float rf = static_cast<float>(r);
    alpha[i] = Sover->AlphaOpacityMode == 2 ? rf * rf : rf;
  }
  RETURN(alpha);
}

// Lists, in rising order, the nodes that have values on both sides of the threshold among
// themselves and their direct neighbours. A non-null array with *N at 0 means no such node was
// found.
int *boxThresholdOutline(PLIV_SurfaceObject *SO, int *N) {
  static const char FuncName[] = {"boxThresholdOutline"};
  ENTRY(FuncName);
  // Cleared before the other checks, so a refusal reports 0; the loop below then uses it as the
  // write position.
  if (N) *N = 0;
  if (SO == nullptr || SO->Overlays == nullptr || N == nullptr) RETURN(nullptr);
  PLIV_OVERLAYS *top = nullptr;
  // Later planes lie on top, so the search runs from the end and skips hidden ones.
  for (int i = SO->N_Overlays - 1; i >= 0 && top == nullptr; --i)
    if (SO->Overlays[i] != nullptr && SO->Overlays[i]->ShowMode != 4) top = SO->Overlays[i];
  if (top == nullptr || top->OptScl == nullptr) {
    PLIV_S_Err("Could not find valid overlay\n");
    RETURN(nullptr);
  }
  if (top->T == nullptr || top->N_T <= 0) {
    PLIV_S_Err("Plane %s has no threshold values loaded", top->Label ? top->Label : "(null)");
    RETURN(nullptr);
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  if (FN == nullptr || FN->FirstNeighb == nullptr || FN->N_Neighb == nullptr || FN->N_Node < SO->N_Node) {
    PLIV_S_Err("Surface has no first-neighbour lists");
    RETURN(nullptr);
  }
  // Nodes without a threshold row take no part, either as candidates or as neighbours.
  const int n = SO->N_Node < top->N_T ? SO->N_Node : top->N_T;
  // Asks for at least one int, as malloc(0) may return null and would look like a failure.
  auto *nodes = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
  if (nodes == nullptr) RETURN(nullptr);
  const float t = static_cast<float>(top->OptScl->ThreshRange[0]);
  const float *T = top->T;
  for (int k = 0; k < n; ++k) {
    // A node exactly at the threshold counts on both sides and is therefore listed whatever its
    // neighbours hold. The signed value is compared, not its magnitude.
    int above = T[k] >= t ? 1 : 0;
    int below = t >= T[k] ? 1 : 0;
    for (int j = 0; j < FN->N_Neighb[k]; ++j) {
      const int m = FN->FirstNeighb[k][j];
      if (m < 0 || m >= n) continue;
      if (T[m] >= t)
        ++above;
      else if (T[m] < t)
        ++below;
    }
    if (above > 0 && below > 0) nodes[(*N)++] = k;
  }
  RETURN(nodes);
}

// Gives the first node of the nearest crossed triangle, which need not be the corner closest to
// the hit.
int PLIV_NodeIndexOnSegment(PLIV_SurfaceObject *SO, const double P0[3], const double P1[3]) {
  static const char FuncName[] = {"PLIV_NodeIndexOnSegment"};
  ENTRY(FuncName);
  // A failure gives -1, never 0, which is a valid node index.
  const auto fail = [&]() {
    PLIV_SL_Err("Failed to get node index!");
    return -1;
  };
  if (SO == nullptr || SO->FaceSetList == nullptr || SO->FaceSetDim == 0 || P0 == nullptr || P1 == nullptr)
    RETURN(fail());
  const float p0[3] = {static_cast<float>(P0[0]), static_cast<float>(P0[1]), static_cast<float>(P0[2])};
  const float p1[3] = {static_cast<float>(P1[0]), static_cast<float>(P1[1]), static_cast<float>(P1[2])};
  PLIV_MT_INTERSECT_TRIANGLE *mti =
      PLIV_MT_intersect_triangle(p0, p1, SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, nullptr, 0);
  if (mti == nullptr) RETURN(fail());
  // No hit leaves the nearest triangle at 0: that is not an answer.
  const int face = mti->N_hit > 0 ? mti->minFace : -1;
  (void)PLIV_Free_MT_intersect_triangle(mti);
  // Catches the -1 for no hit as well as a triangle number outside the face list.
  if (face < 0 || face >= SO->N_FaceSet) RETURN(fail());
  RETURN(SO->FaceSetList[SO->FaceSetDim * face]);
}

int getNodeIndex(PLIV_SurfaceObject *SO, const void *sv) {
  static const char FuncName[] = {"getNodeIndex"};
  ENTRY(FuncName);
  double P0[3], P1[3];
  // P0 and P1 hold nothing until selection_segment has returned true, so they are used only past
  // this check.
  if (sv == nullptr || !PLIV_colour_upcalls().outline.selection_segment(sv, P0, P1)) {
    PLIV_SL_Err("Failed to get node index!");
    RETURN(-1);
  }
  RETURN(PLIV_NodeIndexOnSegment(SO, P0, P1));
}

void setThresholdScaleValue(PLIV_SurfaceObject *SO, float value) {
  if (SO != nullptr) PLIV_colour_upcalls().outline.set_threshold_scale(SO, value);
}
