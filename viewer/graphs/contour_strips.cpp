#include "viewer/graphs/contour_strips.h"

namespace {

bool on_surface(const PLIV_SurfaceObject *SO, int n) { return n >= 0 && n < SO->N_Node; }

void lift(const PLIV_SurfaceObject *SO, int node, float offset[3]) {
  if (SO->EmbedDim != 2 || SO->NodeNormList == nullptr || !on_surface(SO, node)) return;
  for (int k = 0; k < 3; ++k) offset[k] = 3 * SO->NodeNormList[3 * node + k];
}

}  // namespace

PLIV_ContourStrips PLIV_ContourToStrips(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE) {
  PLIV_ContourStrips out;
  if (SO == nullptr || CE == nullptr || N_CE <= 0) return out;
  const unsigned char *mask = SO->patchNodeMask;
  auto valid = [&](const PLIV_CONTOUR_EDGES &e) { return on_surface(SO, e.n1) && on_surface(SO, e.n2); };
  // The first strip begins at the first node of the start edge: with a
  // patch, the first edge touching it.  Without a patch the start is the
  // first edge on the surface, so that no strip begins at a node the
  // surface does not have.
  int start = -1;
  for (int k = 0; k < N_CE && start < 0; ++k)
    if (valid(CE[k]) && (mask == nullptr || mask[CE[k].n1] || mask[CE[k].n2])) start = k;
  if (start < 0) return out;
  if (mask != nullptr) lift(SO, CE[start].n2, out.offset);
  out.strips.push_back({CE[start].n1});
  // The edges in their order: one that does not go on from where the strip
  // ends begins a new strip.  The end is the last node drawn, not that of
  // an edge left out, so a gap never joins two nodes that share no edge.
  int end = CE[start].n1;
  for (int k = start; k < N_CE; ++k) {
    const PLIV_CONTOUR_EDGES &e = CE[k];
    if (!valid(e) || (mask != nullptr && !(mask[e.n1] && mask[e.n2]))) continue;
    if (e.n1 != end) out.strips.push_back({e.n1});
    out.strips.back().push_back(e.n2);
    end = e.n2;
  }
  return out;
}

PLIV_ContourStrips PLIV_ROIOutlineSegments(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE) {
  PLIV_ContourStrips out;
  if (SO == nullptr || CE == nullptr || N_CE <= 0) return out;
  const unsigned char *mask = SO->patchNodeMask;
  if (mask != nullptr) lift(SO, CE[0].n2, out.offset);
  for (int k = 0; k < N_CE; ++k) {
    const PLIV_CONTOUR_EDGES &e = CE[k];
    if (!on_surface(SO, e.n1) || !on_surface(SO, e.n2)) continue;
    if (mask != nullptr && !(mask[e.n1] && mask[e.n2])) continue;
    out.strips.push_back({e.n1, e.n2});
  }
  return out;
}
